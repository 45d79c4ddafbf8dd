// Opening a level file on POSIX: the path's bytes as they are. Only a regular file is read: a
// plain open of a fifo waits for a writer and opening a device may do something of its own, so
// the open never blocks and what it opened is looked at before anything is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "storage/level_reader.h"

std::FILE* open_read(const std::string& path, bool* not_regular) {
  if (not_regular != nullptr) *not_regular = false;
  auto refuse = [&]() -> std::FILE* {
    if (not_regular != nullptr) *not_regular = true;
    errno = EINVAL;
    return nullptr;
  };
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) return refuse();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  // What was opened may have been put there after the look above.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return refuse();
  }
  std::FILE* in = fdopen(fd, "rb");
  if (in == nullptr) close(fd);
  return in;
}
