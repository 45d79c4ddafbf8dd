// The table of the editor's keys: every key of it reaches, in a running editor, the part of the
// workbench its row names; the texts made from it are the ones the program shows (the key help,
// the small picture's hints, --help); and the manual page's key list tells the same keys.
#include "in_english.h"
#include "workbench/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "additions_fixture.h"
#include "catalog/catalog.h"
#include "console/scripted_console.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "state_folder.h"
#include "workbench/help.h"
#include "workbench/workbench.h"

namespace {

using con::NamedKey;

struct TableKey {
  con::Input input;
  std::string bytes;  // what the console is given: the byte, the arrow's two bytes, or none
  std::string name;   // as the manual page spells it
};

std::string manual_name(const con::Input& in) {
  switch (in.kind) {
    case con::Input::arrow:
      switch (in.code) {
        case 'H': return "上方向键";
        case 'P': return "下方向键";
        case 'K': return "左方向键";
        case 'M': return "右方向键";
      }
      break;
    case con::Input::dropped:
      switch (in.named) {
        case NamedKey::home: return "Home";
        case NamedKey::end: return "End";
        case NamedKey::page_up: return "Page Up";
        case NamedKey::page_down: return "Page Down";
        case NamedKey::none: break;
      }
      break;
    default:
      if (in.code == 0x12) return "Ctrl-R";
      if (in.code == 0x1B) return "Esc";
      return std::string(1, static_cast<char>(in.code));
  }
  return "?unnamed";
}

std::vector<TableKey> keys_of(const KeyRow& row) {
  std::vector<TableKey> keys;
  auto add = [&keys](con::Input in, std::string bytes) {
    keys.push_back({in, bytes, manual_name(in)});
  };
  for (char c : row.bytes) {
    con::Input in;
    in.code = static_cast<unsigned char>(c);
    add(in, std::string(1, c));
  }
  for (char c : row.arrows) {
    con::Input in;
    in.kind = con::Input::arrow;
    in.code = c;
    add(in, std::string("\xE0") + c);
  }
  for (NamedKey n : row.named) {
    if (n == NamedKey::none) break;
    con::Input in;
    in.kind = con::Input::dropped;
    in.named = n;
    add(in, "");
  }
  return keys;
}

TEST(KeyTable, EveryKeyOfARowFindsItsAction) {
  for (const KeyRow& row : key_table()) {
    const std::vector<TableKey> keys = keys_of(row);
    EXPECT_FALSE(keys.empty());
    for (const TableKey& k : keys) {
      SCOPED_TRACE(k.name);
      const KeyRow* found = key_row(k.input);
      ASSERT_NE(found, nullptr);
      // A key that two rows name (K) is sent the same way by both.
      EXPECT_EQ(static_cast<int>(found->action), static_cast<int>(row.action));
    }
  }
  // The capitals H and P stay the editor commands' own, as do keys the table does not name; a
  // key without a character that it does not name (Delete) does nothing.
  for (int c : {int{'H'}, int{'P'}, int{'z'}, int{'U'}, int{'O'}, 0xE0, 0}) {
    con::Input in;
    in.code = c;
    EXPECT_EQ(key_row(in), nullptr) << c;
  }
  con::Input other;
  other.kind = con::Input::dropped;
  EXPECT_EQ(key_row(other), nullptr);
  other.kind = con::Input::arrow;
  other.code = 'X';
  EXPECT_EQ(key_row(other), nullptr);
}

// What one key did in a running editor, against the same key in the editor without additions.
struct Outcome {
  Seen before, after, classic;
  std::string message;
  bool mode_open = false;
  bool help_shown = false;
  bool list_shown = false;
  bool symmetry_on = false;
  bool brush_on = false, marked = false;
};

// The level each case starts on: the cursor at 15,5, brick under it, and a module per action.
void start_level(KeyAction action) {
  gb_x = 15;
  gb_y = 5;
  map_down[15][5] = kBrick;
  mod = action == KeyAction::jump ? 10 : 1;  // the enemy base: every digit chooses another
}

// The brush on and a corner marked at the cursor (without the mark's mode over the editing):
// a key of the tools then does something the editor commands never do.
void start_tools(Workbench& b) {
  mod = 2;
  b.tools().take_key('b');
  b.tools().take_key('v');
  mod = 1;
}

void type(con::ScriptedConsole& console, const TableKey& k) {
  if (k.input.kind == con::Input::dropped) {
    console.press_dropped_key(k.input.named);
    editor_frame();
  } else {
    press(console, k.bytes);
  }
}

bool shows(const std::string& text) {
  for (int r = 0; r < con::Screen::kRows; ++r)
    if (con::screen().line(r).find(text) != std::string::npos) return true;
  return false;
}

Outcome run_key(KeyAction action, const TableKey& k, const std::string& level_file) {
  Outcome o;
  {
    con::ScriptedConsole console;
    level_reset_for_test();
    start_level(action);
    type(console, k);
    o.classic = Seen::now();
  }
  AdditionsInstalled additions(WorkbenchOptions{level_file, false, ColourMode::never, {}});
  con::ScriptedConsole console;
  additions.bench.run_start();
  start_level(action);
  if (action == KeyAction::tool) start_tools(additions.bench);
  o.before = Seen::now();
  type(console, k);
  o.after = Seen::now();
  o.message = std::string(additions.bench.status().message());
  o.mode_open = additions.bench.any_mode_open();
  o.help_shown = shows("编辑器的按键");
  o.list_shown = shows("keyslevel");
  o.symmetry_on = additions.bench.symmetry().on();
  o.brush_on = additions.bench.tools().brush_on();
  o.marked = additions.bench.tools().marked();
  return o;
}

bool same_level(const Seen& a, const Seen& b) { return std::memcmp(a.down, b.down, sizeof a.down) == 0; }

bool starts(const std::string& s, const std::string& with) { return s.rfind(with, 0) == 0; }

// Whether the outcome is the one of the action: each tells its own from what the others do.
bool reached(KeyAction action, const Outcome& o) {
  switch (action) {
    case KeyAction::editor: return o.after == o.classic && !o.mode_open;
    case KeyAction::tool:
      // The brush and the mark were on: the key turned one off, or painted what the editor
      // commands would not.
      return !o.brush_on || !o.marked || !same_level(o.after, o.classic);
    case KeyAction::jump:
      return same_level(o.after, o.before) && !(o.after == o.before) && !(o.after == o.classic);
    case KeyAction::symmetry: return o.symmetry_on;
    case KeyAction::help: return o.mode_open && o.help_shown;
    case KeyAction::history: return o.message == "没有可撤销的修改" || o.message == "没有可重做的修改";
    case KeyAction::list: return o.mode_open && o.list_shown && !o.help_shown;
    case KeyAction::play: return o.message == "没有玩家坦克，无法试玩";
    case KeyAction::clipboard:
      return starts(o.message, "先按 v 标记矩形的一角") || starts(o.message, "还没有复制的内容");
  }
  return false;
}



// Where each key must go, as the manual page names the keys ("Page_Up" for Page Up).
const struct {
  const char* keys;
  KeyAction action;
} kExpected[] = {
    {"w a s d W A S D j J b B v V Esc f F", KeyAction::tool},
    {"上方向键 下方向键 0 1 2 3 4 5 6 7 8 9 Home End Page_Up Page_Down", KeyAction::jump},
    {"右方向键 左方向键 M K k p", KeyAction::editor},
    {"u Ctrl-R", KeyAction::history},
    {"o", KeyAction::list},
    {"t T", KeyAction::play},
    {"y x g", KeyAction::clipboard},
    {"m", KeyAction::symmetry},
    {"?", KeyAction::help},
};

// The action a key must reach; false for a key the list above does not name.
bool expected_action(const std::string& name, KeyAction& action) {
  for (const auto& e : kExpected) {
    std::istringstream words(e.keys);
    for (std::string w; words >> w;) {
      std::replace(w.begin(), w.end(), '_', ' ');
      if (w == name) {
        action = e.action;
        return true;
      }
    }
  }
  return false;
}

// Each key of the table, pressed in a running editor, does what its action does (and not what
// another action would do).
TEST(KeyTable, EachKeyReachesItsActionInTheEditor) {
  ScratchDir dir;
  // A state folder of its own: no copy and no recovered level of another test.
  std::filesystem::create_directories(dir.path() / "state");
  StateFolder state(dir.path() / "state");
  const std::string file = (dir.path() / "map.txt").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "\r\nkeyslevel\r\n";
    for (int i = 0; i < 12; ++i) out << "0 0 0 0 0 0 0 0\r\n";
    for (int i = 0; i < 3; ++i) out << "0 0 0\r\n";
    for (int i = 0; i < 3000; ++i) out << " 0";
  }
  for (const KeyRow& row : key_table())
    for (const TableKey& k : keys_of(row)) {
      SCOPED_TRACE(k.name);
      KeyAction action;
      ASSERT_TRUE(expected_action(k.name, action)) << "a key of the table this test does not know";
      EXPECT_EQ(static_cast<int>(row.action), static_cast<int>(action));
      const Outcome o = run_key(action, k, file);
      EXPECT_TRUE(reached(action, o)) << "message: " << o.message;
      // No other action's outcome: each check tells its action apart.
      for (KeyAction other : {KeyAction::symmetry, KeyAction::help, KeyAction::history, KeyAction::list,
                              KeyAction::play, KeyAction::clipboard})
        if (other != action) {
          EXPECT_FALSE(reached(other, o)) << static_cast<int>(other);
        }
    }
}

// The texts made from the table, as the program has always shown them.
TEST(KeyTable, TheHelpThePanelAndTheUsageAsShown) {
  const std::vector<std::string> help = {
      "+------------------------------------------------------------------+",
      "| 编辑器的按键（按任意键关闭本帮助）                               |",
      "+------------------------------------------------------------------+",
      "| w a s d     移动光标（大写亦可；上/下方向键亦可）                |",
      "| 右/左方向键 切换模块；左方向键同时删除光标处，同 k               |",
      "| j           放置当前模块                                         |",
      "| k           删除中心在光标处的坦克，及光标处的基地和地形         |",
      "| p           完成编辑，然后选择是否保存                           |",
      "| u           撤销                                                 |",
      "| Ctrl-R      重做                                                 |",
      "| o           打开已保存的关卡（列表中按 / 按名字筛选）            |",
      "| b           画笔开关：打开时和光标每移一格时，都铺上当前地形     |",
      "| v           标记矩形的一角；光标移到对角后按 j 填满矩形          |",
      "| v 或 Esc    取消标记                                             |",
      "| v 后 y / x  复制 / 剪切矩形（地形及中心在其中的坦克、基地）      |",
      "| g           显示粘贴处（光标为左上角），再按 g 粘贴，Esc 取消    |",
      "| f           把光标处相连的同种地形换成当前地形                   |",
      "| t           试玩本关（Esc 或 q 结束，关卡不变）                  |",
      "| m           对称：关、左右、上下、四向轮换；放置和删除也在对称处 |",
      "| 0-9         选模块：0空 1钢 2砖 3河 4林 5/6 1p/2p 7敌 8/9 基地   |",
      "| Home/End    到行首/行尾；PgUp/PgDn 上移/下移十行                 |",
      "| ?           显示本帮助                                           |",
      "| 画笔、j 填满矩形和 f 填充只用于地形：空、钢、砖、河、林          |",
      "+------------------------------------------------------------------+",
  };
  EXPECT_EQ(help_lines(), help);
  const char* const panel[kPanelKeyLines] = {"wasd 光标  j 放置  k 删除", "←/→ 模块  p 完成  ? 帮助", "t 试玩  m 对称",
                                             "0-9 模块  Home/End PgUp/PgDn", "v 选框 y 复制 x 剪切 g 粘贴"};
  for (int i = 0; i < kPanelKeyLines; ++i) EXPECT_EQ(key_panel_line(i), panel[i]) << i;
  EXPECT_EQ(key_panel_hint('g'), "g 粘贴");
  EXPECT_EQ(key_usage_text(),
            "编辑:  w/a/s/d 移动光标，左/右 方向键 切换模块，j 放置，k 删除，p 完成；\n"
            "       u 撤销，Ctrl-R 重做，o 打开关卡，? 显示全部按键\n"
            "       v 标记矩形后 y 复制、x 剪切，g 粘贴（再按 g 放下，Esc 取消）\n"
            "       m 对称放置，0-9 选模块，Home/End PgUp/PgDn 上/下 方向键 快速移动\n");
}

// The text of a heading line of the manual page: a font macro's words (.B, .BR: the quotes
// dropped, the words joined), or the line with its font escapes taken out.
std::string roff_text(std::string line) {
  std::string out;
  if (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0) {
    line = line.substr(line.find(' ') + 1);
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c != ' ' || quoted) {
        out += c;
      }
    }
    line = out;
    out.clear();
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      if (line[i + 1] == 'f' && i + 2 < line.size()) {
        i += 2;  // \fB, \fR, \fI
        continue;
      }
      if (line[i + 1] == '-') {
        out += '-';
        ++i;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

// The words of a language's manual page for its key lists.
struct ManualWords {
  const char* path;                    // the page, below the sources
  const char* sections[2];             // the sections on the editor and its additions
  std::vector<std::pair<std::string, std::string>> names;  // a phrase and the key names it tells
  std::vector<std::string> separators;  // between keys, such as "或"
  const char* range;                    // between the ends of a range, "0 至 9"
};

const ManualWords kChinesePage = {"/doc/zh_CN/quarvelo.1",
                                  {".SH 编辑器", ".SH 编辑器的附加功能"},
                                  {{"上下方向键", "上方向键 下方向键"}},
                                  {"或", "、", "和"},
                                  "至"};
const ManualWords kEnglishPage = {"/doc/quarvelo.1",
                                  {".SH EDITOR", ".SH EDITOR ADDITIONS"},
                                  {{"Up and Down arrows", "上方向键 下方向键"},
                                   {"Right arrow", "右方向键"},
                                   {"Left arrow", "左方向键"}},
                                  {" or ", ",", " and "},
                                  "to"};

// The key names a heading tells: "w a s d 或 W A S D", "右方向键或 M", "Home、End",
// "0 至 9", "上下方向键", "y 和 x" (in English "w a s d or W A S D", "Right arrow or M",
// "Home, End", "0 to 9", "Up and Down arrows", "y and x").
std::set<std::string> heading_keys(std::string text, const ManualWords& words) {
  auto replace = [&text](const std::string& from, const std::string& to) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  };
  for (const auto& [phrase, keys] : words.names) replace(phrase, " " + keys + " ");
  replace("Page Up", "Page_Up");
  replace("Page Down", "Page_Down");
  for (const std::string& separator : words.separators) replace(separator, " ");
  std::set<std::string> keys;
  std::istringstream in(text);
  std::vector<std::string> list{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + 2 < list.size() && list[i + 1] == words.range && list[i].size() == 1 && list[i + 2].size() == 1) {
      for (char c = list[i][0]; c <= list[i + 2][0]; ++c) keys.insert(std::string(1, c));
      i += 2;
      continue;
    }
    std::string key = list[i];
    std::replace(key.begin(), key.end(), '_', ' ');
    keys.insert(key);
  }
  return keys;
}

// The headings of the items in the manual page's sections on the editor and its additions.
std::vector<std::string> manual_key_headings(const ManualWords& words) {
  std::ifstream in(std::string(QUARVELO_SOURCE_DIR) + words.path, std::ios::binary);
  EXPECT_TRUE(in.good()) << words.path;
  std::vector<std::string> headings;
  bool inside = false, heading_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      inside = line == words.sections[0] || line == words.sections[1];
      continue;
    }
    if (!inside) continue;
    if (heading_next) {
      headings.push_back(roff_text(line));
      heading_next = false;
    } else if (line == ".TP") {
      heading_next = true;
    }
  }
  return headings;
}

// Every row's keys are told by the manual's items the row names (in the current language), with
// the same keys, and every item of the manual's key list is a row's.
void expect_manual_tells_the_keys(const ManualWords& words) {
  SCOPED_TRACE(words.path);
  const std::vector<std::string> manual = manual_key_headings(words);
  ASSERT_GE(manual.size(), 20u);
  std::multiset<std::string> named;
  for (const KeyRow& row : key_table()) {
    std::set<std::string> told;
    for (const char* id : row.manual) {
      if (id == nullptr) continue;
      const std::string heading = tr(id);
      named.insert(heading);
      EXPECT_TRUE(std::find(manual.begin(), manual.end(), heading) != manual.end()) << "not in the manual: " << heading;
      const std::set<std::string> keys = heading_keys(heading, words);
      told.insert(keys.begin(), keys.end());
    }
    std::set<std::string> keys;
    for (const TableKey& k : keys_of(row)) keys.insert(k.name);
    EXPECT_EQ(told, keys) << (row.help_keys != nullptr ? row.help_keys : row.manual[0]);
  }
  for (const std::string& heading : manual)
    EXPECT_EQ(named.count(heading), 1u) << "the manual's item is no row's (or more than one's): " << heading;
}

TEST(KeyTable, TheChineseManualPageTellsTheSameKeys) { expect_manual_tells_the_keys(kChinesePage); }

// The English page's headings are the table's in English, as the catalog gives them.
TEST(KeyTable, TheEnglishManualPageTellsTheSameKeys) {
  const InEnglish english;
  // The headings are marked in the table and worded in po/en.po; until the catalog has them the
  // table names its keys only in Chinese, which the English page cannot match.
  bool worded = true;
  for (const KeyRow& row : key_table())
    for (const char* id : row.manual) {
      const bool chinese = id != nullptr && std::any_of(id, id + std::strlen(id), [](char c) { return c & 0x80; });
      if (chinese && std::string(tr(id)) == id) worded = false;
    }
  if (!worded) GTEST_SKIP() << "the key table's manual headings have no English in po/en.po yet";
  expect_manual_tells_the_keys(kEnglishPage);
}

}  // namespace
