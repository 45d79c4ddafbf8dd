// The safe append on POSIX: an advisory lock against other writers, one write loop, fsync, and
// the old length put back on any failure. Signals from outside wait while the record is being
// written, so no signal can leave half a record in the file (a write past the file-size limit
// fails instead of ending the program); a signal to end the program that comes while another
// program holds the lock ends the wait, before anything is written.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/append.h"
#include "storage/file_lock.h"
#include "storage/record_tail.h"

namespace {

AppendSeam seam;

// The failure of a name that is there but is no regular file: a directory, a fifo, a device
// or a socket. It has its own reason, since the system's for whatever the open or the write
// does with such a thing (if it does not simply wait for ever) would not say what is wrong.
constexpr int kNotRegular = -1;
// The failure of a record that does not read back from the file as it was written.
constexpr int kReadBackDiffers = -2;

StorageReason reason_for(int error, const char* path) {
  if (error == kNotRegular) return {StorageFault::not_regular, 0, 0, path};
  if (error == kReadBackDiffers) return {StorageFault::read_back_differs, 0, 0, path};
  return system_fault(error);
}

// Reads `size` bytes at `offset` into `out`; returns 0 or the errno of the failure.
int read_at(int fd, off_t offset, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out.data() + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return 0;
}

// Whether the file holds `written` at `offset` and nothing after it.
int read_back(int fd, off_t offset, std::string_view written) {
  if (seam.damage_at < written.size()) {
    const char other = static_cast<char>(written[seam.damage_at] ^ 1);
    // pwrite on a file opened for appending would append instead.
    if (fcntl(fd, F_SETFL, 0) < 0) return errno;
    if (pwrite(fd, &other, 1, offset + static_cast<off_t>(seam.damage_at)) != 1) return errno;
  }
  std::string back;
  if (const int error = read_at(fd, offset, written.size() + 1, back); error != 0) return error;
  return back == written ? 0 : kReadBackDiffers;
}

// The number the record got, counted while the lock is held; 0 or the errno of the failure.
int count_records(int fd, std::string_view record, std::int64_t& number) {
  off_t offset = 0;
  number = appended_number(
      [fd, &offset](char* buf, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
          const ssize_t got = pread(fd, buf, size, offset);
          if (got < 0 && errno == EINTR) continue;
          if (got > 0) offset += got;
          return got;
        }
      },
      record);
  if (number < 0) return errno != 0 ? errno : EIO;
  return number == 0 ? kReadBackDiffers : 0;
}

// Writes all of `bytes` at the end of fd; returns 0 or the errno of the failure.
int write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t want = bytes.size() - done;
    if (seam.piece != 0) {
      want = std::min(want, seam.piece);
      sleep_ms(seam.piece_delay_ms);
    }
    if (seam.fail_error != 0 && done + want > seam.fail_after) {
      if (done >= seam.fail_after) return seam.fail_error;
      want = seam.fail_after - done;
    }
    const ssize_t n = write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress and no reason: do not spin
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Opens the file for appending into `fd`, creating it only where nothing at all has the name:
// a link whose target is missing is refused (ENOENT) rather than followed to create a file
// somewhere else, which could be anywhere the link points. A link to an existing regular file
// is appended to. `created` tells whether this open made the file. Returns 0, kNotRegular or
// the errno of the failure.
int open_for_append(const char* path, int& fd, bool& created, bool readable) {
  // Only a regular file is opened at all: opening a device may do something of its own.
  struct stat st {};
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return kNotRegular;
  // Non-blocking only for the open, so that a fifo put there since does not make it wait.
  const int kFlags = (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  fd = -1;
  created = false;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = open(path, kFlags);
    if (fd < 0 && errno != ENOENT) return errno;
    // O_EXCL never follows a link: EEXIST means a dangling link, or another program created
    // the file just now, which the next open then finds.
    if (fd < 0) {
      fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
      created = fd >= 0;
    }
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return ENOENT;
  // What was opened may have been put there after the look above.
  int error = 0;
  if (fstat(fd, &st) < 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = kNotRegular;
  }
  if (error != 0) {
    close(fd);
    fd = -1;
  }
  return error;
}

// Whether the name still holds the file that `fd` has open. A save that fails on a file it
// created removes the file again, so one that opened it meanwhile must open the name anew.
bool still_named(const char* path, int fd) {
  struct stat named {}, mine {};
  return fstat(fd, &mine) == 0 && stat(path, &named) == 0 && named.st_dev == mine.st_dev &&
         named.st_ino == mine.st_ino;
}

// Opens the file and waits for its lock, until the file locked is the one the name holds. A
// rewrite puts a new file in the name's place each time it ends, so a save may lose the race to
// the next rewrite again and again while rewrites follow each other: it keeps trying for a while
// (each lost race is another program's progress), not a number of times.
int open_locked(const char* path, int& fd, bool& created, bool readable) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 30) break;
    if (const int error = open_for_append(path, fd, created, readable); error != 0) return error;
    int error = 0;
    if (fcntl(fd, F_SETFL, O_APPEND) < 0) error = errno;
    if (error == 0) error = file_lock_exclusive(fd);
    if (error != 0 || still_named(path, fd)) {
      if (error != 0) {
        close(fd);
        fd = -1;
      }
      return error;
    }
    close(fd);
  }
  fd = -1;
  return EAGAIN;  // the name keeps changing under us
}

// Takes away the file that this save created and could not write its record into, so that a
// failed first save leaves no empty map.txt behind. Only while the lock is held, and only
// when the name still holds that very file and it is empty: a file someone else put there,
// or added to, stays.
void remove_created(const char* path, int fd) {
  struct stat named {}, mine {};
  if (fstat(fd, &mine) == 0 && mine.st_size == 0 && lstat(path, &named) == 0 &&
      named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
    unlink(path);
}

// The append of both kinds: `notes` is null for plain bytes, and set for a level record, which
// gets the look at the file's end and the read back.
bool append(const char* path, std::string_view record, StorageReason& reason,
            RecordAppendNotes* notes) {
  // Every signal from outside waits while the save runs, whichever the program makes end it;
  // only a fault of the program's own (SIGSEGV and the like) acts at once. SIGXFSZ is ignored
  // around the write instead (below): held, it would wait and act afterwards.
  sigset_t held, before;
  sigfillset(&held);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXFSZ})
    sigdelset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before);

  int fd = -1;
  bool created = false;
  int error = open_locked(path, fd, created, notes != nullptr);
  if (error != 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    reason = reason_for(error, path);
    return false;
  }

  // The old length is only known once the lock is held: until then another saver may add to it.
  struct stat st {};
  if (fstat(fd, &st) < 0) error = errno;
  const bool measured = error == 0;
  const off_t old_length = st.st_size;
  std::string mended;
  std::string_view bytes = record;
  if (error == 0 && notes != nullptr) {
    const std::size_t window = static_cast<std::size_t>(std::min<off_t>(old_length, kTailWindow));
    std::string tail;
    error = read_at(fd, old_length - static_cast<off_t>(window), window, tail);
    if (error == 0) {
      const TailMend mend = mend_for_tail(tail, window == static_cast<std::size_t>(old_length));
      notes->tail_damaged = mend.damaged;
      if (!mend.line_end.empty()) {
        mended = std::string(mend.line_end) + std::string(record);
        bytes = mended;
      }
    }
  }
  if (error == 0) {
    // A write past the file-size limit would otherwise end the program with SIGXFSZ half way
    // through the record; ignored, the write fails with EFBIG and the record is taken back.
    struct sigaction ignore {}, size_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &size_action);
    error = write_all(fd, bytes);
    sigaction(SIGXFSZ, &size_action, nullptr);
  }
  if (error == 0 && fsync(fd) < 0) error = errno;
  if (error == 0) error = seam.flush_error;
  if (error == 0 && notes != nullptr) error = read_back(fd, old_length, bytes);
  if (error == 0 && notes != nullptr) error = count_records(fd, record, notes->number);
  if (error == 0) {
    // A second descriptor keeps the lock and a way back to the old length should the close
    // report a failure.
    const int again = dup(fd);
    if (again < 0) {
      error = errno;
    } else {
      if (close(fd) < 0) error = errno;
      fd = again;
    }
  }
  if (error != 0 && measured) {
    if (ftruncate(fd, old_length) == 0) fsync(fd);
    if (created) remove_created(path, fd);
  }
  close(fd);

  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) reason = reason_for(error, path);
  return error == 0;
}

}  // namespace

void append_set_seam(const AppendSeam& s) { seam = s; }

bool append_record(const char* path, std::string_view bytes, StorageReason& reason) {
  return append(path, bytes, reason, nullptr);
}

bool append_level_record(const char* path, std::string_view record, StorageReason& reason,
                         RecordAppendNotes& notes) {
  notes = RecordAppendNotes{};
  return append(path, record, reason, &notes);
}
