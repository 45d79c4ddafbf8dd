// The level file's lock on POSIX, shared by the safe append and the rewrite.
#include "storage/file_lock.h"

#include <signal.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>

bool ending_signal_pending() {
  sigset_t pending;
  sigpending(&pending);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&pending, sig) != 1) continue;
    switch (sig) {
      case SIGTSTP: case SIGTTIN: case SIGTTOU: case SIGCONT: case SIGWINCH: case SIGCHLD:
      case SIGURG:
        continue;
      default: break;
    }
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    return true;
  }
  return false;
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) < 0 && errno == EINTR) {
  }
}

// The signals are held, so the lock is polled instead of waited for.
int file_lock_exclusive(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (ending_signal_pending()) return EINTR;
    sleep_ms(10);
  }
}
