// The editor screen as drawn into the console model: golden lines for typical levels, the
// glyph rules, the side panel and the fixed line widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "in_english.h"
#include "catalog/catalog.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/level.h"

namespace {

constexpr int kLines = 43;

// Fills the screen with 'x', draws one frame and gives back each line up to where the x's
// that the frame did not cover begin. No text of the editor holds an 'x'.
std::vector<std::string> draw_over_xs() {
  con::ScriptedConsole console;
  for (int r = 0; r < 50; ++r) {
    gotoxy(0, r);
    con::print(std::string(200, 'x'));
  }
  gotoxy(17, 48);
  show_bianji();
  EXPECT_EQ(con::screen().col(), 0);
  EXPECT_EQ(con::screen().row(), kLines);
  std::vector<std::string> lines;
  for (int r = 0; r < kLines + 1; ++r) {
    std::string line = con::screen().line(r);
    const std::size_t end = line.find_last_not_of('x');
    line.resize(end == std::string::npos ? 0 : end + 1);
    // Blanks that the frame wrote before the x's count as drawn.
    lines.push_back(line);
  }
  return lines;
}

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kPanel[6] = {"画点:j", "去点:k", "完成:p", "当前模块：", "  ■田※◎1p2p敌1b2b3b", ""};

std::string pointer(int module) {
  return std::string(2 * module, ' ') + "↑" + std::string(21 - 2 * module, ' ');
}

// The expected screen for the given field rows (each the 75 cells of one row), module `m`.
std::vector<std::string> expected(const std::vector<std::string>& rows, const std::string& name,
                                  int m) {
  std::vector<std::string> lines;
  lines.push_back(std::string(70, ' ') + "--制图工具--" + std::string(70, ' ') + "切换模块:方向键");
  lines.push_back(std::string(152, '#') + "控制光标:W,S,A,D");
  for (int r = 0; r < 40; ++r) {
    std::string line = "|" + rows[r] + "|";
    if (r < 3 || r == 4) line += kPanel[r];
    if (r == 3) line += kPanel[3] + name;
    if (r == 5) line += pointer(m);
    lines.push_back(line);
  }
  lines.push_back(std::string(152, '~'));
  lines.push_back("");  // the line below the frame is untouched
  return lines;
}

std::vector<std::string> empty_rows() { return std::vector<std::string>(40, rep("  ", 75)); }

void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
}

TEST(EditorScreen, EmptyLevelAtTheStartOfARun) {
  level_reset_for_test();
  auto rows = empty_rows();
  rows[0] = "＋" + rep("  ", 74);
  expect_lines(draw_over_xs(), expected(rows, "空    ", 0));
}

TEST(EditorScreen, LineWidthsAreFixed) {
  for (int m : {0, 7, 10}) {
    level_reset_for_test();
    mod = m;
    gb_x = 39;
    gb_y = 74;
    const auto lines = draw_over_xs();
    const int want[8] = {167, 168, 158, 158, 158, 168, 174, 175};
    for (int r = 0; r < kLines; ++r)
      EXPECT_EQ(con::text_width(lines[r]), r < 8 ? want[r] : 152) << "module " << m << " line " << r;
  }
}

TEST(EditorScreen, EveryTerrainUnitAndBaseGlyph) {
  level_reset_for_test();
  gb_x = 20;
  gb_y = 40;
  mod = 10;
  // Row 10: each terrain code; row 11: each unit code, some over terrain that must not show.
  const int terrain[] = {kEmpty, kSteel, kBrick, kRiver, kForest};
  for (int i = 0; i < 5; ++i) map_down[10][i] = terrain[i];
  const int units[] = {kTankCell, kEnemyBody, 39, 40, 41};
  for (int i = 0; i < 5; ++i) {
    map_mid[11][70 + i] = units[i];
    map_down[11][70 + i] = kForest;
  }
  map_down[20][40] = kSteel;  // under the cursor
  map_mid[20][41] = kTankCell;
  map_down[20][41] = kBrick;
  auto rows = empty_rows();
  rows[10] = "  ■田※◎" + rep("  ", 70);
  rows[11] = rep("  ", 70) + "□□1b2b3b";
  rows[20] = rep("  ", 40) + "＋□" + rep("  ", 33);
  expect_lines(draw_over_xs(), expected(rows, "敌基地", 10));
}

TEST(EditorScreen, CursorCoversAUnitUntilItMovesOn) {
  level_reset_for_test();
  play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
  jidi[1] = base{30, 2, 1};
  gengxin_bianji();
  gb_x = 5;
  gb_y = 5;
  mod = 5;
  auto rows = empty_rows();
  const std::string around = rep("  ", 4) + "□□□" + rep("  ", 68);
  rows[3] = rep("  ", 5) + "□" + rep("  ", 69);
  rows[4] = around;
  rows[5] = rep("  ", 4) + "□＋□" + rep("  ", 68);
  rows[6] = around;
  rows[30] = rep("  ", 2) + "2b" + rep("  ", 72);
  expect_lines(draw_over_xs(), expected(rows, "1p    ", 5));

  gb_x = 30;
  gb_y = 2;
  rows[5] = around;
  rows[30] = rep("  ", 2) + "＋" + rep("  ", 72);
  expect_lines(draw_over_xs(), expected(rows, "1p    ", 5));
}

TEST(EditorScreen, ModulePointerStandsUnderItsLegendItem) {
  for (int m = 0; m < kModules; ++m) {
    level_reset_for_test();
    mod = m;
    const auto lines = draw_over_xs();
    EXPECT_EQ(lines[7], "|" + rep("  ", 75) + "|" + pointer(m)) << m;
    EXPECT_EQ(lines[5], "|" + rep("  ", 75) + "|当前模块：" + modzi[m]) << m;
  }
}

// A value outside the codes the editor stores draws nothing, so the row comes out shorter;
// nothing is drawn past the grid either.
TEST(EditorScreen, UnknownCodesDrawNothing) {
  level_reset_for_test();
  gb_x = 39;
  gb_y = 0;
  map_down[8][0] = 3;
  map_mid[9][74] = 99;
  const auto lines = draw_over_xs();
  EXPECT_EQ(lines[10], "|" + rep("  ", 74) + "|");
  EXPECT_EQ(lines[11], "|" + rep("  ", 74) + "|");
}

}  // namespace

namespace {

// In English the field stays where it is and the panel within the same columns (from 152 of
// the 176): the title keeps its twelve columns, the module's name its padding.
TEST(EditorScreen, EnglishPanelInTheSameColumns) {
  InEnglish english;
  level_reset_for_test();
  mod = 8;
  gb_x = 1;
  gb_y = 2;
  const auto lines = draw_over_xs();
  std::vector<std::string> want;
  want.push_back(std::string(70, ' ') + "-- Editor --" + std::string(70, ' ') + "Module: arrows");
  want.push_back(std::string(152, '#') + "Cursor: W,S,A,D");
  const std::string panel[6] = {"Place: j", "Erase: k", "Finish: p", "Module: 1p HQ   ",
                                "  ■田※◎1p2pEn1b2b3b", std::string(16, ' ') + "↑" + std::string(5, ' ')};
  for (int r = 0; r < 40; ++r) {
    std::string row = rep("  ", 75);
    if (r == 1) row = "    ＋" + rep("  ", 72);
    want.push_back("|" + row + "|" + (r < 6 ? panel[r] : ""));
  }
  want.push_back(std::string(152, '~'));
  want.push_back("");
  expect_lines(lines, want);
  for (int r = 0; r < kLines; ++r) EXPECT_LE(con::text_width(lines[r]), con::kFullCols) << "line " << r;
}

// Every module's line is as wide as every other's, in English as in Chinese, so that a frame
// covers the one before.
TEST(EditorScreen, EnglishLineWidthsAreFixed) {
  InEnglish english;
  std::vector<int> widths;
  for (int m = 0; m <= 10; ++m) {
    level_reset_for_test();
    mod = m;
    const auto lines = draw_over_xs();
    if (widths.empty()) {
      for (int r = 0; r < 8; ++r) widths.push_back(con::text_width(lines[r]));
      continue;
    }
    for (int r = 0; r < 8; ++r) EXPECT_EQ(con::text_width(lines[r]), widths[r]) << "module " << m << " line " << r;
  }
}

// A frame drawn in Chinese after one in English (and back) shows its own language: the rows
// kept from the last frame are composed again.
TEST(EditorScreen, LanguageChangeComposesTheRowsAgain) {
  level_reset_for_test();
  { InEnglish english; draw_over_xs(); }
  auto rows = empty_rows();
  rows[0] = "＋" + rep("  ", 74);
  expect_lines(draw_over_xs(), expected(rows, "空    ", 0));
}

}  // namespace
