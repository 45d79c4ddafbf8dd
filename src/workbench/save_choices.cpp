// The save choices. They stand only while the level being edited is a record of the file the
// dialog saves into; otherwise the dialog is the specified one, text for text.
#include "workbench/save_choices.h"

#include <cstdio>
#include <string>

#include "editor/editor_run.h"
#include "editor/level.h"
#include "editor/save_dialog.h"
#include "storage/level_data.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"
#include "workbench/workbench.h"

namespace {

constexpr int kReplace = 3;

Workbench* bench = nullptr;
std::string saved_where;

// The origin, when the level came from a record of the file saves go to.
const LevelOrigin* origin() {
  // Only for the runs of the workbench installed now: a run without one is the classic dialog.
  if (bench == nullptr || editor_hooks.bench != bench || !bench->origin() ||
      bench->origin()->file != save_dialog_file())
    return nullptr;
  return &*bench->origin();
}

// Walks the readable records of the save file: f(number, name).
template <class F>
void each_record(F&& f) {
  std::FILE* in = open_read(save_dialog_file());
  if (in == nullptr) return;
  LevelReader reader(file_source(in), [](const Diagnostic&) {});
  ReadLevel r;
  while (reader.next(r)) f(r.number, r.level.name);
  std::fclose(in);
}

std::string more_choices() {
  const LevelOrigin* o = origin();
  if (o == nullptr) return {};
  return "  " + std::to_string(kReplace) + ".替换 " + name_text(o->name) + " #" + std::to_string(o->record);
}

bool takes_choice(std::int32_t answer) { return answer == kReplace && origin() != nullptr; }

std::string initial_name() {
  const LevelOrigin* o = origin();
  return o == nullptr ? std::string() : name_text(o->name);
}

std::string before_save(std::int32_t answer, const std::string& name_gbk) {
  if (answer != 1) return {};
  std::int64_t same = 0;
  each_record([&](std::int64_t number, const std::string& name) {
    if (name == name_gbk) same = number;
  });
  return same == 0 ? std::string() : "已有同名关卡 #" + std::to_string(same) + "，仍追加为新的关卡";
}

bool save_other(std::int32_t, const std::string& name_gbk, std::string& reason) {
  const LevelOrigin* o = origin();
  if (o == nullptr) return false;
  LevelData level;
  level_capture(level);
  level.name = name_gbk;
  const RewriteResult r = rewrite_replace(o->file, o->record, level, o->name);
  if (!r) reason = r.reason;
  return static_cast<bool>(r);
}

void saved(std::int32_t answer) {
  std::int64_t number = 0;
  std::string name;
  if (answer == kReplace && origin() != nullptr) {
    number = origin()->record;
  }
  // The appended record is the file's last readable one; a replaced one keeps its number.
  each_record([&](std::int64_t n, const std::string& record_name) {
    if (answer != kReplace) number = n;
    if (n == number) name = record_name;
  });
  saved_where = save_dialog_file() + " #" + std::to_string(number);
  // The level is now that record: a later save in this run or the next offers to replace it.
  if (bench != nullptr && number > 0) bench->set_origin(LevelOrigin{save_dialog_file(), number, name});
}

}  // namespace

void save_choices_install(Workbench& b) {
  bench = &b;
  save_dialog_hooks.more_choices = more_choices;
  save_dialog_hooks.takes_choice = takes_choice;
  save_dialog_hooks.initial_name = initial_name;
  save_dialog_hooks.before_save = before_save;
  save_dialog_hooks.save_other = save_other;
  save_dialog_hooks.saved = saved;
}

void save_choices_uninstall(Workbench& b) {
  if (bench != &b) return;
  bench = nullptr;
  save_dialog_hooks = SaveDialogHooks{};
}

const std::string& save_choices_saved_where() { return saved_where; }
