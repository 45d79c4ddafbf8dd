// The rule book's answers (level/rules.h) in the user's words, and the other words of the status
// line about the level: why a key did nothing, what an erasure took, what lies under the cursor.
// The decisions are the rule book's; this file only words them.
#pragma once

#include <cstdint>
#include <string>

#include "level/rules.h"

// Why the answer's edit changes nothing, as one sentence; "" for an edit that changes the level.
std::string refusal_text(const rules::Answer& answer);

// What an erasure took, as the status line says it after K ("已删除1p、钢"); "" for nothing.
std::string erased_text(const rules::Answer& answer);

// What k would take at the cursor, as a list ("1p、钢"), or "" for nothing.
std::string erase_summary();

// Why the rules keep module `module` (0 to 10) off (row, col), in words, or "" when they allow
// it: terrain already there is no refusal.
std::string placing_rule_refusal(int row, int col, int module);

// Why the unit of `module` (5 to 10: a player, an enemy, a base) would not go on the level with
// its centre at (row, col), as j would place it, or "" when it would. A position off the field
// is refused too.
std::string unit_refusal(int module, std::int64_t row, std::int64_t col);

// Why a key that is no editor command did nothing ("按键 z 没有作用").
std::string key_refusal(int key);

// The names the status line gives the terrain ("钢"; "" for a code that is none) and the bases
// (0 1p's, 1 2p's, 2 the enemy's), in the user's language.
const char* terrain_name(std::int32_t code);
const char* base_name(int index);

// What lies at (row, col) by the level state after a rebuild, in words: the terrain ("钢",
// "空地"), a base ("1p基地"), or a tank's part, the tank drawn last there ("1p 的车身",
// "敌 3 的中心", "2p 的炮管"; enemies counted from 1).
std::string cell_name(int row, int col);
