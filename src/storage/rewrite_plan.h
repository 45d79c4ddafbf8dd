// How a rewrite works out the new file from the old one, the same on every platform: where
// each record lies in the old file (from the reader, which numbers and places them) and which
// pieces of it, in which order, make the new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/storage_reason.h"

struct RewriteEdit {
  enum class Kind { remove, rename, move, replace, insert };
  RewriteEdit() = default;
  RewriteEdit(Kind k, std::int64_t r, std::int64_t p = 0, std::string b = {}, std::string e = {})
      : kind(k), record(r), position(p), bytes(std::move(b)), expect_name(std::move(e)) {}
  Kind kind = Kind::remove;
  std::int64_t record = 0;    // the record changed (all but insert)
  std::int64_t position = 0;  // where it goes (move, insert)
  std::string bytes;          // rename: the new name; replace, insert: the whole record
  std::string expect_name;    // when not empty: the name the record must have
};

// The old file's bytes [from, to), then `bytes`.
struct RewritePiece {
  std::int64_t from = 0, to = 0;
  std::string bytes;
  bool placed = false;  // while the plan is made: part of the record the edit places
};

struct RewritePlan {
  std::vector<RewritePiece> pieces;
  std::string record;      // the bytes of the record removed or replaced
  bool unchanged = false;  // the edit changes nothing (a record moved to where it is)
  std::int64_t size = 0;   // of the new file
  // Where the record that the edit placed, renamed or moved lies in the new file (both 0 for
  // none), and a digest of the name it has there.
  std::int64_t placed_from = 0, placed_to = 0;
  std::uint64_t placed_name = 0;
};

// Up to `size` bytes of the old file from `offset`: how many, 0 at its end, -1 on failure.
using RewriteReadAt = std::function<std::ptrdiff_t(std::int64_t offset, char* buf, std::size_t size)>;

// Reads the old file, `size` bytes long (-1: not known), through `read_at`, once and only as
// far as the edit needs (to the end when the size is not known), and works out the new one.
// False with `reason` when the edit cannot be made: no such record, an
// unreadable one, a position inside a run of unreadable records, a record whose going would
// leave unreadable ones in a row (or one last) where it could not be put back, a file that
// cannot be read.
bool rewrite_plan(const RewriteReadAt& read_at, std::int64_t size, const RewriteEdit& edit, RewritePlan& plan,
                  StorageReason& reason);

// Reads back what of the new file, `new_size` bytes long, an edit could have got wrong: true
// when its size is the plan's, the bytes on either side of every place where two pieces join
// or the edit's own bytes stand (64 KiB each way) are the planned ones, and the record the edit
// placed reads as one whole record of the name it should have; false with `reason`
// when not. The old file's bytes it compares with come through `old_at`.
bool rewrite_check(const RewriteReadAt& new_at, std::int64_t new_size, const RewriteReadAt& old_at,
                   const RewritePlan& plan, StorageReason& reason);

// Writes the pieces of `plan`: the old file's runs through `copy(from, to)`, the edit's bytes
// through `write`; each gives 0 or an errno value. The first failure's value, or 0.
int rewrite_write_pieces(const RewritePlan& plan, const std::function<int(std::int64_t from, std::int64_t to)>& copy,
                         const std::function<int(const char* bytes, std::size_t size)>& write);

// Copies the old file's bytes [from, to) through `read_at` to `write` in pieces of 1 MiB: 0, or
// the errno value of the failure (EIO for bytes that went missing).
int rewrite_copy_buffered(const RewriteReadAt& read_at, std::int64_t from, std::int64_t to,
                          const std::function<int(const char* bytes, std::size_t size)>& write);

// Whether the edit's own bytes fit the file: a name a name line can hold, a record that starts
// with its line end; false with `reason` when not.
bool rewrite_edit_fits(const RewriteEdit& edit, StorageReason& reason);
