// One editor run: reset, frames until the finish key, the save dialog, the screen clear.
// Frames run back to back without a pause; the console blocks only while a frame changed
// nothing and no key waits.
#include "editor/editor_run.h"

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "editor/save_dialog.h"

EditorHooks editor_hooks;

void bianji() {
  origin();
  bianji_level("map.txt");
}

void editor_frame() {
  HideCursor();
  if (!(editor_hooks.take_input && editor_hooks.take_input(*editor_hooks.bench))) key_bianji();
  gengxin_bianji();
  show_bianji();
  if (editor_hooks.frame_end) editor_hooks.frame_end(*editor_hooks.bench);
}

void bianji_level(const std::string& level_file) {
  mod = 0;
  gb_x = 0;
  gb_y = 0;
  if (editor_hooks.run_start) editor_hooks.run_start(*editor_hooks.bench);
  // The frame that reads the finish key still rebuilds and draws, so the last picture shows
  // the final level.
  while (quit == 0) editor_frame();
  if (editor_hooks.run_end) editor_hooks.run_end(*editor_hooks.bench);
  save_dialog(level_file);
  if (editor_hooks.dialog_end) editor_hooks.dialog_end(*editor_hooks.bench);
  con::cls();
}
