// One editor run (not built yet: the entry only resets the level).
#include "editor/editor_run.h"

#include "console/console.h"
#include "editor/level.h"

void bianji() {
  origin();
  con::cls();
}
