// The save dialog that follows the last editor frame: asks whether to save, reads a name and
// appends the level to map.txt.
#pragma once

#include <cstdint>
#include <string>

// Saves append to `level_file`: map.txt in the working directory unless a command of the
// program names another, as a path in the platform's own form.
void save_dialog(const std::string& level_file);

class Workbench;

// What additions may do in the dialog, through the one value that holds them. Every hook may be
// null, and with all of them null (as in the classic program) the dialog is exactly its own
// steps.
struct SaveDialogHooks {
  Workbench* bench = nullptr;
  // More for the choice prompt's first line, after "1.保存  2.不保存" ("" for nothing), and
  // whether an answer other than 1 is one of those more choices: it saves too, by save_other.
  std::string (*more_choices)(Workbench&) = nullptr;
  bool (*takes_choice)(Workbench&, std::int32_t answer) = nullptr;
  // The name the name prompt starts with, typed in advance and editable (UTF-8; "" for none).
  std::string (*initial_name)(Workbench&) = nullptr;
  // Said before the level is saved under `name_gbk` for `answer` ("" for nothing).
  std::string (*before_save)(Workbench&, std::int32_t answer, const std::string& name_gbk) = nullptr;
  // Saves for a more choice: true, or false with the reason.
  bool (*save_other)(Workbench&, std::int32_t answer, const std::string& name_gbk, std::string& reason) = nullptr;
  // The level was saved for `answer`; `record` is the number the appended record got in the
  // file (0 for a more choice). What it returns is said before "已保存！" ("" for nothing).
  std::string (*saved)(Workbench&, std::int32_t answer, std::int64_t record) = nullptr;
};
extern SaveDialogHooks save_dialog_hooks;

