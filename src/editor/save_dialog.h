// The save dialog that follows the last editor frame: asks whether to save, reads a name and
// appends the level to map.txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Saves append to `level_file`: map.txt in the working directory unless a command of the
// program names another, as a path in the platform's own form.
void save_dialog(const std::string& level_file);

// Appends one level record of the current level state to `record`, under `name` (GBK bytes, no
// white space), as storage/level_file.h writes a level.
void save_map(std::string& record, std::string_view name);

// A name typed in advance at the name prompt: the text shown (UTF-8) and the bytes it stands for
// (GBK, as a record holds them). Given back as shown, it is those bytes exactly, whatever they
// are (a control byte or a character GBK lacks is shown as text that stands for it).
struct PresetName {
  std::string shown;
  std::string stored;
};

// What the program's additions do in the dialog. With none (as in the classic program) the
// dialog is exactly its own steps; each step adds nothing unless the additions take it.
class SaveDialogAdditions {
 public:
  // More for the choice prompt's first line, after "1.保存  2.不保存" ("" for nothing), and
  // whether an answer other than 1 is one of those more choices: it saves too, by save_other.
  virtual std::string more_choices() { return {}; }
  virtual bool takes_choice(std::int32_t) { return false; }
  // The name the name prompt starts with, typed in advance and editable (an empty one for none).
  virtual PresetName initial_name() { return {}; }
  // Said before the level is saved under `name_gbk` for `answer` ("" for nothing).
  virtual std::string before_save(std::int32_t, const std::string&) { return {}; }
  // Saves for a more choice: true, or false with the reason.
  virtual bool save_other(std::int32_t, const std::string&, std::string&) { return false; }
  // The level was saved for `answer`; `record` is the number the appended record got in the
  // file (0 for a more choice). What it returns is said before "已保存！" ("" for nothing).
  virtual std::string saved(std::int32_t, std::int64_t) { return {}; }
  // A save failed; "保存失败：" and why are on the screen, and the choice prompt comes again.
  virtual void save_failed() {}
  // Whether `answer` is a more choice that goes back to the editing: when it is, the editor has
  // run again up to its finish key, and the dialog starts afresh below it.
  virtual bool edit_again(std::int32_t) { return false; }
  // The answer leaves without saving: the last word before the dialog ends.
  virtual void leaving() {}

 protected:
  ~SaveDialogAdditions() = default;
};

// The additions of every later dialog; none at start.
extern SaveDialogAdditions* save_dialog_additions;
