// File operations for the tests of a failing or slow disk: the system's own, with the faults
// asked for, and a log of every step the append took, so that a test sees the order of the
// steps (a flush before a success) and not only the file they leave.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/file_ops.h"

// How the operations misbehave.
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
};

class FaultingFileOps : public FileOps {
 public:
  explicit FaultingFileOps(const FileFaults& faults = {}) : faults_(faults) {}

  // The steps taken so far, by name: open, lock, size, read, write, sync, truncate, settle,
  // close (close+remove when the created file was to go).
  std::vector<std::string> steps() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return steps_;
  }

  FileError open(const char* path, bool readable, Handle& file, bool& created) override {
    step("open");
    written_ = 0;
    write_from_ = -1;
    flushed_ = false;
    return real_.open(path, readable, file, created);
  }
  FileError lock(Handle file) override {
    step("lock");
    return real_.lock(file);
  }
  bool still_named(const char* path, Handle file) override { return real_.still_named(path, file); }
  FileError size(Handle file, std::int64_t& size) override {
    step("size");
    return real_.size(file, size);
  }
  FileError read_at(Handle file, std::int64_t offset, char* buf, std::size_t size, std::size_t& got) override {
    step("read");
    const FileError e = real_.read_at(file, offset, buf, size, got);
    if (!e && flushed_ && faults_.damage_at != SIZE_MAX && write_from_ >= 0) {
      const std::int64_t damaged = write_from_ + static_cast<std::int64_t>(faults_.damage_at);
      if (damaged >= offset && damaged < offset + static_cast<std::int64_t>(got)) buf[damaged - offset] ^= 1;
    }
    return e;
  }
  FileError write(Handle file, std::int64_t offset, const char* bytes, std::size_t size, std::size_t& wrote) override {
    step("write");
    if (write_from_ < 0) write_from_ = offset;
    if (faults_.piece != 0) {
      size = std::min(size, faults_.piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(faults_.piece_delay_ms));
    }
    if (faults_.fail_error != 0 && written_ + size > faults_.fail_after) {
      if (written_ >= faults_.fail_after) return FileError{faults_.fail_error};
      size = faults_.fail_after - written_;
    }
    const FileError e = real_.write(file, offset, bytes, size, wrote);
    if (!e) written_ += wrote;
    return e;
  }
  FileError sync(Handle file) override {
    step("sync");
    const FileError e = real_.sync(file);
    if (e) return e;
    flushed_ = true;
    return faults_.flush_error != 0 ? FileError{faults_.flush_error} : FileError{};
  }
  FileError truncate(Handle file, std::int64_t size) override {
    step("truncate");
    return real_.truncate(file, size);
  }
  FileError settle(Handle& file) override {
    step("settle");
    return real_.settle(file);
  }
  void close(const char* path, Handle file, bool take_away) override {
    step(take_away ? "close+remove" : "close");
    real_.close(path, file, take_away);
  }

 private:
  void step(const char* name) {
    std::lock_guard<std::mutex> hold(mutex_);
    steps_.push_back(name);
  }

  FileOps& real_ = system_file_ops();
  FileFaults faults_;
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
  std::size_t written_ = 0;
  std::int64_t write_from_ = -1;
  bool flushed_ = false;
};

// Makes every later append of this process misbehave as `faults` say; FileFaults{} makes them
// normal again (the system's own operations).
inline void use_faults(const FileFaults& faults) {
  static FaultingFileOps* ops = nullptr;
  use_file_ops(nullptr);
  delete ops;
  ops = nullptr;
  const FileFaults none;
  if (faults.fail_error == none.fail_error && faults.fail_after == none.fail_after && faults.piece == none.piece &&
      faults.piece_delay_ms == none.piece_delay_ms && faults.flush_error == none.flush_error &&
      faults.damage_at == none.damage_at)
    return;
  ops = new FaultingFileOps(faults);
  use_file_ops(ops);
}
