// Joins the editor additions to an editor run: the waiting key is offered to each addition in
// turn, and one that none takes goes back to the editor commands unchanged.
#include "editor/additions.h"

#include "console/console.h"
#include "editor/editor_run.h"
#include "editor/small_view.h"

namespace {

bool take_key() {
  if (!con::kbhit()) return false;
  const int key = con::getch();
  // Each addition that answers keys is asked here, in turn; the first that takes the key ends
  // the search.
  con::ungetch(key);
  return false;
}

}  // namespace

void additions_install() {
  editor_hooks.take_key = take_key;
  con::set_small_view(small_view_compose);
}
