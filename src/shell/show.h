// The field of the level state drawn as the editor draws it (borders, glyphs; no cursor, no
// panel), as text for standard output.
#pragma once

#include <string>

struct FieldStyle {
  bool colours = false;     // each kind of cell in a colour of its own
  bool positioned = false;  // every glyph placed on its two columns (for a terminal)
};

// Draws map_down and map_mid as the last rebuild left them: 42 lines, each ended by "\n".
std::string field_picture(const FieldStyle& style);
