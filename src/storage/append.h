// The safe append of one whole record to a file: either all of it is at the end of the file and
// flushed to disk, or the file is back at its old length. Programs saving into the same file at
// the same time take turns, so their records never interleave. The append goes through the
// file operations in use (storage/file_ops.h).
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
