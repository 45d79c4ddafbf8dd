// The field drawn for the show command. The glyphs and their order of precedence are the editor
// screen's; a test holds the two pictures side by side. On a terminal each glyph that a terminal
// may draw one column wide is put on its two columns by column moves, and colours tell the kinds
// apart: terrain by its own colour, player tanks yellow, enemies red, bases cyan and magenta.
#include "shell/show.h"

#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "editor/level.h"

namespace {

constexpr int kRuleWidth = 152;

enum Colour : int { none = 0, red = 31, green = 32, yellow = 33, blue = 34, magenta = 35, cyan = 36, white = 37 };

struct Drawn {
  std::string_view glyph;
  Colour colour;
};

// Which tank a unit cell belongs to, in the rebuild's order: players, then enemies over them.
void mark_enemies(bool (&enemy_cell)[kRows][kCols]) {
  for (auto& row : enemy_cell)
    for (bool& cell : row) cell = false;
  auto mark = [&](int r, int c, bool is_enemy) {
    if (r >= 0 && r < kRows && c >= 0 && c < kCols) enemy_cell[r][c] = is_enemy;
  };
  auto body = [&](const tank& t, bool is_enemy) {
    for (int r = t.x - 1; r <= t.x + 1; ++r)
      for (int c = t.y - 1; c <= t.y + 1; ++c) mark(r, c, is_enemy);
  };
  for (const tank* p : {&play1, &play2}) {
    if (p->live != 1) continue;
    body(*p, false);
    mark(p->x - 2, p->y, false);
  }
  for (const tank& e : enemy) {
    if (e.live != 1) continue;
    body(e, true);
    switch (e.dir) {
      case 0: mark(e.x + 2, e.y, true); break;
      case 1: mark(e.x - 2, e.y, true); break;
      case 2: mark(e.x, e.y - 2, true); break;
      case 3: mark(e.x, e.y + 2, true); break;
      default: break;
    }
  }
}

Drawn cell(int r, int c, bool enemy_cell) {
  const std::int32_t unit = map_mid[r][c];
  if (unit == kNoUnit) {
    switch (map_down[r][c]) {
      case kEmpty: return {"  ", none};
      case kSteel: return {"■", white};
      case kBrick: return {"田", red};
      case kRiver: return {"※", blue};
      case kForest: return {"◎", green};
      default: return {"", none};
    }
  }
  if (unit == kTankCell || unit == kEnemyBody) return {"□", enemy_cell ? red : yellow};
  if (unit == kBaseMarker) return {"1b", cyan};
  if (unit == kBaseMarker + 1) return {"2b", cyan};
  if (unit == kBaseMarker + 2) return {"3b", magenta};
  return {"", none};
}

void set_colour(std::string& out, Colour& now, Colour want) {
  if (now == want) return;
  out += want == none ? "\x1b[0m" : "\x1b[" + std::to_string(want) + "m";
  now = want;
}

// Moves to a column of the line, counted from 0.
void column(std::string& out, int col) { out += "\x1b[" + std::to_string(col + 1) + "G"; }

}  // namespace

std::string field_picture(const FieldStyle& style) {
  bool enemy_cell[kRows][kCols];
  mark_enemies(enemy_cell);
  std::string out;
  out.reserve(kRows * 1200);
  out.append(kRuleWidth, '#');
  out += '\n';
  for (int r = 0; r < kRows; ++r) {
    out += '|';
    Colour now = none;
    int col = 1;  // where the next cell starts
    bool moved = false;  // the terminal's own column may differ from col
    for (int c = 0; c < kCols; ++c) {
      const Drawn d = cell(r, c, enemy_cell[r][c]);
      if (style.colours) set_colour(out, now, d.colour);
      std::string_view rest = d.glyph;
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
      out += d.glyph;
      col += con::text_width(d.glyph);
    }
    if (style.colours) set_colour(out, now, none);
    if (style.positioned && moved) column(out, col);
    out += "|\n";
  }
  out.append(kRuleWidth, '~');
  out += '\n';
  return out;
}
