// The rewrite on POSIX: the lock of the safe append (flock on the file), the new file made
// with mkstemp in the same folder, its owner and permissions set from the old one, fsync, the
// new file read back, the old file kept under a second name by a hard link (a copy where the
// file system has none), rename over the file, that second name renamed to FILE~ (so an earlier
// FILE~ goes only once the new file is in place), fsync of the folder. Signals from outside
// wait meanwhile, as during an append, so no signal leaves a half-made file behind; one that
// would end the program ends a wait for the lock before anything is written.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/file_lock.h"
#include "storage/rewrite.h"
#include "storage/rewrite_plan.h"

namespace {

RewriteSeam seam;
RewriteCopied copied;
bool system_copies = true;  // false once the system refused its copy: the rest goes through buffers

// The reason a step failed with.
using Failure = StorageReason;

Failure failed(int error) { return system_fault(error); }

// Whether the seam makes `step` fail; sets errno as the failure would.
bool seam_fails(RewriteStep step) {
  if (seam.fail_at != step) return false;
  errno = seam.error;
  return true;
}

// The file a rewrite replaces: `path`, or where the link at `path` points.
bool target_of(const std::string& path, std::string& target, Failure& failure) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    failure = failed(errno);
    return false;
  }
  if (!S_ISLNK(st.st_mode)) {
    target = path;
    return true;
  }
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    failure = failed(errno);
    return false;
  }
  target = real;
  free(real);
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the target and waits for its lock, until the file locked is the one the name holds
// (a rewrite that went first has put a new file there).
int open_locked(const std::string& target, int& fd, const std::string& shown, Failure& failure) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat mine {}, named {};
    if (fd < 0 || fstat(fd, &mine) != 0) {
      failure = failed(errno);
      if (fd >= 0) close(fd);
      return -1;
    }
    if (!S_ISREG(mine.st_mode)) {
      close(fd);
      failure = {StorageFault::not_regular, 0, 0, shown};
      return -1;
    }
    if (const int error = file_lock_exclusive(fd); error != 0) {
      failure = failed(error);
      close(fd);
      return -1;
    }
    if (stat(target.c_str(), &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
      return 0;
    close(fd);
  }
  failure = failed(EAGAIN);
  return -1;
}

int write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Whether a refusal of the system's copy means only that it cannot copy these files (another
// file system, an older system, a file system without it): the buffers then do it.
bool copy_refused(int error) {
  return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EBADF || error == EPERM || error == ETXTBSY;
}

// Copies the bytes [from, to) of `in` to the end of what has been written to `out`: by the
// system within itself where it can (the bytes never pass through the program), else, and
// from wherever it stopped, through large buffers. 0, or the errno value of the failure (EIO
// for bytes that went missing).
int copy_range(int in, int out, std::int64_t from, std::int64_t to) {
#ifdef __linux__
  loff_t at = from;
  while (system_copies && at < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, std::int64_t{1} << 30));
    const ssize_t n = seam.refuse_copy != 0 ? (errno = seam.refuse_copy, -1)
                                            : copy_file_range(in, &at, out, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && copy_refused(errno)) {
      system_copies = false;
      break;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    copied.by_system += n;
  }
  from = at;
#else
  system_copies = false;
#endif
  if (from >= to) return 0;
  const RewriteReadAt read_at = [in](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
    for (;;) {
      const ssize_t got = pread(in, buf, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  };
  return rewrite_copy_buffered(read_at, from, to, [out](const char* bytes, std::size_t size) {
    const int error = write_all(out, bytes, size);
    if (error == 0) copied.through_buffer += static_cast<std::int64_t>(size);
    return error;
  });
}

// A copy of the old file's bytes at `name`, for a file system without hard links.
int copy_file(int from, const std::string& name, mode_t mode) {
  const int to = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
  if (to < 0) return errno;
  struct stat st {};
  const RewriteCopied new_file = copied;  // what is counted is the new file's copies alone
  int error = fstat(from, &st) != 0 ? errno : copy_range(from, to, 0, st.st_size);
  copied = new_file;
  if (error == 0 && fsync(to) != 0) error = errno;
  if (close(to) != 0 && error == 0) error = errno;
  if (error != 0) unlink(name.c_str());
  return error;
}

// Takes away the new files and kept copies of rewrites that were killed before their rename
// (SIGKILL, a power cut). Only the holder of the lock makes such names, so with the lock held
// any that is there is a leftover: exactly the name mkstemp gave, and a regular file.
void remove_leftovers(const std::string& folder, const std::string& base) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return;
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

// The whole rewrite, with the signals held by the caller.
RewriteResult rewrite(const std::string& path, const RewriteEdit& edit) {
  RewriteResult result;
  Failure failure;
  std::string target;
  if (!target_of(path, target, failure)) {
    result.reason = failure;
    return result;
  }
  const std::string folder = folder_of(target);
  int fd = -1;
  if (seam_fails(RewriteStep::lock) || open_locked(target, fd, path, failure) != 0) {
    if (!failure) failure = failed(errno);
    result.reason = failure;
    return result;
  }
  const RewriteReadAt read_at = [fd](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
    for (;;) {
      const ssize_t got = pread(fd, buf, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  };

  copied = RewriteCopied{};
  system_copies = true;
  RewritePlan plan;
  std::string temp, kept;
  int out = -1;
  struct stat old {};
  auto step = [&](RewriteStep s) { return !failure && !seam_fails(s); };
  auto fail_now = [&]() {
    if (!failure) failure = failed(errno);
  };

  if (fstat(fd, &old) != 0) fail_now();
  remove_leftovers(folder, base_of(target));
  if (step(RewriteStep::read)) {
    if (!rewrite_plan(read_at, failure ? -1 : static_cast<std::int64_t>(old.st_size), edit, plan, result.reason)) {
      close(fd);
      return result;
    }
  } else {
    fail_now();
  }
  if (!failure && plan.unchanged) {
    close(fd);
    result.ok = true;
    return result;
  }
  if (step(RewriteStep::create)) {
    temp = folder + "/." + base_of(target) + ".XXXXXX";
    out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
      temp.clear();
      fail_now();
    }
  } else {
    fail_now();
  }
  if (!failure) {
    // The seam's write fails once half the new file is written, in a copy or a write.
    const bool half = seam.fail_at == RewriteStep::write;
    std::int64_t budget = plan.size / 2;
    const int error = rewrite_write_pieces(
        plan,
        [&](std::int64_t from, std::int64_t to) {
          if (half && to - from >= budget) {
            copy_range(fd, out, from, from + budget);
            return seam.error;
          }
          budget -= to - from;
          return copy_range(fd, out, from, to);
        },
        [&](const char* bytes, std::size_t size) {
          if (half && static_cast<std::int64_t>(size) >= budget) {
            write_all(out, bytes, static_cast<std::size_t>(budget));
            return seam.error;
          }
          budget -= static_cast<std::int64_t>(size);
          return write_all(out, bytes, size);
        });
    if (error != 0) failure = failed(error);
  }
  if (step(RewriteStep::owner)) {
    // The owner first: changing it may clear the set-id bits that the mode then puts back.
    // Only the owner of the file may give it away, so elsewhere the group alone is tried, and
    // then the new file stays the user's own, as any file the user writes would be.
    if (fchown(out, old.st_uid, old.st_gid) != 0) (void)!fchown(out, static_cast<uid_t>(-1), old.st_gid);
    if (fchmod(out, old.st_mode & 07777) != 0) fail_now();
  } else {
    fail_now();
  }
  if (step(RewriteStep::flush)) {
    if (fsync(out) != 0) fail_now();
  } else {
    fail_now();
  }
  // What of the new file the edit could have got wrong is read back from the disk: unless it
  // holds what the edit meant, it does not take the old one's place.
  if (step(RewriteStep::check)) {
    StorageReason mismatch;
    struct stat made {};
    const RewriteReadAt new_read_at = [out](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
      for (;;) {
        const ssize_t got = pread(out, buf, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
      }
    };
    if (fstat(out, &made) != 0) {
      fail_now();
    } else if (!rewrite_check(new_read_at, static_cast<std::int64_t>(made.st_size), read_at, plan, mismatch)) {
      failure = {mismatch};
    }
  } else {
    fail_now();
  }
  if (out >= 0) {
    if (close(out) != 0) fail_now();
    out = -1;
  }
  if (step(RewriteStep::backup)) {
    // The old file itself, under a second name; it becomes FILE~ once the new file is in
    // place, so that a failure before that leaves the earlier FILE~ too.
    kept = folder + "/." + base_of(target) + "~.XXXXXX";
    const int placeholder = mkostemp(kept.data(), O_CLOEXEC);
    int error = placeholder < 0 ? errno : 0;
    if (placeholder >= 0) {
      close(placeholder);
      unlink(kept.c_str());
      // A link to another user's file could be neither renamed nor taken away again in a
      // folder where only a file's owner may do that (the sticky bit): such a file is kept as
      // a copy of the user's own.
      const bool foreign = old.st_uid != geteuid() && geteuid() != 0;
      if (foreign || link(target.c_str(), kept.c_str()) != 0) {
        error = foreign ? EPERM : errno;
        if (error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP)
          error = copy_file(fd, kept, old.st_mode);
      }
    } else {
      kept.clear();
    }
    if (error != 0) failure = failed(error);
  } else {
    fail_now();
  }
  if (step(RewriteStep::replace)) {
    if (rename(temp.c_str(), target.c_str()) != 0) {
      fail_now();
    } else {
      temp.clear();
    }
  } else {
    fail_now();
  }
  if (failure) {
    if (!temp.empty()) unlink(temp.c_str());
    if (!kept.empty()) unlink(kept.c_str());
    close(fd);
    result.reason = failure;
    return result;
  }
  // The new file is in place: the old one becomes FILE~ now.
  int error = 0;
  if (seam_fails(RewriteStep::keep) || rename(kept.c_str(), (target + "~").c_str()) != 0) {
    error = errno;
    unlink(kept.c_str());
  }
  if (error != 0) {
    close(fd);
    result.reason = {StorageFault::not_kept, 0, 0, base_of(target), error};
    return result;
  }
  // Only the way of the renames to the disk is left.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (seam_fails(RewriteStep::folder) || dir < 0 || fsync(dir) != 0) error = errno;
  if (dir >= 0) close(dir);
  close(fd);
  if (error != 0) {
    result.reason = {StorageFault::not_flushed, 0, 0, {}, error};
    return result;
  }
  result.ok = true;
  // The other names of a file with hard links keep the old file: the new one has this name only.
  result.other_names = old.st_nlink > 1;
  result.record = std::move(plan.record);
  return result;
}

// The rewrite with every signal from outside blocked while it runs, so that none ends the
// program between its steps; one that came meanwhile acts once it is done.
RewriteResult rewrite_with_signals_blocked(const std::string& path, const RewriteEdit& edit) {
  sigset_t all, before;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXFSZ})
    sigdelset(&all, sig);
  // A write past the file-size limit fails with EFBIG instead of ending the program: ignored,
  // not held (held, it would act once let through).
  struct sigaction ignore {}, size_action {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &size_action);
  sigprocmask(SIG_BLOCK, &all, &before);
  RewriteResult result = rewrite(path, edit);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGXFSZ, &size_action, nullptr);
  return result;
}

}  // namespace

void rewrite_set_seam(const RewriteSeam& s) { seam = s; }

RewriteCopied rewrite_last_copied() { return copied; }

RewriteResult rewrite_edit(const std::string& path, const RewriteEdit& edit) {
  StorageReason refusal;
  if (!rewrite_edit_fits(edit, refusal)) return {false, refusal, ""};
  return rewrite_with_signals_blocked(path, edit);
}
