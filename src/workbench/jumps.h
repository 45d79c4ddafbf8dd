// Moving fast in the editor: the number keys choose a module at once (0 empty to 9 2p's base;
// the enemy base stays on the arrows), Home and End go to the row's first and last column,
// Page Up and Page Down ten rows up and down (stopping at the edges), and the up and down
// arrows one row. The capital letters H and P, the same code bytes as those arrows, stay the
// editor commands' own: only the arrow keys themselves move.
#pragma once

namespace con {
struct Input;
}
class StatusLine;
class Tools;

// Rows a page key moves.
inline constexpr int kPageRows = 10;

// Takes the input if it is one of those keys (true): moves the cursor or chooses the module,
// says on `status` why a move against an edge did nothing, and lets the brush of `tools` paint
// the cells a move passes over. Every other input is left (false).
bool jumps_take(const con::Input& in, Tools& tools, StatusLine& status);
