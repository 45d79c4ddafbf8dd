// The mouse in the editor, where the terminal reports it: a left click on a field cell moves
// the cursor there and places the current module, a drag with the left button paints terrain,
// a right click erases as k does, the wheel steps the module. On while an editor run edits;
// off for the save dialog and whenever the terminal is given back.
#pragma once

// Off for good in this process (the --no-mouse switch).
void mouse_disable();

// A run starts and ends: the terminal's mouse reports on, and off again.
void mouse_start();
void mouse_end();

namespace con {
struct MouseEvent;
}
struct Canvas;

// Handles a mouse event on the picture `canvas` describes; true (it always takes one).
bool mouse_take(const con::MouseEvent& event, const Canvas& canvas);
