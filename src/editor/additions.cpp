// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/editor_run.h"
#include "editor/small_view.h"
#include "editor/status.h"
#include "editor/tools.h"

namespace {

void run_start() {
  status_start();
  tools_start();
}

bool take_key() {
  if (!con::kbhit()) return false;
  const int key = con::getch();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search. The status line comes first: while the help shows, a key only closes it, and
  // every other key starts with an empty message, which an addition that takes the key fills
  // with what it did (status_say) or why it did nothing.
  if (status_take_key(key)) return true;
  // Undo and redo belong here, before the tools: the history says what it undid or redid
  // with status_say, and the status line shows it as the key's message.
  if (tools_take_key(key)) return true;
  // The key goes to the editor commands: why it will do nothing, if it will, is worked out now,
  // before they change anything.
  status_explain(key);
  con::ungetch(key);
  return false;
}

void frame_end() {
  // The tools draw over the field first, the status line and the help over that.
  const bool tools_drew = tools_draw();
  const bool help_drew = status_draw();
  if (tools_drew || help_drew) {
    // Cells of the field changed twice in this frame, by the editor screen and again by what
    // was drawn over it, so the console cannot tell that the picture is the one it already
    // shows. Presented now, and once more with nothing new, the next poll may wait for a key
    // as after any frame instead of drawing the same picture again and again.
    gotoxy(0, kStatusLine);
    gotoxy(0, kStatusLine);
  }
}

void run_end() { status_blank(); }

}  // namespace

void additions_install() {
  editor_hooks.run_start = run_start;
  editor_hooks.take_key = take_key;
  editor_hooks.frame_end = frame_end;
  editor_hooks.run_end = run_end;
  con::set_small_view(small_view_compose);
}
