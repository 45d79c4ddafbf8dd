// How a rewrite works out the new file from the old one, the same on every platform: where
// each record lies in the old file (from the reader, which numbers them, and one pass over the
// line ends, which places them) and which pieces of it, in which order, make the new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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
};

struct RewritePlan {
  std::vector<RewritePiece> pieces;
  std::string record;      // the bytes of the record removed or replaced
  bool unchanged = false;  // the edit changes nothing (a record moved to where it is)
  // What the new file must read as: its count of records, readable or not, the readable ones
  // among them, and the record the edit placed or renamed (its number, 0 for none, and a
  // digest of its name).
  std::int64_t records = 0, readable = 0;
  std::int64_t placed = 0;
  std::uint64_t placed_name = 0;
};

// Up to `size` bytes of the old file from `offset`: how many, 0 at its end, -1 on failure.
using RewriteReadAt = std::function<std::ptrdiff_t(std::int64_t offset, char* buf, std::size_t size)>;

// Reads the old file through `read_at` and works out the new one. False with `reason` (UTF-8,
// for the user) when the edit cannot be made: no such record, an unreadable one, a position
// inside a run of unreadable records, a record whose going would leave unreadable ones in a
// row (or one last) where it could not be put back, a file that cannot be read.
bool rewrite_plan(const RewriteReadAt& read_at, const RewriteEdit& edit, RewritePlan& plan,
                  std::string& reason);

// Reads the new file through `read_at`, as a save reads its record back: true when it holds
// what the plan meant it to, false with `reason` (UTF-8, for the user) when not.
bool rewrite_check(const RewriteReadAt& read_at, const RewritePlan& plan, std::string& reason);

// Writes the pieces of `plan` through `write`, copying the old bytes through `read_at`; false
// with the errno value of the first failure in `error` (EIO for old bytes that went missing).
bool rewrite_write_pieces(const RewritePlan& plan, const RewriteReadAt& read_at,
                          const std::function<int(const char* bytes, std::size_t size)>& write,
                          int& error);

// Whether the edit's own bytes fit the file: a name a name line can hold, a record that starts
// with its line end; false with `reason` when not.
bool rewrite_edit_fits(const RewriteEdit& edit, std::string& reason);

// The whole rewrite for one edit, with the platform's locking and renaming.
struct RewriteResult;
RewriteResult rewrite_edit(const std::string& path, const RewriteEdit& edit);
