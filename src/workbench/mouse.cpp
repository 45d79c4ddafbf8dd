// Mouse events turned into the editor's own operations: the cursor set to the cell, then the
// same placing and erasing as j and k, so the placing rules hold for the mouse too.
#include "workbench/mouse.h"

#include "console/console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/level.h"
#include "workbench/history.h"
#include "workbench/mode.h"
#include "workbench/status.h"
#include "workbench/symmetry.h"

namespace {

void step_module(int by) { mod = (mod + by + kModules) % kModules; }

}  // namespace

void Mouse::run_start() {
  dragging_ = false;
  if (enabled_) con::set_mouse(true);
}

void Mouse::run_end() {
  if (enabled_) con::set_mouse(false);
}

bool Mouse::take(const con::MouseEvent& e, const Canvas& canvas) {
  // A press or a wheel turn is a new action, whose message replaces the last one; a release
  // leaves the message of its press in view.
  if (e.kind != con::MouseEvent::release && e.kind != con::MouseEvent::drag) status_.say("");
  int x = 0, y = 0;
  const bool on_field = canvas.cell_at(e.row, e.col, x, y);
  switch (e.kind) {
    case con::MouseEvent::wheel_up: step_module(-1); break;
    case con::MouseEvent::wheel_down: step_module(1); break;
    case con::MouseEvent::release:
      if (dragging_) history_.stroke(false);
      dragging_ = false;
      break;
    case con::MouseEvent::press:
      dragging_ = false;
      if (!on_field) break;
      gb_x = x;
      gb_y = y;
      if (e.button == 0) {
        dragging_ = true;
        history_.stroke(true);
        status_.explain('j', false);
        symmetry_.place_at_cursor();
      } else if (e.button == 2) {
        status_.explain('k', false);
        symmetry_.erase_at_cursor();
      }
      break;
    case con::MouseEvent::drag:
      // Painting: terrain only, cell by cell under the placing rule of terrain.
      if (!dragging_ || e.button != 0 || !on_field) break;
      gb_x = x;
      gb_y = y;
      if (mod < kTerrainModules) {
        status_.explain('j', false);
        symmetry_.place_at_cursor();
      }
      break;
  }
  return true;
}
