// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged. The safekeeping of
// the level (the recovery file, the previous run's level) follows every run.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/editor_run.h"
#include "editor/picker.h"
#include "editor/safekeeping.h"

namespace {

bool take_key() {
  if (!con::kbhit()) return false;
  safekeeping_key_seen();
  const int key = con::getch();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search.
  if (picker_key(key)) return true;
  con::ungetch(key);
  return false;
}

}  // namespace

void additions_install() {
  editor_hooks.run_start = safekeeping_run_start;
  editor_hooks.take_key = take_key;
  editor_hooks.frame_end = safekeeping_frame_end;
  editor_hooks.run_end = safekeeping_run_end;
}
