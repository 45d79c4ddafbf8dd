// The recovery files: the level of each editor session, kept after every change as one level
// record, so that a level thrown away (Ctrl-C, a closed terminal, kill -9, a power cut) can be
// opened again. One per level file and session (the process: its id and start time), in the
// platform's folder for such state, so that two editors on one level file, or a crash and the
// next session, never write over each other's. Beside each, a file with the level file's
// absolute path (so that a file found is known to be that level file's) and a lock file that
// the session holds while it runs: a recovery file whose lock nobody holds was left by a
// session that did not end, or by one whose user chose to keep the level for later (the path
// file then says so). The path file also names the record of the level file that the level came
// from, when it came from one. Each copy is written to a temporary file, flushed to the disk and
// renamed over the last one, so at any moment the previous or the new copy is there whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/level_data.h"

// Where this session's recovery file of `level_file` (a path in the platform's own form) is
// kept; empty when the platform names no folder for it (no HOME, no LOCALAPPDATA).
std::filesystem::path recovery_path(const std::string& level_file);

// A recovery file is at most this long: a level record is a few kilobytes, and anything longer
// is no recovery file of ours.
inline constexpr std::size_t kRecoveryFileMax = 64 * 1024;

// The record of the level file that a kept level came from: its number and its name (GBK, as
// stored); number 0 for a level of its own.
struct RecordOrigin {
  std::int64_t number = 0;
  std::string name;

  bool operator==(const RecordOrigin&) const = default;
};

// A level that a session which did not end left in its recovery file, or that a session kept
// there for later.
struct RecoveredLevel {
  std::filesystem::path record;  // the recovery file
  std::int64_t changed = 0;      // when it was last written, in seconds since 1970 (UTC)
  LevelData level;
  RecordOrigin origin;
  bool kept = false;  // its session ended and kept it; otherwise the session did not end
};

// The recovery files of `level_file` that sessions which did not end left behind, or kept, the
// newest first. Each is read with a bound, without following a link and without waiting (a fifo or a
// device is passed over); one that cannot be read as a level record is left out, and alone.
std::vector<RecoveredLevel> recovery_orphans(const std::string& level_file);

// The newest of them, if there is one.
std::optional<LevelData> recovery_load(const std::string& level_file);

// Takes away a recovered level's files, once it has been opened or the user discarded it.
void recovery_discard(const RecoveredLevel& orphan);

// A session's normal end for `level_file`: once the writer is done, its recovery file is taken
// away with its lock.
void recovery_end_session(const std::string& level_file);

// Removes the temporary files that sessions killed in the middle of a write left behind, and
// the path and lock files of killed sessions that had not written a record yet.
void recovery_clean_temporaries();

// The local time of `changed` as "2026-12-26 01:02:03".
std::string recovery_time_text(std::int64_t changed);

// Writes the levels it is offered into their recovery files on a thread of its own, so that an
// editor frame only hands a copy over. Of levels offered while one is being written only the
// newest is written next. Failures are remembered, never shown.
class RecoveryWriter {
 public:
  RecoveryWriter();
  ~RecoveryWriter();  // waits for the last write
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // `origin`: the record the level came from, kept beside it.
  void offer(const std::string& level_file, const LevelData& level, const RecordOrigin& origin = {});
  // Waits for the writes offered so far, then takes this session's file of `level_file` away
  // and lets its lock go (until the next offer).
  void end_session(const std::string& level_file);
  // Waits for the writes offered so far, then leaves this session's file of `level_file` for a
  // later run, marked as kept, and lets its lock go: from then on it is offered as a recovered
  // level, to this program's later runs too, and this session's later offers go to a file of
  // their own.
  void keep_session(const std::string& level_file);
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
// The number of this process, for the names of its temporary files.
std::string process_number();
// The bytes of a path that identify it (the name of its recovery file is made from them).
std::string path_bytes(const std::filesystem::path& path);
// This session's name: the process's id and the time it started.
std::string session_name();
// Creates the lock file `lock` and holds its lock until release_lock (or the process ends).
bool hold_lock(const std::filesystem::path& lock);
void release_lock(const std::filesystem::path& lock);
// Whether some running program (this one included) holds the lock of `lock`. A lock file
// that is missing is held by nobody; one that cannot be looked at counts as held.
bool lock_held(const std::filesystem::path& lock);
// The bytes of the regular file at `path` when there are at most `max` of them, with the time
// it was last written: without following a link and without waiting for anything.
std::optional<std::string> read_bounded(const std::filesystem::path& path, std::size_t max,
                                        std::int64_t* changed);
// Takes a file away; false when it could not (a missing file counts as taken away).
bool remove_file(const std::filesystem::path& path);
}  // namespace recovery_detail
