// Frames that present themselves: in the default editor one key makes one frame's worth of
// presents, one; while the play owns the frames nothing of the editor is composed; and t over
// the editor, the play command's screen and the menu's play each present once per step and once
// per key, as they run their frames through the one play frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/layout.h"
#include "level/level.h"
#include "level/level_data.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/menu_hooks.h"
#include "shell/menu_play.h"
#include "workbench/play.h"

namespace {

// A user who types the next key only when the program waits for one, and notes how many
// presents the program made since the wait before.
class KeyByKey : public con::ScriptedConsole {
 public:
  std::vector<int> presents_before_wait;

  void wait_idle() override {
    presents_before_wait.push_back(presents() - presents_at_wait_);
    presents_at_wait_ = presents();
    ScriptedConsole::wait_idle();
  }

 private:
  int presents_at_wait_ = 0;
};

// Every kind of key of the editor, typed one at a time: each gives one present, then the
// program waits.
TEST(FramePresents, OneKeyGivesOnePresentInTheEditor) {
  const struct {
    const char* what;
    std::string key;
  } cases[] = {
      {"a cursor step", "d"},
      {"a step down", "s"},
      {"placing", "j"},
      {"the module's arrow, read by the editor commands", "\xE0M"},
      {"the arrow up, an addition's", "\xE0H"},
      {"erasing", "k"},
      {"undo", "u"},
      {"redo", "\x12"},
      {"a key that does nothing", "x"},
      {"a refused step", "w"},
      {"the help open", "?"},
      {"the help closed", "\x1b"},
  };
  AdditionsInstalled added;
  KeyByKey user;
  for (const auto& c : cases) user.turns.push_back(c.key);
  user.turns.push_back("p");
  user.answer("2");
  bianji_level("map.txt");
  // The first wait follows the first frame; then one wait after each key but the last (p
  // leads to the save dialog, which waits for a line instead).
  ASSERT_EQ(user.presents_before_wait.size(), std::size(cases) + 1);
  EXPECT_EQ(user.presents_before_wait[0], 1) << "the editor's first picture";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(user.presents_before_wait[i + 1], 1) << cases[i].what;
}

// A key is acted on in the frame that reads it, whoever acts on it: after one frame its bytes
// are all taken and the level shows what it did; none is left for a later frame to read again.
TEST(FramePresents, OneFrameActsOnAWholeKey) {
  const struct {
    const char* what;
    std::string key;
    int module, row, col;  // after the key, from module 0 at 10,10
    bool symmetry;
  } cases[] = {
      {"the module's arrow right", "\xE0M", 1, 10, 10, false},
      {"the module's arrow left, which erases too", "\xE0K", 10, 10, 10, false},
      {"the arrow left with a symmetry on", "\xE0K", 10, 10, 10, true},
      {"the arrow down, an addition's", "\xE0P", 0, 11, 10, false},
      {"a cursor step", "d", 0, 10, 11, false},
      {"K, which erases and steps back", "K", 10, 10, 10, false},
      {"K with a symmetry on", "K", 10, 10, 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AdditionsInstalled added;
    con::ScriptedConsole console;
    editor_additions->run_start();
    gb_x = 10;
    gb_y = 10;
    if (c.symmetry) press(console, "m");
    console.type(c.key);
    editor_frame();
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(mod, c.module);
    EXPECT_EQ(gb_x, c.row);
    EXPECT_EQ(gb_y, c.col);
  }
}

struct Probe {
  // A mark on the editor screen's top rule, where the play draws nothing, and a cell of the
  // unit layer given a value the rebuild never leaves there: the editor's drawing and its
  // rebuild each take their own away.
  static constexpr int kRow = 1, kCol = 5;
  static void set() {
    con::move_to(kCol, kRow);
    con::print("@");
    map_mid[0][0] = 77;
  }
  static bool drawn_over() { return con::screen().at(kRow, kCol).ch != U'@'; }
  static bool rebuilt() { return map_mid[0][0] != 77; }
};

// During a play over the editor, the editor's rebuild and screen are not composed: the play's
// frames are the whole frames (one present each). Only a change of the window's size has the
// editor's picture drawn again once, under the play; Esc gives the editor back in its frame.
TEST(FramePresents, NothingOfTheEditorIsComposedDuringAPlay) {
  AdditionsInstalled added;
  con::ScriptedConsole console;
  std::vector<std::int64_t> present_times;
  console.on_present = [&](const con::Screen&, std::int64_t now) { present_times.push_back(now); };
  play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
  editor_additions->run_start();
  press(console, "t");
  ASSERT_TRUE(added.bench.any_mode_open());
  Probe::set();
  editor_frame();  // the probe's own present
  present_times.clear();
  const std::int64_t start = console.now_ms();
  while (console.now_ms() < start + 1000) editor_frame();
  EXPECT_FALSE(Probe::drawn_over());
  EXPECT_FALSE(Probe::rebuilt());
  // 20 steps of 50 ms, each one frame and one present.
  EXPECT_EQ(present_times.size(), 20u);
  EXPECT_EQ(std::adjacent_find(present_times.begin(), present_times.end()), present_times.end());

  // A key of the play: one present, and still nothing of the editor.
  present_times.clear();
  console.type(" ");  // pause
  editor_frame();
  EXPECT_EQ(present_times.size(), 1u);
  EXPECT_FALSE(Probe::drawn_over());
  EXPECT_FALSE(Probe::rebuilt());

  // A new window size: the editor's picture under the play, once.
  console.resize(176, 44);
  editor_frame();
  EXPECT_TRUE(Probe::drawn_over());
  Probe::set();
  console.type(" ");  // on again
  const std::int64_t again = console.now_ms();
  while (console.now_ms() < again + 500) editor_frame();
  EXPECT_FALSE(Probe::drawn_over());
  EXPECT_FALSE(Probe::rebuilt());

  // Esc: the play closes and the same frame composes the editor.
  present_times.clear();
  console.type("\x1b");
  editor_frame();
  EXPECT_FALSE(added.bench.any_mode_open());
  EXPECT_TRUE(Probe::drawn_over());
  EXPECT_TRUE(Probe::rebuilt());
  EXPECT_EQ(present_times.size(), 1u);
  editor_additions->run_end();
}

// The three ways into a play present alike, through the one play frame: each step of the clock
// is one present, and so is each key.
TEST(FramePresents, EveryPlayPresentsOncePerStepAndOncePerKey) {
  const std::int64_t kKeyAt = 1025, kEndAt = 2025;
  const struct {
    const char* what;
    const char* first_keys;  // typed before the play's timed keys
    std::function<void(con::ScriptedConsole&)> run;
  } cases[] = {
      {"t over the editor", "t",
       [](con::ScriptedConsole& console) {
         AdditionsInstalled added;
         play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
         enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
         editor_additions->run_start();
         do editor_frame();
         while (console.keys_left() > 0 || added.bench.any_mode_open());
         editor_additions->run_end();
       }},
      {"the play command's screen", "",
       [](con::ScriptedConsole&) {
         LevelData level;
         level.play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
         level.enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
         play_screen(level, PlayOptions{});
       }},
      {"the menu's play", "",
       [](con::ScriptedConsole&) {
         ScratchDir dir;
         Record one;
         one.tanks[0] = "0 0 0 0 5 30 10 1\r\n";
         one.tanks[2] = "0 0 0 0 3 5 40 1\r\n";
         write_file("map.txt", one.bytes());
         menu_play_install("map.txt", ColourMode::never);
         EXPECT_TRUE(menu_additions->start_game());
         menu_additions = nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    level_reset_for_test();
    con::ScriptedConsole console;
    console.clock_limit_ms = 60000;
    std::vector<std::int64_t> present_times;
    console.on_present = [&](const con::Screen&, std::int64_t now) { present_times.push_back(now); };
    console.type(c.first_keys);
    console.type_at(kKeyAt, "w");  // 1p turns: a key between two steps
    console.type_at(kEndAt, "\x1b");
    c.run(console);
    EXPECT_EQ(console.keys_left(), 0u);
    // From the first step to the last before Esc: 40 steps and the key, one present each.
    const auto from = std::lower_bound(present_times.begin(), present_times.end(), 50);
    const auto to = std::lower_bound(present_times.begin(), present_times.end(), kEndAt);
    EXPECT_EQ(to - from, 40 + 1);
    EXPECT_EQ(std::count(present_times.begin(), present_times.end(), kKeyAt), 1);
  }
}

}  // namespace
