// The words of the rule book's answers: one sentence per reason, its values in numbered places.
// Nothing here decides: the answer that the editor command acted on is worded as it is.
#include "workbench/reasons.h"

#include <cstdint>
#include <string>

#include "catalog/catalog.h"
#include "level/kinds.h"
#include "level/level.h"
#include "level/rules.h"

namespace {

using rules::Why;

// TRANSLATORS: slot status_cell
constexpr const char* kBaseNames[kBases] = {tr_mark("1p基地"),
                                            // TRANSLATORS: slot status_cell
                                            tr_mark("2p基地"),
                                            // TRANSLATORS: slot status_cell
                                            tr_mark("敌基地")};

const char* player_name(int which) { return which == 0 ? "1p" : "2p"; }

// The name of the module an answer is about, for the reasons that name it.
std::string module_name(const rules::Answer& a) {
  if (a.module == 5 || a.module == 6) return player_name(a.module - 5);
  if (a.module >= 8 && a.module <= 10) return base_name(a.module - 8);
  return terrain_name(module_terrain(a.module));
}

}  // namespace

const char* terrain_name(std::int32_t code) {
  switch (code) {
    // TRANSLATORS: slot status_cell
    case kEmpty: return tr("空地");
    // TRANSLATORS: slot status_cell
    case kSteel: return tr("钢");
    // TRANSLATORS: slot status_cell
    case kBrick: return tr("砖");
    // TRANSLATORS: slot status_cell
    case kRiver: return tr("河");
    // TRANSLATORS: slot status_cell
    case kForest: return tr("林");
    default: return "";
  }
}

const char* base_name(int index) { return index >= 0 && index < kBases ? tr(kBaseNames[index]) : ""; }

std::string refusal_text(const rules::Answer& a) {
  switch (a.why) {
    case Why::none: return {};
    // TRANSLATORS: slot status
    case Why::terrain_on_tank: return tr("这里有坦克，不能放地形");
    // TRANSLATORS: slot status
    case Why::terrain_on_base: return tr("这里有基地，不能放地形");
    // TRANSLATORS: slot status {1}=6
    case Why::terrain_there: return trf("这里已经是{1}", {terrain_name(a.terrain)});
    // TRANSLATORS: slot status {1}=10
    case Why::player_placed: return trf("{1} 已放置", {player_name(a.unit)});
    case Why::centre_off_range:
      // TRANSLATORS: slot status {1}=2 {2}=2 {3}=2 {4}=2
      return trf("坦克中心须在第 {1}-{2} 行、第 {3}-{4} 列",
                 {std::to_string(rules::kCentreRowMin), std::to_string(rules::kCentreRowMax),
                  std::to_string(rules::kCentreColMin), std::to_string(rules::kCentreColMax)});
    // TRANSLATORS: slot status {1}=2
    case Why::players_too_close: return trf("离 {1} 太近", {player_name(a.other)});
    // TRANSLATORS: slot status {1}=2
    case Why::enemies_full: return trf("敌方坦克已满（{1}/{1}）", {std::to_string(a.count)});
    // TRANSLATORS: slot status {1}=10
    case Why::base_placed: return trf("{1} 已放置", {base_name(a.unit)});
    // TRANSLATORS: slot status {1}=10
    case Why::off_field: return trf("{1} 在场地外", {module_name(a)});
    // TRANSLATORS: slot status {1}=10
    case Why::base_under_tank: return trf("这里有坦克，{1} 放不上", {base_name(a.unit)});
    // TRANSLATORS: slot status {1}=10 {2}=10
    case Why::base_under_base: return trf("这里已有{1}，{2} 放不上", {base_name(a.other), base_name(a.unit)});
    // TRANSLATORS: slot status
    case Why::erase_off_centre: return tr("请在坦克中心按 k");
    // TRANSLATORS: slot status
    case Why::erase_nothing: return tr("这里没有可删除的东西");
    // TRANSLATORS: slot status
    case Why::at_top: return tr("光标已在最上一行");
    // TRANSLATORS: slot status
    case Why::at_bottom: return tr("光标已在最下一行");
    // TRANSLATORS: slot status
    case Why::at_left: return tr("光标已在最左一列");
    // TRANSLATORS: slot status
    case Why::at_right: return tr("光标已在最右一列");
  }
  return {};
}

namespace {

// The list of what an erasure takes, its names joined as the language joins a list.
std::string erased_list(const rules::Answer& a) {
  std::string what;
  auto add = [&what](const char* name) {
    if (!what.empty()) what += tr("、");
    what += name;
  };
  if (a.erased & rules::kErased1p) add("1p");
  if (a.erased & rules::kErased2p) add("2p");
  if (a.erased & rules::kErasedEnemy) add(tr("敌方坦克"));
  for (int i = 0; i < kBases; ++i)
    if (a.erased & (rules::kErasedBase << i)) add(base_name(i));
  if (a.erased & rules::kErasedTerrain) add(terrain_name(a.terrain));
  return what;
}

}  // namespace

std::string erased_text(const rules::Answer& a) {
  const std::string what = erased_list(a);
  // TRANSLATORS: slot status {1}=16
  return what.empty() ? std::string() : trf("已删除{1}", {what});
}

std::string erase_summary() { return erased_list(rules::erasing(gb_x, gb_y)); }

std::string placing_rule_refusal(int row, int col, int module) {
  const rules::Answer a = rules::placing(module, row, col);
  return a.refused() ? refusal_text(a) : std::string();
}

std::string unit_refusal(int module, std::int64_t row, std::int64_t col) {
  if (module < 5 || module > 10) return {};
  return refusal_text(rules::placing(module, row, col));
}

std::string key_refusal(int key) {
  // TRANSLATORS: slot status
  if (key == 'P') return tr("完成请按小写 p");
  // TRANSLATORS: slot status {1}=1
  if (key > 0x20 && key < 0x7F) return trf("按键 {1} 没有作用", {std::string(1, static_cast<char>(key))});
  // TRANSLATORS: slot status
  return tr("此键没有作用");
}

std::string cell_name(int row, int col) {
  const std::int32_t unit = map_mid[row][col];
  if (const int b = rules::base_of_marker(unit); b >= 0) return base_name(b);
  if (!rules::is_tank_unit(unit)) return unit == kNoUnit ? terrain_name(map_down[row][col]) : "";
  // The rebuild's order: the one drawn last over the cell is the one seen there.
  std::string name;
  auto look = [&](const tank& t, bool player, int number) {
    rules::for_each_tank_cell(t, player, [&](int r, int c, bool barrel) {
      if (r != row || c != col) return;
      const bool centre = !barrel && r == t.x && c == t.y;
      if (player) {
        const char* who = player_name(number);
        // TRANSLATORS: slot status_cell {1}=2
        if (barrel) name = trf("{1} 的炮管", {who});
        // TRANSLATORS: slot status_cell {1}=2
        else if (centre) name = trf("{1} 的中心", {who});
        // TRANSLATORS: slot status_cell {1}=2
        else name = trf("{1} 的车身", {who});
        return;
      }
      const std::string n = std::to_string(number);
      // TRANSLATORS: slot status_cell {1}=2
      if (barrel) name = trf("敌 {1} 的炮管", {n});
      // TRANSLATORS: slot status_cell {1}=2
      else if (centre) name = trf("敌 {1} 的中心", {n});
      // TRANSLATORS: slot status_cell {1}=2
      else name = trf("敌 {1} 的车身", {n});
    });
  };
  look(play1, true, 0);
  look(play2, true, 1);
  for (int i = 0; i < kEnemies; ++i) look(enemy[i], false, i + 1);
  return name;
}
