// The small editor picture, drawn from the level state over the editor screen: a glyph of its
// own for every kind of cell, the cursor kept in view with a margin, the status line and the
// dialog below the field, and positions on the picture mapped back to cells.
#include "workbench/small_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "additions_fixture.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/level.h"
#include "workbench/colours.h"
#include "workbench/mode.h"
#include "workbench/workbench.h"

namespace {

// The pictures of a workbench of the test's own.
class SmallPicture : public ::testing::Test {
 protected:
  void SetUp() override { level_reset_for_test(); }

  // Draws the editor frame of the level state and the small picture for cols x rows over it.
  const con::Screen& compose(SmallView& small, int cols, int rows) {
    gengxin_bianji();
    show_bianji();
    canvas = Canvas{};
    canvas.small = true;
    canvas.cols = cols;
    canvas.rows = rows;
    small.draw(canvas, 0);
    return con::screen();
  }
  const con::Screen& compose(int cols, int rows) { return compose(bench.small_view(), cols, rows); }

  // The picture line that shows field row x, or -1.
  int line_of_row(int x) {
    int row = 0, col = 0;
    return canvas.cell_on_screen(x, 0, row, col) ? row : -1;
  }

  con::ScriptedConsole console;
  Workbench bench{WorkbenchOptions{}};
  Canvas canvas;
  const con::Screen* view = &con::screen();
};

TEST_F(SmallPicture, EveryKindHasAGlyphOfItsOwn) {
  map_down[0][1] = kSteel;
  map_down[0][2] = kBrick;
  map_down[0][3] = kRiver;
  map_down[0][4] = kForest;
  play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
  play2 = tank{10, 20, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{20, 10, 1, 3, 3, 0, 0, 0};  // facing right: the barrel at 20, 12
  jidi[0] = base{30, 1, 1};
  jidi[1] = base{30, 2, 1};
  jidi[2] = base{30, 3, 1};
  gb_x = 5;
  gb_y = 5;
  gengxin_bianji();
  const struct {
    int x, y;
    char glyph;
  } cells[] = {{0, 0, ' '},  {0, 1, '#'},   {0, 2, '='},   {0, 3, '~'},   {0, 4, '%'},
               {8, 10, '1'}, {11, 11, '1'}, {8, 20, '2'},  {9, 19, '2'},  {20, 10, 'E'},
               {20, 12, 'E'}, {21, 9, 'E'}, {30, 1, 'A'},  {30, 2, 'B'},  {30, 3, 'C'},
               {5, 5, '+'}};
  SmallView& small = bench.small_view();
  for (const auto& c : cells) EXPECT_EQ(small.glyph(c.x, c.y), c.glyph) << c.x << "," << c.y;
  // An enemy's body over player 1 shows the enemy, as the rebuild lets it win.
  enemy[1] = tank{11, 12, 1, 3, 1, 0, 0, 0};
  gengxin_bianji();
  EXPECT_EQ(small.glyph(11, 11), 'E');
  EXPECT_EQ(small.glyph(10, 9), '1');
}

TEST_F(SmallPicture, TheCursorStaysInViewWithAMargin) {
  for (int x : {0, 10, 20, 39, 30, 3, 0}) {
    gb_x = x;
    compose(80, 24);
    const int line = line_of_row(x);
    ASSERT_GE(line, 0) << "row " << x << " not shown";
    EXPECT_EQ(view->line(line).substr(0, 2), "|+") << "row " << x;
    // Three rows of margin, except at the ends of the field.
    for (int m = 1; m <= 3; ++m) {
      if (x - m >= 0) {
        EXPECT_GE(line_of_row(x - m), 0) << "row " << x << " minus " << m;
      }
      if (x + m < kRows) {
        EXPECT_GE(line_of_row(x + m), 0) << "row " << x << " plus " << m;
      }
    }
  }
  // A tall enough terminal shows the whole field, and nothing scrolls.
  gb_x = 39;
  compose(120, 45);
  EXPECT_EQ(line_of_row(0), 1);
  EXPECT_EQ(line_of_row(39), 40);
}

// A whole run at 80 x 24: the status line under the field, then the dialog on its row, all
// inside the window; nothing of the editor screen is left beside or below the picture.
TEST_F(SmallPicture, TheDialogShowsBelowTheFieldAndFits) {
  AdditionsInstalled additions;
  console.cols = 80;
  console.rows = 24;
  console.type("sp");
  console.answer("2");
  std::vector<std::string> at_prompt;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    if (s.line(0).find("--制图工具--") == std::string::npos) return;
    at_prompt.clear();
    for (int r = 0; r < 46; ++r) at_prompt.push_back(s.line(r));
  };
  bianji_level("map.txt");
  ASSERT_FALSE(at_prompt.empty());
  int bottom = -1;
  for (int r = 4; r < 24; ++r)
    if (at_prompt[r].rfind("+", 0) == 0) bottom = r;
  ASSERT_GT(bottom, 0);
  EXPECT_EQ(at_prompt[bottom + 1], "1.保存  2.不保存");
  EXPECT_EQ(at_prompt[bottom + 2], "请选择[ ]");
  EXPECT_LT(bottom + 2, 24) << "the picture fits the terminal";
  for (int r = 0; r < 46; ++r) EXPECT_LE(con::text_width(at_prompt[r]), 79) << "line " << r;
}

// While the window is below 80 x 24 the editor keys do nothing, so nothing changes unseen.
TEST_F(SmallPicture, KeysDoNothingWhileTheWindowIsTooSmall) {
  AdditionsInstalled additions;
  console.cols = 60;
  console.rows = 20;
  editor_additions->run_start();
  press(console, "sdsdMj");
  EXPECT_EQ(gb_x, 0);
  EXPECT_EQ(gb_y, 0);
  EXPECT_EQ(mod, 0);
  console.resize(80, 24);
  press(console, "s");
  EXPECT_EQ(gb_x, 1);
}

TEST_F(SmallPicture, WideTerminalsHaveThePanelBeside) {
  mod = 10;
  const con::Screen& v = compose(120, 40);
  EXPECT_NE(v.line(2).find("|  当前模块：敌基地"), std::string::npos) << v.line(2);
  EXPECT_EQ(v.line(0).rfind("+", 0), 0u);
}

// In colours, each field cell of the picture has the colour of its cell on the editor screen.
TEST_F(SmallPicture, FieldCellsInTheEditorScreensColours) {
  map_down[6][1] = kSteel;
  map_down[6][2] = kRiver;
  play2 = tank{10, 20, 1, 5, 0, 0, 0, 0};
  gb_x = 6;
  gb_y = 3;
  Workbench coloured(WorkbenchOptions{"map.txt", true, ColourMode::always, {}});
  Colours& colours = coloured.colours();
  colours.run_start();
  gengxin_bianji();
  show_bianji();
  colours.frame_end();
  compose(coloured.small_view(), 80, 24);
  const int line = line_of_row(6);
  ASSERT_GE(line, 0);
  EXPECT_EQ(view->at(line, 2).colour, colour_of(CellKind::steel));
  EXPECT_EQ(view->at(line, 3).colour, colour_of(CellKind::river));
  EXPECT_EQ(view->at(line, 4).colour, con::Colour::normal) << "the cursor";
  EXPECT_EQ(view->at(line_of_row(10), 21).colour, colour_of(CellKind::player2));
  EXPECT_EQ(view->at(line, 0).colour, con::Colour::normal) << "the border";
  // The legend's glyphs in their kinds' colours, above the field at 80 columns and beside it at
  // 120; the words beside them in the normal colour.
  const struct {
    int cols, row, col;
    char glyph;
    con::Colour colour;
  } legend[] = {{80, 1, 0, '#', colour_of(CellKind::steel)},   {80, 2, 0, 'A', colour_of(CellKind::base1)},
                {80, 1, 1, ' ', con::Colour::normal},          {120, 3, 79, '#', colour_of(CellKind::steel)},
                {120, 4, 79, '1', colour_of(CellKind::player1)}, {120, 5, 79, 'A', colour_of(CellKind::base1)}};
  for (const auto& l : legend) {
    compose(coloured.small_view(), l.cols, 24);
    EXPECT_EQ(view->at(l.row, l.col).ch, static_cast<char32_t>(l.glyph)) << l.cols << " " << l.row;
    EXPECT_EQ(view->at(l.row, l.col).colour, l.colour) << l.cols << " " << l.row;
  }
}


// Every window from 80 x 24 to 1000 x 60 shows the editor inside it, whether the run starts at
// that size or a resize brings it there: the small picture, with the cursor where the canvas
// says, and nothing of the editor screen left past the window's last column but one; or, once the window
// holds it, the editor screen.
TEST_F(SmallPicture, EveryWindowSizeDraws) {
  AdditionsInstalled additions;
  gb_x = 0;
  gb_y = 0;
  auto check = [&](int cols, int rows) {
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    const Canvas& c = additions.bench.canvas();
    const bool full = cols >= con::kFullCols && rows >= con::kFullRows;
    ASSERT_EQ(c.small, !full) << size;
    if (full) return;
    int row = 0, col = 0;
    ASSERT_TRUE(c.cell_on_screen(gb_x, gb_y, row, col)) << size;
    ASSERT_EQ(view->at(row, col).ch, U'+') << size;
    for (int r = 0; r < rows; ++r)
      ASSERT_LE(con::text_width(view->line(r)), cols - 1) << size << ", line " << r << ": " << view->line(r);
  };
  const int starts[][2] = {{80, 24}, {200, 30}, {250, 40}, {1000, 30}, {178, 43}};
  for (const auto& s : starts) {
    console.cols = s[0];
    console.rows = s[1];
    editor_additions->run_start();
    press(console, "w");  // at the top already: nothing changes but the message
    check(s[0], s[1]);
  }
  for (int cols = 80; cols <= 1000; ++cols)
    for (int rows = 24; rows <= 60; ++rows) {
      console.resize(cols, rows);
      editor_frame();
      check(cols, rows);
      if (HasFatalFailure()) return;
    }
}

}  // namespace
