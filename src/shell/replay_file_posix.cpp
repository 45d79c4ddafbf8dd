// Recording files on POSIX: the path's bytes as they are.
#include "shell/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Thin wrappers over single POSIX calls that share no state and leave the reason for a failure in
// errno; a link is judged by what it points to.
ReplayPathKind replay_path_kind(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? ReplayPathKind::none : ReplayPathKind::unknown;
  return S_ISREG(st.st_mode) ? ReplayPathKind::regular : ReplayPathKind::other;
}

std::FILE* replay_file_create_new(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    // close and unlink may overwrite errno. The empty file goes too, or the next exclusive create
    // of that name would fail.
    const int saved = errno;
    close(fd);
    unlink(path.c_str());
    errno = saved;
  }
  return f;
}

bool replay_file_move(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

// fflush comes first, since fsync only reaches bytes already handed to the kernel.
bool replay_file_sync(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool replay_file_remove(const std::string& path) { return unlink(path.c_str()) == 0; }
