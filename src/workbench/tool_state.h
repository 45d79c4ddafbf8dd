// What the painting tools hold from one key to the next: the brush, and the rectangle's marked
// corner. The tools change it; the status line shows it.
#pragma once

struct ToolState {
  bool brush = false;
  bool marked = false;
  int mark_row = 0;
  int mark_col = 0;
};
