// The reasons for a refused key. They follow the editor commands' own rules, asked of the rule
// book, so a key has a reason exactly when the commands change nothing with it.
#include "workbench/reasons.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "level/kinds.h"
#include "level/level.h"
#include "level/rules.h"

namespace {

// Both back ends deliver an arrow as this prefix and its code byte.
constexpr int kPrefixE0 = 0xE0;

bool is_tank_code(std::int32_t unit) { return rules::is_tank_unit(unit); }

// The name of a terrain code, "" for codes that are no terrain.
const char* terrain_name(std::int32_t code) {
  for (int m = 0; m < kTerrainModules; ++m)
    if (module_terrain(m) == code) return kTerrainNames[m];
  return "";
}

// The rule's answer for terrain at (row, col): refused where a unit stands.
std::string terrain_rule(int row, int col) {
  const std::int32_t unit = map_mid[row][col];
  if (unit != kNoUnit) return is_tank_code(unit) ? "这里有坦克，不能放地形" : "这里有基地，不能放地形";
  return {};
}

std::string terrain_refusal() {
  if (std::string rule = terrain_rule(gb_x, gb_y); !rule.empty()) return rule;
  if (map_down[gb_x][gb_y] == module_terrain(mod))
    return std::string("这里已经是") + kTerrainNames[mod];
  return {};
}

std::string player_refusal(const tank& self, const tank& other, const char* self_name,
                           const char* other_name, std::int64_t row, std::int64_t col) {
  if (self.live == 1) return std::string(self_name) + " 已放置";
  if (!rules::tank_centre_allowed(row, col)) return "坦克中心须在第 2-38 行、第 1-73 列";
  if (!rules::keeps_spacing(row, col, other)) return std::string("离 ") + other_name + " 太近";
  return {};
}

std::string enemy_refusal(std::int64_t row, std::int64_t col) {
  bool free_slot = false;
  for (const tank& e : enemy) free_slot = free_slot || e.live == 0;
  if (!free_slot) return "敌方坦克已满（10/10）";
  if (!rules::tank_centre_allowed(row, col)) return "坦克中心须在第 2-38 行、第 1-73 列";
  return {};
}

// A base record takes the cursor's place whatever is there, but the rebuild of the same frame
// keeps it off the level under a tank or under a base of a higher index.
std::string base_refusal(int i, std::int64_t row, std::int64_t col) {
  const std::string name = modzi[8 + i];
  if (jidi[i].live == 1) return name + " 已放置";
  if (!rules::base_position_allowed(row, col)) return name + " 在场地外";
  const std::int32_t unit = map_mid[row][col];
  if (is_tank_code(unit)) return "这里有坦克，" + name + " 放不上";
  const int other = unit - kBaseMarker;
  if (other > i && other < kBases) return "这里已有" + std::string(modzi[8 + other]) + "，" + name + " 放不上";
  return {};
}

std::string placing_refusal() {
  if (mod >= 0 && mod < kTerrainModules) return terrain_refusal();
  return unit_refusal(mod, gb_x, gb_y);
}

bool centred_here(const tank& t) { return t.live == 1 && t.x == gb_x && t.y == gb_y; }

}  // namespace

std::string unit_refusal(int module, std::int64_t row, std::int64_t col) {
  switch (module) {
    case 5: return player_refusal(play1, play2, "1p", "2p", row, col);
    case 6: return player_refusal(play2, play1, "2p", "1p", row, col);
    case 7: return enemy_refusal(row, col);
    case 8: case 9: case 10: return base_refusal(module - 8, row, col);
    default: return {};
  }
}

std::string placing_rule_refusal(int row, int col, int module) {
  if (module >= 0 && module < kTerrainModules) return terrain_rule(row, col);
  return unit_refusal(module, row, col);
}

std::string erase_summary() {
  std::string what;
  auto add = [&what](std::string_view name) {
    if (!what.empty()) what += "、";
    what += name;
  };
  if (centred_here(play1)) add("1p");
  if (centred_here(play2)) add("2p");
  for (const tank& e : enemy)
    if (centred_here(e)) {
      add("敌方坦克");
      break;
    }
  for (int i = 0; i < kBases; ++i)
    if (jidi[i].live == 1 && jidi[i].x == gb_x && jidi[i].y == gb_y) add(modzi[8 + i]);
  const std::int32_t t = map_down[gb_x][gb_y];
  if (t == kSteel || t == kBrick || t == kRiver || t == kForest) add(terrain_name(t));
  return what;
}

std::string cell_name(int row, int col) {
  const std::int32_t unit = map_mid[row][col];
  if (const int b = rules::base_of_marker(unit); b >= 0) return modzi[8 + b];
  if (!is_tank_code(unit)) return unit == kNoUnit ? terrain_name(map_down[row][col]) : "";
  // The rebuild's order: the one drawn last over the cell is the one seen there.
  std::string name;
  auto look = [&](const tank& t, bool player, const std::string& who) {
    rules::for_each_tank_cell(t, player, [&](int r, int c, bool barrel) {
      if (r != row || c != col) return;
      name = who + " 的" + (barrel ? "炮管" : r == t.x && c == t.y ? "中心" : "车身");
    });
  };
  look(play1, true, "1p");
  look(play2, true, "2p");
  for (int i = 0; i < kEnemies; ++i) look(enemy[i], false, "敌 " + std::to_string(i + 1));
  return name;
}

std::string erasing_refusal() {
  if (centred_here(play1) || centred_here(play2)) return {};
  for (const tank& e : enemy)
    if (centred_here(e)) return {};
  for (const base& b : jidi)
    if (b.live == 1 && b.x == gb_x && b.y == gb_y) return {};
  if (map_down[gb_x][gb_y] != kEmpty) return {};
  if (is_tank_code(map_mid[gb_x][gb_y])) return "请在坦克中心按 k";
  return "这里没有可删除的东西";
}

namespace {

}  // namespace

std::string status_refusal(int key, bool) {
  switch (key) {
    case 'p': case 'K': case 'M': case kPrefixE0: return {};
    case 'w': case 'W': return gb_x > 0 ? std::string() : "光标已在最上一行";
    case 's': case 'S': return gb_x < kRows - 1 ? std::string() : "光标已在最下一行";
    case 'a': case 'A': return gb_y > 0 ? std::string() : "光标已在最左一列";
    case 'd': case 'D': return gb_y < kCols - 1 ? std::string() : "光标已在最右一列";
    case 'j': case 'J': return placing_refusal();
    case 'k': return erasing_refusal();
    default: break;
  }
  if (key == 'P') return "完成请按小写 p";
  if (key > 0x20 && key < 0x7F) return std::string("按键 ") + static_cast<char>(key) + " 没有作用";
  return "此键没有作用";
}
