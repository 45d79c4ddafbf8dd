// The workbench in English, as the whole program shows it: the key help at 80 x 24 and on the
// full screen, the level list, the small picture and the status line's message of each tool,
// compared with the golden screens in tests/english_screens/. The Chinese screens are the
// other tests'; here the language is English for the test's length and Chinese again after.
//
// QUARVELO_WRITE_GOLDEN=1 writes the screens seen instead of comparing (to review by eye and
// commit after a change of the English).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "in_english.h"
#include "additions_fixture.h"
#include "catalog/catalog.h"
#include "console/screen.h"
#include "level/level.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "state_folder.h"
#include "workbench/help.h"
#include "workbench/keys.h"
#include "workbench/status.h"
#include "workbench/text_line.h"

namespace {

// A screen's lines as a user reads them: each without its trailing blanks, the last blank
// lines dropped.
std::string screen_text(const std::vector<std::string>& lines, int rows) {
  std::vector<std::string> kept;
  for (int r = 0; r < rows && r < static_cast<int>(lines.size()); ++r) {
    std::string line = lines[static_cast<std::size_t>(r)];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    kept.push_back(line);
  }
  while (!kept.empty() && kept.back().empty()) kept.pop_back();
  std::string text;
  for (const std::string& line : kept) text += line + "\n";
  return text;
}

std::string golden_path(const std::string& name) {
  return std::string(QUARVELO_SOURCE_DIR) + "/tests/english_screens/" + name + ".txt";
}

void expect_golden(const std::string& name, const std::string& seen) {
  if (std::getenv("QUARVELO_WRITE_GOLDEN") != nullptr) {
    std::ofstream(golden_path(name), std::ios::binary) << seen;
    return;
  }
  std::ifstream in(golden_path(name), std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden screen " << golden_path(name);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(seen, golden.str()) << name;
}

// A whole program run (in the language in use) in a window of cols x rows: the menu's edit entry, then each
// turn once the program waits; the dialog is answered "2" (no save). The screens at every wait.
std::vector<std::vector<std::string>> program_run(int cols, int rows, std::vector<std::string> turns) {
  AdditionsInstalled additions;
  PacedUser user;
  user.cols = cols;
  user.rows = rows;
  user.type("sj");
  for (std::string& turn : turns) user.turns.push_back(std::move(turn));
  user.turns.push_back("p");
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  return user.seen;
}

// Two levels in map.txt for the list, with names of ASCII letters.
void two_levels() {
  Record a;
  a.name = "alpha";
  Record b;
  b.name = "beta";
  b.terrain = terrain_line({{0, 1}, {76, 2}});
  std::ofstream("map.txt", std::ios::binary) << a.bytes() << b.bytes();
}

class EnglishWorkbench : public ::testing::Test {
 protected:
  ScratchDir dir_;
  StateFolder state_{dir_.path() / "state"};
  const InEnglish english_;
};

// The help, the list and the small picture, each at 80 x 24 and on the full screen: the screen
// the key opened, against its golden screen.
TEST_F(EnglishWorkbench, TheHelpTheListAndTheSmallPictureAtBothSizes) {
  two_levels();
  struct Case {
    const char* name;
    int cols, rows;
    std::vector<std::string> turns;  // the last one opens what is compared
  };
  const Case cases[] = {
      {"help_80x24", 80, 24, {"?"}},
      {"help_full", 176, 44, {"?"}},
      {"list_80x24", 80, 24, {"o"}},
      {"list_full", 176, 44, {"o"}},
      {"small_80x24", 80, 24, {"dd"}},
      {"small_120x40", 120, 40, {"mdd"}},
  };
  // The same screens drawn in Chinese first: nothing of them stays once the language is English.
  catalog::use(catalog::Language::Chinese);
  program_run(80, 24, {"?", "\x1B", "o", "\x1B", "dd"});
  program_run(120, 40, {"mdd"});
  catalog::use(catalog::Language::English);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> turns = c.turns;
    turns.push_back("\x1B");  // closes the help or the list; nothing in the editor
    const auto seen = program_run(c.cols, c.rows, turns);
    // The waits: the editor's first frame, then one after each turn.
    ASSERT_GE(seen.size(), c.turns.size() + 1);
    const std::vector<std::string>& screen = seen[c.turns.size()];
    expect_golden(c.name, screen_text(screen, c.rows));
    // At 80 columns the header's last line ends with the paste key's hint, whole.
    if (std::string(c.name) == "small_80x24") {
      std::string line = screen.at(2);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      EXPECT_TRUE(line.ends_with("  " + key_panel_hint('g'))) << line;
      EXPECT_LE(con::text_width(line), 79) << line;
    }
  }
}

// The help's box at 80 x 24 is the whole window: as many lines in English as in Chinese, every
// line as wide, and each row's text whole in it.
TEST_F(EnglishWorkbench, TheHelpFillsTheSameBoxWithEveryTextWhole) {
  const std::vector<std::string> lines = help_lines();
  ASSERT_EQ(lines.size(), 24u);
  for (const std::string& line : lines) EXPECT_EQ(con::text_width(line), 68) << line;
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const KeyRow& row : key_table()) {
    if (row.help_keys == nullptr) continue;
    EXPECT_NE(all.find(tr(row.help)), std::string::npos) << row.help;
    EXPECT_NE(all.find(tr(row.help_keys)), std::string::npos) << row.help_keys;
  }
}

// The panel's key lines fit the 28 columns beside the field, and the --help key lines a
// terminal of 80 columns.
TEST_F(EnglishWorkbench, ThePanelsKeyLinesAndTheUsageLinesFit) {
  for (int line = 0; line < kPanelKeyLines; ++line) {
    EXPECT_LE(con::text_width(key_panel_line(line)), 28) << key_panel_line(line);
    EXPECT_EQ(key_panel_line(line).find_first_of("\x80\xFF"), std::string::npos) << key_panel_line(line);
  }
  EXPECT_EQ(key_panel_line(0), "wasd move  j put  k erase");
  std::istringstream usage(key_usage_text());
  int lines = 0;
  for (std::string line; std::getline(usage, line); ++lines) {
    EXPECT_LE(con::text_width(line), 79) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(key_usage_text().rfind("Edit:  w/a/s/d cursor, Left/Right module, j put, k erase, p done;\n", 0), 0u)
      << key_usage_text();
}

// One message of each tool in the status line, in English, at 80 columns and on the full
// screen: the brush, the mark, the rectangle's fill, the fill, the symmetry, copy, paste,
// and undo and redo.
TEST_F(EnglishWorkbench, EachToolsMessageInTheStatusLine) {
  struct Case {
    const char* turn;
    const char* message;
  };
  // Module 1 (steel) is a terrain: the brush, the mark and the fills take it.
  const Case cases[] = {
      {"1", nullptr},
      {"b", "Brush on: each cell the cursor reaches takes the terrain"},
      {"b", "Brush off"},
      {"v", "Corner marked: j fill, y copy, x cut; v or Esc cancels"},
      {"ddsj", "Filled 5 cells"},  // (0,0) took steel from the brush
      {"sf", "Filled 2994 cells"},
      {"vdy", "Copied 1 x 2: g pastes"},
      {"ssg", "Paste 1 x 2 here (top left): g puts it, Esc cancels"},
      {"\x1B", "Paste cancelled"},
      {"m", "Sym L/R: placing and erasing mirror too"},
      {"m", "Sym T/B: placing and erasing mirror too"},
      {"mm", "Symmetry off"},
      {"u", "Undone"},
      {"\x12", "Redone"},
      {"y", "v marks a corner first; y at the opposite corner copies"},
  };
  for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{176, 44}}) {
    SCOPED_TRACE(cols);
    std::vector<std::string> turns;
    for (const Case& c : cases) turns.push_back(c.turn);
    const auto seen = program_run(cols, rows, turns);
    ASSERT_GE(seen.size(), std::size(cases) + 1);
    const int status_row = cols == 80 ? rows - 1 : kStatusLine;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const std::string& line = seen[i + 1].at(static_cast<std::size_t>(status_row));
      if (cases[i].message == nullptr) continue;
      EXPECT_NE(line.find(cases[i].message), std::string::npos) << cases[i].turn << ": " << line;
      EXPECT_NE(line.find("?="), std::string::npos) << line;
    }
  }
}

}  // namespace

namespace {

// A text longer than its column goes on over the next lines, broken at blanks, none of it lost.
TEST(WrapColumns, BreaksAtTheLastBlankThatFitsAndLosesNothing) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits", 10, {"fits"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"one two three", 8, {"one two", "three"}},
      {"a verylongword b", 5, {"a", "verylongword", "b"}},
      {"移动 光标 大写", 9, {"移动 光标", "大写"}},
      {"无空格的中文句子", 6, {"无空格的中文句子"}},  // no blank to break at: whole
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_columns(c.text, c.width), c.lines) << c.text;
}

}  // namespace
