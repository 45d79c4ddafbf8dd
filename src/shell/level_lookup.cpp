// The lookup of a LEVEL argument in a level file and the reading of a whole level file, which
// the read commands (read_commands.cpp), the collection's edits (collection_commands.cpp), edit,
// play and export share, with the one-line messages every command ends a fault with.
#include "shell/level_lookup.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "editor/storage_words.h"
#include "shell/text_out.h"
#include "storage/level_checks.h"
#include "storage/level_reader.h"
#include "storage/read_ahead.h"

using text_out::Stream;

FileRead::FileRead(const std::string& path) : path_(path), shown_(text_out::arg_text(path)) {}

bool FileRead::open() {
  bool not_regular = false;
  file_ = open_read(path_, &not_regular);
  if (file_ == nullptr && not_regular) {
    say_err(trf("无法读取 {1}：不是普通文件（是目录、管道或设备）", {shown_}));
    return false;
  }
  if (file_ == nullptr) return fail();
  return true;
}

FileRead::~FileRead() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileRead::fail() {
  say_err(trf("无法读取 {1}：{2}", {shown_, text_out::last_reason()}));
  return false;
}

void say_err(const std::string& line) { text_out::put(Stream::err, "quarvelo: " + line + "\n"); }

int usage_error(const std::string& what) {
  // TRANSLATORS: {1} is what is wrong with the command line, a whole sentence.
  say_err(trf("{1}（quarvelo --help 显示用法）", {what}));
  return 2;
}

LevelArg level_arg(const std::string& arg) {
  LevelArg a;
  a.raw = arg;
  const std::size_t digits_from = !arg.empty() && arg[0] == '-' ? 1 : 0;
  a.is_number = arg.size() > digits_from &&
                std::all_of(arg.begin() + static_cast<std::ptrdiff_t>(digits_from), arg.end(),
                            [](char c) { return c >= '0' && c <= '9'; });
  if (a.is_number) a.beyond = std::from_chars(arg.data(), arg.data() + arg.size(), a.number).ec != std::errc{};
  a.gbk = text_out::arg_gbk(arg);
  return a;
}

// Finds the level that LEVEL names, reading the file as a stream: what it keeps is the record
// found and the error of the record asked for. Exit status 0 with it in `out`, or 2 after the
// message (a level that breaks the placing rules is refused too: the editor and the field
// drawing take only what placing allows).
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out) {
  std::int64_t want = arg.number;
  auto no_such = [&](const std::string& shown, std::int64_t records) {
    say_err(trn("{1} 中没有第 {2} 个关卡（共 {3} 个）", records, {shown, arg.raw, std::to_string(records)}));
    return 2;
  };
  if (arg.is_number && want < 0 && !arg.beyond) {
    // From the end: one read to count the records, a second to fetch one.
    FileRead count(path);
    if (!count.open()) return 2;
    LevelReader reader(read_ahead_source(file_source(count.file())), nullptr);
    ReadLevel r;
    while (reader.next(r)) {
    }
    if (reader.read_failed()) {
      count.fail();
      return 2;
    }
    if (want < -reader.records()) return no_such(count.shown(), reader.records());
    want = reader.records() + want + 1;
  }
  FileRead in(path);
  if (!in.open()) return 2;
  std::optional<Diagnostic> fault;  // the error of the record asked for, when it is unreadable
  LevelReader* active = nullptr;
  LevelReader reader(read_ahead_source(file_source(in.file())), [&](const Diagnostic& d) {
    if (!d.error) return;
    const std::string* name = active->record_name();
    if (arg.is_number ? !arg.beyond && active->records() == want
                      : name != nullptr && (*name == arg.raw || (arg.gbk && *name == *arg.gbk)))
      fault = d;
  });
  active = &reader;
  bool found = false;
  ReadLevel r;
  // A number is found once; a name may stand again later, so the whole file is read for it.
  while (!(arg.is_number && (found || fault)) && reader.next(r)) {
    if (arg.is_number ? !arg.beyond && r.number == want
                      : (r.level.name == arg.raw || (arg.gbk && r.level.name == *arg.gbk))) {
      out = r;
      found = true;
      fault.reset();  // a newer readable record of the name wins over an older damaged one
    }
  }
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  if (fault) {
    text_out::put(Stream::err, diagnostic_text(in.shown(), *fault) + "\n");
    return 2;
  }
  if (found) {
    if (const std::optional<PlacingFault> why = placing_fault(out.level)) {
      say_err(trf("{1} 的第 {2} 个关卡（第 {3} 行）无法打开：{4}",
                  {in.shown(), std::to_string(out.number), std::to_string(out.line), placing_text(*why)}));
      return 2;
    }
    return 0;
  }
  if (arg.is_number) return no_such(in.shown(), reader.records());
  say_err(trf("{1} 中没有名为 {2} 的关卡", {in.shown(), text_out::arg_text(arg.raw)}));
  return 2;
}

bool exists_as_file(const std::string& path) {
  std::FILE* f = open_read(path);
  if (f != nullptr) {
    std::fclose(f);
    return true;
  }
  return errno != ENOENT;
}

bool file_readable(const std::string& path) {
  FileRead in(path);
  return in.open();
}
