// The main menu on the scripted console: drawing, the selection keys, the three entries.
#include <gtest/gtest.h>

#include "in_english.h"
#include "catalog/catalog.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "level/level.h"
#include "shell/program.h"

namespace {

// Drives the main menu through a scripted console and compares the top eight rows of the screen
// with a picture built by hand. A test resets the level, types its keys ahead and calls
// run_program, which either returns 0 because a key chose quit or throws ScriptDry once the keys
// run out. Frames are caught in on_present, so the hook has to be set before the run.
std::vector<std::string> menu_lines(const con::Screen& s) {
  std::vector<std::string> lines;
  for (int r = 0; r < 8; ++r) lines.push_back(s.line(r));
  return lines;
}

// The arrow takes the place of two spaces, so an entry's text starts in the same column whether or
// not it is selected. Selection counts from 1, top to bottom.
std::vector<std::string> expected_menu(int selection) {
  auto entry = [&](int n, const char* text) {
    return "     " + (n == selection ? std::string("→") : std::string("  ")) + text;
  };
  // Eight strings, to match the eight rows menu_lines reads; the empty last one checks that
  // nothing is drawn right under the entries.
  return {"      --Quarvelo--", "", "", "      --请选择----", entry(1, "开始游戏"),
          entry(2, "编辑关卡"), entry(3, "退出游戏"), ""};
}

struct MenuCase {
  const char* name;
  const char* keys;   // typed before quitting
  int selection;      // where the arrow stands afterwards
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

// Runs the keys, then checks the menu as drawn just before the script ran dry.
TEST_P(MenuKeys, MoveTheArrow) {
  level_reset_for_test();
  con::ScriptedConsole console;
  console.type(GetParam().keys);
  std::vector<std::string> last;
  // Each present overwrites the last, so after the throw this holds the final frame.
  console.on_present = [&](const con::Screen& s, std::int64_t) { last = menu_lines(s); };
  EXPECT_THROW(run_program(), con::ScriptDry);
  EXPECT_EQ(last, expected_menu(GetParam().selection));
}

// The arrow starts on 1 and wraps both ways: "sss" goes 2, 3, 1 and "wwww" goes 3, 2, 1, 3. The
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuKeys,
    ::testing::Values(MenuCase{"NoKey", "", 1}, MenuCase{"Up_w", "w", 3},
                      MenuCase{"Down_s", "s", 2}, MenuCase{"TwoDowns", "ss", 3},
                      MenuCase{"DownWrapsToTheTop", "sss", 1}, MenuCase{"Up_W", "W", 3},
                      MenuCase{"Down_S", "S", 2}, MenuCase{"Up_H", "H", 3},
                      MenuCase{"Down_P", "P", 2}, MenuCase{"UpArrow", "\xE0H", 3},
                      MenuCase{"DownArrow", "\xE0P", 2},
                      MenuCase{"LeftAndRightArrowsDoNothing", "\xE0K\xE0M", 1},
                      MenuCase{"UpWrapsToTheBottom", "wwww", 3},
                      MenuCase{"OtherKeysDoNothing", "x\x1b", 1},
                      MenuCase{"StartGame_j", "j", 1}, MenuCase{"StartGame_Enter", "\r", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Menu, ArrowPrefixAloneChangesNothingUntilItsCodeByte) {
  level_reset_for_test();
  con::ScriptedConsole console;
  console.type("\xE0");
  std::vector<std::vector<std::string>> frames;
  console.on_present = [&](const con::Screen& s, std::int64_t) { frames.push_back(menu_lines(s)); };
  EXPECT_THROW(run_program(), con::ScriptDry);
  // Stops the test here if nothing was drawn, since back() on an empty vector is undefined.
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), expected_menu(1));
}

TEST(Menu, ThirdEntryQuitsWithStatusZeroAndLeavesTheMenu) {
  level_reset_for_test();
  con::ScriptedConsole console;
  // Two downs take the arrow from 1 to 3, then j chooses it.
  console.type("ssj");
  EXPECT_EQ(run_program(), 0);
  EXPECT_EQ(menu_lines(con::screen()), expected_menu(3));
}

TEST(Menu, EnterOnQuitAlsoQuits) {
  level_reset_for_test();
  con::ScriptedConsole console;
  // One up wraps from 1 to 3, so Enter lands on the quit entry.
  console.type("w\r");
  EXPECT_EQ(run_program(), 0);
}

TEST(Menu, FirstEntryResetsTheLevelAndNothingElse) {
  level_reset_for_test();
  // Values that differ from a reset level's, so the checks below can tell what was cleared: the
  // cell and the live flag go to 0, while x stays 10 and gb_x stays 7.
  map_down[5][5] = 1;
  play1 = tank{10, 20, 1, 5, 0, 0, 0, 0};
  gb_x = 7;
  con::ScriptedConsole console;
  console.type("j");
  std::vector<std::string> before_quit;
  console.on_present = [&](const con::Screen& s, std::int64_t) { before_quit = menu_lines(s); };
  EXPECT_THROW(run_program(), con::ScriptDry);
  EXPECT_EQ(map_down[5][5], 0);
  EXPECT_EQ(play1.live, 0);
  EXPECT_EQ(play1.x, 10);
  EXPECT_EQ(gb_x, 7);
  EXPECT_EQ(before_quit, expected_menu(1));
}

TEST(Menu, CursorIsHiddenAgainAfterEveryHandledKey) {
  level_reset_for_test();
  con::ScriptedConsole console;
  console.type("sws");
  EXPECT_THROW(run_program(), con::ScriptDry);
  // Once at the start and once after each of the three keys; idle passes send nothing.
  EXPECT_EQ(console.cursor_hides(), 4);
}

// The menu in English, at 80 x 24 and at the full size: the entries and the heading worded, every
// line where the Chinese one stands, the marker's columns the same; keys as in Chinese.
TEST(Menu, InEnglishAtBothSizes) {
  const InEnglish english;
  for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{con::kFullCols, con::kFullRows}}) {
    SCOPED_TRACE(cols);
    level_reset_for_test();
    con::ScriptedConsole console;
    // The size is set before run_program, so the first frame is already laid out for it.
    console.cols = cols;
    console.rows = rows;
    console.type("s");
    std::vector<std::string> last;
    console.on_present = [&](const con::Screen& s, std::int64_t) { last = menu_lines(s); };
    EXPECT_THROW(run_program(), con::ScriptDry);
    // The rows of expected_menu(2) with English words, as one s moves the arrow from 1 to 2.
    const std::vector<std::string> want = {"      --Quarvelo--", "", "", "      --Choose----", "       Start game",
                                           "     →Edit level",    "       Quit", ""};
    EXPECT_EQ(last, want);
  }
}

}  // namespace
