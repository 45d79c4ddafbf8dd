// The editor for windows smaller than its screen (from 80 x 24): the field in one column per
// cell with a glyph of its own for every kind, scrolled to keep the cursor in view, the current
// module, the keys and the legend beside or above it, and the status line below it. Drawn from
// the level state over the console's screen, in place of the editor screen the frame drew there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level/level.h"

struct Canvas;
struct LevelData;
class Colours;
class StatusLine;

class SmallView {
 public:
  // The picture shows `status` below the field and the cells in the colours of `colours`.
  SmallView(StatusLine& status, Colours& colours) : status_(status), colours_(colours) {}

  // Draws the small picture for the window of `canvas` (its cols and rows), leaving
  // `reserve_below` rows free under the status line (for the save dialog, which then starts on
  // the status line's row, blanked), and sets where the field went in `canvas`.
  void draw(Canvas& canvas, int reserve_below);

  // The one-column glyph of field cell x, y as the small picture shows it.
  char glyph(int x, int y);

 private:
  StatusLine& status_;
  Colours& colours_;
  int last_top_ = 0;  // the first field row the last picture showed
};

// The small picture's field with its border: `shown` field rows from row `top`, each cell the
// one-column glyph that glyph(row, col) gives; the top and bottom borders say with ^ and v
// that rows lie beyond. kCols + 2 columns each.
std::vector<std::string> small_field_lines(int top, int shown, const std::function<char(int, int)>& glyph);

// The one-column glyphs of a level held as a value (a record, not the level being edited), as
// the small picture shows a level: the units as the rebuild would lay them over the terrain.
void small_glyphs_of(const LevelData& level, char (&glyphs)[kRows][kCols]);
