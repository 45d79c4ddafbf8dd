// The save dialog: the choice prompt, the name prompt and the save into map.txt. The prompts
// read typed lines the way formatted input reads a console: a number or a word at a time, with
// the rest of the line kept for the next read, in this dialog or the next one; only the line of
// a name taken is dropped with it.
#include "editor/save_dialog.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/encoding.h"
#include "editor/storage_words.h"
#include "level/level_data.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_name.h"

namespace {

// What was typed and not read yet (`pending`: the rest of one line, with its line end) and
// whether the output position is at column 0 of a line nothing was written on yet (the echo of
// Enter leaves it there; otherwise the dialog's next message starts a line of its own) are the
// console's: its input outlives the dialog.
bool& at_line_start() { return con::line_reading().at_line_start; }

void say(const std::string& text) {
  con::print(text);
  at_line_start() = !text.empty() && text.back() == '\n';
}

void start_line() {
  if (!at_line_start()) say("\n");
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space, reading further lines as needed; false at end of input.
bool skip_blanks() {
  std::string& pending = con::line_reading().unread;
  for (;;) {
    const auto first = std::find_if_not(pending.begin(), pending.end(), is_blank);
    pending.erase(pending.begin(), first);
    if (!pending.empty()) return true;
    std::string line;
    if (!con::read_line(line)) return false;
    pending = line + '\n';
    at_line_start() = true;
  }
}

// The choice prompt, the cursor put back between its brackets.
std::string choose_prompt() {
  // TRANSLATORS: slot dialog_line
  return std::string(tr("请选择[ ]")) + "\b\b";
}

enum class Read { ok, not_a_number, end };

// Reads a number as "%d" does: optional sign and digits, held in the 32-bit range.
Read read_number(std::int32_t& value) {
  std::string& pending = con::line_reading().unread;
  if (!skip_blanks()) return Read::end;
  std::size_t i = 0;
  const bool negative = pending[0] == '-';
  if (pending[0] == '+' || pending[0] == '-') ++i;
  if (i >= pending.size() || pending[i] < '0' || pending[i] > '9') return Read::not_a_number;
  std::int64_t magnitude = 0;
  for (; i < pending.size() && pending[i] >= '0' && pending[i] <= '9'; ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (pending[i] - '0'), INT64_C(1) << 31);
  }
  pending.erase(0, i);
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(signed_value, INT32_MIN, INT32_MAX));
  return Read::ok;
}

// Reads one word as "%s" does; false at end of input.
bool read_word(std::string& word) {
  std::string& pending = con::line_reading().unread;
  if (!skip_blanks()) return false;
  std::size_t end = 0;
  while (end < pending.size() && !is_blank(pending[end])) ++end;
  word = pending.substr(0, end);
  pending.erase(0, end);
  return true;
}

// Asks the choice prompt until a number comes; false at end of input.
bool ask_choice(std::int32_t& answer) {
  std::string& pending = con::line_reading().unread;
  const std::string more = save_dialog_additions ? save_dialog_additions->more_choices() : std::string();
  // The answers stay the numbers whatever the language; the prompt's cursor goes back between
  // the brackets the text ends with.
  // TRANSLATORS: slot dialog_line
  say(tr("1.保存  2.不保存") + more + "\n" + choose_prompt());
  for (;;) {
    const Read r = read_number(answer);
    if (r == Read::ok) return true;
    if (r == Read::end) return false;
    pending.clear();
    start_line();
    say(choose_prompt());
  }
}

enum class Name { ok, end, failed };

// Asks the name prompt until a name fits the record. `failed` when the system could not
// convert the name at all (for want of resources, not for the name's characters): `failure`
// is then its reason, and the save fails as a failed write does.
Name ask_name(std::string& name_gbk, std::string& failure) {
  std::string& pending = con::line_reading().unread;
  for (;;) {
    // TRANSLATORS: slot dialog_line
    say(tr("请输入地图名："));
    // A name to start from is typed in advance, where the prompt reads a new line for the name.
    const bool line_read = std::all_of(pending.begin(), pending.end(), is_blank);
    PresetName preset;
    if (line_read && save_dialog_additions) {
      preset = save_dialog_additions->initial_name();
      con::preset_line(preset.shown);
    }
    std::string word;
    const bool got = read_word(word);
    if (line_read && save_dialog_additions) con::preset_line("");
    if (!got) return Name::end;
    // The name typed in advance, kept as it was: its own bytes, not the text that showed them.
    const bool kept = !preset.shown.empty() && word == preset.shown;
    const std::optional<std::string> gbk =
        kept ? std::optional<std::string>(preset.stored)
        : word.find('\0') == std::string::npos ? con::utf8_to_gbk_checked(word, failure)
                                                : std::nullopt;
    if (!gbk && !failure.empty()) return Name::failed;
    const StorageFault refusal = level_name_refusal(gbk);
    if (refusal == StorageFault::none) {
      name_gbk = *gbk;
      // A name is one word: the rest of its line is dropped, so that it cannot answer the next
      // prompt (a "2" left there would leave the next dialog without saving), and the user is
      // told that the name was cut.
      const bool cut = std::any_of(pending.begin(), pending.end(), [](char c) { return !is_blank(c); });
      pending.clear();
      if (cut) {
        start_line();
        // TRANSLATORS: slot dialog_line {1}=30
        say(trf("只取第一个词：{1}", {word}) + "\n");
      }
      return Name::ok;
    }
    pending.clear();
    start_line();
    say(storage_text(refusal) + "\n");
  }
}

}  // namespace

SaveDialogAdditions* save_dialog_additions = nullptr;

void save_map(std::string& record, std::string_view name) {
  LevelData level;
  level_capture(level);
  level.name = name;
  save_level(record, level);
}

void save_dialog(const std::string& level_file) {
  for (;;) {
    std::int32_t answer = 0;
    if (!ask_choice(answer)) return;
    if (answer != 1 && save_dialog_additions && save_dialog_additions->edit_again(answer)) continue;
    const bool other = answer != 1 && save_dialog_additions && save_dialog_additions->takes_choice(answer);
    if (answer != 1 && !other) {
      if (save_dialog_additions) save_dialog_additions->leaving();
      return;
    }
    std::string name, reason;
    const Name got = ask_name(name, reason);
    if (got == Name::end) return;
    if (got == Name::ok) {
      if (save_dialog_additions) {
        const std::string note = save_dialog_additions->before_save(answer, name);
        if (!note.empty()) {
          start_line();
          say(note + "\n");
        }
      }
      std::string record;
      RecordAppendNotes notes;
      bool saved = false;
      if (other) {
        saved = save_dialog_additions->save_other(answer, name, reason);
      } else {
        save_map(record, name);
        StorageReason failure;
        saved = append_level_record(level_file.c_str(), record, failure, notes);
        if (!saved) reason = storage_text(failure);
      }
      // Said of a record that is in the file; a failed save leaves the file as it was.
      if (saved && notes.tail_damaged) {
        start_line();
        // TRANSLATORS: slot dialog_line {1}=7
        say(trf("注意：{1} 的最后一条记录已损坏，新的记录另起一行保存", {level_file}) + "\n");
      }
      if (saved) {
        const std::string note =
            save_dialog_additions ? save_dialog_additions->saved(answer, notes.number) : std::string();
        if (!note.empty()) {
          start_line();
          say(note + "\n");
        }
        // TRANSLATORS: slot dialog_line
        say(tr("已保存！"));
        con::pause_ms(1000);
        return;
      }
    }
    start_line();
    // TRANSLATORS: slot dialog_line {1}=40
    say(trf("保存失败：{1}", {reason}) + "\n");
    if (save_dialog_additions) save_dialog_additions->save_failed();
  }
}
