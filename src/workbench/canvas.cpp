// Where the picture shown puts the field: the mapping between field cells and screen cells,
// both ways, for the modes that draw on the field and for the mouse.
#include "level/level.h"
#include "workbench/mode.h"

bool Canvas::cell_on_screen(int row, int col, int& screen_row, int& screen_col) const {
  if (row < first_row || row >= first_row + shown_rows || col < 0 || col >= kCols) return false;
  screen_row = field_line + row - first_row;
  screen_col = field_left + col * cell_width;
  return true;
}

bool Canvas::cell_at(int screen_row, int screen_col, int& row, int& col) const {
  const int r = screen_row - field_line;
  const int c = screen_col - field_left;
  if (r < 0 || r >= shown_rows || c < 0 || c >= kCols * cell_width) return false;
  row = first_row + r;
  col = c / cell_width;
  return true;
}
