// The mouse in the editor, where the terminal reports it: a left click on a field cell moves
// the cursor there and places the current module, a drag with the left button paints terrain,
// a right click erases as k does, the wheel steps the module. On while an editor run edits;
// off for the save dialog and whenever the terminal is given back.
#pragma once

namespace con {
struct MouseEvent;
}
struct Canvas;
class History;
class StatusLine;
class Symmetry;

class Mouse {
 public:
  // `enabled` false: the mouse is never asked for (the --no-mouse switch). A click's placing
  // and erasing are explained on `status`, a drag is one stroke of `history`, and both are
  // made at the mirror images of `symmetry` too.
  Mouse(bool enabled, StatusLine& status, History& history, Symmetry& symmetry)
      : enabled_(enabled), status_(status), history_(history), symmetry_(symmetry) {}

  // A run starts and ends: the terminal's mouse reports on, and off again.
  void run_start();
  void run_end();

  // Handles a mouse event on the picture `canvas` describes; true (it always takes one).
  bool take(const con::MouseEvent& event, const Canvas& canvas);

 private:
  bool enabled_;
  StatusLine& status_;
  History& history_;
  Symmetry& symmetry_;
  bool dragging_ = false;  // the left button went down on the field and is still held
};
