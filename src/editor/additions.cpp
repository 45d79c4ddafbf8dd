// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/colours.h"
#include "editor/editor_run.h"

namespace {

bool take_key() {
  if (!con::kbhit()) return false;
  const int key = con::getch();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search.
  con::ungetch(key);
  return false;
}

// Each addition's steps at the start of a run and at the end of every frame, in turn. The
// colours come last at the end of a frame: they go by what the frame finally shows.
void run_start() { colours_run_start(); }

void frame_end() { colours_frame_end(); }

}  // namespace

void additions_install() {
  editor_hooks.run_start = run_start;
  editor_hooks.take_key = take_key;
  editor_hooks.frame_end = frame_end;
}
