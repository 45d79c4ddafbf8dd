// File operations for the tests of a failing or slow disk: the system's own, with the faults
// asked for, and a log of every step taken, so that a test sees the order of the steps (a flush
// before a success, before a rename) and not only the files they leave.
#pragma once

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/file_ops.h"

// How the operations misbehave. The faults of a write, a flush and a read back are those of the
// level files' (opened by open, or made beside one by create_beside); a failing step and a slow
// create are any file's.
struct FileFaults {
  int fail_error = 0;                 // when non-zero: the errno value a write fails with...
  std::size_t fail_after = SIZE_MAX;  // ...once this many bytes of the record are written
  std::size_t piece = 0;              // when non-zero: write at most this many bytes at a time...
  int piece_delay_ms = 0;             // ...waiting this long before each piece
  int flush_error = 0;                // when non-zero: the errno value the flush to disk fails
                                      // with (after the system's flush)
  std::size_t damage_at = SIZE_MAX;   // when set: this byte of what was written reads back
                                      // changed once flushed, as from a disk that does not keep
                                      // what it was given
  const char* fail_step = nullptr;    // when set: this step (by its name in the log) fails...
  int step_error = EIO;               // ...with this errno value, instead of being done...
  int fail_nth = 1;                   // ...the nth time it is taken
  int create_delay_ms = 0;            // each create waits this long first, as on a slow disk
  int refuse_copy = 0;                // when not 0: the system's own copy of a run of bytes is
                                      // refused with this errno value, as a file system without
                                      // it refuses it
};

class FaultingFileOps : public FileOps {
 public:
  explicit FaultingFileOps(const FileFaults& faults = {}) : faults_(faults) {}

  // The steps taken so far, by name: open, lock, size, read, write, sync, truncate, settle,
  // close (close+remove when the created file was to go), create, rename, remove, sync-folder,
  // resolve, open-existing, links, create-beside, copy, copy-owner, keep-old, replace.
  std::vector<std::string> steps() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return steps_;
  }

  FileError open(const char* path, bool readable, Handle& file, bool& created) override {
    step("open");
    const FileError e = real_.open(path, readable, file, created);
    if (!e) state(file) = Written{true};
    return e;
  }
  FileError lock(Handle file) override {
    if (const FileError e = step("lock")) return e;
    return real_.lock(file);
  }
  bool still_named(const char* path, Handle file) override { return real_.still_named(path, file); }
  FileError size(Handle file, std::int64_t& size) override {
    if (const FileError e = step("size")) return e;
    return real_.size(file, size);
  }
  FileError read_at(Handle file, std::int64_t offset, char* buf, std::size_t size, std::size_t& got) override {
    if (const FileError e = step("read")) return e;
    const FileError e = real_.read_at(file, offset, buf, size, got);
    const Written w = state(file);
    if (!e && w.flushed && faults_.damage_at != SIZE_MAX && w.from >= 0) {
      const std::int64_t damaged = w.from + static_cast<std::int64_t>(faults_.damage_at);
      if (damaged >= offset && damaged < offset + static_cast<std::int64_t>(got)) buf[damaged - offset] ^= 1;
    }
    return e;
  }
  FileError write(Handle file, std::int64_t offset, const char* bytes, std::size_t size, std::size_t& wrote) override {
    if (const FileError e = step("write")) return e;
    Written w = state(file);
    if (w.from < 0) w.from = offset;
    if (w.append && faults_.piece != 0) {
      size = std::min(size, faults_.piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(faults_.piece_delay_ms));
    }
    if (w.append && faults_.fail_error != 0 && w.done + size > faults_.fail_after) {
      if (w.done >= faults_.fail_after) return FileError{faults_.fail_error};
      size = faults_.fail_after - w.done;
    }
    const FileError e = real_.write(file, offset, bytes, size, wrote);
    if (!e) w.done += wrote;
    state(file) = w;
    return e;
  }
  FileError sync(Handle file) override {
    if (const FileError e = step("sync")) return e;
    const FileError e = real_.sync(file);
    if (e) return e;
    Written& w = state(file);
    w.flushed = true;
    return w.append && faults_.flush_error != 0 ? FileError{faults_.flush_error} : FileError{};
  }
  FileError truncate(Handle file, std::int64_t size) override {
    if (const FileError e = step("truncate")) return e;
    return real_.truncate(file, size);
  }
  FileError settle(Handle& file) override {
    if (const FileError e = step("settle")) return e;
    const Written w = state(file);
    forget(file);
    const FileError e = real_.settle(file);
    state(file) = w;
    return e;
  }
  FileError close(const char* path, Handle file, bool take_away) override {
    const FileError failed = step(take_away ? "close+remove" : "close");
    forget(file);
    const FileError e = real_.close(path, file, take_away);
    return failed ? failed : e;
  }
  FileError create(const char* path, Handle& file) override {
    if (faults_.create_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.create_delay_ms));
    if (const FileError e = step("create")) return e;
    const FileError e = real_.create(path, file);
    if (!e) state(file) = Written{false};
    return e;
  }
  FileError rename(const char* from, const char* to) override {
    if (const FileError e = step("rename")) return e;
    return real_.rename(from, to);
  }
  void remove(const char* path) override {
    step("remove");
    real_.remove(path);
  }
  FileError sync_folder(const char* path) override {
    if (const FileError e = step("sync-folder")) return e;
    return real_.sync_folder(path);
  }
  FileError resolve(const char* path, std::string& target) override {
    if (const FileError e = step("resolve")) return e;
    return real_.resolve(path, target);
  }
  FileError open_existing(const char* path, Handle& file) override {
    if (const FileError e = step("open-existing")) return e;
    return real_.open_existing(path, file);
  }
  FileError links(Handle file, std::int64_t& count) override {
    if (const FileError e = step("links")) return e;
    return real_.links(file, count);
  }
  void remove_leftovers(const char* target) override {
    step("remove-leftovers");
    real_.remove_leftovers(target);
  }
  FileError create_beside(const char* target, Handle& file, std::string& name) override {
    if (const FileError e = step("create-beside")) return e;
    const FileError e = real_.create_beside(target, file, name);
    if (!e) state(file) = Written{true};
    return e;
  }
  FileError copy_range(Handle in, Handle out, std::int64_t from, std::int64_t to, std::int64_t at,
                       std::int64_t& copied, bool& refused) override {
    if (const FileError e = step("copy")) return e;
    copied = 0;
    refused = false;
    if (faults_.refuse_copy != 0) {
      refused = true;
      return {};
    }
    Written w = state(out);
    bool fails = false;
    if (w.append && faults_.fail_error != 0 && w.done + static_cast<std::size_t>(to - from) > faults_.fail_after) {
      to = from + static_cast<std::int64_t>(faults_.fail_after - std::min(w.done, faults_.fail_after));
      fails = true;
    }
    FileError e;
    if (to > from) e = real_.copy_range(in, out, from, to, at, copied, refused);
    w.done += static_cast<std::size_t>(copied);
    state(out) = w;
    if (!e && fails && !refused) return FileError{faults_.fail_error};
    return e;
  }
  FileError copy_owner(Handle old_file, Handle new_file) override {
    if (const FileError e = step("copy-owner")) return e;
    return real_.copy_owner(old_file, new_file);
  }
  FileError keep_old(const char* target, Handle old_file, const char* temp, std::string& kept) override {
    if (const FileError e = step("keep-old")) return e;
    return real_.keep_old(target, old_file, temp, kept);
  }
  FileError replace(const char* temp, const char* target, const char* kept) override {
    if (const FileError e = step("replace")) return e;
    return real_.replace(temp, target, kept);
  }

 private:
  // What was written to one open file.
  struct Written {
    bool append = false;  // opened by open, not by create
    std::size_t done = 0;
    std::int64_t from = -1;  // where the first write went
    bool flushed = false;
  };

  // Logs the step; its failure when the faults make it fail.
  FileError step(const char* name) {
    std::lock_guard<std::mutex> hold(mutex_);
    steps_.push_back(name);
    if (faults_.fail_step != nullptr && std::string(faults_.fail_step) == name &&
        std::count(steps_.begin(), steps_.end(), name) == faults_.fail_nth)
      return FileError{faults_.step_error};
    return {};
  }
  Written& state(Handle file) {
    std::lock_guard<std::mutex> hold(mutex_);
    return files_[file];
  }
  void forget(Handle file) {
    std::lock_guard<std::mutex> hold(mutex_);
    files_.erase(file);
  }

  FileOps& real_ = system_file_ops();
  FileFaults faults_;
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
  std::map<Handle, Written> files_;  // the recovery's thread writes beside the saves
};

// Makes every later append and replace of this process misbehave as `faults` say; FileFaults{}
// makes them normal again (the system's own operations).
inline void use_faults(const FileFaults& faults) {
  static FaultingFileOps* ops = nullptr;
  use_file_ops(nullptr);
  delete ops;
  ops = nullptr;
  const FileFaults none;
  if (faults.fail_error == none.fail_error && faults.fail_after == none.fail_after && faults.piece == none.piece &&
      faults.piece_delay_ms == none.piece_delay_ms && faults.flush_error == none.flush_error &&
      faults.damage_at == none.damage_at && faults.fail_step == none.fail_step &&
      faults.create_delay_ms == none.create_delay_ms && faults.refuse_copy == none.refuse_copy)
    return;
  ops = new FaultingFileOps(faults);
  use_file_ops(ops);
}

// The operations of one test, in use while it runs.
struct UsingFileOps {
  explicit UsingFileOps(FileOps& ops) { use_file_ops(&ops); }
  ~UsingFileOps() { use_file_ops(nullptr); }
  UsingFileOps(const UsingFileOps&) = delete;
  UsingFileOps& operator=(const UsingFileOps&) = delete;
};

// Where a step stands first and last in a log of steps (-1 when it is not there), and the log as
// one line for a failure's message.
inline std::ptrdiff_t first_of(const std::vector<std::string>& steps, const std::string& name) {
  const auto it = std::find(steps.begin(), steps.end(), name);
  return it == steps.end() ? -1 : it - steps.begin();
}
inline std::ptrdiff_t last_of(const std::vector<std::string>& steps, const std::string& name) {
  const auto it = std::find(steps.rbegin(), steps.rend(), name);
  return it == steps.rend() ? -1 : std::distance(steps.begin(), it.base()) - 1;
}
inline std::string joined(const std::vector<std::string>& steps) {
  std::string out;
  for (const std::string& s : steps) out += s + " ";
  return out;
}

