// The commands that read the records of a level file and change nothing: list (the table of
// the records), check (the file's errors and warnings and whether each level can be played) and
// show (one level's field on standard output).
#include "shell/read_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "console/screen.h"
#include "editor/editor.h"
#include "editor/storage_words.h"
#include "level/level.h"
#include "level/level_data.h"
#include "shell/level_lookup.h"
#include "shell/show.h"
#include "shell/text_out.h"
#include "storage/digest.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "storage/read_ahead.h"
#include "workbench/playable.h"

using text_out::Stream;

namespace {

// "5 个错误", "1 个警告": the counts of the messages.
std::string errors_text(std::int64_t n) { return trn("{1} 个错误", n, {std::to_string(n)}); }
std::string warnings_text(std::int64_t n) { return trn("{1} 个警告", n, {std::to_string(n)}); }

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
      // The counts there are, each with its noun, in a list.
      std::string more;
      const auto add = [&more](std::string counted) {
        // TRANSLATORS: a list of two counts, such as "5 errors" and "1 warning".
        more = more.empty() ? std::move(counted) : trf("{1}和 {2}", {more, counted});
      };
      if (more_errors_ > 0) add(errors_text(more_errors_));
      if (more_warnings_ > 0) add(warnings_text(more_warnings_));
      if (more_notes_ > 0) add(trn("{1} 条注意", more_notes_, {std::to_string(more_notes_)}));
      // TRANSLATORS: {1} is the file, {2} the counts of what was not listed.
      text_out::put(Stream::err, trf("{1}: 还有 {2}未列出（check --all 列出全部）", {shown_, more}) + "\n");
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

// The table's column heads, from one text so that they read as one row: a translation with
// another count of heads than the table's columns is not used.
std::vector<std::string> list_heads() {
  constexpr const char* kHeads =
      // TRANSLATORS: the list command's column heads, apart by "|": the record's number, its
      // name, its player tanks, enemy tanks and bases, and its cells of steel, brick, river and
      // forest. The columns widen to fit their heads.
      tr_mark("编号|名称|玩家|敌人|基地|钢|砖|河|林");
  const auto split = [](std::string_view text) {
    std::vector<std::string> heads;
    for (std::size_t from = 0;;) {
      const std::size_t bar = text.find('|', from);
      heads.emplace_back(text.substr(from, bar - from));
      if (bar == std::string_view::npos) return heads;
      from = bar + 1;
    }
  };
  std::vector<std::string> heads = split(tr(kHeads));
  return heads.size() == 9 ? heads : split(kHeads);
}

// A 64-bit digest of a name, for telling which record of a name is the newest without keeping
// the names themselves.
std::uint64_t name_digest(std::string_view name) { return digest_bytes(name); }

}  // namespace

// The table is written as the file is read. The first read finds the width of each column and
// the newest record of each name, and keeps the rows, as text, while they take up to 8 MB (some
// 10^5 rows); a file of more rows is read a second time to write them. What stays in memory is
// one record, those rows and 16 bytes for each readable record, whatever the file holds.
int run_list(const std::string& path) {
  const std::vector<std::string> heads = list_heads();
  // Calls `row` with the cells of each record, in the file's order; the last cell is the mark.
  text_out::Held held_out(Stream::out);
  auto each_row = [&](bool report, std::int64_t& errors, auto&& row) {
    FileRead in(path);
    if (!in.open()) return false;
    DiagnosticsOut diagnostics(in.shown(), false);
    LevelReader* active = nullptr;
    LevelReader reader(read_ahead_source(file_source(in.file())), [&](const Diagnostic& d) {
      if (!d.error) return;
      ++errors;
      if (report) diagnostics.put(d);
      const std::string* name = active->record_name();
      std::vector<std::string> c(heads.size() + 1);
      c[0] = std::to_string(active->records());
      // TRANSLATORS: {1} is the record's name, or empty where its name line is lost.
      c[1] = trf("{1}（无法读取）", {name != nullptr ? name_text(*name) : ""});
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
      c.back() = trf("已被 {1} 号取代", {std::to_string((it - 1)->second)}) + (c.back().empty() ? "" : "  " + c.back());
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
  LevelReader reader(read_ahead_source(file_source(in.file())), [&](const Diagnostic& d) { diagnostics.put(d); });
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
  const std::int64_t warnings = reader.warnings() + play_warnings;
  // TRANSLATORS: {1} is the file, {2} the count of its levels ("4 levels"), {3} how many of them
  // can be read, {4} the count of errors, {5} of warnings.
  text_out::put(Stream::out, trf("{1}：{2}（{3} 个可读），{4}，{5}",
                                 {in.shown(), trn("{1} 个关卡", reader.records(), {std::to_string(reader.records())}),
                                  std::to_string(readable), errors_text(reader.errors()), warnings_text(warnings)}) +
                                 "\n");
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
