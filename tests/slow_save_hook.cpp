// Linked only into quarvelo_slow_save, the program as the end-to-end tests run it when a signal
// must arrive while a record is being written: every save writes its record in small pieces
// with a wait before each, so writing one takes about a second instead of a moment; and every
// recovery file waits a quarter of a second before it is written, so that a signal right after
// a change finds it still on its way. The program itself never slows its saves.
#include "faulting_file_ops.h"

namespace {

const bool slowed = [] {
  use_faults(FileFaults{.piece = 256, .piece_delay_ms = 40, .create_delay_ms = 250});
  return true;
}();

}  // namespace
