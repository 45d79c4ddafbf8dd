// The editor for windows smaller than its screen (from 80 x 24): the field in one column per
// cell with a glyph of its own for every kind, scrolled to keep the cursor in view, the current
// module, the keys and the legend beside or above it, and the status line below it. Drawn from
// the level state over the console's screen, in place of the editor screen the frame drew there.
#pragma once

struct Canvas;

// Draws the small picture for the window of `canvas` (its cols and rows), leaving
// `reserve_below` rows free under the status line (for the save dialog, which then starts on the
// status line's row, blanked), and sets where the field went in `canvas`.
class StatusLine;
void small_view_draw(Canvas& canvas, int reserve_below, StatusLine& status);

// The one-column glyph of field cell x, y as the small picture shows it.
char small_view_glyph(int x, int y);
