// The save dialog's additions for a level that came from a record: a choice to replace that
// record, the name prompt starting with its name, a note when an appended name is one the file
// holds already, and where the level was saved, for the edit command to say at its end.
#pragma once

#include <cstdint>
#include <string>

class ModeHost;
struct LevelOrigin;

class SaveChoices {
 public:
  // For the dialogs after the runs of `host`, which knows where the level being edited came
  // from and the level file that saves go to.
  explicit SaveChoices(ModeHost& host) : host_(host) {}

  // The save dialog's hooks (save_dialog.h), joined to it by the workbench.
  std::string more_choices() const;
  bool takes_choice(std::int32_t answer) const;
  std::string initial_name() const;
  std::string before_save(std::int32_t answer, const std::string& name_gbk) const;
  bool save_other(std::int32_t answer, const std::string& name_gbk, std::string& reason);
  void saved(std::int32_t answer);

  // Where the last save went ("map.txt #7"), "" when nothing was saved.
  const std::string& saved_where() const { return saved_where_; }

 private:
  const LevelOrigin* origin() const;

  ModeHost& host_;
  std::string saved_where_;
};
