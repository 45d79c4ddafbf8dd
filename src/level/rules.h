// The placing rules of a level, in one place: where a tank's centre may go, how far apart the
// two player tanks stay, which cells a tank takes, and where a base may stand; and the answer to
// "may this placement, erasure or cursor step be made here, and if not, why", which the editor
// commands decide by and the status line words. The editor commands, the rebuild, the colours
// and the level reader's checks all ask these, so the rules cannot drift apart. Every function
// takes any 32-bit value a record can hold and works it out without overflow.
#pragma once

#include <cstdint>

#include "level/level.h"

namespace rules {

// A cell of the field.
constexpr bool in_grid(std::int64_t row, std::int64_t col) {
  return row >= 0 && row < kRows && col >= 0 && col < kCols;
}

// Where a tank's centre may be placed, so that its 3 by 3 body lies inside the grid.
inline constexpr int kCentreRowMin = 2;
inline constexpr int kCentreRowMax = kRows - 2;
inline constexpr int kCentreColMin = 1;
inline constexpr int kCentreColMax = kCols - 2;
constexpr bool tank_centre_allowed(std::int64_t row, std::int64_t col) {
  return row >= kCentreRowMin && row <= kCentreRowMax && col >= kCentreColMin && col <= kCentreColMax;
}

// The two player tanks stay strictly more than four cells apart (the square of the distance
// above 16), so their footprints never meet.
inline constexpr int kPlayerSpacingSquared = 16;
constexpr std::int64_t distance_squared_capped(std::int64_t row, std::int64_t col, std::int64_t other_row,
                                               std::int64_t other_col) {
  // A difference of two 32-bit values fits 33 bits; its square could not fit 64, so a far one is
  // capped: anything beyond the spacing is as good as any other.
  const std::int64_t dx = row - other_row;
  const std::int64_t dy = col - other_col;
  constexpr std::int64_t kFar = 1 << 20;
  const std::int64_t cx = dx < -kFar ? -kFar : dx > kFar ? kFar : dx;
  const std::int64_t cy = dy < -kFar ? -kFar : dy > kFar ? kFar : dy;
  return cx * cx + cy * cy;
}
constexpr bool players_apart(std::int64_t row, std::int64_t col, std::int64_t other_row, std::int64_t other_col) {
  return distance_squared_capped(row, col, other_row, other_col) > kPlayerSpacingSquared;
}
// A tank centred at (row, col) keeps the spacing from `other` (a tank not on the level keeps it).
inline bool keeps_spacing(std::int64_t row, std::int64_t col, const tank& other) {
  return other.live != 1 || players_apart(row, col, other.x, other.y);
}

// Where the barrel cell lies from a tank's centre: a player's always above (whatever its dir
// holds), an enemy's on the side its dir faces (0 down, 1 up, 2 left, 3 right); false for an
// enemy dir that faces nowhere.
constexpr bool barrel_offset(bool player, std::int32_t dir, int& drow, int& dcol) {
  drow = 0;
  dcol = 0;
  if (player) {
    drow = -2;
    return true;
  }
  switch (dir) {
    case 0: drow = 2; return true;
    case 1: drow = -2; return true;
    case 2: dcol = -2; return true;
    case 3: dcol = 2; return true;
    default: return false;
  }
}

// Calls f(row, col, is_barrel) for every cell of the grid that the live tank takes: its 3 by 3
// body row by row, then its barrel. Cells outside the grid are no cells and are skipped.
template <class F>
void for_each_tank_cell(const tank& t, bool player, F&& f) {
  if (t.live != 1) return;
  const std::int64_t x = t.x;
  const std::int64_t y = t.y;
  for (std::int64_t row = x - 1; row <= x + 1; ++row)
    for (std::int64_t col = y - 1; col <= y + 1; ++col)
      if (in_grid(row, col)) f(static_cast<int>(row), static_cast<int>(col), false);
  int drow = 0;
  int dcol = 0;
  if (barrel_offset(player, t.dir, drow, dcol) && in_grid(x + drow, y + dcol))
    f(static_cast<int>(x + drow), static_cast<int>(y + dcol), true);
}

// A base stands on a cell of the grid; the rebuild keeps it on the level only while no tank and
// no base of a later index takes that cell.
constexpr bool base_position_allowed(std::int64_t row, std::int64_t col) { return in_grid(row, col); }

// The unit code of a base's marker, and which base a marker is (-1 for none).
constexpr std::int32_t base_marker(int index) { return kBaseMarker + index; }
constexpr int base_of_marker(std::int32_t unit) {
  return unit >= kBaseMarker && unit < kBaseMarker + kBases ? unit - kBaseMarker : -1;
}

// A unit code that a tank's cell holds.
constexpr bool is_tank_unit(std::int32_t unit) { return unit == kTankCell || unit == kEnemyBody; }

// The edit an answer is about.
enum class Edit : std::uint8_t { none, place, erase, move };

// Why an edit changes nothing on the level; none: it changes it.
enum class Why : std::uint8_t {
  none,
  // Terrain (modules 0 to 4).
  terrain_on_tank,  // a tank takes the cell
  terrain_on_base,  // a base stands on it
  terrain_there,    // the cell holds that terrain already (terrain)
  // A player's tank (modules 5 and 6; unit 0 for 1p, 1 for 2p), an enemy tank (module 7).
  player_placed,     // that player's tank is on the level already
  centre_off_range,  // the centre outside rows kCentreRowMin to kCentreRowMax, columns kCentreColMin to kCentreColMax
  players_too_close,  // within the spacing of the other player's tank (other; distance_squared)
  enemies_full,       // every enemy slot holds a tank (count)
  // A base (modules 8 to 10; unit 0 1p's, 1 2p's, 2 the enemy's). The command writes the base's
  // record for each of the last three, and the same frame's rebuild takes it off the level again.
  base_placed,      // that base is on the level already
  off_field,        // the cell lies outside the field
  base_under_tank,  // a tank takes the cell
  base_under_base,  // the base of a higher index (other) stands there and covers it
  // k: nothing is centred at the cell and it holds no terrain.
  erase_off_centre,  // the cell is a tank's body or barrel, not its centre
  erase_nothing,
  // A cursor step against the field's edge.
  at_top,
  at_bottom,
  at_left,
  at_right,
};

// What an erasure takes (Answer::erased), one bit each; a base's bit is kErasedBase << index.
enum : std::uint8_t { kErased1p = 1, kErased2p = 2, kErasedEnemy = 4, kErasedBase = 8, kErasedTerrain = 64 };

// The rules' answer to one edit at one cell, with the values that say why.
struct Answer {
  Edit edit = Edit::none;
  Why why = Why::none;
  int module = 0;  // place: the module asked for
  int unit = 0;    // the player (0, 1) or the base (0 to 2) the rule is about
  int other = 0;   // the other player, or the base that covers the cell
  std::int32_t terrain = 0;           // terrain_there: the terrain; erase: the terrain taken
  std::int64_t distance_squared = 0;  // players_too_close: the square of the distance (capped)
  int count = 0;                      // enemies_full: the enemy slots
  std::uint8_t erased = 0;            // erase: what it takes (kErased...)

  // The edit changes the level.
  constexpr bool changes() const { return why == Why::none; }
  // The command does its writing: where the edit changes the level, and for a base that the
  // rebuild takes off again (the record keeps where it was asked to stand).
  constexpr bool acts() const {
    return why == Why::none || why == Why::off_field || why == Why::base_under_tank || why == Why::base_under_base;
  }
  // The rules keep the unit or the terrain off the cell (a cell that already holds the terrain
  // is no refusal: what was asked for is there).
  constexpr bool refused() const { return why != Why::none && why != Why::terrain_there; }
  bool operator==(const Answer&) const = default;
};

// j with `module` (0 to 10) at (row, col), as the editor command places it there, on the level
// state (the unit layer as the last rebuild left it). A module beyond 10 places nothing and has
// no rule: none.
Answer placing(int module, std::int64_t row, std::int64_t col);

// k at the cell (row, col) of the field: what it takes, or why it takes nothing.
Answer erasing(int row, int col);

// A cursor step from the cell (row, col) of the field.
enum class Step : std::uint8_t { up, down, left, right };
Answer moving(int row, int col, Step step);

}  // namespace rules
