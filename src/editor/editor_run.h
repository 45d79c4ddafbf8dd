// One editor run: reset, frames until the finish key, the save dialog, the screen clear; and
// the seam through which the program's additions join a run without changing its steps.
#pragma once

// The editor run that the menu starts: a reset, then bianji_level.
void bianji();

// Runs the editor on the level state as it stands (reset, or a level put into it): cursor and
// module to 0, frames until the finish key, the save dialog, the screen clear.
void bianji_level();

// One frame of an editor run: the waiting key to the additions or else to the editor commands,
// the rebuild, the drawing, the additions' end of the frame. The run's loop and the tests that
// drive an editor frame by frame call this one.
void editor_frame();

// What additions may do in an editor run. Every hook may be null, and with all of them null
// (as in the classic program) a run is exactly the steps above.
struct EditorHooks {
  // The level and the editor variables are set up; no frame has run yet.
  void (*run_start)() = nullptr;
  // Offered the frame's waiting key before the editor commands. Takes it (reads it with
  // con::getch and returns true) or leaves it (returns false, having read nothing, or having
  // given it back with con::ungetch), and then key_bianji handles it as always.
  bool (*take_key)() = nullptr;
  // After the frame's rebuild and drawing.
  void (*frame_end)() = nullptr;
  // The finish key was read and the last frame drawn; the save dialog comes next.
  void (*run_end)() = nullptr;
};

// The hooks of every later editor run; all null at start.
extern EditorHooks editor_hooks;
