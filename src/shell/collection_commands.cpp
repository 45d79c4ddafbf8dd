// The commands that change the collection of levels in a level file: rm, rename and mv rewrite
// the file (storage/rewrite.h), cp appends a copy as the save dialog saves. Each finds its level
// with the shared lookup (level_lookup.h); every fault is one line on standard error.
#include "shell/collection_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "editor/storage_words.h"
#include "level/level_data.h"
#include "shell/level_lookup.h"
#include "shell/text_out.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_list.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/read_ahead.h"
#include "storage/rewrite.h"

using text_out::Stream;

namespace {

// The file a command changes and the words after it: the first of `count_with_file` words is
// FILE; with one fewer, FILE is map.txt.
struct Words {
  std::string path = "map.txt";
  std::vector<std::string> rest;
};

Words split_file(const std::vector<std::string>& args, std::size_t count_with_file) {
  Words w;
  w.rest = args;
  if (args.size() == count_with_file) {
    w.path = args[0];
    w.rest.erase(w.rest.begin());
  }
  return w;
}

// A NAME word as the GBK bytes a name line holds; nothing after the message.
std::optional<std::string> name_word(const std::string& word) {
  std::optional<std::string> gbk = text_out::arg_gbk(word);
  if (const StorageFault refusal = level_name_refusal(gbk); refusal != StorageFault::none) {
    // An empty word has nothing to show after the reason.
    // TRANSLATORS: {1} is why the name is refused, {2} the name.
    const std::string why = storage_text(refusal);
    say_err(word.empty() ? why : trf("{1}：{2}", {why, text_out::arg_text(word)}));
    return std::nullopt;
  }
  return gbk;
}

// How many records the file holds, readable or not; -1 after the message.
std::int64_t count_records(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return -1;
  LevelReader reader(read_ahead_source(file_source(in.file())), nullptr);
  ReadLevel r;
  while (reader.next(r)) {
  }
  if (reader.read_failed()) {
    in.fail();
    return -1;
  }
  return reader.records();
}

int rewrite_done(const std::string& path, const RewriteResult& result, const std::string& said) {
  if (!result.ok) {
    say_err(trf("无法改写 {1}：{2}", {text_out::arg_text(path), storage_text(result.reason)}));
    return 2;
  }
  text_out::put(Stream::out, said + "\n");
  // The new file takes this name alone: a hard link to the old one still shows the old content.
  if (result.other_names)
    text_out::put(Stream::out, trf("注意：{1} 的其他硬链接仍是改动前的内容", {text_out::arg_text(path)}) + "\n");
  return text_out::finish() ? 0 : 2;
}

}  // namespace

int run_rm(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error(tr("rm 需要 LEVEL（关卡编号或关卡名）"));
  if (args.size() > 2) return usage_error(tr("rm 只要 FILE 和 LEVEL"));
  const Words w = split_file(args, 2);
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  return rewrite_done(w.path, rewrite_remove(w.path, r.number, r.level.name),
                      trf("已从 {1} 删除了第 {2} 个关卡 {3}",
                          {text_out::arg_text(w.path), std::to_string(r.number), name_text(r.level.name)}));
}

int run_rename(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_error(tr("rename 需要 LEVEL 和 NAME"));
  if (args.size() > 3) return usage_error(tr("rename 只要 FILE、LEVEL 和 NAME"));
  const Words w = split_file(args, 3);
  const std::optional<std::string> name = name_word(w.rest[1]);
  if (!name) return 2;
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  return rewrite_done(w.path, rewrite_rename(w.path, r.number, *name, r.level.name),
                      trf("已把第 {1} 个关卡 {2} 改名为 {3}",
                          {std::to_string(r.number), name_text(r.level.name), name_text(*name)}));
}

int run_mv(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_error(tr("mv 需要 LEVEL 和 POSITION"));
  if (args.size() > 3) return usage_error(tr("mv 只要 FILE、LEVEL 和 POSITION"));
  const Words w = split_file(args, 3);
  const LevelArg position = level_arg(w.rest[1]);
  if (!position.is_number || position.number == 0)
    return usage_error(
        trf("POSITION 应为关卡编号（1 为第一个，-1 为最后一个），而不是 {1}", {text_out::arg_text(w.rest[1])}));
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  std::int64_t to = position.number;
  if (to < 0) {
    const std::int64_t total = count_records(w.path);
    if (total < 0) return 2;
    to = total + to + 1;
    // Counted from the end, a position before the first is named as the user gave it.
    if (to < 1) {
      RewriteResult refused;
      refused.reason = {StorageFault::no_position, position.number, total};
      return rewrite_done(w.path, refused, "");
    }
  }
  return rewrite_done(w.path, rewrite_move(w.path, r.number, to, r.level.name),
                      trf("已把第 {1} 个关卡 {2} 移到第 {3} 个",
                          {std::to_string(r.number), name_text(r.level.name), std::to_string(to)}));
}

int run_cp(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error(tr("cp 需要 LEVEL（关卡编号或关卡名）"));
  if (args.size() > 3) return usage_error(tr("cp 只要 FILE、LEVEL 和 NAME"));
  // Two words: FILE LEVEL when a file of the first name exists, else LEVEL NAME.
  Words w = split_file(args, 3);
  if (args.size() == 2 && exists_as_file(args[0])) w = split_file(args, 2);
  std::optional<std::string> name;
  if (w.rest.size() == 2 && !(name = name_word(w.rest[1]))) return 2;
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  LevelData copy = r.level;
  if (name) copy.name = *name;
  std::string record;
  StorageReason reason;
  save_level(record, copy);
  // A copy is saved as the save dialog saves: the end of a cut-off last record mended, the
  // record read back, and its number counted while the file is locked.
  RecordAppendNotes notes;
  const std::string shown = text_out::arg_text(w.path);
  if (!append_level_record(w.path.c_str(), record, reason, notes)) {
    say_err(trf("无法保存到 {1}：{2}", {shown, storage_text(reason)}));
    return 2;
  }
  if (notes.tail_damaged)
    text_out::put(Stream::out, trf("注意：{1} 的最后一条记录已损坏，新的记录另起一行保存", {shown}) + "\n");
  text_out::put(Stream::out, trf("已把第 {1} 个关卡 {2} 复制到 {3} #{4}：{5}",
                                 {std::to_string(r.number), name_text(r.level.name), shown,
                                  std::to_string(notes.number), name_text(copy.name)}) +
                                 "\n");
  return text_out::finish() ? 0 : 2;
}
