// The status line and the key help. The reasons for a refused key are worked out from the same
// placing rules that the editor commands apply, on the level state before the key is handled;
// the editor commands themselves are left exactly as they are. Drawing composes fixed-width
// text in place, so a frame allocates nothing.
#include "workbench/status.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/screen.h"
#include "editor/level.h"
#include "editor/rules.h"
#include "workbench/tools.h"

// The status line shares the terminal's last line with nothing, and must not reach its last
// column, where a terminal would wrap or scroll.
static_assert(kStatusWidth <= 175);

namespace {

// Both back ends deliver an arrow as this prefix and its code byte; any other special key
// arrives as nothing at all.
constexpr int kPrefixE0 = 0xE0;


// Fixed-size text that knows its width in columns.
class Text {
 public:
  void add(std::string_view s) {
    const std::size_t room = sizeof buf_ - len_;
    const std::size_t n = s.size() < room ? s.size() : room;
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
    width_ += con::text_width(s.substr(0, n));
  }
  void add_number(int n, int digits) {
    char num[16];
    std::snprintf(num, sizeof num, "%*d", digits, n);
    add(num);
  }
  // Adds the text cut to at most `columns` columns, never through the middle of a glyph.
  void add_cut(std::string_view s, int columns) {
    int used = 0;
    while (!s.empty()) {
      std::string_view rest = s;
      const char32_t ch = con::decode_utf8(rest);
      const int w = con::glyph_width(ch);
      if (used + w > columns) break;
      add(s.substr(0, s.size() - rest.size()));
      used += w;
      s = rest;
    }
  }
  void pad_to(int columns) {
    while (width_ < columns && len_ < sizeof buf_) {
      buf_[len_++] = ' ';
      ++width_;
    }
  }
  int width() const { return width_; }
  std::string_view view() const { return {buf_, len_}; }

 private:
  char buf_[512];
  std::size_t len_ = 0;
  int width_ = 0;
};

// The message of the last key; a fixed buffer, cut to what the line can show.
char message[256];
std::size_t message_len = 0;

bool key_places = false;    // the key being handled goes to the editor commands as a placement
std::int32_t bases_before[kBases];

constexpr const char* kTerrainNames[5] = {"空地", "钢", "砖", "河", "林"};

bool is_tank_code(std::int32_t unit) { return rules::is_tank_unit(unit); }

// The name of a terrain code, "" for codes that are no terrain.
const char* terrain_name(std::int32_t code) {
  for (int m = 0; m < 5; ++m)
    if (tools_terrain(m) == code) return kTerrainNames[m];
  return "";
}

std::string terrain_refusal() {
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (unit != kNoUnit) return is_tank_code(unit) ? "这里有坦克，不能放地形" : "这里有基地，不能放地形";
  if (map_down[gb_x][gb_y] == tools_terrain(mod))
    return std::string("这里已经是") + kTerrainNames[mod];
  return {};
}

std::string player_refusal(const tank& self, const tank& other, const char* self_name,
                           const char* other_name) {
  if (self.live == 1) return std::string(self_name) + " 已放置";
  if (!rules::tank_centre_allowed(gb_x, gb_y)) return "坦克中心须在第 2-38 行、第 1-73 列";
  if (!rules::keeps_spacing(gb_x, gb_y, other)) return std::string("离 ") + other_name + " 太近";
  return {};
}

std::string enemy_refusal() {
  bool free_slot = false;
  for (const tank& e : enemy) free_slot = free_slot || e.live == 0;
  if (!free_slot) return "敌方坦克已满（10/10）";
  if (!rules::tank_centre_allowed(gb_x, gb_y)) return "坦克中心须在第 2-38 行、第 1-73 列";
  return {};
}

// A base record takes the cursor's place whatever is there, but the rebuild of the same frame
// keeps it off the level under a tank or under a base of a higher index.
std::string base_refusal(int i) {
  const std::string name = modzi[8 + i];
  if (jidi[i].live == 1) return name + " 已放置";
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (is_tank_code(unit)) return "这里有坦克，" + name + " 放不上";
  const int other = unit - kBaseMarker;
  if (other > i && other < kBases) return "这里已有" + std::string(modzi[8 + other]) + "，" + name + " 放不上";
  return {};
}

std::string placing_refusal() {
  switch (mod) {
    case 0: case 1: case 2: case 3: case 4: return terrain_refusal();
    case 5: return player_refusal(play1, play2, "1p", "2p");
    case 6: return player_refusal(play2, play1, "2p", "1p");
    case 7: return enemy_refusal();
    case 8: case 9: case 10: return base_refusal(mod - 8);
    default: return {};
  }
}

bool centred_here(const tank& t) { return t.live == 1 && t.x == gb_x && t.y == gb_y; }

// What k would erase at the cursor, in words ("1p、地形"), or "" for nothing.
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

// The counts of what is placed, and the tools' state, in as few columns as they can say it.
void add_counts(Text& t) {
  t.add(play1.live == 1 ? "1p" : "--");
  t.add(" ");
  t.add(play2.live == 1 ? "2p" : "--");
  int enemies = 0;
  for (const tank& e : enemy) enemies += e.live == 1;
  t.add("  敌 ");
  t.add_number(enemies, 0);
  t.add("/10  基地 ");
  t.add(jidi[0].live == 1 ? "1b" : "--");
  t.add(" ");
  t.add(jidi[1].live == 1 ? "2b" : "--");
  t.add(" ");
  t.add(jidi[2].live == 1 ? "3b" : "--");
  if (tools_brush_on()) t.add(tools_terrain(mod) >= 0 ? " 画笔开" : " 画笔停");
  int mark_row = 0;
  int mark_col = 0;
  if (tools_mark(mark_row, mark_col)) {
    t.add(" 选框 ");
    t.add_number(mark_row, 0);
    t.add(",");
    t.add_number(mark_col, 0);
  }
}

// The line for a window of `width` columns: the cursor's row and column, the message of the
// last key, the counts where they fit, and "?=帮助" at the end, always. A message too long for
// the room is cut at a glyph's edge.
void build_line(Text& t, int width) {
  constexpr std::string_view kHelpHint = "  ?=帮助";
  Text pos;
  pos.add_number(gb_x, 0);
  pos.add(",");
  pos.add_number(gb_y, 0);
  pos.pad_to(5);
  Text counts;
  add_counts(counts);
  const int hint = con::text_width(kHelpHint);
  const std::string_view msg(message, message_len);
  const int msg_width = con::text_width(msg);
  t.add(pos.view());
  t.add("  ");
  const int room = width - t.width() - hint;
  if (msg_width + 2 + counts.width() <= room) {
    t.add(msg);
    t.pad_to(width - hint - counts.width());
    t.add(counts.view());
  } else {
    t.add_cut(msg, room);
  }
  t.pad_to(width - hint);
  t.add(kHelpHint);
}

}  // namespace

void status_start() {
  message_len = 0;
  key_places = false;
}

void status_begin_key() {
  key_places = false;
  message_len = 0;
  for (int i = 0; i < kBases; ++i) bases_before[i] = jidi[i].live;
}

std::string status_refusal(int key, bool arrow) {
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
  if (arrow && (key == 'H' || key == 'P')) return "上下方向键不移动光标，请用 w 和 s";
  if (key == 'P') return "完成请按小写 p";
  if (key > 0x20 && key < 0x7F) return std::string("按键 ") + static_cast<char>(key) + " 没有作用";
  return "此键没有作用";
}

void status_explain(int key, bool arrow) {
  key_places = key == 'j' || key == 'J';
  // The left arrow and K erase as k does before they step the module: say what went.
  const bool erases = key == 'k' || key == 'K';
  if (erases && (arrow || key == 'K')) {
    const std::string what = erase_summary();
    status_say(what.empty() ? std::string() : "已删除" + what);
    return;
  }
  status_say(status_refusal(key, arrow));
}

void status_say(std::string_view text) {
  message_len = text.size() < sizeof message ? text.size() : sizeof message;
  std::memcpy(message, text.data(), message_len);
}

std::string_view status_message() { return {message, message_len}; }

void status_note_covered_base() {
  if (key_places && message_len == 0) {
    // A tank or base placed over a base takes it off the level in the same frame's rebuild.
    for (int i = 0; i < kBases; ++i)
      if (bases_before[i] == 1 && jidi[i].live == 0) {
        status_say(std::string(modzi[8 + i]) + " 被覆盖，已移除");
        break;
      }
  }
  key_places = false;
}

void status_draw(int row, int width) {
  Text t;
  build_line(t, width);
  con::move_to(0, row);
  con::print(t.view());
  con::move_to(0, row);
}

void status_blank() {
  Text t;
  t.pad_to(kStatusWidth);
  con::move_to(0, kStatusLine);
  con::print(t.view());
  con::move_to(0, kStatusLine);
}

std::string status_text(int width) {
  Text t;
  build_line(t, width);
  return std::string(t.view());
}

const std::string* status_help_lines(int& count) {
  struct Entry {
    const char* keys;
    const char* what;
  };
  static constexpr Entry kEntries[] = {
      {"w a s d", "移动光标（大写亦可）"},
      {"右/左方向键", "切换模块；左方向键同时删除光标处，同 k"},
      {"j", "放置当前模块"},
      {"k", "删除中心在光标处的坦克，及光标处的基地和地形"},
      {"p", "完成编辑，然后选择是否保存"},
      {"u", "撤销"},
      {"Ctrl-R", "重做"},
      {"o", "打开已保存的关卡"},
      {"b", "画笔开关：开着时光标每移一格，就铺上当前地形"},
      {"v", "标记矩形的一角；光标移到对角后按 j 填满矩形"},
      {"v 或 Esc", "取消标记"},
      {"f", "把光标处相连的同种地形换成当前地形"},
      {"t", "试玩本关（Esc 或 q 结束，关卡不变）"},
      {"?", "显示本帮助"},
  };
  constexpr int kKeyColumns = 12;
  constexpr int kInner = 64;  // columns between "| " and " |"
  constexpr int kEntryCount = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);
  static std::string lines[kEntryCount + 6];
  static int lines_count = 0;
  if (lines_count == 0) {
    auto boxed = [&](std::string_view inner) {
      Text t;
      t.add("| ");
      t.add(inner);
      t.pad_to(2 + kInner);
      t.add(" |");
      lines[lines_count++] = std::string(t.view());
    };
    const std::string rule = "+" + std::string(kInner + 2, '-') + "+";
    lines[lines_count++] = rule;
    boxed("编辑器的按键（按任意键关闭本帮助）");
    lines[lines_count++] = rule;
    for (const Entry& e : kEntries) {
      Text t;
      t.add(e.keys);
      t.pad_to(kKeyColumns);
      t.add(e.what);
      boxed(t.view());
    }
    boxed("画笔、矩形和填充只用于地形：空、钢、砖、河、林");
    lines[lines_count++] = rule;
  }
  count = lines_count;
  return lines;
}
