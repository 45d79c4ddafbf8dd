// The changed stretches of one screen row, as UTF-16 text to write at a column, for a console
// that is written through positioned text writes (the Windows console). Pure: it only compares
// cells, so the same rules are tested on every platform.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace con {

// How far the console moves its cursor after one glyph of each kind; the model gives every
// such glyph two columns, and a console that moves one gets a blank after the glyph.
struct GlyphAdvance {
  int wide = 2;   // ideographs and fullwidth forms
  int other = 2;  // every other non-ASCII glyph (■, →, ※ and the like)
};

struct CellRun {
  int col;              // where the text starts
  std::u16string text;  // covers the run's columns exactly, given the advances
};

// The runs that turn the console row `shown` into `want`, both `width` cells long, left to
// right. Unchanged cells between two changes are rewritten when that saves a positioning.
// A glyph that would not fit in the width is left out. An unwritten cell of `want` (kUnwritten)
// keeps what the console shows: it is never part of a run.
std::vector<CellRun> changed_runs(const Cell* want, const Cell* shown, int width,
                                  const GlyphAdvance& advance);

// The first `width` cells of a row as text to write from its first column, with its trailing
// blanks left out (unwritten cells count as blanks): the row as ordinary output.
std::u16string row_text(const Cell* row, int width, const GlyphAdvance& advance);

}  // namespace con
