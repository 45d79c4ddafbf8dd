// Why a key the editor commands are about to handle will do nothing, in the program's words,
// worked out from the rule book on the level state before the commands act.
#pragma once

#include <cstdint>
#include <string>

// The reason, or "" when the key will change something. arrow: the key is an arrow's code byte.
std::string status_refusal(int key, bool arrow);

// Why the placing rules refuse module `module` (0 to 10) at (row, col), as j would place it
// there, or "" when they allow it: terrain already there is no refusal.
std::string placing_rule_refusal(int row, int col, int module);

// What k would erase at the cursor, in words ("1p、地形"), or "" for nothing.
std::string erase_summary();

// Why the unit of `module` (5 to 10: a player, an enemy, a base) would not go on the level with
// its centre at (row, col), as j would place it, or "" when it would: asked of the rule book on
// the level state and the unit layer as they stand. A position off the field is refused too.
std::string unit_refusal(int module, std::int64_t row, std::int64_t col);

// What lies at (row, col) by the level state after a rebuild, in words: the terrain ("钢",
// "空地"), a base ("1p基地"), or a tank's part, the tank drawn last there ("1p 的车身",
// "敌 3 的中心", "2p 的炮管"; enemies counted from 1).
std::string cell_name(int row, int col);
