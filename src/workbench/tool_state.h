// What the painting tools hold from one key to the next: the brush, the rectangle's marked
// corner, the size of a copy about to be pasted and the symmetry. The tools change it; the
// status line shows it.
#pragma once

#include <cstdint>

// Which mirror images every edit also makes: none, the column c <-> 74 - c, the row
// r <-> 39 - r, or both (three images).
enum class SymmetryKind : std::uint8_t { off, left_right, top_bottom, both };

struct ToolState {
  bool brush = false;
  bool marked = false;
  int mark_row = 0;
  int mark_col = 0;
  SymmetryKind symmetry = SymmetryKind::off;
  bool pasting = false;
  int paste_rows = 0;
  int paste_cols = 0;
};
