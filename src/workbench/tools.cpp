// The painting tools. They write only the terrain layer, and only where the unit layer of the
// last rebuild holds no unit, as placing terrain with j does; the frame's rebuild follows as
// after any key. The brush moves the cursor with the editor commands themselves.
#include "workbench/tools.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "workbench/history.h"
#include "workbench/mode.h"

namespace {

ToolsMessages messages;

void tell(std::string_view text) {
  if (messages.say) messages.say(text);
}

void tell_why(int key) {
  if (messages.explain) messages.explain(key);
}

constexpr int kEsc = 0x1B;
constexpr std::int32_t kModuleTerrain[5] = {kEmpty, kSteel, kBrick, kRiver, kForest};
constexpr const char* kTerrainNames[5] = {"空地", "钢", "砖", "河", "林"};
constexpr const char* kTerrainOnly = "（只用于地形：空、钢、砖、河、林）";

bool brush = false;
bool marked = false;
int mark_row = 0;
int mark_col = 0;

bool is_tank_code(std::int32_t unit) { return unit == kTankCell || unit == kEnemyBody; }

const char* unit_refusal(std::int32_t unit, const char* what) {
  static char text[96];
  std::snprintf(text, sizeof text, "这里有%s，不能%s", is_tank_code(unit) ? "坦克" : "基地", what);
  return text;
}

void say_filled(int changed) {
  char text[64];
  std::snprintf(text, sizeof text, "已填充 %d 格", changed);
  tell(text);
}

bool is_move(int key) {
  switch (key) {
    case 'w': case 'W': case 's': case 'S': case 'a': case 'A': case 'd': case 'D': return true;
    default: return false;
  }
}

// A cursor key with the brush on: the editor commands move the cursor, and the cell it reaches
// takes the current terrain.
void brush_move(int key, std::int32_t code) {
  const int row = gb_x;
  const int col = gb_y;
  tell_why(key);
  // The key's bytes still wait: the editor commands read them as they always do.
  key_bianji();
  if (gb_x == row && gb_y == col) return;
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (unit != kNoUnit) {
    tell(unit_refusal(unit, "放地形"));
    return;
  }
  map_down[gb_x][gb_y] = code;
}

void fill_marked(std::int32_t code) {
  const int r0 = std::min(mark_row, gb_x), r1 = std::max(mark_row, gb_x);
  const int c0 = std::min(mark_col, gb_y), c1 = std::max(mark_col, gb_y);
  int free_cells = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) free_cells += map_mid[r][c] == kNoUnit;
  const int changed = tools_fill_rect(r0, c0, r1, c1, code);
  marked = false;
  if (free_cells == 0)
    tell("矩形内都是坦克或基地，不能放地形");
  else if (changed == 0)
    tell(std::string("矩形内已经都是") + kTerrainNames[mod]);
  else
    say_filled(changed);
}

void fill_here(std::int32_t code) {
  const std::int32_t unit = map_mid[gb_x][gb_y];
  if (unit != kNoUnit) {
    tell(unit_refusal(unit, "填充"));
    return;
  }
  if (map_down[gb_x][gb_y] == code) {
    tell(std::string("这里已经是") + kTerrainNames[mod]);
    return;
  }
  say_filled(tools_fill_area(gb_x, gb_y, code));
}

}  // namespace

void tools_set_messages(const ToolsMessages& m) { messages = m; }

void tools_start() {
  brush = false;
  marked = false;
}

bool tools_brush_on() { return brush; }

bool tools_mark(int& row, int& col) {
  row = mark_row;
  col = mark_col;
  return marked;
}

std::int32_t tools_terrain(int module) {
  return module >= 0 && module < 5 ? kModuleTerrain[module] : -1;
}

bool tools_take_key(int key) {
  const std::int32_t code = tools_terrain(mod);
  switch (key) {
    case 'b': case 'B':
      if (brush) {
        brush = false;
        history_stroke(false);
        tell("画笔已关");
      } else if (code < 0) {
        tell(std::string("画笔") + kTerrainOnly);
      } else {
        brush = true;
        history_stroke(true);
        tell("画笔已开：光标移到哪格，就铺上当前地形");
      }
      return true;
    case 'v': case 'V':
      if (marked) {
        marked = false;
        tell("已取消选框");
      } else if (code < 0) {
        tell(std::string("矩形") + kTerrainOnly);
      } else {
        marked = true;
        mark_row = gb_x;
        mark_col = gb_y;
        tell("已标记一角：移到对角按 j 填满，v 或 Esc 取消");
      }
      return true;
    case kEsc:
      if (!marked) return false;
      marked = false;
      tell("已取消选框");
      return true;
    case 'j': case 'J':
      if (!marked) return false;
      if (code < 0)
        tell(std::string("矩形") + kTerrainOnly + "；v 或 Esc 取消选框");
      else
        fill_marked(code);
      return true;
    case 'f': case 'F':
      if (code < 0)
        tell(std::string("填充") + kTerrainOnly);
      else
        fill_here(code);
      return true;
    default:
      if (!brush || code < 0 || !is_move(key)) return false;
      brush_move(key, code);
      return true;
  }
}

void tools_drop_mark() { marked = false; }

void tools_draw(const Canvas& canvas) {
  if (!marked || quit != 0) return;
  const int r0 = std::min(mark_row, gb_x), r1 = std::max(mark_row, gb_x);
  const int c0 = std::min(mark_col, gb_y), c1 = std::max(mark_col, gb_y);
  // The outline shows on empty cells only, so no terrain or unit on it is hidden; the marked
  // corner shows whatever is under it on the editor screen, and a mark of its own in the small
  // picture; the cursor keeps its mark.
  auto draw = [&canvas](int row, int col) {
    if (row == gb_x && col == gb_y) return;
    const bool corner = row == mark_row && col == mark_col;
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
  static int stack[kRows * kCols];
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
