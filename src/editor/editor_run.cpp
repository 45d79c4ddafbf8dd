// One editor run: reset, frames until the finish key, the save dialog, the screen clear.
// Frames run back to back without a pause; the console blocks only while a frame changed
// nothing and no key waits.
#include "editor/editor_run.h"

#include "console/console.h"
#include "editor/editor.h"
#include "editor/save_dialog.h"
#include "level/level.h"

EditorAdditions* editor_additions = nullptr;

void bianji() {
  origin();
  bianji_level("map.txt");
}

void editor_frame() {
  HideCursor();
  if (!(editor_additions && editor_additions->offer_input())) key_bianji();
  if (editor_additions && editor_additions->frame_drawn()) return;
  gengxin_bianji();
  show_bianji();
  if (editor_additions) editor_additions->frame_end();
}

void bianji_level(const std::string& level_file) {
  mod = 0;
  gb_x = 0;
  gb_y = 0;
  if (editor_additions) editor_additions->run_start();
  // The frame that reads the finish key still rebuilds and draws, so the last picture shows
  // the final level.
  while (quit == 0) editor_frame();
  if (editor_additions) editor_additions->run_end();
  save_dialog(level_file);
  if (editor_additions) editor_additions->dialog_end();
  con::cls();
}
