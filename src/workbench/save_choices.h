// The save dialog's additions for a level that came from a record: a choice to replace that
// record, the name prompt starting with its name, a note when an appended name is one the file
// holds already, and where the level was saved, for the edit command to say at its end. And for
// every level: after a failed save, a choice to go back to the editor.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <optional>

#include "editor/save_dialog.h"
#include "workbench/mode.h"

// Each step is told where the level being edited came from (`origin`, none for a level of its
// own); the choices stand only for a record of the file that saves go to.
class SaveChoices {
 public:
  // For the dialogs that save to `level_file`.
  explicit SaveChoices(std::string level_file) : level_file_(std::move(level_file)) {}

  // The save dialog's additions (save_dialog.h), joined to it by the workbench.
  std::string more_choices(const std::optional<LevelOrigin>& origin) const;
  bool takes_choice(const std::optional<LevelOrigin>& origin, std::int32_t answer) const;
  PresetName initial_name(const std::optional<LevelOrigin>& origin) const;
  std::string before_save(std::int32_t answer, const std::string& name_gbk) const;
  bool save_other(const std::optional<LevelOrigin>& origin, std::int32_t answer, const std::string& name_gbk,
                  std::string& reason);
  // The level was saved for `answer` (an appended one as record `appended`): saved_where says
  // which record it now is. Returns what the dialog says of it ("" for nothing).
  std::string saved(const std::optional<LevelOrigin>& origin, std::int32_t answer, std::int64_t appended);
  // A dialog starts (again), and a save of it failed: from then on it offers to go back to the
  // editor, by the first number after its other choices.
  void dialog_start() { failed_ = false; }
  void save_failed() { failed_ = true; }
  bool goes_back(const std::optional<LevelOrigin>& origin, std::int32_t answer) const;

  // Where the last save went ("map.txt #7"), "" when nothing was saved.
  const std::string& saved_where() const { return saved_where_; }

 private:
  const LevelOrigin* replaced_record(const std::optional<LevelOrigin>& origin) const;
  // The number that goes back to the editor.
  std::int32_t back_choice(const std::optional<LevelOrigin>& origin) const;

  const std::string level_file_;
  std::string saved_where_;
  bool failed_ = false;
  bool other_names_ = false;  // the last replace left the file's hard links the old file
};
