// The level list over the editor's field: 'o' opens it; w/s or the arrows move (the wheel too),
// j or Enter opens the level marked (the level state becomes that record exactly as stored;
// cursor and module stay), q or Esc closes it unchanged. It offers the previous editor run's
// level and the recovered level first, then every record of the level file. Nothing in it
// writes the file.
#pragma once

#include <memory>
#include <string>

#include "workbench/mode.h"

class Safekeeping;

// The list of the records of `level_file`, with the levels that `keeping` holds in memory first.
std::unique_ptr<Mode> list_mode(const std::string& level_file, Safekeeping& keeping);
