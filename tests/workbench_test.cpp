// The workbench's shape: where the field is on each picture (both ends of every mapping and the
// positions just outside), one input taken whole by exactly one taker, and modes that take every
// input while open (the mouse included) and give the editor back when they close.
#include "workbench/workbench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "additions_fixture.h"
#include "console/scripted_console.h"
#include "state_folder.h"
#include "level/layout.h"
#include "workbench/history.h"
#include "workbench/reasons.h"
#include "workbench/status.h"

namespace {



Canvas full_canvas() {
  Canvas c;
  c.field_line = layout::kFieldTop;
  c.field_left = layout::kFieldLeft;
  c.cell_width = layout::kCellWidth;
  c.first_row = 0;
  c.shown_rows = kRows;
  return c;
}

Canvas small_canvas() {
  Canvas c;
  c.small = true;
  c.field_line = 4;
  c.field_left = 1;
  c.cell_width = 1;
  c.first_row = 10;
  c.shown_rows = 18;
  return c;
}

TEST(Canvas, EveryEndOfTheFieldAndJustOutside) {
  const struct {
    const char* name;
    Canvas canvas;
    int screen_row, screen_col;
    bool on_field;
    int row, col;
  } cases[] = {
      {"full: first cell", full_canvas(), 2, 1, true, 0, 0},
      {"full: first cell's second column", full_canvas(), 2, 2, true, 0, 0},
      {"full: last cell's last column", full_canvas(), 41, 150, true, 39, 74},
      {"full: the left border", full_canvas(), 2, 0, false, 0, 0},
      {"full: the right border", full_canvas(), 2, 151, false, 0, 0},
      {"full: the rule above", full_canvas(), 1, 5, false, 0, 0},
      {"full: the rule below", full_canvas(), 42, 5, false, 0, 0},
      {"small: first row shown", small_canvas(), 4, 1, true, 10, 0},
      {"small: last row shown, last column", small_canvas(), 21, 75, true, 27, 74},
      {"small: the border above", small_canvas(), 3, 1, false, 0, 0},
      {"small: the border below", small_canvas(), 22, 1, false, 0, 0},
      {"small: the left border", small_canvas(), 5, 0, false, 0, 0},
      {"small: the right border", small_canvas(), 5, 76, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int row = -1, col = -1;
    ASSERT_EQ(c.canvas.cell_at(c.screen_row, c.screen_col, row, col), c.on_field);
    if (!c.on_field) continue;
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    // And back: the cell's first screen column.
    int back_row = -1, back_col = -1;
    ASSERT_TRUE(c.canvas.cell_on_screen(row, col, back_row, back_col));
    EXPECT_EQ(back_row, c.screen_row);
    EXPECT_EQ(back_col, c.screen_col - (c.screen_col - c.canvas.field_left) % c.canvas.cell_width);
  }
  // Rows scrolled out of the small picture have no place on it.
  int r = 0, c = 0;
  EXPECT_FALSE(small_canvas().cell_on_screen(9, 0, r, c));
  EXPECT_FALSE(small_canvas().cell_on_screen(28, 0, r, c));
  EXPECT_TRUE(small_canvas().cell_on_screen(27, 0, r, c));
  EXPECT_FALSE(full_canvas().cell_on_screen(0, kCols, r, c));
}

con::MouseEvent mouse(con::MouseEvent::Kind kind, int col, int row, int button = 0) {
  con::MouseEvent e;
  e.kind = kind;
  e.button = button;
  e.col = col;
  e.row = row;
  return e;
}

class Modes : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("quarvelo-modes-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_ / "state");
    file_ = (folder_ / "map.txt").string();
    // Recovery files of its own: none left by other tests stand first in the list.
    state_.emplace(folder_ / "state");
    // Two records: one with steel at field cell 0,0, one with brick there.
    std::ofstream out(file_, std::ios::binary);
    out << "\r\n";
    for (int n = 1; n <= 2; ++n) {
      out << "r" << n << "\r\n";
      for (int i = 0; i < 12; ++i) out << "0 0 0 0 0 0 0 0\r\n";
      for (int i = 0; i < 3; ++i) out << "0 0 0\r\n";
      for (int i = 0; i < 3000; ++i) out << " " << (i == 0 ? n : 0);
      if (n == 1) out << "\r\n";
    }
  }
  void TearDown() override {
    state_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  std::optional<StateFolder> state_;
  std::string file_;
};

// With the list open, a click and the wheel are the list's: the level is not painted under it,
// the program never waits with an input left, and the key that opens the marked record opens
// the one the list showed marked.
TEST_F(Modes, TheListTakesTheMouseAndOpensWhatItShows) {
  AdditionsInstalled additions(WorkbenchOptions{file_, true, ColourMode::never, {}});
  con::ScriptedConsole console;
  editor_additions->run_start();
  mod = 1;  // steel: a click on the field would place it
  press(console, "o");
  ASSERT_TRUE(additions.bench.any_mode_open());
  console.click(mouse(con::MouseEvent::press, 11, 10));
  editor_frame();
  console.click(mouse(con::MouseEvent::release, 11, 10));
  editor_frame();
  console.click(mouse(con::MouseEvent::wheel_down, 11, 10));
  editor_frame();
  EXPECT_EQ(map_down[8][5], kEmpty) << "the click went through the list to the field";
  EXPECT_TRUE(additions.bench.any_mode_open());
  // The wheel moved the mark from the first record to the second; the screen says so.
  bool marked = false;
  for (int r = 0; r < 44; ++r)
    marked = marked || con::screen().line(r).find("→     2  r2") != std::string::npos;
  EXPECT_TRUE(marked);
  press(console, "\r");
  EXPECT_FALSE(additions.bench.any_mode_open());
  EXPECT_EQ(map_down[0][0], kBrick);
  // One change for u: the level opened.
  press(console, "u");
  EXPECT_EQ(map_down[0][0], kEmpty);
}

// While the help is open every input only closes it: a key, an arrow whole (its code byte does
// not reach the editor commands), a click.
TEST_F(Modes, TheHelpTakesEachInputWholeAndOnlyClosesIt) {
  AdditionsInstalled additions(WorkbenchOptions{file_, true, ColourMode::never, {}});
  con::ScriptedConsole console;
  editor_additions->run_start();
  const struct {
    const char* name;
    std::string keys;
    bool click;
  } cases[] = {{"a key", "d", false}, {"the right arrow", "\xE0M", false}, {"the left arrow", "\xE0K", false},
               {"a click", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    press(console, "?");
    ASSERT_TRUE(additions.bench.any_mode_open());
    if (c.click) {
      console.click(mouse(con::MouseEvent::press, 11, 10));
      editor_frame();
    } else {
      press(console, c.keys);
    }
    EXPECT_FALSE(additions.bench.any_mode_open());
    EXPECT_EQ(gb_x, 0);
    EXPECT_EQ(gb_y, 0);
    EXPECT_EQ(mod, 0);
    EXPECT_EQ(bench().history().undo_count(), 0u);
    // The next key acts.
    press(console, "s");
    EXPECT_EQ(gb_x, 1);
    press(console, "w");
  }
}

// The mark passes what is not its own to the editor beneath: the cursor moves, the outline
// follows, and j fills and closes it.
TEST_F(Modes, TheMarkPassesTheCursorKeysDown) {
  AdditionsInstalled additions(WorkbenchOptions{file_, true, ColourMode::never, {}});
  con::ScriptedConsole console;
  editor_additions->run_start();
  mod = 2;
  press(console, "vdds");
  ASSERT_TRUE(additions.bench.any_mode_open());
  EXPECT_EQ(gb_x, 1);
  EXPECT_EQ(gb_y, 2);
  EXPECT_EQ(con::screen().line(2).substr(0, 5), "|[]::");
  press(console, "j");
  EXPECT_FALSE(additions.bench.any_mode_open());
  for (int r = 0; r <= 1; ++r)
    for (int c = 0; c <= 2; ++c) EXPECT_EQ(map_down[r][c], kBrick) << r << "," << c;
  EXPECT_EQ(bench().status().message(), "已填充 6 格");
}

// A key without a character (Home, Delete, a function key) gives the editor commands nothing,
// but replaces the last message with why it did nothing, and closes the help like any key.
TEST_F(Modes, AKeyWithoutACharacterSaysItDidNothing) {
  AdditionsInstalled additions(WorkbenchOptions{file_, true, ColourMode::never, {}});
  con::ScriptedConsole console;
  editor_additions->run_start();
  press(console, "w");
  EXPECT_EQ(bench().status().message(), "光标已在最上一行");
  console.press_dropped_key();
  editor_frame();
  EXPECT_EQ(bench().status().message(), "此键没有作用");
  press(console, "?");
  console.press_dropped_key();
  editor_frame();
  EXPECT_FALSE(additions.bench.any_mode_open());
  EXPECT_EQ(gb_x, 0);
  EXPECT_EQ(bench().history().undo_count(), 0u);
}

// Each workbench holds its own additions: what one left (the undo history, the brush, a marked
// corner, a message, the last run's level for the list) is not there for the next one, while
// within one workbench the last run's level stays for the next run.
TEST_F(Modes, EachWorkbenchStartsWithAdditionsOfItsOwn) {
  {
    AdditionsInstalled first(WorkbenchOptions{file_, true, ColourMode::never, {}});
    con::ScriptedConsole console;
    editor_additions->run_start();
    mod = 1;
    press(console, "bdbbv");  // a stroke painted, the brush on again, a corner marked
    Workbench& b = first.bench;
    ASSERT_GT(b.history().undo_count(), 0u);
    ASSERT_TRUE(b.tools().brush_on());
    ASSERT_TRUE(b.tools().marked());
    ASSERT_FALSE(b.status().message().empty());
    b.run_end();
    EXPECT_NE(b.recovery().previous_run_level(), nullptr);
    b.run_start();
    EXPECT_NE(b.recovery().previous_run_level(), nullptr) << "a later run of one workbench";
    b.run_end();
  }
  AdditionsInstalled second(WorkbenchOptions{file_, true, ColourMode::never, {}});
  con::ScriptedConsole console;
  Workbench& b = second.bench;
  EXPECT_EQ(b.history().undo_count(), 0u);
  EXPECT_FALSE(b.tools().brush_on());
  EXPECT_FALSE(b.tools().marked());
  EXPECT_TRUE(b.status().message().empty());
  EXPECT_EQ(b.recovery().previous_run_level(), nullptr);
  b.run_start();
  EXPECT_EQ(b.history().undo_count(), 0u);
  EXPECT_EQ(b.recovery().previous_run_level(), nullptr);
  b.run_end();
}

// The mouse on the field, each operation tried more than once and at the ends of its range:
// the wheel wraps round at both ends of the modules; the left button places and the right one
// erases, the middle one does nothing; a drag paints terrain only, and only until the button
// is let go; a drag leaves the message of its press in view.
TEST(MouseOnTheField, EachButtonTheWheelAndADrag) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  const auto send = [&](con::MouseEvent::Kind kind, int x, int y, int button = 0) {
    console.click(mouse(kind, layout::kFieldLeft + layout::kCellWidth * y, layout::kFieldTop + x, button));
    editor_frame();
  };
  using K = con::MouseEvent;
  mod = 0;
  send(K::wheel_up, 5, 5);
  EXPECT_EQ(mod, kModules - 1);
  send(K::wheel_down, 5, 5);
  EXPECT_EQ(mod, 0);
  send(K::wheel_down, 5, 5);
  EXPECT_EQ(mod, 1);  // steel

  send(K::press, 5, 5);
  send(K::release, 5, 5);
  EXPECT_EQ(map_down[5][5], kSteel);
  send(K::drag, 5, 7);  // motion reported after the release: no painting
  EXPECT_EQ(map_down[5][7], kEmpty);
  send(K::press, 5, 5, 1);
  EXPECT_EQ(map_down[5][5], kSteel) << "the middle button erased";
  send(K::press, 5, 5, 2);
  EXPECT_EQ(map_down[5][5], kEmpty);
  send(K::press, 6, 5, 2);  // and again, on a cell with nothing to erase
  EXPECT_EQ(map_down[6][5], kEmpty);

  // Player 1's module: pressed where no tank can stand, then dragged to where one could.
  mod = 5;
  gb_x = 0;
  gb_y = 0;
  const std::string why = refusal_text(rules::placing(mod, gb_x, gb_y));
  ASSERT_FALSE(why.empty());
  send(K::press, 0, 0);
  EXPECT_NE(bench().status().text().find(why), std::string::npos);
  send(K::drag, 10, 10);
  EXPECT_EQ(play1.live, 0) << "a drag placed a tank";
  EXPECT_NE(bench().status().text().find(why), std::string::npos) << "the drag took the message away";
  send(K::release, 10, 10);
  bench().run_end();
}

}  // namespace
