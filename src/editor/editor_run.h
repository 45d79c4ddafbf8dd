// One editor run: reset, frames until the finish key, the save dialog, the screen clear; and
// the seam through which the program's additions join a run without changing its steps.
#pragma once

#include <string>

// The editor run that the menu starts: a reset, then bianji_level, saving into map.txt.
void bianji();

// Runs the editor on the level state as it stands (reset, or a level put into it): cursor and
// module to 0, frames until the finish key, the save dialog (saves append to `level_file`), the
// screen clear.
void bianji_level(const std::string& level_file);

// One frame of an editor run: the frame's input to the additions or else to the editor
// commands, the rebuild, the drawing, the additions' end of the frame (or, while a mode of the
// additions owns the frames, that mode's frame alone). The run's loop and the
// tests that drive an editor frame by frame call this one.
void editor_frame();

// What the program's additions do in an editor run, called at the steps above. A run has at
// most one; with none (as in the classic program) a run is exactly those steps. Each step does
// nothing unless the additions take it.
class EditorAdditions {
 public:
  // The level and the editor variables are set up; no frame has run yet.
  virtual void run_start() {}
  // Offered the frame's input before the editor commands. Takes it whole (true) or leaves its
  // bytes where they are (false), and then key_bianji reads them as always.
  virtual bool offer_input() { return false; }
  // True when a mode of the additions that owns the frames (the play) drew this frame whole
  // after taking its input: the editor composes nothing in it.
  virtual bool frame_drawn() { return false; }
  // After the frame's rebuild and drawing.
  virtual void frame_end() {}
  // The finish key was read and the last frame drawn; the save dialog comes next.
  virtual void run_end() {}
  // The save dialog has ended, whatever its answer; the screen clear comes next.
  virtual void dialog_end() {}

 protected:
  ~EditorAdditions() = default;
};

// The additions of every later editor run; none at start.
extern EditorAdditions* editor_additions;
