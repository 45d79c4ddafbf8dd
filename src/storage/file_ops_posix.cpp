// The file operations on POSIX: open without following a dangling link, an advisory lock
// (storage/file_lock.h), pread, write at the end, fsync, ftruncate, rename, and the signals
// held around the whole append.
#include "storage/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "storage/file_lock.h"

namespace {

FileError from_errno(int error) { return FileError{error != 0 ? error : EIO}; }

int fd_of(FileOps::Handle file) { return static_cast<int>(file); }

class PosixFileOps : public FileOps {
 public:
  // A link whose target is missing is refused (ENOENT) rather than followed to create a file
  // somewhere else, which could be anywhere the link points. A link to an existing regular
  // file is appended to.
  FileError open(const char* path, bool readable, Handle& file, bool& created) override {
    // Only a regular file is opened at all: opening a device may do something of its own.
    struct stat st {};
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return FileError{0, 0, true};
    // Non-blocking only for the open, so that a fifo put there since does not make it wait.
    const int kFlags = (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    created = false;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
      fd = ::open(path, kFlags);
      if (fd < 0 && errno != ENOENT) return from_errno(errno);
      // O_EXCL never follows a link: EEXIST means a dangling link, or another program created
      // the file just now, which the next open then finds.
      if (fd < 0) {
        fd = ::open(path, kFlags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
      }
      if (fd < 0 && errno != EEXIST) return from_errno(errno);
    }
    if (fd < 0) return FileError{ENOENT};
    // What was opened may have been put there after the look above.
    FileError error;
    if (fstat(fd, &st) < 0) {
      error = from_errno(errno);
    } else if (!S_ISREG(st.st_mode)) {
      error = FileError{0, 0, true};
    } else if (fcntl(fd, F_SETFL, O_APPEND) < 0) {
      error = from_errno(errno);
    }
    if (error) {
      ::close(fd);
      return error;
    }
    file = fd;
    return {};
  }

  FileError lock(Handle file) override {
    const int error = file_lock_exclusive(fd_of(file));
    return error != 0 ? FileError{error} : FileError{};
  }

  bool still_named(const char* path, Handle file) override {
    struct stat named {}, mine {};
    return fstat(fd_of(file), &mine) == 0 && stat(path, &named) == 0 && named.st_dev == mine.st_dev &&
           named.st_ino == mine.st_ino;
  }

  FileError size(Handle file, std::int64_t& size) override {
    struct stat st {};
    if (fstat(fd_of(file), &st) < 0) return from_errno(errno);
    size = st.st_size;
    return {};
  }

  FileError read_at(Handle file, std::int64_t offset, char* buf, std::size_t size, std::size_t& got) override {
    for (;;) {
      const ssize_t n = pread(fd_of(file), buf, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return from_errno(errno);
      got = static_cast<std::size_t>(n);
      return {};
    }
  }

  // Every write lands at the end: the descriptor of an append appends (and the lock keeps the
  // end at `offset`), a created file is written from its start on.
  FileError write(Handle file, std::int64_t, const char* bytes, std::size_t size, std::size_t& wrote) override {
    // A write past the file-size limit would otherwise end the program with SIGXFSZ half way
    // through the record; ignored, the write fails with EFBIG and the record is taken back.
    struct sigaction ignore {}, size_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &size_action);
    ssize_t n = -1;
    do {
      n = ::write(fd_of(file), bytes, size);
    } while (n < 0 && errno == EINTR);
    const int error = errno;
    sigaction(SIGXFSZ, &size_action, nullptr);
    if (n < 0) return from_errno(error);
    wrote = static_cast<std::size_t>(n);
    return {};
  }

  FileError sync(Handle file) override { return fsync(fd_of(file)) < 0 ? from_errno(errno) : FileError{}; }

  FileError truncate(Handle file, std::int64_t size) override {
    return ftruncate(fd_of(file), static_cast<off_t>(size)) < 0 ? from_errno(errno) : FileError{};
  }

  // A second descriptor keeps the lock and a way back to the old length should the close
  // report a failure.
  FileError settle(Handle& file) override {
    const int again = dup(fd_of(file));
    if (again < 0) return from_errno(errno);
    const int closed = ::close(fd_of(file));
    const int error = errno;
    file = again;
    return closed < 0 ? from_errno(error) : FileError{};
  }

  // The file is taken away only while the lock is held, and only when the name still holds
  // that very file and it is empty: a file someone else put there, or added to, stays.
  FileError close(const char* path, Handle file, bool take_away) override {
    if (take_away) {
      struct stat named {}, mine {};
      if (fstat(fd_of(file), &mine) == 0 && mine.st_size == 0 && lstat(path, &named) == 0 &&
          named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
        unlink(path);
    }
    return ::close(fd_of(file)) < 0 ? from_errno(errno) : FileError{};
  }

  FileError create(const char* path, Handle& file) override {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return from_errno(errno);
    file = fd;
    return {};
  }

  FileError rename(const char* from, const char* to) override {
    return ::rename(from, to) < 0 ? from_errno(errno) : FileError{};
  }

  void remove(const char* path) override { unlink(path); }

  void sync_folder(const char* path) override {
    std::string folder = path;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    ::close(dir);
  }
};

}  // namespace

FileOps& system_file_ops() {
  static PosixFileOps ops;
  return ops;
}

// Every signal from outside waits while the save runs, whichever the program makes end it;
// only a fault of the program's own (SIGSEGV and the like) acts at once. SIGXFSZ is ignored
// around each write instead: held, it would wait and act afterwards.
bool with_signals_held(const std::function<bool()>& run) {
  sigset_t held, before;
  sigfillset(&held);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXFSZ})
    sigdelset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before);
  const bool ok = run();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return ok;
}
