// The level record writer: one saved level as text, in the layout that map.txt keeps (GBK name,
// CR LF line ends on every platform). It only formats; storage/append.h puts it in the file.
#pragma once

#include <string>
#include <string_view>

#include "level/level_data.h"

// Appends the record of `level` to `record`: the head with its name (GBK bytes, no white
// space), the player and enemy lines, the base lines and the terrain line, which has no line
// end of its own.
void save_level(std::string& record, const LevelData& level);
