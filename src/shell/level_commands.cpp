// The commands that work on the records of a level file: list, check, show, and the lookup of
// the LEVEL argument that show and edit share. Every fault is one line on standard error; the
// command line (cli.cpp) only parses and dispatches to these.
#include "shell/level_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/screen.h"
#include "editor/editor.h"
#include "editor/level.h"
#include "shell/show.h"
#include "shell/text_out.h"
#include "storage/level_data.h"
#include "storage/level_list.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"

using text_out::Stream;

namespace {

// One read of the whole file with a reader; false (after the message) when it cannot be read.
class FileRead {
 public:
  explicit FileRead(const std::string& path) : path_(path), shown_(text_out::arg_text(path)) {}

  bool open() {
    file_ = open_read(path_);
    if (file_ == nullptr) return fail();
    return true;
  }
  ~FileRead() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool fail() {
    say_err("无法读取 " + shown_ + "：" + text_out::last_reason());
    return false;
  }
  std::FILE* file() const { return file_; }
  const std::string& shown() const { return shown_; }

 private:
  std::string path_;
  std::string shown_;
  std::FILE* file_ = nullptr;
};

std::string pad_left(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, width - con::text_width(text))), ' ') + text;
}

std::string pad_right(const std::string& text, int width) {
  return text + std::string(static_cast<std::size_t>(std::max(0, width - con::text_width(text))), ' ');
}

}  // namespace

void say_err(const std::string& line) { text_out::put(Stream::err, "quarvelo: " + line + "\n"); }

int usage_error(const std::string& what) {
  say_err(what + "（quarvelo --help 显示用法）");
  return 2;
}

LevelArg level_arg(const std::string& arg) {
  LevelArg a;
  a.raw = arg;
  const std::size_t digits_from = !arg.empty() && arg[0] == '-' ? 1 : 0;
  a.is_number = arg.size() > digits_from && arg.size() - digits_from <= 12 &&
                std::all_of(arg.begin() + static_cast<std::ptrdiff_t>(digits_from), arg.end(),
                            [](char c) { return c >= '0' && c <= '9'; });
  if (a.is_number) a.number = std::stoll(arg);
  a.gbk = text_out::arg_gbk(arg);
  return a;
}

// Finds the level that LEVEL names. Exit status 0 with it in `out`, or 2 after the message.
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out) {
  long long want = arg.number;
  if (arg.is_number && want < 0) {
    // From the end: one read to count the records, a second to fetch one.
    FileRead count(path);
    if (!count.open()) return 2;
    LevelReader reader(file_source(count.file()), nullptr);
    ReadLevel r;
    while (reader.next(r)) {
    }
    if (reader.read_failed()) {
      count.fail();
      return 2;
    }
    want = reader.records() + want + 1;
    if (want < 1) {
      say_err(count.shown() + " 中没有第 " + arg.raw + " 个关卡（共 " + std::to_string(reader.records()) + " 个）");
      return 2;
    }
  }
  FileRead in(path);
  if (!in.open()) return 2;
  std::map<int, Diagnostic> faults;  // the error of each unreadable record
  LevelReader* active = nullptr;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    if (d.error) faults.emplace(active->records(), d);
  });
  active = &reader;
  bool found = false;
  ReadLevel r;
  while (reader.next(r)) {
    if (arg.is_number ? r.number == want
                      : (r.level.name == arg.raw || (arg.gbk && r.level.name == *arg.gbk))) {
      out = r;
      found = true;
      if (arg.is_number) break;
    }
  }
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  if (found) return 0;
  if (arg.is_number) {
    const auto fault = faults.find(static_cast<int>(want));
    if (fault != faults.end()) {
      text_out::put(Stream::err, diagnostic_text(in.shown(), fault->second) + "\n");
    } else if (want > reader.records() || want < 1) {
      say_err(in.shown() + " 中没有第 " + arg.raw + " 个关卡（共 " + std::to_string(reader.records()) + " 个）");
    }
    return 2;
  }
  say_err(in.shown() + " 中没有名为 " + text_out::arg_text(arg.raw) + " 的关卡");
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

int run_list(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return 2;
  struct Row {
    int number = 0;
    bool readable = false;
    LevelSummary s;
    std::string name;
  };
  std::vector<Row> rows;
  int errors = 0;
  LevelReader* active = nullptr;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    if (!d.error) return;
    ++errors;
    std::string line = diagnostic_text(in.shown(), d);
    line += '\n';
    text_out::put(Stream::err, line);
    Row unreadable;
    unreadable.number = active->records();
    unreadable.name = "（无法读取）";
    rows.push_back(std::move(unreadable));
  });
  active = &reader;
  ReadLevel r;
  while (reader.next(r)) rows.push_back({r.number, true, summarize(r), name_text(r.level.name)});
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });

  // The newest record of each name supersedes the older ones.
  std::map<std::string, int> newest;
  for (const Row& row : rows)
    if (row.readable) newest[row.s.name] = row.number;

  const std::vector<std::string> heads = {"编号", "名称", "玩家", "敌人", "基地", "钢", "砖", "河", "林"};
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    std::vector<std::string> c = {std::to_string(row.number), row.name};
    if (row.readable) {
      for (int v : {row.s.players, row.s.enemies, row.s.bases, row.s.steel, row.s.brick, row.s.river, row.s.forest})
        c.push_back(std::to_string(v));
      const int by = newest[row.s.name];
      c.push_back(by != row.number ? "已被 " + std::to_string(by) + " 号取代" : "");
    } else {
      c.resize(heads.size() + 1);
    }
    cells.push_back(c);
  }
  std::vector<int> widths;
  for (const std::string& h : heads) widths.push_back(con::text_width(h));
  for (const auto& c : cells)
    for (std::size_t i = 0; i < heads.size(); ++i) widths[i] = std::max(widths[i], con::text_width(c[i]));
  auto line = [&](const std::vector<std::string>& c) {
    std::string out;
    for (std::size_t i = 0; i < heads.size(); ++i) {
      if (i > 0) out += "  ";
      out += i == 1 ? pad_right(c[i], widths[i]) : pad_left(c[i], widths[i]);
    }
    if (c.size() > heads.size() && !c.back().empty()) out += "  " + c.back();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  std::string out = line(heads);
  for (const auto& c : cells) out += line(c);
  text_out::put(Stream::out, out);
  if (!text_out::finish()) return 2;
  return errors > 0 ? 1 : 0;
}

int run_check(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return 2;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    text_out::put(Stream::err, diagnostic_text(in.shown(), d) + "\n");
  });
  ReadLevel r;
  int readable = 0;
  while (reader.next(r)) ++readable;
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  text_out::put(Stream::out, in.shown() + "：" + std::to_string(reader.records()) + " 个关卡（" +
                                 std::to_string(readable) + " 个可读），" + std::to_string(reader.errors()) +
                                 " 个错误，" + std::to_string(reader.warnings()) + " 个警告\n");
  if (!text_out::finish()) return 2;
  return reader.errors() > 0 ? 1 : 0;
}

int run_show(const std::string& path, const std::string& level, const std::string& colour, bool small) {
  const bool terminal = text_out::terminal_takes_sequences();
  bool colours = false;
  if (colour == "always") {
    colours = true;
  } else if (colour == "auto") {
    const char* no_colour = std::getenv("NO_COLOR");
    colours = (no_colour == nullptr || *no_colour == '\0') && terminal;
  }
  ReadLevel r;
  if (const int status = find_level(path, level_arg(level), r); status != 0) return status;
  level_restore(r.level);
  gengxin_bianji();
  // Escape codes go out where a terminal shows them: there each glyph is put on its columns,
  // in colour or not; into a file or pipe only with colours asked for.
  FieldStyle style;
  style.colours = colours;
  style.positioned = terminal || colours;
  style.small = small || field_needs_small(text_out::terminal_columns());
  text_out::put(Stream::out, field_picture(style));
  return text_out::finish() ? 0 : 2;
}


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
  if (const char* refusal = level_name_refusal(gbk)) {
    say_err(std::string(refusal) + "：" + text_out::arg_text(word));
    return std::nullopt;
  }
  return gbk;
}

// How many records the file holds, readable or not; -1 after the message.
std::int64_t count_records(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return -1;
  LevelReader reader(file_source(in.file()), nullptr);
  ReadLevel r;
  while (reader.next(r)) {
  }
  if (reader.read_failed()) {
    in.fail();
    return -1;
  }
  return reader.records();
}

// "第 2 个关卡 beta" for the messages.
std::string level_text(const ReadLevel& r) {
  return "第 " + std::to_string(r.number) + " 个关卡 " + name_text(r.level.name);
}

int rewrite_done(const std::string& path, const RewriteResult& result, const std::string& said) {
  if (!result.ok) {
    say_err("无法改写 " + text_out::arg_text(path) + "：" + result.reason);
    return 2;
  }
  text_out::put(Stream::out, said + "\n");
  return text_out::finish() ? 0 : 2;
}

}  // namespace

int run_rm(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("rm 需要 LEVEL（关卡编号或关卡名）");
  if (args.size() > 2) return usage_error("rm 只要 FILE 和 LEVEL");
  const Words w = split_file(args, 2);
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  return rewrite_done(w.path, rewrite_remove(w.path, r.number, r.level.name),
                      "已从 " + text_out::arg_text(w.path) + " 删除了" + level_text(r));
}

int run_rename(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_error("rename 需要 LEVEL 和 NAME");
  if (args.size() > 3) return usage_error("rename 只要 FILE、LEVEL 和 NAME");
  const Words w = split_file(args, 3);
  const std::optional<std::string> name = name_word(w.rest[1]);
  if (!name) return 2;
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  return rewrite_done(w.path, rewrite_rename(w.path, r.number, *name, r.level.name),
                      "已把" + level_text(r) + " 改名为 " + name_text(*name));
}

int run_mv(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage_error("mv 需要 LEVEL 和 POSITION");
  if (args.size() > 3) return usage_error("mv 只要 FILE、LEVEL 和 POSITION");
  const Words w = split_file(args, 3);
  const LevelArg position = level_arg(w.rest[1]);
  if (!position.is_number || position.number == 0)
    return usage_error("POSITION 应为关卡编号（1 为第一个，-1 为最后一个），而不是 " +
                       text_out::arg_text(w.rest[1]));
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  std::int64_t to = position.number;
  if (to < 0) {
    const std::int64_t total = count_records(w.path);
    if (total < 0) return 2;
    to = total + to + 1;
  }
  return rewrite_done(w.path, rewrite_move(w.path, r.number, to, r.level.name),
                      "已把" + level_text(r) + " 移到第 " + std::to_string(to) + " 个");
}

int run_cp(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("cp 需要 LEVEL（关卡编号或关卡名）");
  if (args.size() > 3) return usage_error("cp 只要 FILE、LEVEL 和 NAME");
  // Two words: FILE LEVEL when a file of the first name exists, else LEVEL NAME.
  Words w = split_file(args, 3);
  if (args.size() == 2 && exists_as_file(args[0])) w = split_file(args, 2);
  std::optional<std::string> name;
  if (w.rest.size() == 2 && !(name = name_word(w.rest[1]))) return 2;
  ReadLevel r;
  if (const int status = find_level(w.path, level_arg(w.rest[0]), r); status != 0) return status;
  LevelData copy = r.level;
  if (name) copy.name = *name;
  std::string record, reason;
  save_level(record, copy);
  if (!append_record(w.path.c_str(), record, reason)) {
    say_err("无法保存到 " + text_out::arg_text(w.path) + "：" + reason);
    return 2;
  }
  const std::int64_t total = count_records(w.path);
  text_out::put(Stream::out, "已把" + level_text(r) + " 复制到 " + text_out::arg_text(w.path) +
                                 (total > 0 ? " #" + std::to_string(total) : std::string()) + "：" +
                                 name_text(copy.name) + "\n");
  return text_out::finish() ? 0 : 2;
}
