// The hook that the back ends run when a signal or a closed terminal ends the program.
#include <atomic>

#include "console/platform.h"

namespace con {

namespace {
std::atomic<EndingHook*> ending_hook{nullptr};
}  // namespace

void set_ending_hook(EndingHook* hook) { ending_hook = hook; }

void clear_ending_hook(EndingHook* hook) { ending_hook.compare_exchange_strong(hook, nullptr); }

void run_ending_hook(bool own_thread) {
  // Once only, whichever way out comes first.
  if (EndingHook* hook = ending_hook.exchange(nullptr)) hook->on_ending(own_thread);
}

}  // namespace con
