// Copies between a level value and the level state.
#include "level/level_data.h"

#include <algorithm>
#include <cstring>

void level_capture(LevelData& level) {
  level.play1 = play1;
  level.play2 = play2;
  std::copy(std::begin(enemy), std::end(enemy), level.enemy);
  std::copy(std::begin(jidi), std::end(jidi), level.jidi);
  std::memcpy(level.map_down, map_down, sizeof map_down);
}

void level_restore(const LevelData& level) {
  play1 = level.play1;
  play2 = level.play2;
  std::copy(std::begin(level.enemy), std::end(level.enemy), enemy);
  std::copy(std::begin(level.jidi), std::end(level.jidi), jidi);
  std::memcpy(map_down, level.map_down, sizeof map_down);
  quit = 0;
}
