// The editor in colours. A field cell's colour follows what the level puts there: the unit if
// one stands there (for a tank cell, whose tank it is), else the terrain; the cursor mark keeps
// the normal colour. A cell is coloured only while it shows the glyph of that kind, so text drawn
// over the field by anything else stays in the normal colour. Rows are painted again only when
// the screen row or the tanks changed since they were last painted.
#include "workbench/colours.h"

#include "workbench/frame_change.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string_view>

#include "catalog/catalog.h"
#include "console/console.h"
#include "level/layout.h"
#include "level/level.h"
#include "level/rules.h"

namespace {

constexpr int kFieldTop = layout::kFieldTop;
constexpr int kFieldLeft = layout::kFieldLeft;
constexpr int kLegendFieldRow = layout::kLegendFieldRow;
constexpr int kLegendLeft = layout::kLegendLeft;

using con::Colour;

// Who a tank cell belongs to.
enum Owner : std::uint8_t { kNoOwner, kPlayer1, kPlayer2, kEnemyTank };


// The legend's items that stand for a kind, where they stand on the legend line.
// The legend's items, two columns each from two columns after the legend's start, in the order
// of the kinds.
constexpr int legend_col(CellKind kind) { return kLegendLeft + 2 + 2 * static_cast<int>(kind); }

// The rebuild's footprints in the rebuild's order, each tank over the ones before.
void owners_of_tanks(std::uint8_t (&owners)[kRows][kCols]) {
  std::memset(owners, kNoOwner, sizeof owners);
  auto own = [&owners](const tank& t, bool player, Owner owner) {
    rules::for_each_tank_cell(t, player, [&](int row, int col, bool) { owners[row][col] = owner; });
  };
  own(play1, true, kPlayer1);
  own(play2, true, kPlayer2);
  for (const tank& e : enemy) own(e, false, kEnemyTank);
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
    kind = base_kind(unit - kBaseMarker);
    return true;
  }
  if (unit != kNoUnit) return false;
  return terrain_kind(map_down[row][col], kind);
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
  const std::u32string_view glyph = kind_look(kind).glyph;
  if (glyph.empty()) return false;
  if (glyph.size() == 1) return cells[0].ch == glyph[0] && cells[0].kind == con::Cell::lead;
  return cells[0].ch == glyph[0] && cells[0].kind == con::Cell::narrow && cells[1].ch == glyph[1] &&
         cells[1].kind == con::Cell::narrow;
}

}  // namespace

bool colours_wanted(ColourMode mode) {
  switch (mode) {
    case ColourMode::never: return false;
    case ColourMode::always: return true;
    case ColourMode::automatic: break;
  }
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  return con::terminal_has_colours();
}

con::Colour colour_of(CellKind kind) { return kind_look(kind).colour; }

// The owners worked out afresh for the tank records as they stand.
void Colours::work_out_owners() {
  owners_of_tanks(owners_);
  owners_known_ = true;
  owners_changed_ = true;
  players_[0] = play1;
  players_[1] = play2;
  std::copy(std::begin(enemy), std::end(enemy), std::begin(enemies_));
}

// The owners for the tank records as they stand, worked out again only when one changed.
void Colours::refresh_owners() {
  if (owners_known_ && players_[0] == play1 && players_[1] == play2 &&
      std::equal(std::begin(enemy), std::end(enemy), std::begin(enemies_)))
    return;
  work_out_owners();
}

// Paints one field row (and the legend on its line) as the level and the screen have it now:
// the colours of its cells first, then each stretch of one colour at once.
void Colours::paint_row(const con::Screen& screen, int row) const {
  const int screen_row = kFieldTop + row;
  const con::Cell* const cells = &screen.at(screen_row, kFieldLeft);
  Colour colours[kCols];
  for (int col = 0; col < kCols; ++col) {
    CellKind kind;
    const bool coloured = kind_of_cell(row, col, owners_, kind) && field_cell_shows(cells + 2 * col, kind);
    colours[col] = coloured ? kind_look(kind).colour : Colour::normal;
  }
  for (int col = 0; col < kCols;) {
    int end = col + 1;
    while (end < kCols && colours[end] == colours[col]) ++end;
    con::paint(screen_row, kFieldLeft + 2 * col, 2 * (end - col), colours[col]);
    col = end;
  }
  if (row != kLegendFieldRow) return;
  for (int k = 0; k < kCellKinds; ++k) {
    const CellKind kind = static_cast<CellKind>(k);
    const std::string_view legend = trc("legend", kind_look(kind).legend.data());
    std::u32string glyphs;
    for (std::string_view rest = legend; !rest.empty();) glyphs += con::decode_utf8(rest);
    const bool there = shows(screen, screen_row, legend_col(kind), glyphs);
    con::paint(screen_row, legend_col(kind), 2, there ? kind_look(kind).colour : Colour::normal);
  }
}

void Colours::run_start() {
  on_ = colours_wanted(mode_);
  owners_known_ = false;
  for (bool& p : painted_) p = false;
}

void Colours::frame_end() {
  if (!on_) return;
  // The owners are those of the frame's change (frame_change); only a frame painted without
  // one (a test's) works them out here.
  if (!change_given_) refresh_owners();
  change_given_ = false;
  // A tank over another may change a cell's owner and not its glyph: every row is painted.
  const bool tanks_moved = owners_changed_;
  owners_changed_ = false;
  const con::Screen& screen = con::screen();
  for (int row = 0; row < kRows; ++row) {
    const std::uint32_t version = screen.row_version(kFieldTop + row);
    if (!tanks_moved && painted_[row] && painted_version_[row] == version) continue;
    paint_row(screen, row);
    painted_[row] = true;
    painted_version_[row] = screen.row_version(kFieldTop + row);
  }
}

void Colours::repaint_all() {
  for (bool& p : painted_) p = false;
}

void Colours::frame_change(const FrameChange& change) {
  change_given_ = true;
  if (!change.tanks && owners_known_) return;
  work_out_owners();
}

bool Colours::cell_kind(int row, int col, CellKind& kind) {
  refresh_owners();
  return kind_of_cell(row, col, owners_, kind);
}

con::Colour Colours::field_cell(int row, int col) {
  CellKind kind;
  return cell_kind(row, col, kind) ? kind_look(kind).colour : Colour::normal;
}
