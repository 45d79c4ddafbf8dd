// The save choices. They stand only while the level being edited is a record of the file the
// dialog saves into; otherwise the dialog is the specified one, text for text.
#include "workbench/save_choices.h"

#include <cstdio>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "editor/editor_run.h"
#include "editor/storage_words.h"
#include "level/level.h"
#include "level/level_data.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"
#include "workbench/mode.h"

namespace {

constexpr int kReplace = 3;

// Walks the readable records of the level file: f(number, name).
template <class F>
void each_record(const std::string& level_file, F&& f) {
  std::FILE* in = open_read(level_file);
  if (in == nullptr) return;
  LevelReader reader(file_source(in), [](const Diagnostic&) {});
  ReadLevel r;
  while (reader.next(r)) f(r.number, r.level.name);
  std::fclose(in);
}

}  // namespace

// The origin, when the level came from a record of the file saves go to.
const LevelOrigin* SaveChoices::replaced_record(const std::optional<LevelOrigin>& origin) const {
  // Only while a workbench joins the editor runs: a run without one has the classic dialog.
  if (editor_additions == nullptr || !origin || origin->file != level_file_) return nullptr;
  return &*origin;
}

std::int32_t SaveChoices::back_choice(const std::optional<LevelOrigin>& origin) const {
  return replaced_record(origin) != nullptr ? kReplace + 1 : kReplace;
}

std::string SaveChoices::more_choices(const std::optional<LevelOrigin>& origin) const {
  std::string more;
  if (const LevelOrigin* o = replaced_record(origin))
    // TRANSLATORS: slot save_choice {1}=1 {2}=20 {3}=4
    more = trf("  {1}.替换 {2} #{3}", {std::to_string(kReplace), name_text(o->name), std::to_string(o->record)});
  // Only while a workbench joins the runs, as for the replace choice.
  // TRANSLATORS: slot save_choice {1}=1
  if (failed_ && editor_additions != nullptr) more += trf("  {1}.返回编辑", {std::to_string(back_choice(origin))});
  return more;
}

bool SaveChoices::goes_back(const std::optional<LevelOrigin>& origin, std::int32_t answer) const {
  return failed_ && editor_additions != nullptr && answer == back_choice(origin);
}

bool SaveChoices::takes_choice(const std::optional<LevelOrigin>& origin, std::int32_t answer) const {
  return answer == kReplace && replaced_record(origin) != nullptr;
}

PresetName SaveChoices::initial_name(const std::optional<LevelOrigin>& origin) const {
  const LevelOrigin* o = replaced_record(origin);
  if (o == nullptr) return {};
  return {name_text(o->name), o->name};
}

std::string SaveChoices::before_save(std::int32_t answer, const std::string& name_gbk) const {
  if (answer != 1) return {};
  std::int64_t same = 0;
  each_record(level_file_, [&](std::int64_t number, const std::string& name) {
    if (name == name_gbk) same = number;
  });
  // TRANSLATORS: slot status {1}=4
  return same == 0 ? std::string() : trf("已有同名关卡 #{1}，仍追加为新的关卡", {std::to_string(same)});
}

bool SaveChoices::save_other(const std::optional<LevelOrigin>& origin, std::int32_t, const std::string& name_gbk,
                             std::string& reason) {
  const LevelOrigin* o = replaced_record(origin);
  if (o == nullptr) return false;
  LevelData level;
  level_capture(level);
  level.name = name_gbk;
  const RewriteResult r = rewrite_replace(o->file, o->record, level, o->name);
  if (!r) reason = storage_text(r.reason);
  other_names_ = r.other_names;
  return static_cast<bool>(r);
}

std::string SaveChoices::saved(const std::optional<LevelOrigin>& origin, std::int32_t answer, std::int64_t appended) {
  // The append counted the records while it held the lock: a count made now could take in
  // records that other programs have saved since.
  std::int64_t number = appended;
  if (answer == kReplace) {
    if (const LevelOrigin* o = replaced_record(origin)) number = o->record;  // it keeps its number
  }
  saved_where_ = level_file_ + " #" + std::to_string(number);
  // The replace wrote a new file under this name only: a hard link still holds the old one.
  if (answer != kReplace || !other_names_) return {};
  // TRANSLATORS: slot status {1}=20
  return trf("注意：{1} 的其他硬链接仍是改动前的内容", {level_file_});
}
