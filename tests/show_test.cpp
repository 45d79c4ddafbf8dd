// The show command's field: the editor screen's field rows and rules, glyph for glyph, without
// the cursor and the panel; on a terminal every glyph placed on its two columns and coloured.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "workbench/colours.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "shell/show.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every kind of cell: terrain, both players, enemies facing each way, the three bases, and a
// base under a tank.
void busy_level() {
  level_reset_for_test();
  for (int c = 0; c < kCols; ++c) {
    map_down[0][c] = c % 2 ? kSteel : kEmpty;
    map_down[39][c] = kBrick;
    map_down[25][c] = c < 40 ? kRiver : kForest;
  }
  play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
  play2 = tank{5, 30, 1, 5, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) enemy[i] = tank{15, 10 + 12 * i, 1, 3, i, 0, 0, 0};
  jidi[0] = base{30, 3, 1};
  jidi[1] = base{30, 70, 1};
  jidi[2] = base{36, 40, 1};
  jidi[1] = base{5, 30, 1};  // under player 2: taken off by the rebuild
  gb_x = 0;
  gb_y = 0;  // an empty cell, so the cursor mark stands for two blanks
  gengxin_bianji();
}

TEST(Show, TheFieldIsTheEditorsWithoutCursorOrPanel) {
  busy_level();
  con::ScriptedConsole console;
  show_bianji();
  const std::vector<std::string> shown = lines_of(field_picture({}));
  ASSERT_EQ(shown.size(), 42u);
  EXPECT_EQ(shown[0], con::screen().line(1).substr(0, 152));
  for (int row = 0; row < kRows; ++row) {
    std::string editor = con::screen().line(row + 2);
    editor = editor.substr(0, editor.find('|', 1) + 1);  // the field and both borders
    if (row == 0) editor.replace(editor.find("＋"), std::string("＋").size(), "  ");
    EXPECT_EQ(shown[row + 1], editor) << "field row " << row;
  }
  EXPECT_EQ(shown[41], std::string(152, '~'));
  EXPECT_EQ(jidi[1].live, 0);
}

// A terminal line as one that draws the glyphs of uncertain width one column wide (narrow) or
// two: which glyph starts at each column. Colour sequences are skipped, column moves obeyed.
std::vector<char32_t> terminal_line(const std::string& bytes, bool narrow) {
  std::vector<char32_t> cols(200, U' ');
  std::size_t col = 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (rest[0] == '\x1b') {
      const std::size_t end = rest.find_first_of("mG");
      if (rest[end] == 'G') col = std::stoul(std::string(rest.substr(2, end - 2))) - 1;
      rest.remove_prefix(end + 1);
      continue;
    }
    const char32_t ch = con::decode_utf8(rest);
    const int width = ch < 0x80 ? 1 : (con::glyph_always_wide(ch) || !narrow) ? 2 : 1;
    cols[col] = ch;
    if (width == 2) cols[col + 1] = U'\0';  // the glyph's second column
    col += static_cast<std::size_t>(width);
  }
  return cols;
}

TEST(Show, OnATerminalEachGlyphIsPlacedOnItsColumnsAndColoured) {
  busy_level();
  const std::vector<std::string> plain = lines_of(field_picture({}));
  const std::vector<std::string> shown = lines_of(field_picture({true, true}));
  ASSERT_EQ(shown.size(), 42u);
  // Every glyph starts where the editor's text model puts it, on either kind of terminal.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::vector<char32_t> model = terminal_line(plain[i], false);
    for (bool narrow : {true, false}) {
      const std::vector<char32_t> got = terminal_line(shown[i], narrow);
      for (std::size_t c = 0; c < model.size(); ++c) {
        if (model[c] == U'\0') continue;  // a glyph's second column: a pad or the glyph's own
        EXPECT_EQ(got[c], model[c]) << "line " << i << " column " << c << (narrow ? " narrow" : " wide");
      }
    }
  }
  // Steel at field column 1 takes screen columns 4 and 5 (from 1): a blank on 5 first, then the
  // glyph on 4, in the editor's grey; player 1 yellow, player 2 cyan, enemies magenta; the
  // colour reset before each border.
  EXPECT_NE(shown[1].find("\x1b[90m\x1b[5G \x1b[4G■"), std::string::npos);
  EXPECT_NE(shown[6].find("\x1b[33m"), std::string::npos);
  EXPECT_NE(shown[6].find("\x1b[36m"), std::string::npos);
  EXPECT_NE(shown[16].find("\x1b[35m"), std::string::npos);
  // Each coloured cell in the editor's colour of that cell.
  for (int c = 0; c < kCols; ++c) EXPECT_EQ(colours_field_cell(0, c), c % 2 ? colour_of(CellKind::steel) : con::Colour::normal);
  for (const std::string& line : shown) {
    if (line.find("\x1b[3") == std::string::npos) continue;
    EXPECT_LT(line.rfind("\x1b[3"), line.rfind("\x1b[0m")) << line;
  }
}

}  // namespace
