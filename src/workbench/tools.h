// Painting tools for the terrain modules (0 to 4): a brush that lays the current terrain along
// the cursor's path, a rectangle from a marked corner to the cursor, and a fill of the connected
// area under the cursor. Every tool follows the placing rule of terrain (a cell under a unit
// keeps its terrain) and does its whole change within the one key that asks for it.
#pragma once

#include <cstdint>
#include <string_view>

// Where the tools say what they did or why they did nothing, and who explains a key that they
// pass on to the editor commands (a cursor move with the brush on): the status line, joined by
// the additions. Until then the messages go nowhere.
struct ToolsMessages {
  void (*say)(std::string_view text) = nullptr;
  void (*explain)(int key) = nullptr;
};
void tools_set_messages(const ToolsMessages& messages);

// A new editor run: the brush off, no corner marked.
void tools_start();

// Offered each key of the editing mode: b, v and f (and, through the mark's mode, j and Esc while
// a corner is marked); the cursor keys while the brush is on and the module is terrain, which it
// hands to the editor commands itself (their bytes still wait) before it paints. Returns true
// when it took the key.
bool tools_take_key(int key);

struct Canvas;
// Over the frame just drawn: the marked corner and the rectangle's outline while marked, drawn
// only where the picture shows the field. The next frame draws the field over them again.
void tools_draw(const Canvas& canvas);
// Drops the mark, without a message.
void tools_drop_mark();

bool tools_brush_on();
// True while a corner is marked, with its row and column.
bool tools_mark(int& row, int& col);

// The terrain code that a module places, or -1 for a module that is no terrain.
std::int32_t tools_terrain(int module);

// Puts the terrain `code` on every cell of the rectangle between the two corners (in either
// order) that no unit covers. Returns how many cells changed.
int tools_fill_rect(int row0, int col0, int row1, int col1, std::int32_t code);

// Puts the terrain `code` on the cells 4-connected to (row, col) that hold the same terrain as
// that cell and no unit. Nothing when a unit covers (row, col). Returns how many cells changed.
int tools_fill_area(int row, int col, std::int32_t code);
