// Painting tools for the terrain modules (0 to 4): a brush that lays the current terrain along
// the cursor's path, a rectangle from a marked corner to the cursor (marked with any module, for
// the clipboard's copy and cut too), and a fill of the connected area under the cursor. Every tool follows the placing rule of terrain (a cell under a unit
// keeps its terrain) and does its whole change within the one key that asks for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "workbench/tool_state.h"

class History;
class StatusLine;
class Symmetry;
struct Canvas;

class Tools {
 public:
  // The tools change `state`, record their strokes in `history`, say what they did on `status`
  // and make every cell they paint at its mirror images through `symmetry`.
  Tools(ToolState& state, History& history, StatusLine& status, Symmetry& symmetry);

  // A new editor run: the brush off, no corner marked.
  void start();

  // Offered each key of the editing mode: b, v and f (and, through the mark's mode, j and Esc
  // while a corner is marked); the cursor keys while the brush is on and the module is
  // terrain, which it hands to the editor commands itself (their bytes still wait) before it
  // paints. Returns true when it took the key.
  bool take_key(int key);

  // The cursor was moved from (row, col) in a straight line by something other than the editor
  // commands (a jump): with the brush on and a terrain module, the cells passed over and the
  // cell reached take the terrain.
  void moved_from(int row, int col);

  // Over the frame just drawn: the marked corner and the rectangle's outline while marked,
  // drawn only where the picture shows the field. The next frame draws the field over them.
  void draw(const Canvas& canvas) const;
  // Drops the mark, without a message.
  void drop_mark() { state_.marked = false; }

  bool brush_on() const { return state_.brush; }
  bool marked() const { return state_.marked; }
  const ToolState& state() const { return state_; }

 private:
  void brush_move(int key, std::int32_t code);
  void fill_marked(std::int32_t code);
  void fill_here(std::int32_t code);
  void say(std::string_view text);
  bool paint(int row, int col, std::int32_t code);

  ToolState& state_;
  History& history_;
  StatusLine& status_;
  Symmetry& symmetry_;
};

// Puts the terrain `code` on every cell of the rectangle between the two corners (in either
// order) that no unit covers. Returns how many cells changed.
int tools_fill_rect(int row0, int col0, int row1, int col1, std::int32_t code);

// Puts the terrain `code` on the cells 4-connected to (row, col) that hold the same terrain as
// that cell and no unit. Nothing when a unit covers (row, col). Returns how many cells changed.
int tools_fill_area(int row, int col, std::int32_t code);
