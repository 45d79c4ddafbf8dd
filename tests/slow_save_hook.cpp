// Linked only into quarvelo_slow_save, the program as the end-to-end tests run it when a signal
// must arrive while a record is being written: every save writes its record in small pieces
// with a wait before each, so writing one takes about a second instead of a moment. The
// program itself never slows its saves.
#include "storage/append.h"

namespace {

const bool slowed = [] {
  append_set_seam(AppendSeam{.piece = 256, .piece_delay_ms = 40});
  return true;
}();

}  // namespace
