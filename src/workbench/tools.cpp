// The painting tools. They write only the terrain layer, and only where the unit layer of the
// last rebuild holds no unit, as placing terrain with j does; the frame's rebuild follows as
// after any key. The brush moves the cursor with the editor commands themselves.
#include "workbench/tools.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "console/console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/level.h"
#include "level/rules.h"
#include "workbench/history.h"
#include "workbench/mode.h"
#include "workbench/status.h"
#include "workbench/symmetry.h"

namespace {

// Why the terrain cannot go where the unit `unit` stands: by the brush (or the fill with f).
std::string unit_refusal(std::int32_t unit, bool fill) {
  const bool tank = rules::is_tank_unit(unit);
  // TRANSLATORS: slot status
  if (fill) return tank ? tr("这里有坦克，不能填充")
                        // TRANSLATORS: slot status
                        : tr("这里有基地，不能填充");
  // TRANSLATORS: slot status
  return tank ? tr("这里有坦克，不能放地形")
              // TRANSLATORS: slot status
              : tr("这里有基地，不能放地形");
}

std::string filled(int changed) {
  // TRANSLATORS: slot status {1}=4
  return trn("已填充 {1} 格", changed, {std::to_string(changed)});
}

bool is_move(int key) {
  switch (key) {
    case 'w': case 'W': case 's': case 'S': case 'a': case 'A': case 'd': case 'D': return true;
    default: return false;
  }
}

}  // namespace

Tools::Tools(ToolState& state, History& history, StatusLine& status, Symmetry& symmetry)
    : state_(state), history_(history), status_(status), symmetry_(symmetry) {}

// The brush's terrain on one cell and its images, unless a unit stands on it: false then.
bool Tools::paint(int row, int col, std::int32_t code) {
  if (map_mid[row][col] != kNoUnit) return false;
  map_down[row][col] = code;
  symmetry_.mirror(row, col, CellEdit{CellEdit::place, mod});
  return true;
}

void Tools::say(std::string_view text) { status_.say(text); }

void Tools::start() {
  state_.brush = false;
  state_.marked = false;
}

// A cursor key with the brush on: the editor commands move the cursor, and the cell it reaches
// takes the current terrain.
void Tools::brush_move(int key, std::int32_t code) {
  const int row = gb_x;
  const int col = gb_y;
  status_.explain(key, false);
  bianji_key(static_cast<char>(key));
  if (gb_x == row && gb_y == col) return;
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (!paint(gb_x, gb_y, code)) say(unit_refusal(unit, false));
}

void Tools::moved_from(int row, int col) {
  const std::int32_t code = module_terrain(mod);
  if (!state_.brush || code < 0 || (row == gb_x && col == gb_y)) return;
  const int drow = gb_x > row ? 1 : gb_x < row ? -1 : 0;
  const int dcol = gb_y > col ? 1 : gb_y < col ? -1 : 0;
  while (row != gb_x || col != gb_y) {
    row += drow;
    col += dcol;
    paint(row, col, code);
  }
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (unit != kNoUnit) say(unit_refusal(unit, false));
}

void Tools::fill_marked(std::int32_t code) {
  const int r0 = std::min(state_.mark_row, gb_x), r1 = std::max(state_.mark_row, gb_x);
  const int c0 = std::min(state_.mark_col, gb_y), c1 = std::max(state_.mark_col, gb_y);
  int free_cells = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) free_cells += map_mid[r][c] == kNoUnit;
  const int changed = tools_fill_rect(r0, c0, r1, c1, code);
  state_.marked = false;
  // Every cell the rectangle took, whether its terrain changed or not, at its images too.
  if (symmetry_.on())
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (map_mid[r][c] == kNoUnit) symmetry_.mirror(r, c, CellEdit{CellEdit::place, mod});
  if (free_cells == 0)
    // TRANSLATORS: slot status
    say(tr("矩形内都是坦克或基地，不能放地形"));
  else if (changed == 0)
    // TRANSLATORS: slot status {1}=6
    say(trf("矩形内已经都是{1}", {tr(kTerrainNames[mod])}));
  else
    say(filled(changed));
}

void Tools::fill_here(std::int32_t code) {
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (unit != kNoUnit) {
    say(unit_refusal(unit, true));
    return;
  }
  if (map_down[gb_x][gb_y] == code) {
    // TRANSLATORS: slot status {1}=6
    say(trf("这里已经是{1}", {tr(kTerrainNames[mod])}));
    return;
  }
  // The cells the fill changes are those whose terrain differs afterwards; their images take
  // the terrain too, once all of them are known.
  static std::int32_t before[kRows][kCols];
  static int cells[kRows * kCols];
  if (symmetry_.on()) std::memcpy(before, map_down, sizeof before);
  const int changed = tools_fill_area(gb_x, gb_y, code);
  if (symmetry_.on()) {
    int n = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (map_down[r][c] != before[r][c]) cells[n++] = r * kCols + c;
    for (int i = 0; i < n; ++i) symmetry_.mirror(cells[i] / kCols, cells[i] % kCols, CellEdit{CellEdit::place, mod});
  }
  say(filled(changed));
}

bool Tools::take_key(int key) {
  const std::int32_t code = module_terrain(mod);
  switch (key) {
    case 'b': case 'B':
      if (state_.brush) {
        state_.brush = false;
        history_.stroke(false);
        // TRANSLATORS: slot status
        say(tr("画笔已关"));
      } else if (code < 0) {
        // TRANSLATORS: slot status
        say(tr("画笔（只用于地形：空、钢、砖、河、林）"));
      } else {
        state_.brush = true;
        history_.stroke(true);
        // TRANSLATORS: slot status
        say(tr("画笔已开：光标移到哪格，就铺上当前地形"));
        // The stroke starts where the cursor is: that cell takes the terrain too, unless a unit
        // stands on it, as on every cell the cursor reaches.
        paint(gb_x, gb_y, code);
      }
      return true;
    case 'v': case 'V':
      if (state_.marked) {
        state_.marked = false;
        // TRANSLATORS: slot status
        say(tr("已取消选框"));
      } else {
        // Whatever the module: the rectangle copies and cuts; only a terrain module fills it.
        state_.marked = true;
        state_.mark_row = gb_x;
        state_.mark_col = gb_y;
        // TRANSLATORS: slot status
        say(code < 0 ? tr("已标记一角：移到对角按 y 复制，x 剪切，v 或 Esc 取消")
                     // TRANSLATORS: slot status
                     : tr("已标记一角：移到对角按 j 填满，y 复制，x 剪切，v 或 Esc 取消"));
      }
      return true;
    case con::kEscape:
      if (!state_.marked) return false;
      state_.marked = false;
      // TRANSLATORS: slot status
      say(tr("已取消选框"));
      return true;
    case 'j': case 'J':
      if (!state_.marked) return false;
      if (code < 0)
        // TRANSLATORS: slot status
        say(tr("矩形（只用于地形：空、钢、砖、河、林）；v 或 Esc 取消选框"));
      else
        fill_marked(code);
      return true;
    case 'f': case 'F':
      if (code < 0)
        // TRANSLATORS: slot status
        say(tr("填充（只用于地形：空、钢、砖、河、林）"));
      else
        fill_here(code);
      return true;
    default:
      if (!state_.brush || code < 0 || !is_move(key)) return false;
      brush_move(key, code);
      return true;
  }
}

void Tools::draw(const Canvas& canvas) const {
  if (!state_.marked || quit != 0) return;
  const int r0 = std::min(state_.mark_row, gb_x), r1 = std::max(state_.mark_row, gb_x);
  const int c0 = std::min(state_.mark_col, gb_y), c1 = std::max(state_.mark_col, gb_y);
  // The outline shows on empty cells only, so no terrain or unit on it is hidden; the marked
  // corner shows whatever is under it on the editor screen, and a mark of its own in the small
  // picture; the cursor keeps its mark.
  auto draw = [this, &canvas](int row, int col) {
    if (row == gb_x && col == gb_y) return;
    const bool corner = row == state_.mark_row && col == state_.mark_col;
    if (!corner && (map_mid[row][col] != kNoUnit || map_down[row][col] != kEmpty)) return;
    int screen_row = 0, screen_col = 0;
    if (!canvas.cell_on_screen(row, col, screen_row, screen_col)) return;
    con::move_to(screen_col, screen_row);
    if (canvas.small)
      con::print(corner ? "@" : ":");
    else
      con::print(corner ? "[]" : "::");
  };
  for (int c = c0; c <= c1; ++c) {
    draw(r0, c);
    if (r1 != r0) draw(r1, c);
  }
  for (int r = r0 + 1; r < r1; ++r) {
    draw(r, c0);
    if (c1 != c0) draw(r, c1);
  }
}

int tools_fill_rect(int row0, int col0, int row1, int col1, std::int32_t code) {
  const int r0 = std::clamp(std::min(row0, row1), 0, kRows - 1);
  const int r1 = std::clamp(std::max(row0, row1), 0, kRows - 1);
  const int c0 = std::clamp(std::min(col0, col1), 0, kCols - 1);
  const int c1 = std::clamp(std::max(col0, col1), 0, kCols - 1);
  int changed = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (map_mid[r][c] == kNoUnit && map_down[r][c] != code) {
        map_down[r][c] = code;
        ++changed;
      }
  return changed;
}

int tools_fill_area(int row, int col, std::int32_t code) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0;
  const std::int32_t from = map_down[row][col];
  if (map_mid[row][col] != kNoUnit || from == code) return 0;
  // Each cell is pushed once: it takes the new code as it is pushed, which also marks it seen.
  int stack[kRows * kCols];
  int top = 0;
  int changed = 0;
  auto visit = [&](int r, int c) {
    if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
    if (map_mid[r][c] != kNoUnit || map_down[r][c] != from) return;
    map_down[r][c] = code;
    ++changed;
    stack[top++] = r * kCols + c;
  };
  visit(row, col);
  while (top > 0) {
    const int cell = stack[--top];
    const int r = cell / kCols;
    const int c = cell % kCols;
    visit(r - 1, c);
    visit(r + 1, c);
    visit(r, c - 1);
    visit(r, c + 1);
  }
  return changed;
}
