// Changing the records of a level file other than by appending: the file is written anew
// beside itself (from one read of the old file, as far as the edit needs, and copies of the
// runs it keeps in large pieces) and put in its place in one rename, under the lock the safe
// append takes, so a save running at the same time waits and lands in the new file. Every
// record not asked for is copied byte for byte, damaged records, stray lines and stale fields
// included; what of the new file the edit could have got wrong is read back before it takes
// the old one's place (see rewrite_check), and the file before the change then stays
// as FILE~ (map.txt~). A failure at any step before that leaves the file, and FILE~, as they
// were.
//
// Records are numbered as the reader numbers them: 1 for the first, unreadable ones counted.
// Only a readable record can be changed. Given `expect_name` (GBK bytes, as stored), the
// record must still have that name when the file is locked, or nothing changes: a list read
// earlier may have been changed by another program since. `path` is in the platform's own form; a link is
// followed and the file it points to is rewritten, keeping its permissions and, where the
// user may, its owner and group. The rewrite goes through the file operations in use
// (storage/file_ops.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "level/level_data.h"
#include "storage/storage_reason.h"

struct RewriteResult {
  bool ok = false;
  StorageReason reason;  // when !ok: why
  std::string record;  // the bytes of the record removed or replaced, as they were in the file
                       // (rewrite_insert puts them back)
  bool other_names = false;  // when ok: the file had other names (hard links), which still
                             // hold it as it was, since the new file takes this name alone
  explicit operator bool() const { return ok; }
};

// Takes record `record` out; the later ones move up by one.
RewriteResult rewrite_remove(const std::string& path, std::int64_t record,
                             std::string_view expect_name = {});
// Gives record `record` the name `name_gbk` (the bytes as stored; see storage/level_name.h):
// only its name line changes.
RewriteResult rewrite_rename(const std::string& path, std::int64_t record, std::string_view name_gbk,
                             std::string_view expect_name = {});
// Moves record `record` so that it becomes record `position`; the ones between shift by one.
RewriteResult rewrite_move(const std::string& path, std::int64_t record, std::int64_t position,
                           std::string_view expect_name = {});
// Puts the record of `level` (under its own name) in the place of record `record`.
RewriteResult rewrite_replace(const std::string& path, std::int64_t record, const LevelData& level,
                              std::string_view expect_name = {});
// Puts `bytes`, one whole record as the writer writes it (it starts with its line end, as
// RewriteResult::record does), in as record `position` (one past the last: at the end).
RewriteResult rewrite_insert(const std::string& path, std::int64_t position, std::string_view bytes);

// How the last rewrite of this process copied the runs of the old file that the new one keeps:
// the bytes the system copied within itself (copy_file_range on Linux), and the bytes that
// went through the program in large buffers (elsewhere, or where the system refused).
struct RewriteCopied {
  std::int64_t by_system = 0, through_buffer = 0;
};
RewriteCopied rewrite_last_copied();
