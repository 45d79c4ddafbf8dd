// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged. The safekeeping of
// the level (the recovery file, the previous run's level) follows every run.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/history.h"
#include "editor/mouse.h"
#include "editor/picker.h"
#include "editor/safekeeping.h"
#include "editor/small_view.h"
#include "editor/status.h"
#include "editor/tools.h"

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
  safekeeping_run_start();
  status_start();
  if (const std::string notice = safekeeping_notice(); !notice.empty()) status_say(notice);
  tools_set_messages(ToolsMessages{status_say, status_explain});
  tools_start();
  mouse_start();
  colours_run_start();
}

// A mouse event as the frame's input; the history compares the level at the frame's end with
// the level before the frame, so it may hear of the change once it is made.
bool take_mouse() {
  if (!mouse_take()) return false;
  history_frame_may_change();
  safekeeping_frame_may_change();
  return true;
}

bool take_key() {
  // A mouse event that came before any waiting key is the frame's input; one that comes while
  // the poll waits is taken as soon as the poll returns without a key.
  if (take_mouse()) return true;
  if (!con::kbhit()) return take_mouse();
  const int key = con::getch();
  const bool arrow_code = after_arrow_prefix;
  after_arrow_prefix = !arrow_code && key == con::kArrowPrefix;
  // Whoever handles the key, the history and the safekeeping compare the level at the frame's
  // end.
  history_frame_may_change();
  safekeeping_frame_may_change();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search. The status line comes first: while the help shows, a key only closes it, and
  // every other key starts with an empty message, which an addition that takes the key fills
  // with what it did (status_say) or why it did nothing.
  if (status_take_key(key)) return true;
  if (!arrow_code && history_take_key(key)) {
    status_say(history_event_text(history_last_event()));
    return true;
  }
  if (!arrow_code && tools_take_key(key)) return true;
  if (!arrow_code && picker_key(key)) return true;
  // The key goes to the editor commands: why it will do nothing, if it will, is worked out now,
  // before they change anything.
  status_explain(key);
  con::ungetch(key);
  return false;
}

void frame_end() {
  history_frame_end();
  safekeeping_frame_end();
  // The tools draw over the field first, the status line and the help over that.
  const bool tools_drew = tools_draw();
  const bool help_drew = status_draw();
  // The colours last: they go by what the frame finally shows.
  colours_frame_end();
  if (tools_drew || help_drew) {
    // Cells of the field changed twice in this frame, by the editor screen and again by what
    // was drawn over it, so the console cannot tell that the picture is the one it already
    // shows. Presented now, and once more with nothing new, the next poll may wait for a key
    // as after any frame instead of drawing the same picture again and again.
    gotoxy(0, kStatusLine);
    gotoxy(0, kStatusLine);
  }
}

void run_end() {
  safekeeping_run_end();
  history_run_end();
  mouse_end();
  status_blank();
}

}  // namespace

void additions_install() {
  editor_hooks.run_start = run_start;
  editor_hooks.take_key = take_key;
  editor_hooks.frame_end = frame_end;
  editor_hooks.run_end = run_end;
  editor_hooks.dialog_end = safekeeping_dialog_end;
  con::set_small_view(small_view_compose);
}
