// The small editor picture. The field's cells become one ASCII column each, so every kind keeps
// a glyph of its own (the players' tanks and the enemies' included) and no glyph's width is in
// doubt; the rest of the picture is the editor's own texts, shortened.
#include "editor/small_view.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "editor/colours.h"
#include "editor/level.h"

namespace {

constexpr int kEditorLines = 43;  // the editor screen; what is written below it follows the field
constexpr int kFieldWidth = kCols + 2;  // the field and its two borders
constexpr int kPanelWidth = 28;
constexpr int kMargin = 3;  // rows kept in view above and below the cursor

// Where the last picture put the field: its first shown row and the picture's rows of it.
struct Placement {
  int top = 0;         // first field row shown
  int shown = 0;       // field rows shown
  int first_line = 0;  // picture line of the first shown row
} placed;

bool is_editor_screen(const con::Screen& s) {
  return s.at(1, 0).ch == U'#' && s.at(2, 0).ch == U'|' && s.at(42, 0).ch == U'~';
}

// The line as `width` columns: cut where it would pass them, padded with blanks.
std::string fit(const std::string& text, int width) {
  std::string out;
  int used = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t before = rest.size();
    const char32_t ch = con::decode_utf8(rest);
    const int w = con::glyph_width(ch);
    if (used + w > width) break;
    out.append(text, text.size() - before, before - rest.size());
    used += w;
  }
  return out + std::string(static_cast<std::size_t>(width - used), ' ');
}

const char* const kLegend[] = {
    "# 钢   = 砖   ~ 河   % 林", "1 1p   2 2p   E 敌", "A 1p基地  B 2p基地  C 敌基地", "+ 光标",
};
const char* const kKeys[] = {"wasd 光标  j 放置  k 删除", "左/右 方向键 切换模块  p 完成"};

std::string module_line() {
  return "当前模块：" + std::string(modzi[mod]) + "  行 " + std::to_string(gb_x) + " 列 " +
         std::to_string(gb_y);
}

}  // namespace

char small_view_glyph(int x, int y) {
  if (x == gb_x && y == gb_y) return '+';
  // In the order of CellKind: the terrains, the players' tanks, the enemies, the bases.
  static constexpr char kGlyphs[] = {'#', '=', '~', '%', '1', '2', 'E', 'A', 'B', 'C'};
  CellKind kind;
  return colours_cell_kind(x, y, kind) ? kGlyphs[static_cast<int>(kind)] : ' ';
}

bool small_view_compose(const con::Screen& screen, int cols, int rows, con::Screen& view) {
  if (!is_editor_screen(screen)) return false;
  std::vector<std::string> lines;
  const bool beside = cols >= kFieldWidth + 2 + kPanelWidth;
  std::vector<std::string> panel = {"--制图工具--", module_line()};
  panel.insert(panel.end(), std::begin(kLegend), std::end(kLegend));
  panel.insert(panel.end(), std::begin(kKeys), std::end(kKeys));
  if (!beside) {
    lines.push_back("--制图工具--  " + module_line());
    lines.push_back(std::string(kLegend[0]) + "   " + kLegend[1] + "   " + kLegend[3]);
    lines.push_back(std::string(kLegend[2]) + "   " + kKeys[0]);
  }
  // What the program wrote below the editor screen (the status line, the save dialog) follows
  // the field, with the output position there; the field rows shown are those that fit above.
  int last = std::max(screen.row(), kEditorLines);
  while (last > kEditorLines && last > screen.row() && screen.line(last).empty()) --last;
  const int after = last - kEditorLines + 1;
  const int header = static_cast<int>(lines.size());
  const int shown = std::clamp(rows - header - 2 - after, 1, kRows);
  int top = std::clamp(placed.top, 0, kRows - shown);
  if (gb_x < top + kMargin) top = gb_x - kMargin;
  if (gb_x > top + shown - 1 - kMargin) top = gb_x - shown + 1 + kMargin;
  top = std::clamp(top, 0, kRows - shown);
  placed = Placement{top, shown, header + 1};

  const std::string more_above = top > 0 ? "^" : "-";
  const std::string more_below = top + shown < kRows ? "v" : "-";
  lines.push_back("+" + more_above + std::string(kCols - 1, '-') + "+");
  for (int x = top; x < top + shown; ++x) {
    std::string row = "|";
    for (int y = 0; y < kCols; ++y) row += small_view_glyph(x, y);
    lines.push_back(row + "|");
  }
  lines.push_back("+" + more_below + std::string(kCols - 1, '-') + "+");
  if (beside) {
    for (std::size_t i = 0; i < panel.size() && i + 1 < lines.size(); ++i)
      lines[i + 1] = fit(lines[i + 1], kFieldWidth + 2) + panel[i];
  }
  const int below = static_cast<int>(lines.size());
  for (int r = kEditorLines; r <= last; ++r) lines.push_back(screen.line(r));

  for (int r = 0; r < static_cast<int>(lines.size()) && r < con::Screen::kRows; ++r) {
    view.move(0, r);
    view.write(fit(lines[r], std::min(cols, con::Screen::kCols)));
  }
  // Each field cell in the colour the editor screen has for it, a stretch of one colour at once.
  for (int x = top; x < top + shown; ++x) {
    const int line = header + 1 + x - top;
    for (int y = 0; y < kCols;) {
      const con::Colour colour = screen.at(2 + x, 1 + 2 * y).colour;
      int end = y + 1;
      while (end < kCols && screen.at(2 + x, 1 + 2 * end).colour == colour) ++end;
      view.paint(line, 1 + y, end - y, colour);
      y = end;
    }
  }
  // Rows a taller picture used before are blanked.
  for (int r = static_cast<int>(lines.size()); r < con::Screen::kRows && !view.line(r).empty(); ++r) {
    view.move(0, r);
    view.write(std::string(static_cast<std::size_t>(std::min(cols, con::Screen::kCols)), ' '));
  }
  const int row = screen.row() >= kEditorLines ? below + screen.row() - kEditorLines : below;
  view.move(screen.row() >= kEditorLines ? screen.col() : 0, std::min(row, con::Screen::kRows - 1));
  return true;
}

bool small_view_cell_at(int row, int col, int& x, int& y) {
  const int field_row = row - placed.first_line;
  if (field_row < 0 || field_row >= placed.shown || col < 1 || col > kCols) return false;
  x = placed.top + field_row;
  y = col - 1;
  return true;
}
