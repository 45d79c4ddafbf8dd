// The hook that the back ends run when a signal or a closed terminal ends the program.
#include <atomic>

#include "console/platform.h"

namespace con {

namespace {
std::atomic<void (*)(bool)> ending_hook{nullptr};
}  // namespace

void set_ending_hook(void (*hook)(bool own_thread)) { ending_hook = hook; }

void run_ending_hook(bool own_thread) {
  // Once only, whichever way out comes first.
  if (void (*hook)(bool) = ending_hook.exchange(nullptr)) hook(own_thread);
}

}  // namespace con
