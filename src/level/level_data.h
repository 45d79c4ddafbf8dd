// A level as a value: what one level record holds (name, tank and base records, terrain),
// copied out of and back into the one level state. The exchange form of the reader, the
// history, the level list and the recovery file; the level state stays the only current level.
#pragma once

#include <cstdint>
#include <string>

#include "level/level.h"

struct LevelData {
  std::string name;  // as stored in map.txt: GBK bytes, no white space
  tank play1{};
  tank play2{};
  tank enemy[kEnemies]{};
  base jidi[kBases]{};
  std::int32_t map_down[kRows][kCols]{};

  bool operator==(const LevelData&) const = default;
};

// Copies the records and the terrain of the level state into `level` (its name is kept).
void level_capture(LevelData& level);

// Puts the records and the terrain of `level` into the level state, exactly as they are; the
// unit layer follows at the next rebuild. quit becomes 0; cursor and module are not touched.
void level_restore(const LevelData& level);
