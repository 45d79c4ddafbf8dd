// Why a key the editor commands are about to handle will do nothing, in the program's words,
// worked out from the rule book on the level state before the commands act.
#pragma once

#include <cstdint>
#include <string>

// The reason, or "" when the key will change something. arrow: the key is an arrow's code byte.
std::string status_refusal(int key, bool arrow);

// What k would erase at the cursor, in words ("1p、地形"), or "" for nothing.
std::string erase_summary();

// Why the unit of `module` (5 to 10: a player, an enemy, a base) would not go on the level with
// its centre at (row, col), as j would place it, or "" when it would: asked of the rule book on
// the level state and the unit layer as they stand. A position off the field is refused too.
std::string unit_refusal(int module, std::int64_t row, std::int64_t col);
