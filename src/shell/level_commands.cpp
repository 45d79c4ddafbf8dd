// The commands that work on the records of a level file: list, check, show, and the lookup of
// the LEVEL argument that show and edit share. Every fault is one line on standard error; the
// command line (cli.cpp) only parses and dispatches to these.
#include "shell/level_commands.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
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
#include "storage/digest.h"
#include "storage/level_checks.h"
#include "storage/level_data.h"
#include "storage/level_list.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"
#include "workbench/playable.h"

using text_out::Stream;

namespace {

// One read of the whole file with a reader; false (after the message) when it cannot be read.
class FileRead {
 public:
  explicit FileRead(const std::string& path) : path_(path), shown_(text_out::arg_text(path)) {}

  bool open() {
    bool not_regular = false;
    file_ = open_read(path_, &not_regular);
    if (file_ == nullptr && not_regular) {
      say_err("无法读取 " + shown_ + "：不是普通文件（是目录、管道或设备）");
      return false;
    }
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

// The diagnostics of one read of a file on standard error, gathered into large writes: the
// first kDiagnosticsShown of them, then only counted, as a compiler stops listing its errors,
// unless all of them are asked for; finish() then says how many more there were.
class DiagnosticsOut {
 public:
  static constexpr std::int64_t kDiagnosticsShown = 200;
  DiagnosticsOut(const std::string& shown, bool all) : shown_(shown), all_(all) {}
  void put(const Diagnostic& d) { put(diagnostic_text(shown_, d), d.error ? kind::error : kind::warning); }
  // A line of the same form that the caller made (the playability findings).
  enum class kind { error, warning, note };
  void put(const std::string& line, kind k) {
    if (all_ || written_ < kDiagnosticsShown) {
      ++written_;
      text_out::put(Stream::err, line + "\n");
    } else {
      ++(k == kind::error ? more_errors_ : k == kind::warning ? more_warnings_ : more_notes_);
    }
  }
  void finish() {
    if (more_errors_ + more_warnings_ + more_notes_ > 0) {
      std::string more = more_errors_ > 0 ? std::to_string(more_errors_) + " 个错误" : "";
      if (more_warnings_ > 0) more += (more.empty() ? "" : "和 ") + std::to_string(more_warnings_) + " 个警告";
      if (more_notes_ > 0) more += (more.empty() ? "" : "和 ") + std::to_string(more_notes_) + " 条注意";
      text_out::put(Stream::err, shown_ + ": 还有 " + more + "未列出（check --all 列出全部）\n");
    }
    text_out::release(Stream::err);
  }

 private:
  text_out::Held held_{Stream::err};
  std::string shown_;
  bool all_;
  std::int64_t written_ = 0, more_errors_ = 0, more_warnings_ = 0, more_notes_ = 0;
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
    say_err(shown + " 中没有第 " + arg.raw + " 个关卡（共 " + std::to_string(records) + " 个）");
    return 2;
  };
  if (arg.is_number && want < 0 && !arg.beyond) {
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
    if (want < -reader.records()) return no_such(count.shown(), reader.records());
    want = reader.records() + want + 1;
  }
  FileRead in(path);
  if (!in.open()) return 2;
  std::optional<Diagnostic> fault;  // the error of the record asked for, when it is unreadable
  LevelReader* active = nullptr;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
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
    if (const std::optional<std::string> why = placing_fault(out.level)) {
      say_err(in.shown() + " 的第 " + std::to_string(out.number) + " 个关卡（第 " + std::to_string(out.line) +
              " 行）无法打开：" + *why);
      return 2;
    }
    return 0;
  }
  if (arg.is_number) return no_such(in.shown(), reader.records());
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

// A 64-bit digest of a name, for telling which record of a name is the newest without keeping
// the names themselves.
std::uint64_t name_digest(std::string_view name) { return digest_bytes(name); }

// The table is written as the file is read. The first read finds the width of each column and
// the newest record of each name, and keeps the rows, as text, while they take up to 8 MB (some
// 10^5 rows); a file of more rows is read a second time to write them. What stays in memory is
// one record, those rows and 16 bytes for each readable record, whatever the file holds.
int run_list(const std::string& path) {
  const std::vector<std::string> heads = {"编号", "名称", "玩家", "敌人", "基地", "钢", "砖", "河", "林"};
  // Calls `row` with the cells of each record, in the file's order; the last cell is the mark.
  text_out::Held held_out(Stream::out);
  auto each_row = [&](bool report, std::int64_t& errors, auto&& row) {
    FileRead in(path);
    if (!in.open()) return false;
    DiagnosticsOut diagnostics(in.shown(), false);
    LevelReader* active = nullptr;
    LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
      if (!d.error) return;
      ++errors;
      if (report) diagnostics.put(d);
      const std::string* name = active->record_name();
      std::vector<std::string> c(heads.size() + 1);
      c[0] = std::to_string(active->records());
      c[1] = (name != nullptr ? name_text(*name) : "") + "（无法读取）";
      row(c, nullptr);
    });
    active = &reader;
    ReadLevel r;
    while (reader.next(r)) {
      const LevelSummary s = summarize(r);
      std::vector<std::string> c = {std::to_string(r.number), name_text(r.level.name)};
      for (int v : {s.players, s.enemies, s.bases, s.steel, s.brick, s.river, s.forest}) c.push_back(std::to_string(v));
      c.emplace_back();
      row(c, &r);
    }
    diagnostics.finish();
    if (reader.read_failed()) return in.fail();
    return true;
  };

  std::vector<int> widths;
  for (const std::string& h : heads) widths.push_back(con::text_width(h));
  std::vector<std::pair<std::uint64_t, std::int64_t>> newest;  // name digest, record number
  // The rows of the table, kept while they take up to kHeldBytes: each row's cells one after
  // the other, apart by a zero byte, in pieces of 1 MB that never move once made (so that
  // keeping them never needs the room of two copies).
  struct HeldRow {
    std::uint32_t piece = 0, at = 0;  // its first cell: in which piece of `cells`, and where
    std::uint64_t digest = 0;
    std::int64_t number = 0;  // 0 for an unreadable record
  };
  constexpr std::size_t kHeldBytes = std::size_t{8} << 20, kPiece = std::size_t{1} << 20;
  std::deque<HeldRow> held;
  std::vector<std::string> cells;
  std::size_t held_bytes = 0;
  bool all_held = true;
  std::int64_t errors = 0;
  const bool measured = each_row(true, errors, [&](std::vector<std::string>& c, const ReadLevel* r) {
    for (std::size_t i = 0; i < heads.size(); ++i) widths[i] = std::max(widths[i], con::text_width(c[i]));
    const std::uint64_t digest = r != nullptr ? name_digest(r->level.name) : 0;
    if (r != nullptr) newest.emplace_back(digest, r->number);
    std::size_t size = 0;
    for (const std::string& cell : c) size += cell.size() + 1;
    if (all_held && held_bytes + size + sizeof(HeldRow) > kHeldBytes) {
      all_held = false;
      std::deque<HeldRow>().swap(held);
      std::vector<std::string>().swap(cells);
    }
    if (!all_held) return;
    if (cells.empty() || cells.back().size() + size > kPiece) {
      cells.emplace_back();
      cells.back().reserve(std::max(kPiece, size));
    }
    std::string& piece = cells.back();
    held.push_back({static_cast<std::uint32_t>(cells.size() - 1), static_cast<std::uint32_t>(piece.size()), digest,
                    r != nullptr ? r->number : 0});
    for (const std::string& cell : c) {
      piece += cell;
      piece += '\0';
    }
    held_bytes += size + sizeof(HeldRow);
  });
  if (!measured) return 2;
  // The newest record of each name supersedes the older ones: the last of each digest.
  std::sort(newest.begin(), newest.end());
  auto mark = [&](std::vector<std::string>& c, std::uint64_t digest, std::int64_t number) {
    if (number == 0) return;
    auto it = std::upper_bound(newest.begin(), newest.end(), std::pair{digest, INT64_MAX});
    if (it != newest.begin() && (it - 1)->first == digest && (it - 1)->second > number)
      c.back() = "已被 " + std::to_string((it - 1)->second) + " 号取代" + (c.back().empty() ? "" : "  " + c.back());
  };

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
  text_out::put(Stream::out, line(heads));
  bool written = true;
  if (all_held) {
    std::vector<std::string> c(heads.size() + 1);
    for (const HeldRow& row : held) {
      const std::string& piece = cells[row.piece];
      std::size_t at = row.at;
      for (std::string& cell : c) {
        const std::size_t end = piece.find('\0', at);
        cell.assign(piece, at, end - at);
        at = end + 1;
      }
      mark(c, row.digest, row.number);
      text_out::put(Stream::out, line(c));
    }
  } else {
    std::int64_t again = 0;  // the errors went to standard error in the first read
    written = each_row(false, again, [&](std::vector<std::string>& c, const ReadLevel* r) {
      if (r != nullptr) mark(c, name_digest(r->level.name), r->number);
      text_out::put(Stream::out, line(c));
    });
  }
  if (!text_out::finish() || !written) return 2;
  return errors > 0 ? 1 : 0;
}

int run_check(const std::string& path, bool all) {
  FileRead in(path);
  if (!in.open()) return 2;
  DiagnosticsOut diagnostics(in.shown(), all);
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) { diagnostics.put(d); });
  ReadLevel r;
  int readable = 0;
  std::int64_t play_warnings = 0;
  while (reader.next(r)) {
    ++readable;
    // Whether the level can be played: warnings and notes at its name line, after the record's own.
    const game::ReachReport report = playable_report(r.level);
    for (int i = 0; i < report.count; ++i) {
      const game::ReachFinding& f = report.findings[i];
      diagnostics.put(finding_diagnostic(in.shown(), r.line, f),
                      f.note() ? DiagnosticsOut::kind::note : DiagnosticsOut::kind::warning);
    }
    play_warnings += report.warnings();
  }
  diagnostics.finish();
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  text_out::put(Stream::out, in.shown() + "：" + std::to_string(reader.records()) + " 个关卡（" +
                                 std::to_string(readable) + " 个可读），" + std::to_string(reader.errors()) +
                                 " 个错误，" + std::to_string(reader.warnings() + play_warnings) + " 个警告\n");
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
    // An empty word has nothing to show after the reason.
    say_err(word.empty() ? std::string(refusal) : std::string(refusal) + "：" + text_out::arg_text(word));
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
  // The new file takes this name alone: a hard link to the old one still shows the old content.
  if (result.other_names)
    text_out::put(Stream::out, "注意：" + text_out::arg_text(path) + " 的其他硬链接仍是改动前的内容\n");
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
    // Counted from the end, a position before the first is named as the user gave it.
    if (to < 1) {
      RewriteResult refused;
      refused.reason = "没有第 " + w.rest[1] + " 个位置（共 " + std::to_string(total) + " 个关卡）";
      return rewrite_done(w.path, refused, "");
    }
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
  // A copy is saved as the save dialog saves: the end of a cut-off last record mended, the
  // record read back, and its number counted while the file is locked.
  RecordAppendNotes notes;
  const std::string shown = text_out::arg_text(w.path);
  if (!append_level_record(w.path.c_str(), record, reason, notes)) {
    say_err("无法保存到 " + shown + "：" + reason);
    return 2;
  }
  if (notes.tail_damaged)
    text_out::put(Stream::out, "注意：" + shown + " 的最后一条记录已损坏，新的记录另起一行保存\n");
  text_out::put(Stream::out, "已把" + level_text(r) + " 复制到 " + shown + " #" + std::to_string(notes.number) +
                                 "：" + name_text(copy.name) + "\n");
  return text_out::finish() ? 0 : 2;
}
