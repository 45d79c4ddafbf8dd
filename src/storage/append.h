// The safe append of one whole record to a file: either all of it is at the end of the file and
// flushed to disk, or the file is back at its old length. Programs saving into the same file at
// the same time take turns, so their records never interleave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/storage_reason.h"

// Appends `bytes` to the file at `path`, creating it when missing. Returns true once they are
// all in the file and on the disk. On failure the file is put back to its length before the
// call (a file the call created is taken away again) and `reason` is the system's error. Only a
// regular file (or a link to one) is ever written: anything else at `path` is refused without
// waiting, with the reason StorageFault::not_regular.
bool append_record(const char* path, std::string_view bytes, StorageReason& reason);

// What the append of a level record found at the end of the file.
struct RecordAppendNotes {
  bool tail_damaged = false;  // the file's last record was cut off (or ends as no record does)
  std::int64_t number = 0;    // once saved: the record's number in the file (1 the first),
                              // counted under the lock, so another save cannot change it
};

// Appends one level record as append_record does, with the checks a level file needs, all
// under the lock: a file that does not end at a record's end gets a line end of its own before
// the record, so that the record can be found by a reader (notes.tail_damaged tells so); and
// once on the disk the record is read back from the file: unless it reads back equal to what
// was written, and the reader finds it as the file's last record (notes.number), the file is
// put back to its old length and the save fails.
bool append_level_record(const char* path, std::string_view record, StorageReason& reason,
                         RecordAppendNotes& notes);

// How the appends of this process misbehave, for tests of a failing or slow disk.
struct AppendSeam {
  int fail_error = 0;                 // when non-zero: the errno value a write fails with...
  std::size_t fail_after = SIZE_MAX;  // ...once this many bytes of the record are written
  std::size_t piece = 0;              // when non-zero: write at most this many bytes at a time...
  int piece_delay_ms = 0;             // ...waiting this long before each piece
  int flush_error = 0;                // when non-zero: the errno value the flush to disk fails
                                      // with, once the whole record is written
  std::size_t damage_at = SIZE_MAX;   // when set: this byte of what was written is changed in
                                      // the file before it is read back, as by a disk that
                                      // does not keep what it was given
};

// Applies to every later append of this process; AppendSeam{} makes them normal again.
void append_set_seam(const AppendSeam& seam);
