// The editor for terminals smaller than its screen (from 80 x 24): the field in one column per
// cell with a glyph of its own for every kind, scrolled to keep the cursor in view, the current
// module and the legend beside or above it, and the lines below the editor screen (the status
// line, the save dialog) below it. Drawn from the level state; the editor screen itself stays
// as it is.
#pragma once

namespace con {
class Screen;
}

// Composes the small picture of the console's screen for a terminal of cols x rows; false when
// the screen is not the editor's (the menu and the banner are shown as they are).
bool small_view_compose(const con::Screen& screen, int cols, int rows, con::Screen& view);

// The field cell shown at row, col of the last picture composed; false where none is.
bool small_view_cell_at(int row, int col, int& x, int& y);

// The one-column glyph of field cell x, y as the small picture shows it.
char small_view_glyph(int x, int y);
