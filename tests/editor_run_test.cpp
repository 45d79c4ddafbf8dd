// Whole editor runs on the scripted console, from the main menu to the menu again. The user
// here types each key only once the program waits for one, as a person watching the screen
// would, so every picture the user acts on is one the program really showed.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "level/level.h"
#include "shell/program.h"

namespace {

class PacedUser : public con::ScriptedConsole {
 public:
  // What the screen showed each time the program waited.
  std::vector<std::vector<std::string>> seen;
  int unshown_waits = 0;  // waits while the screen held changes not yet presented
  std::size_t pauses_at_first_wait = 0;

  void wait_idle() override {
    if (con::screen().any_dirty()) ++unshown_waits;
    if (seen.empty()) pauses_at_first_wait = pauses().size();
    std::vector<std::string> lines;
    for (int r = 0; r < 44; ++r) lines.push_back(last_[r]);
    seen.push_back(lines);
    ScriptedConsole::wait_idle();
  }
  void present(const con::Screen& s, bool hide) override {
    ScriptedConsole::present(s, hide);
    for (int r = 0; r < 44; ++r) last_[r] = s.line(r);
  }
 private:
  std::string last_[44];
};

std::string menu_entry(int n, int selection) {
  static const char* names[3] = {"开始游戏", "编辑关卡", "退出游戏"};
  return "     " + std::string(n == selection ? "→" : "  ") + names[n - 1];
}

// The menu picks the editor, two cursor steps, the right arrow to steel, steel placed, the
// cursor on, the finish key, no save, and the menu is back with its arrow on the second entry.
TEST(EditorRun, TypicalEditFromTheMenuBackToTheMenu) {
  level_reset_for_test();
  PacedUser user;
  user.turns = {"s", "j", "d", "s", "\xE0M", "j", "d", "p"};
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);

  // The waits: the menu before and after "s", then once before each editor key, then the
  // menu again.
  ASSERT_EQ(user.seen.size(), 9u);
  const auto& first = user.seen[2];  // the editor's first picture, before "d"
  EXPECT_EQ(first[1].substr(0, 152), std::string(152, '#'));
  EXPECT_EQ(first[2], "|＋" + std::string(148, ' ') + "|画点:j");
  EXPECT_EQ(first[5], "|" + std::string(150, ' ') + "|当前模块：空");
  auto head = [](const std::string& line, const std::string& want) {
    return line.substr(0, want.size()) == want;
  };
  EXPECT_TRUE(head(user.seen[3][2], "|  ＋    "));  // after d
  EXPECT_TRUE(head(user.seen[4][2], "|      "));
  EXPECT_TRUE(head(user.seen[4][3], "|  ＋    "));  // after s
  EXPECT_EQ(user.seen[5][5], "|" + std::string(150, ' ') + "|当前模块：钢");
  EXPECT_EQ(user.seen[5][7], "|" + std::string(150, ' ') + "|  ↑");
  EXPECT_TRUE(head(user.seen[6][3], "|  ＋    "));   // steel placed under the cursor
  EXPECT_TRUE(head(user.seen[7][3], "|  ■＋    "));  // the cursor moved on
  EXPECT_EQ(user.unshown_waits, 0);

  // After the run: the screen was cleared and the menu drawn with its arrow on entry 2.
  const auto& menu = user.seen.back();
  EXPECT_EQ(menu[4], menu_entry(1, 2));
  EXPECT_EQ(menu[5], menu_entry(2, 2));
  EXPECT_EQ(menu[6], menu_entry(3, 2));
  for (int r = 8; r < 44; ++r) EXPECT_EQ(menu[r], "") << r;

  EXPECT_EQ(map_down[1][1], kSteel);
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(gb_x, 1);
  EXPECT_EQ(gb_y, 2);
  EXPECT_EQ(mod, 1);
  // No pause between frames, none for "no save": only the title banner's pauses came before.
  EXPECT_EQ(user.pauses().size(), user.pauses_at_first_wait);
}

// Typed ahead all at once, the keys are handled one byte per frame and none is lost.
TEST(EditorRun, KeysTypedAheadAreAllHandledInOrder) {
  level_reset_for_test();
  con::ScriptedConsole console;
  // Menu to editor; player 1 at (2,1); an enemy at (10,10); base 2 at (0,5); forest at (20,20).
  console.type(std::string("sj") + "ss" + "d" + "\xE0M\xE0M\xE0M\xE0M\xE0M" + "j" +
               std::string(8, 's') + std::string(9, 'd') + "\xE0M\xE0M" + "j" +
               std::string(10, 'w') + "aaaaa" + "MMM" + "j" + std::string(20, 's') +
               std::string(15, 'd') + "\xE0K\xE0K\xE0K\xE0K\xE0K\xE0K" + "j" + "p");
  console.answer("2");
  console.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(play1.live, 1);
  EXPECT_EQ(play1.x, 2);
  EXPECT_EQ(play1.y, 1);
  EXPECT_EQ(enemy[0].live, 1);
  EXPECT_EQ(enemy[0].x, 10);
  EXPECT_EQ(enemy[0].y, 10);
  EXPECT_EQ(jidi[2].live, 1);
  EXPECT_EQ(jidi[2].x, 0);
  EXPECT_EQ(jidi[2].y, 5);
  // The left arrows erased at (20,20) on their way back to forest, before the forest went on.
  EXPECT_EQ(map_down[20][20], kForest);
  EXPECT_EQ(mod, 4);
}

TEST(EditorRun, TwoRunsInARowStartEmpty) {
  level_reset_for_test();
  PacedUser user;
  // First run: steel at (0,0), player 1 at (2,1); the second run is entered from the menu,
  // whose arrow is still on the editor.
  user.turns = {"s", "j", "\xE0M", "j", "ss", "d", "\xE0M\xE0M\xE0M\xE0M", "j", "ddd", "p",
                "j", "p"};
  user.answer("2");
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);

  // The second run's first picture: cursor top-left, empty field, module 0.
  ASSERT_GE(user.seen.size(), 4u);
  const auto& second = user.seen[user.seen.size() - 2];
  EXPECT_EQ(second[2], "|＋" + std::string(148, ' ') + "|画点:j");
  for (int r = 3; r < 42; ++r)
    EXPECT_EQ(second[r].substr(0, 152), "|" + std::string(150, ' ') + "|") << r;
  EXPECT_EQ(second[5], "|" + std::string(150, ' ') + "|当前模块：空");
  EXPECT_EQ(second[7], "|" + std::string(150, ' ') + "|↑");

  for (const auto& row : map_down)
    for (std::int32_t cell : row) EXPECT_EQ(cell, 0);
  EXPECT_EQ(play1.live, 0);
  EXPECT_EQ(play1.x, 2);  // the first run's tank keeps its place in the record
  EXPECT_EQ(gb_x, 0);
  EXPECT_EQ(gb_y, 0);
  EXPECT_EQ(mod, 0);
  EXPECT_EQ(user.seen.back()[5], menu_entry(2, 2));
}

// "p" as the first key: one frame, which the save dialog's prompt follows right below.
TEST(EditorRun, FinishKeyFirstDrawsOneFrame) {
  level_reset_for_test();
  con::ScriptedConsole console;
  console.type("sjp");
  console.answer("2");
  console.end_input();
  int frames_seen = 0;
  std::string below;  // the two lines under the frame when it was presented
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    if (s.line(1).rfind(std::string(152, '#'), 0) != 0) return;
    ++frames_seen;
    below = s.line(43) + "\n" + s.line(44);
  };
  EXPECT_THROW(run_program(), con::ScriptDry);
  EXPECT_EQ(frames_seen, 1);
  EXPECT_EQ(below, "1.保存  2.不保存\n请选择[ ]");
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(map_mid[0][0], 0);
}

}  // namespace
