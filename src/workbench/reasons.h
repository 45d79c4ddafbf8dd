// Why a key the editor commands are about to handle will do nothing, in the program's words,
// worked out from the rule book on the level state before the commands act.
#pragma once

#include <string>

// The reason, or "" when the key will change something. arrow: the key is an arrow's code byte.
std::string status_refusal(int key, bool arrow);

// What k would erase at the cursor, in words ("1p、地形"), or "" for nothing.
std::string erase_summary();
