// The painting tools: the rectangle and the fill on the level state, the tools' keys frame by
// frame as an editor run handles them, and the marked rectangle on the screen of a whole run.
#include "level_setup.h"
#include "workbench/tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "additions_fixture.h"
#include "console/screen.h"
#include "workbench/history.h"
#include "workbench/status.h"
#include "shell/program.h"

namespace {

using Grid = std::int32_t[kRows][kCols];

bool same_grid(const Grid& a, const Grid& b) { return std::memcmp(a, b, sizeof(Grid)) == 0; }

// Player 1 at (10,10): body rows 9 to 11 by columns 9 to 11, barrel (8,10). Base 0 on brick at
// (12,14).
void tank_and_base() {
  play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
  map_down[12][14] = kBrick;
  jidi[0] = base{12, 14, 1};
  gengxin_bianji();
}

TEST(Tools, ARectangleFromEitherCornerSparesTheCellsUnderUnits) {
  Grid results[4];
  const int corners[4][4] = {{8, 8, 13, 15}, {13, 15, 8, 8}, {8, 15, 13, 8}, {13, 8, 8, 15}};
  for (int i = 0; i < 4; ++i) {
    level_reset_for_test();
    tank_and_base();
    // 6 rows by 8 columns, less the tank's ten cells and the base's one.
    EXPECT_EQ(tools_fill_rect(corners[i][0], corners[i][1], corners[i][2], corners[i][3], kSteel), 37);
    std::memcpy(results[i], map_down, sizeof(Grid));
  }
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(same_grid(results[i], results[0])) << i;
  EXPECT_EQ(map_down[8][8], kSteel);
  EXPECT_EQ(map_down[13][15], kSteel);
  EXPECT_EQ(map_down[8][9], kSteel);
  EXPECT_EQ(map_down[8][10], kEmpty);   // the barrel
  EXPECT_EQ(map_down[10][10], kEmpty);  // the body
  EXPECT_EQ(map_down[12][14], kBrick);  // under the base
  EXPECT_EQ(map_down[7][8], kEmpty);    // just outside, all four sides
  EXPECT_EQ(map_down[14][15], kEmpty);
  EXPECT_EQ(map_down[8][7], kEmpty);
  EXPECT_EQ(map_down[13][16], kEmpty);
  // Done again, nothing changes.
  EXPECT_EQ(tools_fill_rect(8, 8, 13, 15, kSteel), 0);
  // A single cell, and the whole field's corners.
  level_reset_for_test();
  EXPECT_EQ(tools_fill_rect(39, 74, 39, 74, kForest), 1);
  EXPECT_EQ(tools_fill_rect(0, 0, 39, 74, kRiver), kRows * kCols);
}

TEST(Tools, AFillStopsAtOtherTerrain) {
  level_reset_for_test();
  // A ring of brick, rows 5 to 9 by columns 5 to 9, with forest at its centre and empty cells
  // between; outside the ring everything is empty too.
  for (int r = 5; r <= 9; ++r)
    for (int c = 5; c <= 9; ++c)
      if (r == 5 || r == 9 || c == 5 || c == 9) map_down[r][c] = kBrick;
  map_down[7][7] = kForest;
  Grid before;
  std::memcpy(before, map_down, sizeof before);
  EXPECT_EQ(tools_fill_area(6, 6, kRiver), 8);  // the nine inside cells but the forest
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const bool inside = r >= 6 && r <= 8 && c >= 6 && c <= 8 && !(r == 7 && c == 7);
      EXPECT_EQ(map_down[r][c], inside ? kRiver : before[r][c]) << r << "," << c;
    }
  // From outside, the ring is a wall too; the ring itself is one area.
  EXPECT_EQ(tools_fill_area(0, 0, kSteel), kRows * kCols - 25);
  EXPECT_EQ(tools_fill_area(5, 5, kEmpty), 16);
  EXPECT_EQ(map_down[7][7], kForest);
}

// A fill from a cell just outside the field, at each of its four edges, changes nothing.
TEST(Tools, AFillFromOutsideTheFieldChangesNothing) {
  level_reset_for_test();
  Grid before;
  std::memcpy(before, map_down, sizeof before);
  for (const auto& [row, col] : {std::pair{-1, 0}, {kRows, 0}, {0, -1}, {0, kCols}, {kRows - 1, kCols}})
    EXPECT_EQ(tools_fill_area(row, col, kSteel), 0) << row << "," << col;
  EXPECT_TRUE(same_grid(map_down, before));
}

TEST(Tools, AFillIsFourWayAndStopsAtUnits) {
  level_reset_for_test();
  // Diagonal neighbours are not joined.
  map_down[0][0] = map_down[1][1] = kForest;
  map_down[0][1] = map_down[1][0] = kSteel;
  EXPECT_EQ(tools_fill_area(0, 0, kBrick), 1);
  EXPECT_EQ(map_down[1][1], kForest);

  // A corridor of forest, rows 20 to 22, cut by an enemy's body at columns 39 to 41; its barrel
  // points right into the corridor at (21,42). Steel all around.
  level_reset_for_test();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) map_down[r][c] = r >= 20 && r <= 22 ? kForest : kSteel;
  enemy[0] = tank{21, 40, 1, 3, 3, 0, 0, 0};
  jidi[2] = base{20, 60, 1};  // a base on the corridor: its cell is no part of the area
  gengxin_bianji();
  EXPECT_EQ(tools_fill_area(21, 5, kRiver), 3 * 39);  // columns 0 to 38
  for (int r = 20; r <= 22; ++r) {
    EXPECT_EQ(map_down[r][38], kRiver);
    EXPECT_EQ(map_down[r][43], kForest);
  }
  // From the far side: the cells beside the barrel and around the base still join.
  EXPECT_EQ(tools_fill_area(20, 74, kBrick), 3 * 33 - 2);
  EXPECT_EQ(map_down[21][42], kEmpty);   // the barrel's cell, cleared by the rebuild
  EXPECT_EQ(map_down[20][60], kForest);  // under the base
  EXPECT_EQ(map_down[20][42], kBrick);
  EXPECT_EQ(map_down[19][50], kSteel);
  // From a unit's cell, nothing.
  EXPECT_EQ(tools_fill_area(21, 40, kSteel), 0);
  EXPECT_EQ(tools_fill_area(20, 60, kSteel), 0);
}

TEST(ToolKeys, TheRectangleKeysFromEitherCorner) {
  Grid results[2];
  const char* keys[2] = {"vsssssdddddddj", "vwwwwwaaaaaaaJ"};  // j and J alike
  const int starts[2][2] = {{8, 8}, {13, 15}};
  for (int i = 0; i < 2; ++i) {
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    editor_additions->run_start();
    tank_and_base();
    at(starts[i][0], starts[i][1], 1);
    press(console, keys[i]);
    EXPECT_EQ(bench().status().message(), "已填充 37 格");
    EXPECT_FALSE(bench().tools().marked());  // j used the mark up
    std::memcpy(results[i], map_down, sizeof(Grid));
  }
  EXPECT_TRUE(same_grid(results[0], results[1]));
  EXPECT_EQ(results[0][8][8], kSteel);
  EXPECT_EQ(results[0][12][14], kBrick);
}

TEST(ToolKeys, EscOrVAgainDropsTheMarkAndJPlacesAsAlways) {
  for (const char* drop : {"\x1B", "v", "V"}) {
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    editor_additions->run_start();
    at(5, 5, 1);
    press(console, std::string("vdd") + drop);
    EXPECT_FALSE(bench().tools().marked()) << drop;
    EXPECT_EQ(bench().status().message(), "已取消选框");
    press(console, "j");  // the editor's own j: one cell
    EXPECT_EQ(map_down[5][7], kSteel);
    EXPECT_EQ(map_down[5][6], kEmpty);
    EXPECT_EQ(map_down[5][5], kEmpty);
  }
}

// The other way out of the mark: the run ends with it open. The next run starts without it.
TEST(ToolKeys, AMarkLeftOpenEndsWithItsRun) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(5, 5, 1);
  press(console, "vdd");
  ASSERT_TRUE(bench().tools().marked());
  bench().run_end();
  EXPECT_FALSE(bench().tools().marked());
  editor_additions->run_start();
  at(5, 9, 1);
  press(console, "j");  // one cell, not a rectangle from the old corner
  EXPECT_EQ(map_down[5][9], kSteel);
  EXPECT_EQ(map_down[5][8], kEmpty);
  EXPECT_EQ(map_down[5][5], kEmpty);
  bench().run_end();
}

TEST(ToolKeys, TheBrushPaintsTheCellsTheCursorReaches) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
  gengxin_bianji();
  at(10, 5, 2);
  // Turned on over the tank, it paints nothing there; turned on again beside it, it paints the
  // cell it is turned on at.
  at(10, 10, 2);
  press(console, "bb");
  EXPECT_EQ(map_down[10][10], kEmpty);
  at(10, 5, 2);
  press(console, "b");
  EXPECT_TRUE(bench().tools().brush_on());
  EXPECT_EQ(map_down[10][5], kBrick);
  // Along row 10, through the tank's body, and on; then down and back left.
  press(console, "dddddddddSa");
  for (int c = 6; c <= 8; ++c) EXPECT_EQ(map_down[10][c], kBrick) << c;
  for (int c = 9; c <= 11; ++c) {
    EXPECT_EQ(map_down[10][c], kEmpty) << c;
    EXPECT_EQ(map_mid[10][c], kTankCell) << c;
  }
  for (int c = 12; c <= 14; ++c) EXPECT_EQ(map_down[10][c], kBrick) << c;
  EXPECT_EQ(map_down[11][14], kBrick);
  EXPECT_EQ(map_down[11][13], kBrick);
  EXPECT_EQ(gb_x, 11);
  EXPECT_EQ(gb_y, 13);
  EXPECT_EQ(play1.live, 1);
  // A tank module: the brush stays on but the cursor only moves.
  press(console, "\xE0M\xE0M\xE0M");  // module 5
  EXPECT_NE(bench().status().text().find("画笔停"), std::string::npos);
  press(console, "s");
  EXPECT_EQ(map_down[12][13], kEmpty);
  // Back to a terrain module (right arrows round to module 0: empty) it paints again.
  press(console, "\xE0M\xE0M\xE0M\xE0M\xE0M\xE0M");
  EXPECT_EQ(mod, 0);
  map_down[12][14] = kForest;
  press(console, "d");
  EXPECT_EQ(map_down[12][14], kEmpty);
  EXPECT_NE(bench().status().text().find("画笔开"), std::string::npos);
  // Off again: a move paints nothing.
  press(console, "B");
  EXPECT_FALSE(bench().tools().brush_on());
  map_down[12][15] = kSteel;
  press(console, "d");
  EXPECT_EQ(map_down[12][15], kSteel);
}

TEST(ToolKeys, TheFillKeyFillsTheAreaUnderTheCursor) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  for (int c = 0; c < kCols; ++c) map_down[3][c] = kSteel;  // a wall across row 3
  at(10, 10, 4);
  press(console, "f");
  EXPECT_EQ(bench().status().message(), "已填充 " + std::to_string((kRows - 4) * kCols) + " 格");
  EXPECT_EQ(map_down[39][74], kForest);
  EXPECT_EQ(map_down[3][0], kSteel);
  EXPECT_EQ(map_down[2][0], kEmpty);
  // The keys of a new run start with the brush off and nothing marked.
  press(console, "bv");
  editor_additions->run_start();
  EXPECT_FALSE(bench().tools().brush_on());
  EXPECT_FALSE(bench().tools().marked());
}

// The whole program: the rectangle shows on the field while a corner is marked, without hiding
// what is on its cells, and once the mark is dropped the picture is the editor's own again.
TEST(ToolsRun, TheMarkedRectangleShowsAndGoesAgain) {
  AdditionsInstalled additions;
  PacedUser user;
  user.type("sj");
  user.turns = {"\xE0Mdddj" "aaasd",  // steel at (0,3); module 1, cursor (1,1)
                "v", "dddss", "wwaaa", "\x1B", "v", "dd", "v", "p"};
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  // A field row as the screen holds it: the borders and the cells' glyphs, one per cell.
  auto field_line = [](const std::string& cells) {
    return "|" + cells + std::string(150 - con::text_width(cells), ' ') + "|";
  };
  auto field_of = [](const std::vector<std::string>& screen, int line) {
    const std::string& text = screen.at(line);
    return text.substr(0, text.find('|', 1) + 1);
  };
  auto panel_of = [](const std::vector<std::string>& screen, int line) {
    const std::string& text = screen.at(line);
    return text.substr(text.find('|', 1) + 1);
  };
  const auto& plain = user.seen.at(1);  // before v
  EXPECT_EQ(field_of(plain, 2), field_line("      ■"));
  EXPECT_EQ(field_of(plain, 3), field_line("  ＋"));
  // Right after v the mark is under the cursor: the picture is the same.
  for (int r = 0; r < kStatusLine; ++r) EXPECT_EQ(user.seen.at(2)[r], plain[r]) << r;
  EXPECT_NE(user.seen.at(2)[kStatusLine].find("选框 1,1"), std::string::npos);
  // Cursor at (3,4): rows 1 to 3 by columns 1 to 4 outlined; the marked corner shows [].
  const auto& marked = user.seen.at(3);
  EXPECT_EQ(field_of(marked, 2), field_line("      ■"));
  EXPECT_EQ(field_of(marked, 3), field_line("  []::::::"));
  EXPECT_EQ(field_of(marked, 4), field_line("  ::    ::"));
  EXPECT_EQ(field_of(marked, 5), field_line("  ::::::＋"));
  EXPECT_EQ(field_of(marked, 6), field_line(""));
  // The side panel beside the outline is the editor's own.
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(panel_of(marked, r), panel_of(plain, r)) << r;
  // Back on the mark, then Esc: the editor's picture again, and the status without the mark.
  for (std::size_t wait : {4u, 5u})
    for (int r = 0; r < kStatusLine; ++r) EXPECT_EQ(user.seen.at(wait)[r], plain[r]) << wait << " " << r;
  EXPECT_EQ(user.seen.at(5)[kStatusLine].find("选框 1,1"), std::string::npos);
  EXPECT_NE(user.seen.at(5)[kStatusLine].find("已取消选框"), std::string::npos);
  // Marked again and two cells right; then v drops it.
  EXPECT_EQ(field_of(user.seen.at(7), 3), field_line("  []::＋"));
  const auto& dropped = user.seen.at(8);
  EXPECT_EQ(field_of(dropped, 3), field_line("      ＋"));
  for (int r = 0; r < kStatusLine; ++r) {
    EXPECT_EQ(dropped[r].find("::"), std::string::npos) << r;
    EXPECT_EQ(dropped[r].find("[]"), std::string::npos) << r;
  }
}

}  // namespace

// A brush stroke, from b on to b off, and a mouse drag are one change each for u: one undo
// takes back every cell of it, the next the change before it.
TEST(ToolKeys, AStrokeIsOneUndoStep) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(5, 5, 1);
  press(console, "j");  // steel at 5,5: the change before the stroke
  press(console, "dbdddsb");  // from 5,6, where it is turned on, to 6,9
  for (int c = 6; c <= 9; ++c) EXPECT_EQ(map_down[5][c], kSteel) << c;
  EXPECT_EQ(map_down[6][9], kSteel);
  EXPECT_EQ(bench().history().undo_count(), 2u);
  press(console, "u");
  for (int c = 6; c <= 9; ++c) EXPECT_EQ(map_down[5][c], kEmpty) << c;
  EXPECT_EQ(map_down[6][9], kEmpty);
  EXPECT_EQ(map_down[5][5], kSteel);
  press(console, "u");
  EXPECT_EQ(map_down[5][5], kEmpty);
  // An undo while the brush is on takes back the stroke so far; the stroke goes on after it.
  at(20, 20, 2);
  press(console, "bddud");
  EXPECT_EQ(map_down[20][20], kEmpty);
  EXPECT_EQ(map_down[20][21], kEmpty);
  EXPECT_EQ(map_down[20][22], kEmpty);
  EXPECT_EQ(map_down[20][21 + 0], kEmpty);
  press(console, "db");
  EXPECT_EQ(bench().history().undo_count(), 1u);
  // A redo while the brush is on keeps the stroke so far as the newest change, so there is
  // nothing to redo: the change undone before the stroke stays undone.
  at(30, 30, 1);
  press(console, "ju");
  EXPECT_EQ(map_down[30][30], kEmpty);
  at(32, 30, 1);
  press(console, "bd\x12");
  EXPECT_EQ(map_down[30][30], kEmpty) << "redone under the stroke";
  EXPECT_EQ(map_down[32][30], kSteel);
  EXPECT_EQ(map_down[32][31], kSteel);
  EXPECT_EQ(bench().history().last_event(), HistoryEvent::nothing_to_redo);
  press(console, "b");
}
