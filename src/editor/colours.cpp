// The editor in colours. A field cell's colour follows what the level puts there: the unit if
// one stands there (for a tank cell, whose tank it is), else the terrain; the cursor mark keeps
// the normal colour. A cell is coloured only while it shows the glyph of that kind, so text drawn
// over the field by anything else stays in the normal colour. Rows are painted again only when
// the screen row or the tanks changed since they were last painted.
#include "editor/colours.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "editor/level.h"

namespace {

// Where the editor screen puts the field: row r on screen row r + 2, column c on the two
// screen columns from 1 + 2c; the legend on the line of field row 4, from column 152.
constexpr int kFieldTop = 2;
constexpr int kFieldLeft = 1;
constexpr int kLegendFieldRow = 4;
constexpr int kLegendLeft = 152;

using con::Colour;

// Who a tank cell belongs to.
enum Owner : std::uint8_t { kNoOwner, kPlayer1, kPlayer2, kEnemyTank };

struct Look {
  Colour colour;
  std::u32string_view glyph;  // what a cell of this kind shows
};

// Colours that read on dark and on light backgrounds alike, none of them the terminal's own
// (white would be, on most): the three sides of the tanks in three hues apart.
constexpr Look kLooks[] = {
    {Colour::grey, U"■"},         // steel
    {Colour::red, U"田"},         // brick
    {Colour::bright_blue, U"※"},  // river
    {Colour::green, U"◎"},        // forest
    {Colour::yellow, U"□"},       // player 1
    {Colour::cyan, U"□"},         // player 2
    {Colour::magenta, U"□"},      // enemies
    {Colour::yellow, U"1b"},      // each base in its side's colour
    {Colour::cyan, U"2b"},
    {Colour::magenta, U"3b"},
};

const Look& look(CellKind kind) { return kLooks[static_cast<int>(kind)]; }

// The legend's items that stand for a kind, where they stand on the legend line.
struct LegendItem {
  int col;
  CellKind kind;
  std::u32string_view glyph;
};
constexpr LegendItem kLegend[] = {
    {kLegendLeft + 2, CellKind::steel, U"■"},    {kLegendLeft + 4, CellKind::brick, U"田"},
    {kLegendLeft + 6, CellKind::river, U"※"},    {kLegendLeft + 8, CellKind::forest, U"◎"},
    {kLegendLeft + 10, CellKind::player1, U"1p"}, {kLegendLeft + 12, CellKind::player2, U"2p"},
    {kLegendLeft + 14, CellKind::enemy, U"敌"},   {kLegendLeft + 16, CellKind::base1, U"1b"},
    {kLegendLeft + 18, CellKind::base2, U"2b"},   {kLegendLeft + 20, CellKind::base3, U"3b"},
};

struct State {
  ColourMode mode = ColourMode::automatic;
  bool on = false;  // the current editor run is in colours
  // The tank records the owners were worked out from, and whether they were.
  bool owners_known = false;
  bool owners_changed = false;  // worked out again since the last frame was painted
  tank players[2]{};
  tank enemies[kEnemies]{};
  std::uint8_t owners[kRows][kCols]{};
  // Each field row's screen row version right after it was last painted; painted: since the
  // run began.
  bool painted[kRows]{};
  std::uint32_t painted_version[kRows]{};
};
State state;

void own(std::uint8_t (&owners)[kRows][kCols], long long row, long long col, Owner owner) {
  if (row >= 0 && row < kRows && col >= 0 && col < kCols) owners[row][col] = owner;
}

void own_body(std::uint8_t (&owners)[kRows][kCols], const tank& t, Owner owner) {
  for (long long row = t.x - 1LL; row <= t.x + 1LL; ++row)
    for (long long col = t.y - 1LL; col <= t.y + 1LL; ++col) own(owners, row, col, owner);
}

// The rebuild's footprints in the rebuild's order, each tank over the ones before: a player's
// body and the barrel above it whatever it faces, an enemy's body and the barrel on the side
// it faces (none for a facing out of range).
void work_out_owners(std::uint8_t (&owners)[kRows][kCols]) {
  std::memset(owners, kNoOwner, sizeof owners);
  const tank* players[] = {&play1, &play2};
  const Owner player_owner[] = {kPlayer1, kPlayer2};
  for (int i = 0; i < 2; ++i) {
    const tank& p = *players[i];
    if (p.live != 1) continue;
    own_body(owners, p, player_owner[i]);
    own(owners, p.x - 2LL, p.y, player_owner[i]);
  }
  for (const tank& e : enemy) {
    if (e.live != 1) continue;
    own_body(owners, e, kEnemyTank);
    switch (e.dir) {
      case 0: own(owners, e.x + 2LL, e.y, kEnemyTank); break;
      case 1: own(owners, e.x - 2LL, e.y, kEnemyTank); break;
      case 2: own(owners, e.x, e.y - 2LL, kEnemyTank); break;
      case 3: own(owners, e.x, e.y + 2LL, kEnemyTank); break;
      default: break;
    }
  }
}

// The owners for the tank records as they stand, worked out again only when one changed.
void refresh_owners() {
  if (state.owners_known && state.players[0] == play1 && state.players[1] == play2 &&
      std::equal(std::begin(enemy), std::end(enemy), std::begin(state.enemies)))
    return;
  work_out_owners(state.owners);
  state.owners_known = true;
  state.owners_changed = true;
  state.players[0] = play1;
  state.players[1] = play2;
  std::copy(std::begin(enemy), std::end(enemy), std::begin(state.enemies));
}

// The kind a field cell shows by the level state, or false for the cursor mark, an empty cell
// and codes that show nothing.
bool kind_of_cell(int row, int col, const std::uint8_t (&owners)[kRows][kCols], CellKind& kind) {
  if (row == gb_x && col == gb_y) return false;
  const std::int32_t unit = map_mid[row][col];
  if (unit == kTankCell || unit == kEnemyBody) {
    switch (owners[row][col]) {
      case kPlayer1: kind = CellKind::player1; return true;
      case kPlayer2: kind = CellKind::player2; return true;
      case kEnemyTank: kind = CellKind::enemy; return true;
      default: return false;  // a unit code the records do not account for
    }
  }
  if (unit >= kBaseMarker && unit < kBaseMarker + kBases) {
    kind = static_cast<CellKind>(static_cast<int>(CellKind::base1) + unit - kBaseMarker);
    return true;
  }
  if (unit != kNoUnit) return false;
  switch (map_down[row][col]) {
    case kSteel: kind = CellKind::steel; return true;
    case kBrick: kind = CellKind::brick; return true;
    case kRiver: kind = CellKind::river; return true;
    case kForest: kind = CellKind::forest; return true;
    default: return false;
  }
}

// Whether the screen shows `glyphs` from (row, col) on, each on its columns.
bool shows(const con::Screen& screen, int row, int col, std::u32string_view glyphs) {
  for (char32_t ch : glyphs) {
    const int width = con::glyph_width(ch);
    if (col + width > con::Screen::kCols) return false;
    const con::Cell& cell = screen.at(row, col);
    if (cell.ch != ch || cell.kind != (width == 2 ? con::Cell::lead : con::Cell::narrow)) return false;
    col += width;
  }
  return true;
}

// Whether the two cells of a field cell show the glyph of `kind`: one wide glyph, or two
// narrow ones (a base).
bool field_cell_shows(const con::Cell* cells, CellKind kind) {
  const std::u32string_view glyph = look(kind).glyph;
  if (glyph.size() == 1) return cells[0].ch == glyph[0] && cells[0].kind == con::Cell::lead;
  return cells[0].ch == glyph[0] && cells[0].kind == con::Cell::narrow && cells[1].ch == glyph[1] &&
         cells[1].kind == con::Cell::narrow;
}

// Paints one field row (and the legend on its line) as the level and the screen have it now:
// the colours of its cells first, then each stretch of one colour at once.
void paint_row(const con::Screen& screen, int row) {
  const int screen_row = kFieldTop + row;
  const con::Cell* const cells = &screen.at(screen_row, kFieldLeft);
  Colour colours[kCols];
  for (int col = 0; col < kCols; ++col) {
    CellKind kind;
    const bool coloured = kind_of_cell(row, col, state.owners, kind) && field_cell_shows(cells + 2 * col, kind);
    colours[col] = coloured ? look(kind).colour : Colour::normal;
  }
  for (int col = 0; col < kCols;) {
    int end = col + 1;
    while (end < kCols && colours[end] == colours[col]) ++end;
    con::paint(screen_row, kFieldLeft + 2 * col, 2 * (end - col), colours[col]);
    col = end;
  }
  if (row != kLegendFieldRow) return;
  for (const LegendItem& item : kLegend) {
    const bool there = shows(screen, screen_row, item.col, item.glyph);
    con::paint(screen_row, item.col, 2, there ? look(item.kind).colour : Colour::normal);
  }
}

}  // namespace

void colours_set_mode(ColourMode mode) { state.mode = mode; }

bool colours_wanted() {
  switch (state.mode) {
    case ColourMode::never: return false;
    case ColourMode::always: return true;
    case ColourMode::automatic: break;
  }
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  return con::terminal_has_colours();
}

void colours_run_start() {
  state.on = colours_wanted();
  state.owners_known = false;
  for (bool& p : state.painted) p = false;
}

void colours_frame_end() {
  if (!state.on) return;
  refresh_owners();
  // A tank over another may change a cell's owner and not its glyph: every row is painted.
  const bool tanks_moved = state.owners_changed;
  state.owners_changed = false;
  const con::Screen& screen = con::screen();
  for (int row = 0; row < kRows; ++row) {
    const std::uint32_t version = screen.row_version(kFieldTop + row);
    if (!tanks_moved && state.painted[row] && state.painted_version[row] == version) continue;
    paint_row(screen, row);
    state.painted[row] = true;
    state.painted_version[row] = screen.row_version(kFieldTop + row);
  }
}

con::Colour colour_of(CellKind kind) { return look(kind).colour; }

bool colours_cell_kind(int row, int col, CellKind& kind) {
  refresh_owners();
  return kind_of_cell(row, col, state.owners, kind);
}

con::Colour colours_field_cell(int row, int col) {
  CellKind kind;
  return colours_cell_kind(row, col, kind) ? look(kind).colour : Colour::normal;
}

void colours_reset_for_test() { state = State{}; }
