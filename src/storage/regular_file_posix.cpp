// Opening a regular file for reading on POSIX. A plain open of a fifo waits until a writer
// comes, which at start-up would hang the program (and a signal would only restart the wait),
// so the open never blocks and what it opened is looked at before anything is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/regular_file.h"

std::FILE* open_regular_file(const char* path) {
  // Only a regular file is opened at all: opening a device may do something of its own.
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  // What was opened may have been put there after the look above.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* in = fdopen(fd, "r");
  if (in == nullptr) close(fd);
  return in;
}
