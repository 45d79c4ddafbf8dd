// Keeps the work of editor runs: after every handled key that changed the level, the level goes
// to this session's recovery file of the level file, and a signal or a closed terminal that ends
// the program writes the last change first; a run that ends through its dialog takes the file
// away again, except a run on a recovered level that was neither saved nor thrown away: its file
// stays for a later run. At the end of a run the level stays in memory for the level list, as do
// the levels that sessions which did not end (or kept) left, found when a run starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "level/level_data.h"
#include "storage/recovery.h"
#include "workbench/mode.h"

struct FrameChange;

// The recovered level that `edit --recover` opened: the N-th of how many, last changed when.
struct RecoveryOpened {
  std::size_t number = 0, count = 0;
  std::int64_t changed = 0;
};

class LevelRecovery : private con::EndingHook {
 public:
  // Keeps the runs' work in the recovery files of `level_file`, the file that saves go to.
  explicit LevelRecovery(std::string level_file);
  ~LevelRecovery();
  LevelRecovery(const LevelRecovery&) = delete;
  LevelRecovery& operator=(const LevelRecovery&) = delete;

  // Its steps in an editor run (see editor_run.h), called by the workbench.
  void run_start();
  void input_read();  // the frame read a key or a mouse event
  void frame_end(const FrameChange& change);
  void run_end();
  // The save dialog has ended, whatever its answer: the session's recovery file is taken away,
  // unless the run holds a recovered level that the dialog neither saved nor was told to throw
  // away (let_go): that file stays, marked as kept.
  void dialog_end();
  // The run's level was saved, or the user chose to throw the recovered level away.
  void let_go() { let_go_ = true; }
  // Whether this run opened a recovered level, whose file the dialog must not lose unasked.
  bool holds_recovered() const { return holds_recovered_; }
  // The record the level being edited came from, kept with it in the recovery file.
  void set_origin(const std::optional<LevelOrigin>& origin);
  // The next run opens the recovered level that `edit --recover` put into the level state (and
  // already into this session's file): its notice says so instead.
  void opened_recovered(const RecoveryOpened& opened);

  // The level of the previous editor run as that run ended, or null.
  const LevelData* previous_run_level() const { return previous_ ? &*previous_ : nullptr; }
  // The newest level that the recovery files held when this run began, or null.
  const LevelData* recovered_level() const { return recovered_.empty() ? nullptr : &recovered_.front().level; }
  // All of them, the newest first.
  const std::vector<RecoveredLevel>& recovered_levels() const { return recovered_; }
  // What the status line says first in a run that found recovered levels, or "": that sessions
  // did not end, when the last change was made and how to get it back.
  std::string notice() const;
  // The level list has put `level` into the level state. When it is one of the recovered levels,
  // it is kept in this session's recovery file and the file it came from is taken away; returns
  // the record it had come from, if any, as the level's origin from now on.
  std::optional<LevelOrigin> level_opened(const LevelData* level);

 private:
  // A signal or a closed terminal ends the program.
  void on_ending(bool own_thread) override;

  std::string level_file_;
  LevelData last_kept_;  // the level as last handed over (or as the run began)
  bool key_seen_ = false;
  std::optional<LevelData> previous_;
  std::vector<RecoveredLevel> recovered_;
  bool in_run_ = false;  // between the start of a run and the end of its dialog
  RecordOrigin origin_;  // the record the level being edited came from
  bool has_file_ = false;  // this run has handed a level to its file
  bool holds_recovered_ = false;
  bool let_go_ = false;
  std::optional<RecoveryOpened> opened_;  // for the run about to start, or running
};
