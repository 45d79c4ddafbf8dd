// The field drawn for the show command. The glyphs and their order of precedence are the editor
// screen's; a test holds the two pictures side by side. The colours are the editor's own
// (editor/colours.h). On a terminal each glyph that a terminal may draw one column wide is put
// on its two columns by column moves.
#include "shell/show.h"

#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "workbench/colours.h"
#include "editor/level.h"

namespace {

constexpr int kRuleWidth = 152;

// The glyph of a field cell by the editor screen's rules, without the cursor.
std::string_view glyph(int r, int c) {
  const std::int32_t unit = map_mid[r][c];
  if (unit == kNoUnit) {
    switch (map_down[r][c]) {
      case kEmpty: return "  ";
      case kSteel: return "■";
      case kBrick: return "田";
      case kRiver: return "※";
      case kForest: return "◎";
      default: return "";
    }
  }
  if (unit == kTankCell || unit == kEnemyBody) return "□";
  if (unit == kBaseMarker) return "1b";
  if (unit == kBaseMarker + 1) return "2b";
  if (unit == kBaseMarker + 2) return "3b";
  return "";
}

// The colour sequence of the editor's colours: the eight usual ones and their bright forms.
void set_colour(std::string& out, con::Colour& now, con::Colour want) {
  if (now == want) return;
  const int n = static_cast<int>(want);
  out += n == 0 ? std::string("\x1b[0m") : "\x1b[" + std::to_string(n < 8 ? 30 + n : 90 + n - 8) + "m";
  now = want;
}

// Moves to a column of the line, counted from 0.
void column(std::string& out, int col) { out += "\x1b[" + std::to_string(col + 1) + "G"; }

}  // namespace

std::string field_picture(const FieldStyle& style) {
  // No cell is the cursor's: each takes the colour of what it holds.
  const std::int32_t cursor_x = gb_x, cursor_y = gb_y;
  gb_x = gb_y = -1;
  std::string out;
  out.reserve(kRows * 1200);
  out.append(kRuleWidth, '#');
  out += '\n';
  for (int r = 0; r < kRows; ++r) {
    out += '|';
    con::Colour now = con::Colour::normal;
    int col = 1;  // where the next cell starts
    bool moved = false;  // the terminal's own column may differ from col
    for (int c = 0; c < kCols; ++c) {
      const std::string_view g = glyph(r, c);
      if (style.colours) set_colour(out, now, colours_field_cell(r, c));
      std::string_view rest = g;
      const char32_t first = rest.empty() ? U' ' : con::decode_utf8(rest);
      const bool narrow_maybe = first >= 0x80 && !con::glyph_always_wide(first);
      if (style.positioned && (narrow_maybe || moved)) {
        if (narrow_maybe) {
          // A blank on the second column first, then the glyph on the first: it covers both
          // columns when drawn wide and leaves the blank when drawn narrow.
          column(out, col + 1);
          out += ' ';
        }
        column(out, col);
        moved = narrow_maybe;
      }
      out += g;
      col += con::text_width(g);
    }
    if (style.colours) set_colour(out, now, con::Colour::normal);
    if (style.positioned && moved) column(out, col);
    out += "|\n";
  }
  out.append(kRuleWidth, '~');
  out += '\n';
  gb_x = cursor_x;
  gb_y = cursor_y;
  return out;
}
