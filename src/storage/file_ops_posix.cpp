// The file operations on POSIX: open without following a dangling link, an advisory lock
// (storage/file_lock.h), pread, write at the end, fsync, ftruncate, rename; for the rewrite
// mkstemp beside the file, copy_file_range, the owner and permissions, a hard link to keep the
// old file (a copy where the file system has none); and the signals held around the whole
// append or rewrite.
#include "storage/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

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

  FileError sync_folder(const char* path) override {
    const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const FileError e = dir < 0 || fsync(dir) != 0 ? from_errno(errno) : FileError{};
    if (dir >= 0) ::close(dir);
    return e;
  }

  FileError resolve(const char* path, std::string& target) override {
    struct stat st {};
    if (lstat(path, &st) != 0) return from_errno(errno);
    if (!S_ISLNK(st.st_mode)) {
      target = path;
      return {};
    }
    char* real = realpath(path, nullptr);
    if (real == nullptr) return from_errno(errno);
    target = real;
    free(real);
    return {};
  }

  FileError open_existing(const char* path, Handle& file) override {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
      const FileError e = from_errno(errno);
      if (fd >= 0) ::close(fd);
      return e;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return FileError{0, 0, true};
    }
    file = fd;
    return {};
  }

  FileError links(Handle file, std::int64_t& count) override {
    struct stat st {};
    if (fstat(fd_of(file), &st) != 0) return from_errno(errno);
    count = static_cast<std::int64_t>(st.st_nlink);
    return {};
  }

  // Only the holder of the lock makes such names, so with the lock held any that is there is a
  // leftover: exactly the name mkstemp gave, and a regular file.
  void remove_leftovers(const char* target) override {
    DIR* d = opendir(folder_of(target).c_str());
    if (d == nullptr) return;
    const std::string base = base_of(target);
    const std::string made = "." + base + ".", kept = "." + base + "~.";
    while (const dirent* e = readdir(d)) {
      const std::string_view name = e->d_name;
      for (const std::string& prefix : {made, kept}) {
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        const std::string_view tail = name.substr(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
          continue;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
          unlinkat(dirfd(d), e->d_name, 0);
      }
    }
    closedir(d);
  }

  FileError create_beside(const char* target, Handle& file, std::string& name) override {
    name = folder_of(target) + "/." + base_of(target) + ".XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      name.clear();
      return from_errno(errno);
    }
    file = fd;
    return {};
  }

  FileError copy_range(Handle in, Handle out, std::int64_t from, std::int64_t to, std::int64_t, std::int64_t& copied,
                       bool& refused) override {
    copied = 0;
    refused = false;
#ifdef __linux__
    // A copy past the file-size limit fails with EFBIG instead of ending the program.
    struct sigaction ignore {}, size_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &size_action);
    loff_t at = from;
    FileError error;
    while (at < to) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, std::int64_t{1} << 30));
      const ssize_t n = copy_file_range(fd_of(in), &at, fd_of(out), nullptr, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && copy_refused(errno)) {
        refused = true;
        break;
      }
      if (n < 0) {
        error = from_errno(errno);
        break;
      }
      if (n == 0) {
        error = FileError{EIO};
        break;
      }
      copied += n;
    }
    sigaction(SIGXFSZ, &size_action, nullptr);
    return error;
#else
    (void)in, (void)out, (void)from, (void)to;
    refused = true;
    return {};
#endif
  }

  // The owner first: changing it may clear the set-id bits that the mode then puts back. Only
  // the owner of the file may give it away, so elsewhere the group alone is tried, and then the
  // new file stays the user's own, as any file the user writes would be.
  FileError copy_owner(Handle old_file, Handle new_file) override {
    struct stat old {};
    if (fstat(fd_of(old_file), &old) != 0) return from_errno(errno);
    const int out = fd_of(new_file);
    if (fchown(out, old.st_uid, old.st_gid) != 0) (void)!fchown(out, static_cast<uid_t>(-1), old.st_gid);
    return fchmod(out, old.st_mode & 07777) != 0 ? from_errno(errno) : FileError{};
  }

  // The old file itself, under a second name (a hard link); it becomes FILE~ once the new file
  // is in place, so that a failure before that leaves the earlier FILE~ too. A link to another
  // user's file could be neither renamed nor taken away again in a folder where only a file's
  // owner may do that (the sticky bit): such a file is kept as a copy of the user's own, as it
  // is on a file system without hard links.
  FileError keep_old(const char* target, Handle old_file, const char*, std::string& kept) override {
    kept = folder_of(target) + "/." + base_of(target) + "~.XXXXXX";
    const int placeholder = mkostemp(kept.data(), O_CLOEXEC);
    if (placeholder < 0) {
      kept.clear();
      return from_errno(errno);
    }
    ::close(placeholder);
    unlink(kept.c_str());
    struct stat old {};
    if (fstat(fd_of(old_file), &old) != 0) return from_errno(errno);
    const bool foreign = old.st_uid != geteuid() && geteuid() != 0;
    if (!foreign && link(target, kept.c_str()) == 0) return {};
    const int error = foreign ? EPERM : errno;
    if (error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP) {
      const int copy_error = copy_file(fd_of(old_file), kept, old.st_mode, old.st_size);
      return copy_error != 0 ? FileError{copy_error} : FileError{};
    }
    return FileError{error};
  }

  FileError replace(const char* temp, const char* target, const char*) override { return rename(temp, target); }

 private:
  static std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }

  static std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  // Whether a refusal of the system's copy means only that it cannot copy these files (another
  // file system, an older system, a file system without it): buffers then do it.
  static bool copy_refused(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF || error == EPERM || error == ETXTBSY;
  }

  // A copy of the old file's bytes at `name`, for a file system without hard links.
  int copy_file(int from, const std::string& name, mode_t mode, off_t size) {
    const int to = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (to < 0) return errno;
    int error = 0;
    std::int64_t copied = 0;
    bool refused = false;
    if (const FileError e = copy_range(from, to, 0, size, 0, copied, refused)) error = e.error;
    // What the system did not copy goes through a buffer.
    std::string buf(1 << 20, '\0');
    for (std::int64_t at = copied; error == 0 && at < size;) {
      const ssize_t got = pread(from, buf.data(), std::min<std::size_t>(buf.size(), static_cast<std::size_t>(size - at)),
                                static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error = got < 0 ? errno : EIO;
        break;
      }
      for (ssize_t done = 0; error == 0 && done < got;) {
        const ssize_t n = ::write(to, buf.data() + done, static_cast<std::size_t>(got - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : EIO;
        else done += n;
      }
      at += got;
    }
    if (error == 0 && fsync(to) != 0) error = errno;
    if (::close(to) != 0 && error == 0) error = errno;
    if (error != 0) unlink(name.c_str());
    return error;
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
