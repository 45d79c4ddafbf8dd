// The rule book's answers on the level state: one function per edit, each rule tried in the order
// the user is told of them, so the first that keeps the edit from the level is the one named.
#include "level/rules.h"

#include "level/kinds.h"

namespace rules {

namespace {

// Works out what a placement, an erasure or a cursor step would do, without changing the level.
// placing sends a module number to the helper for terrain, player, enemy or base, and the Answer
// keeps Why::none unless a rule stops the edit. erasing and moving fill their own Answer. Units
// are looked up in map_mid as it stands, so an answer is only as current as the last rebuild.
Answer refusal(Edit edit, int module, Why why) {
  Answer a;
  a.edit = edit;
  a.module = module;
  a.why = why;
  return a;
}

Answer place_terrain(int module, std::int64_t row, std::int64_t col) {
  // Must come first: both grids are indexed with row and col below.
  if (!in_grid(row, col)) return refusal(Edit::place, module, Why::off_field);
  const std::int32_t unit = map_mid[row][col];
  if (unit != kNoUnit) return refusal(Edit::place, module, is_tank_unit(unit) ? Why::terrain_on_tank : Why::terrain_on_base);
  Answer a = refusal(Edit::place, module, Why::none);
  const std::int32_t code = module_terrain(module);
  if (map_down[row][col] == code) {
    a.why = Why::terrain_there;
    a.terrain = code;
  }
  return a;
}

Answer place_player(int which, std::int64_t row, std::int64_t col) {
  const tank& self = which == 0 ? play1 : play2;
  const tank& other = which == 0 ? play2 : play1;
  Answer a = refusal(Edit::place, 5 + which, Why::none);
  a.unit = which;
  a.other = 1 - which;
  if (self.live == 1) {
    a.why = Why::player_placed;
  } else if (!tank_centre_allowed(row, col)) {
    a.why = Why::centre_off_range;
  } else if (!keeps_spacing(row, col, other)) {
    a.why = Why::players_too_close;
    // From (10, 10) to a tank at (10, 14) this is 16, still too close; at (10, 15) it would be 25
    // and pass.
    a.distance_squared = distance_squared_capped(row, col, other.x, other.y);
  }
  return a;
}

Answer place_enemy(std::int64_t row, std::int64_t col) {
  bool free_slot = false;
  // Only live == 0 frees a slot, so one free slot anywhere in the array is enough.
  for (const tank& e : enemy) free_slot = free_slot || e.live == 0;
  Answer a = refusal(Edit::place, 7, Why::none);
  if (!free_slot) {
    a.why = Why::enemies_full;
    a.count = kEnemies;
  } else if (!tank_centre_allowed(row, col)) {
    a.why = Why::centre_off_range;
  }
  return a;
}

Answer place_base(int i, std::int64_t row, std::int64_t col) {
  Answer a = refusal(Edit::place, 8 + i, Why::none);
  a.unit = i;
  // The grid test has to precede the map_mid lookup, and the unit read there stays in scope for
  // the marker test.
  if (jidi[i].live == 1) {
    a.why = Why::base_placed;
  } else if (!base_position_allowed(row, col)) {
    a.why = Why::off_field;
  } else if (const std::int32_t unit = map_mid[row][col]; is_tank_unit(unit)) {
    a.why = Why::base_under_tank;
  } else if (const int other = base_of_marker(unit); other > i) {
    // Base 0 on marker 41 gets other = 2 and lands here; base 2 on marker 39 gets 0 and passes, as
    // does an empty cell with -1.
    a.why = Why::base_under_base;
    a.other = other;
  }
  return a;
}

bool centred_at(std::int32_t live, std::int32_t x, std::int32_t y, int row, int col) {
  return live == 1 && x == row && y == col;
}

}  // namespace

Answer placing(int module, std::int64_t row, std::int64_t col) {
  if (module >= 0 && module <= 4) return place_terrain(module, row, col);
  if (module == 5 || module == 6) return place_player(module - 5, row, col);
  if (module == 7) return place_enemy(row, col);
  if (module >= 8 && module <= 10) return place_base(module - 8, row, col);
  return refusal(Edit::place, module, Why::none);
}

Answer erasing(int row, int col) {
  Answer a;
  a.edit = Edit::erase;
  // Separate tests, not an else chain, because one erasure can take a unit and the terrain beneath
  // it together.
  if (centred_at(play1.live, play1.x, play1.y, row, col)) a.erased |= kErased1p;
  if (centred_at(play2.live, play2.x, play2.y, row, col)) a.erased |= kErased2p;
  for (const tank& e : enemy)
    if (centred_at(e.live, e.x, e.y, row, col)) a.erased |= kErasedEnemy;
  // Index 2 shifts 8 to 32, just below the terrain bit 64, so a fourth base would collide with it.
  for (int i = 0; i < kBases; ++i)
    if (centred_at(jidi[i].live, jidi[i].x, jidi[i].y, row, col)) a.erased |= static_cast<std::uint8_t>(kErasedBase << i);
  const std::int32_t t = map_down[row][col];
  if (t == kSteel || t == kBrick || t == kRiver || t == kForest) {
    a.erased |= kErasedTerrain;
    a.terrain = t;
  }
  // Any code but empty goes, named or not.
  if (a.erased != 0 || t != kEmpty) return a;
  // With a tank centred at (10, 10) and no terrain at (10, 11), erasing there gives
  // erase_off_centre.
  a.why = is_tank_unit(map_mid[row][col]) ? Why::erase_off_centre : Why::erase_nothing;
  return a;
}

Answer moving(int row, int col, Step step) {
  Answer a;
  a.edit = Edit::move;
  switch (step) {
    case Step::up: if (row <= 0) a.why = Why::at_top; break;
    case Step::down: if (row >= kRows - 1) a.why = Why::at_bottom; break;
    case Step::left: if (col <= 0) a.why = Why::at_left; break;
    case Step::right: if (col >= kCols - 1) a.why = Why::at_right; break;
  }
  return a;
}

}  // namespace rules
