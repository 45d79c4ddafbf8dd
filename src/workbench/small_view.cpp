// The small editor picture. The field's cells become one ASCII column each, so every kind keeps
// a glyph of its own (the players' tanks and the enemies' included) and no glyph's width is in
// doubt; the rest of the picture is the editor's own texts, shortened. It is written over the
// console's screen after the editor screen was drawn there, and everything of the editor screen
// that it does not cover is blanked, so the window shows the small picture alone.
#include "workbench/small_view.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/screen.h"
#include "level/kinds.h"
#include "level/layout.h"
#include "level/level.h"
#include "level/level_data.h"
#include "level/rules.h"
#include "workbench/clipboard.h"
#include "workbench/colours.h"
#include "workbench/keys.h"
#include "workbench/mode.h"
#include "workbench/status.h"
#include "workbench/symmetry.h"
#include "workbench/text_line.h"
#include "workbench/tool_state.h"

namespace {

constexpr int kFieldWidth = kCols + 2;  // the field and its two borders
constexpr int kPanelWidth = 28;
constexpr int kMargin = 3;  // rows kept in view above and below the cursor

// The kinds from `first` to `last`, each as its glyph and its name, `gap` blanks apart.
std::string legend_line(CellKind first, CellKind last, int gap) {
  std::string line;
  for (int k = static_cast<int>(first); k <= static_cast<int>(last); ++k) {
    const KindLook& look = kind_look(static_cast<CellKind>(k));
    if (!line.empty()) line.append(static_cast<std::size_t>(gap), ' ');
    line += look.small;
    line += ' ';
    line += tr(look.name.data());  // a literal's, so ended by a NUL
  }
  return line;
}

// The legend: the terrain, the tanks, the bases, the cursor; in the language in use, so made
// when drawn.
std::vector<std::string> legend() {
  return {legend_line(CellKind::steel, CellKind::forest, 3), legend_line(CellKind::player1, CellKind::enemy, 3),
          legend_line(CellKind::base1, CellKind::base3, 2), std::string(1, kCursorSmall) + " " + tr(kCursorName.data())};
}
// The key hints of the key table: four lines, then the clipboard's line beside the field; the
// paste key alone in the header.
std::vector<std::string> key_lines() {
  return {key_panel_line(0), key_panel_line(1), key_panel_line(2), key_panel_line(3)};
}

std::string module_line() {
  // TRANSLATORS: slot small_module {1}=4 {2}=2 {3}=2
  return trf("当前模块：{1}  行 {2} 列 {3}", {module_name(mod), std::to_string(gb_x), std::to_string(gb_y)});
}

}  // namespace

std::vector<std::string> small_field_lines(int top, int shown, const std::function<char(int, int)>& glyph) {
  std::vector<std::string> lines;
  const std::string more_above = top > 0 ? "^" : "-";
  const std::string more_below = top + shown < kRows ? "v" : "-";
  lines.push_back("+" + more_above + std::string(kCols - 1, '-') + "+");
  for (int x = top; x < top + shown; ++x) {
    std::string row = "|";
    for (int y = 0; y < kCols; ++y) row += glyph(x, y);
    lines.push_back(row + "|");
  }
  lines.push_back("+" + more_below + std::string(kCols - 1, '-') + "+");
  return lines;
}

void small_glyphs_of(const LevelData& level, char (&glyphs)[kRows][kCols]) {
  for (int x = 0; x < kRows; ++x)
    for (int y = 0; y < kCols; ++y) {
      CellKind kind;
      glyphs[x][y] = terrain_kind(level.map_down[x][y], kind) ? kind_look(kind).small : kEmptySmall;
    }
  // In the rebuild's order: the bases, then the tanks over them, each over the ones before.
  for (int i = 0; i < kBases; ++i) {
    const base& b = level.jidi[i];
    if (b.live == 1 && rules::in_grid(b.x, b.y)) glyphs[b.x][b.y] = kind_look(base_kind(i)).small;
  }
  auto tank_cells = [&glyphs](const tank& t, bool player, CellKind kind) {
    rules::for_each_tank_cell(t, player, [&](int row, int col, bool) { glyphs[row][col] = kind_look(kind).small; });
  };
  tank_cells(level.play1, true, CellKind::player1);
  tank_cells(level.play2, true, CellKind::player2);
  for (const tank& e : level.enemy) tank_cells(e, false, CellKind::enemy);
}

char SmallView::glyph(int x, int y) {
  if (x == gb_x && y == gb_y) return kCursorSmall;
  CellKind kind;
  return colours_.cell_kind(x, y, kind) ? kind_look(kind).small : kEmptySmall;
}

void SmallView::draw(Canvas& canvas, int reserve_below) {
  const int cols = std::min(canvas.cols, con::Screen::kCols);
  const int rows = canvas.rows;
  const int width = std::max(1, cols - 1);  // the last column is left alone, as a terminal may wrap there
  std::vector<std::string> lines;
  const std::vector<std::string> legends = legend();
  const std::vector<std::string> keys = key_lines();
  const std::string copy_keys = key_panel_line(4);
  const std::string paste_hint = key_panel_hint(kPasteKey);
  const bool beside = cols >= kFieldWidth + 2 + kPanelWidth;
  const std::string module = module_line();
  // The symmetry while one is on: after the keys beside the field, after the legend above it.
  const SymmetryKind symmetry = status_.tools().symmetry;
  const std::string symmetry_text = symmetry == SymmetryKind::off ? "" : std::string("  ") + symmetry_name(symmetry);
  // TRANSLATORS: slot small_title
  const std::string title = tr("--制图工具--");
  std::vector<std::string> panel = {title, module};
  panel.insert(panel.end(), std::begin(legends), std::end(legends));
  panel.insert(panel.end(), std::begin(keys), std::end(keys));
  panel.push_back(copy_keys);
  if (symmetry != SymmetryKind::off) panel.push_back(symmetry_name(symmetry));
  if (!beside) {
    // Three lines of at most 79 columns, so the field keeps as many rows as it can.
    lines.push_back(title + "  " + module + "  " + keys[1]);
    lines.push_back(legends[0] + "  " + legends[1] + "  " + legends[3] + symmetry_text);
    lines.push_back(legends[2] + "  " + keys[0] + "  " + keys[2]);
    lines.back() += "  " + paste_hint;
  }
  const int header = static_cast<int>(lines.size());
  // The field rows shown are those that fit between the header, the two borders, the status
  // line and the rows kept free below it.
  const int shown = std::clamp(rows - header - 2 - 1 - reserve_below, 1, kRows);
  int top = std::clamp(last_top_, 0, kRows - shown);
  if (gb_x < top + kMargin) top = gb_x - kMargin;
  if (gb_x > top + shown - 1 - kMargin) top = gb_x - shown + 1 + kMargin;
  top = std::clamp(top, 0, kRows - shown);
  last_top_ = top;

  for (std::string& line : small_field_lines(top, shown, [this](int x, int y) { return glyph(x, y); }))
    lines.push_back(std::move(line));
  if (beside) {
    for (std::size_t i = 0; i < panel.size() && i + 1 < lines.size(); ++i)
      lines[i + 1] = fit_columns(lines[i + 1], kFieldWidth + 2) + panel[i];
  }
  const int status_row = static_cast<int>(lines.size());

  // Every row the editor screen or an earlier picture may have used: the picture's own rows
  // first, then blanks, each as wide as the full screen so no glyph of it is left.
  const int used = std::max({status_row + 1 + reserve_below, layout::kFullRows, rows});
  for (int r = 0; r < used && r < con::Screen::kRows; ++r) {
    con::move_to(0, r);
    if (r < status_row) {
      con::print(fit_columns(lines[static_cast<std::size_t>(r)], width));
      // A window wider than the editor screen has nothing of it left past the line's width.
      con::print(std::string(static_cast<std::size_t>(std::max(0, layout::kFullCols - width)), ' '));
    } else {
      con::print(std::string(static_cast<std::size_t>(layout::kFullCols), ' '));
    }
  }
  canvas.first_row = top;
  canvas.shown_rows = shown;
  canvas.field_line = header + 1;
  canvas.field_left = 1;
  canvas.cell_width = 1;
  if (reserve_below == 0) status_.draw(status_row, std::min(width, kStatusWidth));

  if (!colours_.on()) return;
  // The legend's glyphs in their kinds' colours, as on the editor screen: on the header's lines,
  // or beside the field on the panel's.
  auto paint_legend = [](int row, int from) {
    const con::Screen& screen = con::screen();
    for (int col = from; col + 1 < con::Screen::kCols; ++col) {
      const con::Cell& cell = screen.at(row, col);
      if (cell.kind != con::Cell::narrow || screen.at(row, col + 1).ch != U' ') continue;
      if (col > from && screen.at(row, col - 1).ch != U' ') continue;
      for (const KindLook& look : kKindLooks)
        if (cell.ch == static_cast<char32_t>(look.small)) con::paint(row, col, 1, look.colour);
    }
  };
  if (beside) {
    for (int r = 3; r <= 5; ++r) paint_legend(r, kFieldWidth + 2);
  } else {
    paint_legend(1, 0);
    paint_legend(2, 0);
  }
  // Each field cell in the colour of its kind, a stretch of one colour at once.
  for (int x = top; x < top + shown; ++x) {
    const int line = canvas.field_line + x - top;
    con::Colour colours[kCols];
    for (int y = 0; y < kCols; ++y) {
      CellKind kind;
      colours[y] = !(x == gb_x && y == gb_y) && colours_.cell_kind(x, y, kind) ? kind_look(kind).colour
                                                                               : con::Colour::normal;
    }
    for (int y = 0; y < kCols;) {
      int end = y + 1;
      while (end < kCols && colours[end] == colours[y]) ++end;
      con::paint(line, 1 + y, end - y, colours[y]);
      y = end;
    }
  }
}
