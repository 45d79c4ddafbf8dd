// The entry to this machine's own console: the one back end that the build picks for the
// platform (a POSIX terminal, or the Windows console).
#pragma once

#include <functional>

namespace con {

// Takes over the console, runs `program` on it and gives the console back as it was found,
// on every way out. Returns the program's exit status, or 2 (after a message on standard
// error) when there is no console to run on.
int run_on_platform(const std::function<int()>& program);

// Work that must not be lost when a signal (Ctrl-C, a kill) or the closing of the terminal
// ends the program: the back end calls the hook once the console is given back and before the
// program ends. On POSIX it runs on the program's own thread between two steps of the program
// (`own_thread` true); on Windows on the console's handler thread while the program may be
// running (`own_thread` false).
class EndingHook {
 public:
  virtual void on_ending(bool own_thread) = 0;

 protected:
  ~EndingHook() = default;
};
void set_ending_hook(EndingHook* hook);
// Takes `hook` away, if it is the one set: for a hook that is going away.
void clear_ending_hook(EndingHook* hook);
void run_ending_hook(bool own_thread);

}  // namespace con
