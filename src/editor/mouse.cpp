// Mouse events turned into the editor's own operations: the cursor set to the cell, then the
// same placing and erasing as j and k, so the placing rules hold for the mouse too.
#include "editor/mouse.h"

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "editor/small_view.h"
#include "editor/status.h"

namespace {

bool enabled = true;
bool dragging = false;  // the left button went down on the field and is still held

constexpr int kFieldTop = 2;   // the editor screen's line of field row 0
constexpr int kTerrainModules = 5;

void step_module(int by) { mod = (mod + by + kModules) % kModules; }

}  // namespace

void mouse_disable() { enabled = false; }

void mouse_start() {
  dragging = false;
  if (enabled) con::set_mouse(true);
}

void mouse_end() {
  if (enabled) con::set_mouse(false);
}

bool mouse_cell(int row, int col, bool small, int& x, int& y) {
  if (small) return small_view_cell_at(row, col, x, y);
  if (row < kFieldTop || row >= kFieldTop + kRows || col < 1 || col > 2 * kCols) return false;
  x = row - kFieldTop;
  y = (col - 1) / 2;
  return true;
}

bool mouse_take() {
  con::MouseEvent e;
  if (!con::take_mouse(e)) return false;
  // A press or a wheel turn is a new action, whose message replaces the last one; a release
  // leaves the message of its press in view.
  if (e.kind != con::MouseEvent::release && e.kind != con::MouseEvent::drag) status_say("");
  int x = 0, y = 0;
  const bool on_field = mouse_cell(e.row, e.col, e.small, x, y);
  switch (e.kind) {
    case con::MouseEvent::wheel_up: step_module(-1); break;
    case con::MouseEvent::wheel_down: step_module(1); break;
    case con::MouseEvent::release: dragging = false; break;
    case con::MouseEvent::press:
      dragging = false;
      if (!on_field) break;
      gb_x = x;
      gb_y = y;
      if (e.button == 0) {
        dragging = true;
        status_explain('j');
        fangzhi();
      } else if (e.button == 2) {
        status_explain('k');
        qingchu();
      }
      break;
    case con::MouseEvent::drag:
      // Painting: terrain only, cell by cell under the placing rule of terrain.
      if (!dragging || e.button != 0 || !on_field) break;
      gb_x = x;
      gb_y = y;
      if (mod < kTerrainModules) {
        status_explain('j');
        fangzhi();
      }
      break;
  }
  return true;
}
