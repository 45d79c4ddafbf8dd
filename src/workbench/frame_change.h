// What a frame changed of the level state, worked out once at the frame's end and handed to
// everyone who keeps something of the level: the history (a change to record), the recovery
// file (a copy to write) and the colours (whose tank owns which cell).
#pragma once

#include <cstdint>

#include "level/level_data.h"

struct FrameChange {
  bool level = false;      // any record or terrain cell
  bool tanks = false;      // a tank record: who owns which cell may differ
  std::uint64_t rows = 0;  // bit r: field row r's terrain changed
};

// Holds the level state as the last frame left it.
class LevelWatch {
 public:
  // Takes the level state as it stands now.
  void start();
  // What differs from the state last taken; then takes the state as it stands.
  FrameChange take();

 private:
  LevelData before_;
};
