// The status line and the key help. The reasons for a refused key are worked out from the same
// placing rules that the editor commands apply, on the level state before the key is handled;
// the editor commands themselves are left exactly as they are. Drawing composes fixed-width
// text in place, so a frame allocates nothing.
#include "editor/status.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/screen.h"
#include "editor/level.h"
#include "editor/tools.h"

// The status line shares the terminal's last line with nothing, and must not reach its last
// column, where a terminal would wrap or scroll.
static_assert(kStatusWidth <= 175);

namespace {

// Both back ends deliver an arrow as this prefix and its code byte; any other special key
// arrives as nothing at all.
constexpr int kPrefixE0 = 0xE0;

bool is_prefix(int key) { return key == kPrefixE0; }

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

bool help_open = false;
bool after_prefix = false;  // the last byte was an arrow's prefix
bool key_is_arrow = false;  // the key being handled is an arrow's code byte
bool key_places = false;    // the key being handled goes to the editor commands as a placement
std::int32_t bases_before[kBases];

constexpr const char* kTerrainNames[5] = {"空地", "钢", "砖", "河", "林"};

bool is_tank_code(std::int32_t unit) { return unit == kTankCell || unit == kEnemyBody; }

bool in_placement_range(int row, int col) {
  return row >= 2 && row <= kRows - 2 && col >= 1 && col <= kCols - 2;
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
  if (!in_placement_range(gb_x, gb_y)) return "坦克中心须在第 2-38 行、第 1-73 列";
  if (other.live == 1) {
    const long long dx = gb_x - other.x;
    const long long dy = gb_y - other.y;
    if (dx * dx + dy * dy <= 16) return std::string("离 ") + other_name + " 太近";
  }
  return {};
}

std::string enemy_refusal() {
  bool free_slot = false;
  for (const tank& e : enemy) free_slot = free_slot || e.live == 0;
  if (!free_slot) return "敌方坦克已满（10/10）";
  if (!in_placement_range(gb_x, gb_y)) return "坦克中心须在第 2-38 行、第 1-73 列";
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

void draw_help() {
  int count = 0;
  const std::string* lines = status_help_lines(count);
  // Column 21 is the first column of field cell 10, so the help covers whole cells.
  for (int i = 0; i < count; ++i) {
    con::move_to(21, 3 + i);
    con::print(lines[i]);
  }
}

void build_line(Text& t) {
  t.add("行 ");
  t.add_number(gb_x, 2);
  t.add(" 列 ");
  t.add_number(gb_y, 2);
  t.add("  玩家 ");
  t.add(play1.live == 1 ? "1p" : "--");
  t.add(" ");
  t.add(play2.live == 1 ? "2p" : "--");
  int enemies = 0;
  for (const tank& e : enemy) enemies += e.live == 1;
  t.add("  敌方坦克 ");
  t.add_number(enemies, 2);
  t.add("/10  基地 ");
  t.add(jidi[0].live == 1 ? "1b" : "--");
  t.add(" ");
  t.add(jidi[1].live == 1 ? "2b" : "--");
  t.add(" ");
  t.add(jidi[2].live == 1 ? "3b" : "--");
  t.add("  ");
  const int brush_at = t.width();
  if (tools_brush_on()) t.add(tools_terrain(mod) >= 0 ? "画笔开" : "画笔停");
  t.pad_to(brush_at + 6);
  t.add("  ");
  const int mark_at = t.width();
  int mark_row = 0;
  int mark_col = 0;
  if (tools_mark(mark_row, mark_col)) {
    t.add("选框 ");
    t.add_number(mark_row, 2);
    t.add(",");
    t.add_number(mark_col, 2);
  }
  t.pad_to(mark_at + 10);
  t.add("  ");
  const int message_at = t.width();
  t.add_cut(std::string_view(message, message_len), kStatusMessageWidth);
  t.pad_to(message_at + kStatusMessageWidth);
  t.add("  ?=帮助");
}

}  // namespace

void status_start() {
  message_len = 0;
  help_open = false;
  after_prefix = false;
  key_is_arrow = false;
  key_places = false;
}

bool status_take_key(int key) {
  if (help_open) {
    // The key only closes the help: it was pressed without the field in view. An arrow comes
    // as two bytes; its code byte goes with its prefix.
    help_open = false;
    if (is_prefix(key) && con::kbhit()) con::getch();
    return true;
  }
  if (is_prefix(key)) {
    after_prefix = true;
    return false;
  }
  key_is_arrow = after_prefix;
  after_prefix = false;
  key_places = false;
  message_len = 0;
  for (int i = 0; i < kBases; ++i) bases_before[i] = jidi[i].live;
  if (key == '?') {
    help_open = true;
    return true;
  }
  return false;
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

void status_explain(int key) {
  if (is_prefix(key)) return;
  key_places = key == 'j' || key == 'J';
  status_say(status_refusal(key, key_is_arrow));
}

void status_say(std::string_view text) {
  message_len = text.size() < sizeof message ? text.size() : sizeof message;
  std::memcpy(message, text.data(), message_len);
}

std::string_view status_message() { return {message, message_len}; }

bool status_draw() {
  // The save dialog comes next and starts on this line; nothing more is drawn.
  if (quit != 0) return false;
  if (key_places && message_len == 0) {
    // A tank or base placed over a base takes it off the level in the same frame's rebuild.
    for (int i = 0; i < kBases; ++i)
      if (bases_before[i] == 1 && jidi[i].live == 0) {
        status_say(std::string(modzi[8 + i]) + " 被覆盖，已移除");
        break;
      }
    key_places = false;
  }
  Text t;
  build_line(t);
  con::move_to(0, kStatusLine);
  con::print(t.view());
  if (help_open) draw_help();
  con::move_to(0, kStatusLine);
  return help_open;
}

void status_blank() {
  Text t;
  t.pad_to(kStatusWidth);
  con::move_to(0, kStatusLine);
  con::print(t.view());
  con::move_to(0, kStatusLine);
}

std::string status_text() {
  Text t;
  build_line(t);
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
