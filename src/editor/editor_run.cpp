// One editor run: reset, frames until the finish key, the save dialog, the screen clear.
// Frames run back to back without a pause; the console blocks only while a frame changed
// nothing and no key waits.
#include "editor/editor_run.h"

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "editor/save_dialog.h"

void bianji() {
  origin();
  mod = 0;
  gb_x = 0;
  gb_y = 0;
  // The frame that reads the finish key still rebuilds and draws, so the last picture shows
  // the final level.
  while (quit == 0) {
    HideCursor();
    key_bianji();
    gengxin_bianji();
    show_bianji();
  }
  save_dialog();
  con::cls();
}
