// The frame's change: the records compared one by one and the terrain row by row, against the
// copy the last frame left; the copy then follows what changed only.
#include "workbench/frame_change.h"

#include <cstring>

#include "level/level.h"

static_assert(kRows <= 64, "a row's bit in FrameChange::rows");

void LevelWatch::start() { level_capture(before_); }

FrameChange LevelWatch::take() {
  FrameChange c;
  c.tanks = !(play1 == before_.play1) || !(play2 == before_.play2) ||
            std::memcmp(enemy, before_.enemy, sizeof enemy) != 0;
  const bool bases = std::memcmp(jidi, before_.jidi, sizeof jidi) != 0;
  if (std::memcmp(map_down, before_.map_down, sizeof map_down) != 0) {
    for (int row = 0; row < kRows; ++row)
      if (std::memcmp(map_down[row], before_.map_down[row], sizeof map_down[row]) != 0) {
        c.rows |= std::uint64_t{1} << row;
        std::memcpy(before_.map_down[row], map_down[row], sizeof map_down[row]);
      }
  }
  c.level = c.tanks || bases || c.rows != 0;
  if (c.tanks) {
    before_.play1 = play1;
    before_.play2 = play2;
    std::memcpy(before_.enemy, enemy, sizeof enemy);
  }
  if (bases) std::memcpy(before_.jidi, jidi, sizeof jidi);
  return c;
}
