// The recovery file: the level of an editor run, kept after every change as one level record,
// so that a level thrown away (no save, Ctrl-C, a closed terminal, kill -9, a power cut) can be
// opened again. One per level file, in the platform's folder for such state; beside it a file
// with the level file's absolute path, so that a file found is known to be that level file's.
// Each copy is written to a temporary file, flushed to the disk and renamed over the last one,
// so at any moment the previous or the new copy is there whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "storage/level_data.h"

// Where the recovery file of `level_file` (a path in the platform's own form) is kept; empty
// when the platform names no folder for it (no HOME, no LOCALAPPDATA).
std::filesystem::path recovery_path(const std::string& level_file);

// The level kept for `level_file`, if there is one.
std::optional<LevelData> recovery_load(const std::string& level_file);

// Writes the levels it is offered into their recovery files on a thread of its own, so that an
// editor frame only hands a copy over. Of levels offered while one is being written only the
// newest is written next. Failures are remembered, never shown.
class RecoveryWriter {
 public:
  RecoveryWriter();
  ~RecoveryWriter();  // waits for the last write
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  void offer(const std::string& level_file, const LevelData& level);
  // Waits until every level offered so far is in its file (or failed).
  void flush();
  bool last_failed() const;
  std::uint64_t files_written() const;
  std::uint64_t levels_offered() const;

 private:
  struct State;
  State* state_;
};

// The writer of this process.
RecoveryWriter& recovery_writer();

// Platform pieces (recovery_posix.cpp, recovery_win32.cpp).
namespace recovery_detail {
// The folder for the program's state (…/quarvelo), or empty.
std::filesystem::path state_folder();
// The level file's path as the platform names it in full.
std::filesystem::path absolute(const std::string& level_file);
// Creates `folder` and its parents as needed, readable by the user alone.
bool make_folder(const std::filesystem::path& folder);
// Replaces `target` with `bytes`: a temporary file beside it, flushed, renamed over it.
bool replace_file(const std::filesystem::path& target, const std::string& bytes);
// The bytes of a path that identify it (the name of its recovery file is made from them).
std::string path_bytes(const std::filesystem::path& path);
}  // namespace recovery_detail
