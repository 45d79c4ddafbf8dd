// The level record writer: one saved level as text, in the layout that map.txt keeps (GBK name,
// CR LF line ends on every platform). It only formats; storage/append.h puts it in the file.
#pragma once

#include <string>
#include <string_view>

#include "level/level_data.h"

// Appends one level record of the current level state to `record`: the head with `name`
// (GBK bytes, no white space), the player and enemy lines, the base lines and the terrain line,
// which has no line end of its own.
void save_map(std::string& record, std::string_view name);

// The same record for a level held as a value, under its own name.
void save_level(std::string& record, const LevelData& level);
