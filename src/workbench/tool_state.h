// What the painting tools hold from one key to the next: the brush, the rectangle's marked
// corner, and the size of a copy about to be pasted. The tools change it; the status line shows
// it.
#pragma once

struct ToolState {
  bool brush = false;
  bool marked = false;
  int mark_row = 0;
  int mark_col = 0;
  bool pasting = false;
  int paste_rows = 0;
  int paste_cols = 0;
};
