// Copies between a level value and the level state.
#include "level/level_data.h"

#include <cstring>

// Both directions copy the same fields, and memcpy takes its sizes from the globals, so
// LevelData's arrays must keep the same element types and bounds as those.
void level_capture(LevelData& level) {
  level.play1 = play1;
  level.play2 = play2;
  std::memcpy(level.enemy, enemy, sizeof enemy);
  std::memcpy(level.jidi, jidi, sizeof jidi);
  std::memcpy(level.map_down, map_down, sizeof map_down);
}

void level_restore(const LevelData& level) {
  play1 = level.play1;
  play2 = level.play2;
  std::memcpy(enemy, level.enemy, sizeof enemy);
  std::memcpy(jidi, level.jidi, sizeof jidi);
  std::memcpy(map_down, level.map_down, sizeof map_down);
  quit = 0;
}
