// Where the editor screen puts things, in one place: the field (row r on screen row r + 2, its
// column c on the two screen columns from 1 + 2c), the side panel and its legend, the status
// line below the screen. Everything drawn over or beside the editor screen takes its places
// from here.
#pragma once

#include "level/level.h"

namespace layout {

inline constexpr int kFieldTop = 2;   // screen row of field row 0
inline constexpr int kFieldLeft = 1;  // screen column of field column 0's first half
inline constexpr int kCellWidth = 2;  // screen columns of a field cell
inline constexpr int kRuleWidth = kFieldLeft + kCols * kCellWidth + 1;  // the field and both borders
inline constexpr int kPanelLeft = kRuleWidth;                             // the side panel
inline constexpr int kLegendFieldRow = 4;  // the legend stands beside this field row
inline constexpr int kLegendLeft = kPanelLeft;
inline constexpr int kEditorLines = kFieldTop + kRows + 1;  // the screen ends with its bottom rule
inline constexpr int kStatusLine = kEditorLines;            // the line below the screen
inline constexpr int kFullCols = 176;                       // a terminal that shows it all
inline constexpr int kFullRows = kStatusLine + 1;

constexpr int field_screen_row(int row) { return kFieldTop + row; }
constexpr int field_screen_col(int col) { return kFieldLeft + kCellWidth * col; }

// The field cell at a screen position, where the editor screen draws one.
constexpr bool field_cell_at(int screen_row, int screen_col, int& row, int& col) {
  if (screen_row < kFieldTop || screen_row >= kFieldTop + kRows || screen_col < kFieldLeft ||
      screen_col >= kFieldLeft + kCols * kCellWidth)
    return false;
  row = screen_row - kFieldTop;
  col = (screen_col - kFieldLeft) / kCellWidth;
  return true;
}

}  // namespace layout
