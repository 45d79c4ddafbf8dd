// The save dialog that follows the last editor frame: asks whether to save, reads a name and
// appends the level to map.txt.
#pragma once

#include <cstdint>
#include <string>

// Saves append to `level_file`: map.txt in the working directory unless a command of the
// program names another, as a path in the platform's own form.
void save_dialog(const std::string& level_file);

class Workbench;

// A name typed in advance at the name prompt: the text shown (UTF-8) and the bytes it stands for
// (GBK, as a record holds them). Given back as shown, it is those bytes exactly, whatever they
// are (a control byte or a character GBK lacks is shown as text that stands for it).
struct PresetName {
  std::string shown;
  std::string stored;
};

// What additions may do in the dialog, through the one value that holds them. Every hook may be
// null, and with all of them null (as in the classic program) the dialog is exactly its own
// steps.
struct SaveDialogHooks {
  Workbench* bench = nullptr;
  // More for the choice prompt's first line, after "1.保存  2.不保存" ("" for nothing), and
  // whether an answer other than 1 is one of those more choices: it saves too, by save_other.
  std::string (*more_choices)(Workbench&) = nullptr;
  bool (*takes_choice)(Workbench&, std::int32_t answer) = nullptr;
  // The name the name prompt starts with, typed in advance and editable (an empty one for none).
  PresetName (*initial_name)(Workbench&) = nullptr;
  // Said before the level is saved under `name_gbk` for `answer` ("" for nothing).
  std::string (*before_save)(Workbench&, std::int32_t answer, const std::string& name_gbk) = nullptr;
  // Saves for a more choice: true, or false with the reason.
  bool (*save_other)(Workbench&, std::int32_t answer, const std::string& name_gbk, std::string& reason) = nullptr;
  // The level was saved for `answer`; `record` is the number the appended record got in the
  // file (0 for a more choice). What it returns is said before "已保存！" ("" for nothing).
  std::string (*saved)(Workbench&, std::int32_t answer, std::int64_t record) = nullptr;
  // A save failed; "保存失败：" and why are on the screen, and the choice prompt comes again.
  void (*save_failed)(Workbench&) = nullptr;
  // Whether `answer` is a more choice that goes back to the editing: when it is, the editor has
  // run again up to its finish key, and the dialog starts afresh below it.
  bool (*edit_again)(Workbench&, std::int32_t answer) = nullptr;
  // The answer leaves without saving: the last word before the dialog ends.
  void (*leaving)(Workbench&) = nullptr;
};
extern SaveDialogHooks save_dialog_hooks;

