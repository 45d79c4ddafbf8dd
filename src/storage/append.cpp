// The safe append, the same on every platform over the file operations (storage/file_ops.h):
// the lock against other writers, one write loop at the end, the flush to the disk, the read
// back of a level record, and the old length put back on any failure. Signals from outside wait
// while the record is being written, so no signal can leave half a record in the file; a signal
// to end the program that comes while another program holds the lock ends the wait, before
// anything is written.
#include "storage/append.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "storage/file_ops.h"
#include "storage/record_tail.h"

namespace {

using Handle = FileOps::Handle;

// What a failed step leaves: the operation's failure, or a record that did not read back as it
// was written.
struct Failure {
  FileError error;
  bool read_back_differs = false;
  explicit operator bool() const { return static_cast<bool>(error) || read_back_differs; }
  StorageReason reason(const char* path) const {
    if (read_back_differs) return {StorageFault::read_back_differs, 0, 0, path};
    if (error.not_regular) return {StorageFault::not_regular, 0, 0, path};
    return {StorageFault::system, 0, 0, {}, error.error, error.windows_error};
  }
};

Failure failed(FileError e) { return {e, false}; }

// Reads `size` bytes at `offset` into `out` (fewer at the end of the file).
FileError read_at(FileOps& ops, Handle file, std::int64_t offset, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    std::size_t got = 0;
    if (const FileError e = ops.read_at(file, offset + static_cast<std::int64_t>(done), out.data() + done,
                                        size - done, got))
      return e;
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return {};
}

// Writes all of `bytes` at the end of the file, which is `offset` long.
FileError write_all(FileOps& ops, Handle file, std::int64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t wrote = 0;
    if (const FileError e = ops.write(file, offset + static_cast<std::int64_t>(done), bytes.data() + done,
                                      bytes.size() - done, wrote))
      return e;
    if (wrote == 0) return FileError{EIO};  // no progress and no reason: do not spin
    done += wrote;
  }
  return {};
}

// Whether the file holds `written` at `offset` and nothing after it.
Failure read_back(FileOps& ops, Handle file, std::int64_t offset, std::string_view written) {
  std::string back;
  if (const FileError e = read_at(ops, file, offset, written.size() + 1, back)) return failed(e);
  return {{}, back != written};
}

// The number the record got, counted while the lock is held.
Failure count_records(FileOps& ops, Handle file, std::string_view record, std::int64_t& number) {
  std::int64_t offset = 0;
  FileError error;
  number = appended_number(
      [&](char* buf, std::size_t size) -> std::ptrdiff_t {
        std::size_t got = 0;
        error = ops.read_at(file, offset, buf, size, got);
        if (error) return -1;
        offset += static_cast<std::int64_t>(got);
        return static_cast<std::ptrdiff_t>(got);
      },
      record);
  if (number < 0) return failed(error ? error : FileError{EIO});
  return {{}, number == 0};
}

// Opens the file and waits for its lock, until the file locked is the one the name holds. A
// rewrite puts a new file in the name's place each time it ends, so a save may lose the race to
// the next rewrite again and again while rewrites follow each other: it keeps trying for a while
// (each lost race is another program's progress), not a number of times.
FileError open_locked(FileOps& ops, const char* path, bool readable, Handle& file, bool& created) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start <= std::chrono::seconds(30)) {
    if (const FileError e = ops.open(path, readable, file, created)) return e;
    const FileError e = ops.lock(file);
    if (e || ops.still_named(path, file)) {
      if (e) ops.close(path, file, false);
      return e;
    }
    ops.close(path, file, false);
  }
  return FileError{EAGAIN};  // the name keeps changing under us
}

// The append of both kinds: `notes` is null for plain bytes, and set for a level record, which
// gets the look at the file's end and the read back.
bool append(FileOps& ops, const char* path, std::string_view record, StorageReason& reason,
            RecordAppendNotes* notes) {
  Handle file = 0;
  bool created = false;
  Failure failure = failed(open_locked(ops, path, notes != nullptr, file, created));
  if (failure) {
    reason = failure.reason(path);
    return false;
  }
  // The old length is only known once the lock is held: until then another saver may add to it.
  std::int64_t old_length = 0;
  failure = failed(ops.size(file, old_length));
  const bool measured = !failure;
  std::string mended;
  std::string_view bytes = record;
  if (!failure && notes != nullptr) {
    const std::int64_t window = std::min<std::int64_t>(old_length, kTailWindow);
    std::string tail;
    failure = failed(read_at(ops, file, old_length - window, static_cast<std::size_t>(window), tail));
    if (!failure) {
      const TailMend mend = mend_for_tail(tail, window == old_length);
      notes->tail_damaged = mend.damaged;
      if (!mend.line_end.empty()) {
        mended = std::string(mend.line_end) + std::string(record);
        bytes = mended;
      }
    }
  }
  if (!failure) failure = failed(write_all(ops, file, old_length, bytes));
  if (!failure) failure = failed(ops.sync(file));
  if (!failure && notes != nullptr) failure = read_back(ops, file, old_length, bytes);
  if (!failure && notes != nullptr) failure = count_records(ops, file, record, notes->number);
  if (!failure) failure = failed(ops.settle(file));
  if (failure && measured) {
    if (!ops.truncate(file, old_length)) ops.sync(file);
  }
  ops.close(path, file, failure && measured && created);
  if (failure) reason = failure.reason(path);
  return !failure;
}

bool held_append(const char* path, std::string_view record, StorageReason& reason, RecordAppendNotes* notes) {
  FileOps& ops = file_ops();
  return with_signals_held([&] { return append(ops, path, record, reason, notes); });
}

}  // namespace

bool append_record(const char* path, std::string_view bytes, StorageReason& reason) {
  return held_append(path, bytes, reason, nullptr);
}

bool append_level_record(const char* path, std::string_view record, StorageReason& reason,
                         RecordAppendNotes& notes) {
  notes = RecordAppendNotes{};
  return held_append(path, record, reason, &notes);
}
