// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/history.h"

namespace {

// The last byte read was an arrow's prefix, so the next one is its code byte: that one always
// goes to the editor commands, which read the two bytes of an arrow as two keys.
bool after_arrow_prefix = false;

void run_start() {
  after_arrow_prefix = false;
  // The run starts on a settled level, as every later frame finds it: the unit layer built and
  // what the rebuild writes back written (a level put in before the run may have terrain under
  // a tank or a covered base). After the reset of a classic run this changes nothing.
  gengxin_bianji();
  history_run_start();
}

bool take_key() {
  if (!con::kbhit()) return false;
  const int key = con::getch();
  const bool arrow_code = after_arrow_prefix;
  after_arrow_prefix = !arrow_code && key == con::kArrowPrefix;
  // Whoever handles the key, the history compares the level at the frame's end.
  history_frame_may_change();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search.
  if (!arrow_code && history_take_key(key)) return true;
  con::ungetch(key);
  return false;
}

void frame_end() { history_frame_end(); }

void run_end() { history_run_end(); }

}  // namespace

void additions_install() {
  editor_hooks.run_start = run_start;
  editor_hooks.take_key = take_key;
  editor_hooks.frame_end = frame_end;
  editor_hooks.run_end = run_end;
}
