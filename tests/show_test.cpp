// The show command's field: the editor screen's field rows and rules, glyph for glyph, without
// the cursor and the panel, or the small glyphs one column a cell; on a terminal every glyph
// placed on its columns and coloured by its kind, whoever's tank it is; without colours the
// tanks told apart.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/level.h"
#include "shell/show.h"
#include "workbench/small_view.h"
#include "workbench/workbench.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every kind of cell: terrain, both players, enemies facing each way, the three bases, a base
// under a tank, and an enemy standing over player 2's bottom row (its cells are the enemy's, as
// the rebuild lays it last).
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
  enemy[4] = tank{7, 30, 1, 3, 0, 0, 0, 0};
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
  ASSERT_EQ(shown.size(), 43u);
  EXPECT_EQ(shown[0], con::screen().line(1).substr(0, 152));
  for (int row = 0; row < kRows; ++row) {
    std::string editor = con::screen().line(row + 2);
    editor = editor.substr(0, editor.find('|', 1) + 1);  // the field and both borders
    if (row == 0) editor.replace(editor.find("＋"), std::string("＋").size(), "  ");
    EXPECT_EQ(shown[row + 1], editor) << "field row " << row;
  }
  EXPECT_EQ(shown[41], std::string(152, '~'));
  EXPECT_EQ(jidi[1].live, 0);
  // The □ of each side by its centres, the enemies in their slots' order.
  EXPECT_EQ(shown[42], "坦克中心（行,列）：1p (5,5)  2p (5,30)  敌 (15,10) (15,22) (15,34) (15,46) (7,30)");
}

// The small glyphs are the small editor picture's, cell for cell, the cursor off the field;
// without colours the tanks' centres follow, as after the full field.
TEST(Show, TheSmallFieldIsTheSmallEditorPictures) {
  busy_level();
  gb_x = gb_y = -1;
  const std::vector<std::string> shown = lines_of(field_picture({false, false, true}));
  ASSERT_EQ(shown.size(), 43u);
  EXPECT_EQ(shown[42], "坦克中心（行,列）：1p (5,5)  2p (5,30)  敌 (15,10) (15,22) (15,34) (15,46) (7,30)");
  Workbench bench{WorkbenchOptions{}};
  for (int row = 0; row < kRows; ++row) {
    std::string editor = "|";
    for (int col = 0; col < kCols; ++col) editor += bench.small_view().glyph(row, col);
    EXPECT_EQ(shown[row + 1], editor + "|") << "field row " << row;
  }
}

// A line of a terminal as it shows the bytes: the glyph and colour at each column. The glyphs
// of doubtful width are drawn one column wide (narrow) or two, as terminals differ; newlines
// start the next line at its column 0, as a terminal's output processing has them. Only what
// keeps the output on its own lines is taken: colours, moves along the line, CR, BS and LF.
struct TermCell {
  char32_t ch = U' ';  // U'\0': the second column of a wide glyph
  con::Colour colour = con::Colour::normal;
};

struct Terminal {
  explicit Terminal(bool draws_narrow) : narrow(draws_narrow) {}
  bool narrow;
  std::vector<std::vector<TermCell>> lines{1, std::vector<TermCell>(200)};
  std::size_t row = 0, col = 0;
  con::Colour colour = con::Colour::normal;
  std::string fault;

  void put(char32_t ch, int width) {
    std::vector<TermCell>& line = lines[row];
    if (line[col].ch == U'\0' && col > 0) line[col - 1] = TermCell{};
    if (width == 1 && col + 1 < line.size() && line[col + 1].ch == U'\0') line[col + 1] = TermCell{};
    line[col] = TermCell{ch, colour};
    if (width == 2) line[col + 1] = TermCell{U'\0', colour};
    col += static_cast<std::size_t>(width);
  }

  void feed(std::string_view bytes) {
    while (!bytes.empty() && fault.empty()) {
      const char b = bytes[0];
      if (b == '\x1b') {
        const std::size_t end = bytes.find_first_not_of("0123456789;", 2);
        if (bytes.size() < 3 || bytes[1] != '[' || end == std::string_view::npos) {
          fault = "a sequence other than CSI";
          return;
        }
        const std::string param(bytes.substr(2, end - 2));
        const int n = param.empty() ? -1 : std::stoi(param);
        switch (bytes[end]) {
          case 'm':
            if (n <= 0) colour = con::Colour::normal;
            else if (n >= 30 && n <= 37) colour = static_cast<con::Colour>(n - 30);
            else if (n >= 90 && n <= 97) colour = static_cast<con::Colour>(8 + n - 90);
            else fault = "SGR " + param;
            break;
          case 'G': col = static_cast<std::size_t>(n < 1 ? 0 : n - 1); break;
          case 'C': col += static_cast<std::size_t>(n < 1 ? 1 : n); break;
          case 'D': col -= std::min(col, static_cast<std::size_t>(n < 1 ? 1 : n)); break;
          default: fault = std::string("CSI ") + param + bytes[end];
        }
        bytes.remove_prefix(end + 1);
        continue;
      }
      if (b == '\r' || b == '\b' || b == '\n') {
        if (b == '\b' && col > 0) --col;
        if (b == '\r') col = 0;
        if (b == '\n') {
          lines.emplace_back(200);
          ++row;
          col = 0;
        }
        bytes.remove_prefix(1);
        continue;
      }
      if (static_cast<unsigned char>(b) < 0x20 || b == 0x7f) {
        fault = "control byte " + std::to_string(b);
        return;
      }
      const char32_t ch = con::decode_utf8(bytes);
      put(ch, ch < 0x80 || (narrow && !con::glyph_always_wide(ch)) ? 1 : 2);
    }
  }
};

struct StyleCase {
  const char* name;
  FieldStyle style;
};

class ShowStyles : public ::testing::TestWithParam<StyleCase> {};

// Every line lands on the terminal as it stands on the composed screen: each glyph from the
// column the text model gives it, in its colour, on a terminal of either kind; nothing moves
// the cursor off the line it is on.
TEST_P(ShowStyles, ATerminalShowsTheComposedPicture) {
  const FieldStyle style = GetParam().style;
  busy_level();
  const auto composed = std::make_unique<con::Screen>();
  const int lines = field_compose(*composed, style);
  const std::string bytes = field_picture(style);
  ASSERT_EQ(static_cast<int>(lines_of(bytes).size()), lines);
  for (bool narrow : {true, false}) {
    Terminal term(narrow);
    term.feed(bytes);
    ASSERT_EQ(term.fault, "") << (narrow ? "narrow" : "wide");
    ASSERT_EQ(static_cast<int>(term.lines.size()), lines + 1);  // and the cursor below the last
    EXPECT_EQ(term.colour, con::Colour::normal);
    for (int r = 0; r < lines; ++r) {
      for (int c = 0; c < con::Screen::kCols; ++c) {
        const con::Cell& want = composed->at(r, c);
        const TermCell got = c < 200 ? term.lines[r][c] : TermCell{};
        if (want.kind == con::Cell::tail) {
          EXPECT_TRUE(got.ch == U'\0' || got.ch == U' ') << "line " << r << " column " << c;
          continue;
        }
        ASSERT_EQ(got.ch, want.ch) << "line " << r << " column " << c << (narrow ? " narrow" : " wide");
        if (want.ch != U' ') {
          EXPECT_EQ(got.colour, want.colour) << "line " << r << " column " << c;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, ShowStyles,
                         ::testing::Values(StyleCase{"Full", {false, true, false}},
                                           StyleCase{"FullColours", {true, true, false}},
                                           StyleCase{"Small", {false, true, true}},
                                           StyleCase{"SmallColours", {true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What each style draws where the busy level has its tanks, bases and terrain: the kind of a
// tank cell is the side of the tank laid last on it, in the glyph and colour of the kinds.
TEST(Show, EachStyleDrawsTheKindsOfTheCells) {
  busy_level();
  struct Probe {
    int row, col;
    CellKind kind;
  };
  const Probe probes[] = {
      {0, 1, CellKind::steel},   {39, 0, CellKind::brick},  {25, 0, CellKind::river},
      {25, 74, CellKind::forest}, {3, 5, CellKind::player1}, {5, 5, CellKind::player1},
      {5, 31, CellKind::player2}, {6, 29, CellKind::enemy},  // the enemy over player 2's row
      {17, 10, CellKind::enemy},  {30, 3, CellKind::base1},  {36, 40, CellKind::base3},
  };
  for (const bool small : {false, true}) {
    for (const bool colours : {false, true}) {
      const auto screen = std::make_unique<con::Screen>();
      field_compose(*screen, {colours, false, small});
      EXPECT_EQ(screen->line(0), small ? "+" + std::string(kCols, '-') + "+" : std::string(152, '#'));
      EXPECT_EQ(screen->line(kRows + 1), small ? "+" + std::string(kCols, '-') + "+" : std::string(152, '~'));
      for (const Probe& p : probes) {
        const KindLook& look = kind_look(p.kind);
        const int col = small ? 1 + p.col : 1 + 2 * p.col;
        const con::Cell& cell = screen->at(1 + p.row, col);
        const std::string at = "row " + std::to_string(p.row) + " column " + std::to_string(p.col) +
                               (small ? " small" : " full") + (colours ? " colours" : "");
        if (small) {
          EXPECT_EQ(cell.ch, static_cast<char32_t>(look.small)) << at;
        } else {
          EXPECT_EQ(cell.ch, look.glyph[0]) << at;
        }
        EXPECT_EQ(cell.colour, colours ? look.colour : con::Colour::normal) << at;
      }
      // Empty ground is blank, the border in the terminal's own colour.
      EXPECT_EQ(screen->at(2, small ? 1 : 1).ch, U' ');
      EXPECT_EQ(screen->at(1, 0).colour, con::Colour::normal);
    }
  }
}

// The legend line stands only where nothing else tells the tanks apart: after either field
// without colours, and only with a tank on the level; a tank off the level is left out.
TEST(Show, TheCentresLineOnlyWhereTheTanksLookAlike) {
  busy_level();
  const auto lines = [](const FieldStyle& style) { return lines_of(field_picture(style)).size(); };
  EXPECT_EQ(lines({false, false, false}), 43u);
  EXPECT_EQ(lines({true, false, false}), 42u);
  EXPECT_EQ(lines({false, false, true}), 43u);
  EXPECT_EQ(lines({true, true, true}), 42u);

  level_reset_for_test();
  enemy[7] = tank{20, 40, 1, 3, 1, 0, 0, 0};
  gengxin_bianji();
  EXPECT_EQ(lines_of(field_picture({})).back(), "坦克中心（行,列）：敌 (20,40)");
  EXPECT_EQ(lines_of(field_picture({false, false, true})).back(), "坦克中心（行,列）：敌 (20,40)");
  level_reset_for_test();
  gengxin_bianji();
  EXPECT_EQ(lines_of(field_picture({})).size(), 42u);
  EXPECT_EQ(lines_of(field_picture({})).back(), std::string(152, '~'));
}

// A terminal narrower than the full field gets the small glyphs; one that does not say its
// width (a file, a pipe) the full ones.
TEST(Show, NarrowTerminalsTakeTheSmallGlyphs) {
  EXPECT_EQ(field_full_width(), 152);
  for (const auto& [cols, small] : {std::pair{0, false}, {40, true}, {80, true}, {151, true}, {152, false}, {300, false}})
    EXPECT_EQ(field_needs_small(cols), small) << cols << " columns";
}

}  // namespace
