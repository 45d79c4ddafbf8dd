// The field of the level state drawn for standard output: as the editor screen draws it
// (borders, glyphs; no cursor, no panel), or in the small picture's one-column glyphs for a
// terminal too narrow for that.
#pragma once

#include <string>

#include "console/screen.h"

struct FieldStyle {
  bool colours = false;     // each kind of cell in its colour
  bool positioned = false;  // for a terminal: every glyph put on its columns, whatever width
                            // the terminal draws it
  bool small = false;       // one column a cell, in the small glyphs, with a plain border
};

// The columns the field takes with the editor screen's glyphs, both borders included.
int field_full_width();

// Whether a terminal `cols` wide (0: not known) is too narrow for the full glyphs.
bool field_needs_small(int cols);

// Composes the picture on `screen` from its row 0 and column 0, from the level state as the
// last rebuild left it, and returns its number of lines: the field, and after it, when tanks
// are on the level and drawn with the full glyphs and no colours, a line saying which tank
// stands where.
int field_compose(con::Screen& screen, const FieldStyle& style);

// The composed picture as bytes for standard output, each line ended by "\n": its text as it
// is, or for a terminal the bytes that draw each line where the cursor stands.
std::string field_picture(const FieldStyle& style);
