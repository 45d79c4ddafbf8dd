// The placing rules of a level, in one place: where a tank's centre may go, how far apart the
// two player tanks stay, which cells a tank takes, and where a base may stand. The editor
// commands, the rebuild, the status line's reasons, the colours and the level reader's checks
// all ask these, so the rules cannot drift apart. Every function takes any 32-bit value a record
// can hold and works it out without overflow.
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

}  // namespace rules
