// What a storage operation met when it could not do what was asked, as a code and the values
// its message needs. Storage words nothing: the layers that speak to the user turn a reason into
// a sentence in the user's language (editor/storage_words.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class StorageFault : std::uint8_t {
  none,
  system,             // the system refused: `error` (an errno value) or `windows_error`
  not_regular,        // `name` is not a regular file (a directory, a fifo, a device)
  read_back_differs,  // the record written to `name` read back other than it was written
  read_failed,        // the file could not be read: `error`
  places_unknown,     // where the file's records lie could not be told; nothing changed
  no_record,          // there is no record `number` (the file has `total`)
  record_unreadable,  // record `number` cannot be read, so it cannot change
  record_changed,     // record `number` is no longer the one meant (the file changed since)
  stuck_at_end,       // record `number` follows an unreadable record at the file's end
  stuck_between,      // record `number` lies between two unreadable records
  no_position,        // there is no position `number` (the file has `total` records)
  position_between,   // position `number` lies between unreadable records
  last_unreadable,    // the file's last record cannot be read: nothing goes after it
  first_unreadable,   // the file's first record cannot be read: nothing goes before it
  check_mismatch,     // the new file read back other than meant; nothing changed
  bad_record,         // the record handed in is not in the record format; nothing changed
  not_kept,           // the file was rewritten, but the old one could not be kept as `name`~
                      // (`error` or `windows_error` says why)
  not_flushed,        // the file was rewritten, but its way to the disk is not sure: `error`
  // Why a name cannot be a record's name (storage/level_name.h).
  name_unsavable,     // it has a character the file's encoding lacks
  name_empty,
  name_too_long,      // more than kLevelNameMax bytes
  name_blank,         // it has white space
};

struct StorageReason {
  StorageReason() = default;
  StorageReason(StorageFault what, std::int64_t number = 0, std::int64_t total = 0, std::string name = {},
                int error = 0, unsigned long windows_error = 0)
      : what(what), number(number), total(total), name(std::move(name)), error(error), windows_error(windows_error) {}

  StorageFault what = StorageFault::none;
  std::int64_t number = 0, total = 0;  // a record's or position's number; the count of records
  std::string name;                    // the file a message names, as the user gave it
  int error = 0;                       // an errno value
  unsigned long windows_error = 0;     // a Windows error code, where the system gave one
  explicit operator bool() const { return what != StorageFault::none; }
  bool operator==(const StorageReason&) const = default;
};

// A reason of the system's: an errno value.
inline StorageReason system_fault(int error) { return {StorageFault::system, 0, 0, {}, error, 0}; }
