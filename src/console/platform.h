// The entry to this machine's own console: the one back end that the build picks for the
// platform (a POSIX terminal, or the Windows console).
#pragma once

namespace con {

// Takes over the console, runs `program` on it and gives the console back as it was found,
// on every way out. Returns the program's exit status, or 2 (after a message on standard
// error) when there is no console to run on.
int run_on_platform(int (*program)());

}  // namespace con
