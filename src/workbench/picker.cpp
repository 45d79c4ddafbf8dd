// The level list, a mode over the field: it takes every input while it is open and draws the
// list over the field rows of the editor screen (title, rules and side panel stay as the editor
// draws them), or over the whole window in the small picture, as many entries as fit. Its
// actions on a record (remove, rename, move) rewrite the level file whole (storage/rewrite.h),
// and each is one change that u takes back, in the list opened again too, until the editor run
// ends; the level being edited keeps pointing at its record as they renumber the file.
#include "workbench/picker.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <map>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/encoding.h"
#include "console/screen.h"
#include "editor/storage_words.h"
#include "level/level.h"
#include "storage/level_checks.h"
#include "storage/level_list.h"
#include "storage/level_name.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"
#include "workbench/level_recovery.h"
#include "workbench/playable.h"
#include "workbench/small_view.h"

namespace {

constexpr int kCountsWidth = 7 * 6;  // seven counts of six columns
constexpr int kMaxNameWidth = 40;

struct Entry {
  std::string number;  // the record's number, or a mark for a level held in memory
  std::string name;    // as text to show
  LevelSummary counts;
  std::int64_t record = 0;  // the record's number in the file; 0 for a level held in memory
  const LevelData* held = nullptr;
  std::string stored_name;  // the name's bytes as the file holds them
  std::int64_t superseded_by = 0;  // a newer record of the same name, or 0
  std::string play_mark;  // the level has a playability warning
};

// Where record `n` stands once record `gone` is taken out: 0 for that record itself.
std::int64_t after_remove(std::int64_t n, std::int64_t gone) { return n == gone ? 0 : n > gone ? n - 1 : n; }
// Where record `n` stands once a record is put in as record `at`.
std::int64_t after_insert(std::int64_t n, std::int64_t at) { return n >= at ? n + 1 : n; }
// Where record `n` stands once record `from` is moved to become record `to`.
std::int64_t after_move(std::int64_t n, std::int64_t from, std::int64_t to) {
  if (n == from) return to;
  if (from < to && n > from && n <= to) return n - 1;
  if (to < from && n >= to && n < from) return n + 1;
  return n;
}

// "已被 4 号取代", as the list command marks it, or "".
std::string superseded_text(std::int64_t by) {
  return by == 0 ? std::string() : trf("已被 {1} 号取代", {std::to_string(by)});
}

// The text cut or padded to exactly `width` columns; a cut text ends in "..".
std::string fit(const std::string& text, int width) {
  if (con::text_width(text) > width) {
    std::string out;
    int used = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::string_view before = rest;
      const int w = con::glyph_width(con::decode_utf8(rest));
      if (used + w > width - 2) break;
      out.append(before.substr(0, before.size() - rest.size()));
      used += w;
    }
    return out + ".." + std::string(static_cast<std::size_t>(width - 2 - used), ' ');
  }
  return text + std::string(static_cast<std::size_t>(width - con::text_width(text)), ' ');
}

std::string right(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, width - con::text_width(text))), ' ') + text;
}

class ListMode : public Mode {
 public:
  ListMode(const std::string& path, LevelRecovery& recovery, ListChanges& changes)
      : path_(path), recovery_(recovery), changes_(changes.done) {
    gather();
    apply_filter();
  }

  bool key(ModeHost& host, const con::Input& in) override {
    const int k = in.code;
    const bool arrow = in.kind == con::Input::arrow;
    const bool was_asking = asking_;
    said_.clear();
    if (was_asking) {
      // The question of d: y removes, any other key keeps the record.
      asking_ = false;
      if (!arrow && (k == 'y' || k == 'Y'))
        remove_selected(host);
      else
        // TRANSLATORS: slot list_foot
        say(tr("没有删除"));
      return true;
    }
    if (arrow ? k == 'H' : k == 'w' || k == 'W') {
      move(-1);
    } else if (arrow ? k == 'P' : k == 's' || k == 'S') {
      move(1);
    } else if (!arrow && k == con::kEscape && !filter_.empty()) {
      // Esc takes the filter off first; a second one closes the list.
      set_filter("");
      // TRANSLATORS: slot list_foot
      say(tr("已清除筛选"));
    } else if (!arrow && (k == 'q' || k == 'Q' || k == con::kEscape)) {
      close_me();
    } else if (!arrow && k == '/') {
      ask_filter();
    } else if (!arrow && (k == 'j' || k == con::kEnter) && !view_.empty()) {
      if (open(host, at(selected_))) close_me();
    } else if (!arrow && k == 'd') {
      if (const Entry* e = selected_record()) {
        asking_ = true;
        // TRANSLATORS: slot list_foot {1}=4 {2}=30
        say(trf("删除第 {1} 个关卡 {2}？按 y 删除，其他键不删", {e->number, e->name}));
      }
    } else if (!arrow && k == 'r') {
      rename_selected(host);
    } else if (!arrow && (k == 'J' || k == 'K')) {
      move_selected(host, k == 'J' ? 1 : -1);
    } else if (!arrow && k == 'u') {
      undo(host);
    }
    return true;
  }

  // A click on an entry marks it, a second click on the marked one opens it; the wheel moves the
  // mark. Every mouse event is the list's while it is open.
  bool mouse(ModeHost& host, const con::MouseEvent& e) override {
    if (asking_) return true;  // the question of d waits for a key
    if (e.kind == con::MouseEvent::wheel_up) move(-1);
    if (e.kind == con::MouseEvent::wheel_down) move(1);
    if (e.kind == con::MouseEvent::press && e.button == 0) {
      const int i = top_ + e.row - first_entry_line_;
      if (e.row >= first_entry_line_ && e.row < first_entry_line_ + shown_ && i < static_cast<int>(view_.size()) &&
          e.col < preview_left_) {
        if (i == selected_) {
          if (open(host, at(i))) close_me();
        } else {
          selected_ = i;
        }
      }
    }
    return true;
  }

  void draw(ModeHost&, const Canvas& c) override {
    // Over the field between its borders on the editor screen, whose rules above and below it
    // close the box; the whole window in the small picture, in a box of its own, its last
    // column left alone. Where the room has space for both, the marked level's small picture
    // stands at the right: on the editor screen one column a field cell, its rows on the field's
    // rows; in the small picture with the small picture's own border.
    preview_left_ = std::numeric_limits<int>::max();
    if (!c.small) {
      int width = c.width;
      if (c.width - kCols - 1 >= needed_width()) {
        width = c.width - kCols - 1;
        preview_left_ = c.left + width + 1;
        draw_preview(c.top, preview_left_, std::min(c.height, kRows), false);
      }
      return draw_list(c.top, c.left - 1, width, c.height, c.width);
    }
    int block = c.cols - 1;  // the list's box, rules included
    if (block - (kCols + 2) - 2 >= needed_width()) {
      block -= kCols + 2;
      preview_left_ = block;
      draw_preview(0, block, c.rows, true);
    }
    const int width = block - 2;
    const std::string rule = "+" + std::string(static_cast<std::size_t>(std::max(0, width)), '-') + "+";
    con::move_to(0, 0);
    con::print(rule);
    con::move_to(0, c.rows - 1);
    con::print(rule);
    draw_list(1, 0, width, c.rows - 2, c.cols - 3);
  }

 private:
  // The columns the rows shown take with every name and mark whole (names beyond the widest
  // name column cut as ever): the picture stands beside the list only where it leaves them.
  int needed_width() const {
    int name = 8, mark = 0;
    for (std::size_t i = 0; i < view_.size(); ++i) {
      const Entry& e = at(static_cast<int>(i));
      name = std::max(name, std::min(kMaxNameWidth, con::text_width(e.name)));
      std::string m = superseded_text(e.superseded_by);
      if (!e.play_mark.empty()) m += (m.empty() ? "" : " ") + e.play_mark;
      if (!m.empty()) mark = std::max(mark, 2 + con::text_width(m));
    }
    return 2 + 6 + 2 + name + kCountsWidth + mark;
  }

  // The marked level's glyphs, read once for each level marked: from memory, or the record
  // fetched from the file. Null for no entry.
  struct Preview {
    std::int64_t record = 0;
    const LevelData* held = nullptr;
    bool read = false;  // the record could be read
    char glyphs[kRows][kCols];
  };
  const Preview* marked_preview() {
    if (view_.empty()) return nullptr;
    const Entry& e = at(selected_);
    if (preview_ && preview_->record == e.record && preview_->held == e.held) return preview_.get();
    auto p = std::make_unique<Preview>();
    p->record = e.record;
    p->held = e.held;
    if (e.held != nullptr) {
      small_glyphs_of(*e.held, p->glyphs);
      p->read = true;
    } else {
      std::FILE* in = open_read(path_);
      ReadLevel r;
      p->read = in != nullptr && fetch_level(file_source(in), e.record, r);
      if (in != nullptr) std::fclose(in);
      if (p->read) small_glyphs_of(r.level, p->glyphs);
    }
    preview_ = std::move(p);
    return preview_.get();
  }

  // The marked level's picture from (left, top) in `rows` screen rows: the field rows alone
  // (framed), or with the small picture's border.
  void draw_preview(int top, int left, int rows, bool framed) {
    const Preview* p = marked_preview();
    // TRANSLATORS: slot list_preview
    const std::string unread = fit(p == nullptr ? "" : tr("  （无法读取这个关卡）"), kCols);
    auto glyph = [p](int x, int y) { return p != nullptr && p->read ? p->glyphs[x][y] : ' '; };
    std::vector<std::string> lines;
    if (framed) {
      lines = small_field_lines(0, std::clamp(rows - 2, 1, kRows), glyph);
    } else {
      for (int x = 0; x < rows; ++x) {
        std::string line;
        for (int y = 0; y < kCols; ++y) line += glyph(x, y);
        lines.push_back(std::move(line));
      }
    }
    if (p != nullptr && !p->read && lines.size() > 2) lines[lines.size() / 2].replace(framed ? 1 : 0, kCols, unread);
    const std::string blank(static_cast<std::size_t>(framed ? kCols + 2 : kCols), ' ');
    for (int r = 0; r < rows; ++r) {
      con::move_to(left, top + r);
      con::print(r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : blank);
    }
  }

  const Entry& at(int i) const { return entries_[static_cast<std::size_t>(view_[static_cast<std::size_t>(i)])]; }

  // The entries whose name holds the filter (ASCII letters in either case), in file order.
  void apply_filter() {
    view_.clear();
    auto lower = [](std::string t) {
      for (char& ch : t)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      return t;
    };
    const std::string part = lower(filter_);
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
      if (part.empty() || lower(entries_[static_cast<std::size_t>(i)].name).find(part) != std::string::npos)
        view_.push_back(i);
  }

  // A new filter; the mark stays on its entry where that is still shown, else goes to the first.
  void set_filter(const std::string& text) {
    const int marked = view_.empty() ? -1 : view_[static_cast<std::size_t>(selected_)];
    filter_ = text;
    apply_filter();
    selected_ = 0;
    top_ = 0;
    for (int i = 0; i < static_cast<int>(view_.size()); ++i)
      if (view_[static_cast<std::size_t>(i)] == marked) selected_ = i;
  }

  // The filter is typed at the foot of the list, as a new name is, starting with the filter
  // in use; an empty line takes it off.
  void ask_filter() {
    // TRANSLATORS: slot list_prompt
    const std::string prompt = tr(" 筛选（名字中的一段，回车确定，空行清除）：");
    con::move_to(foot_left_ + 1, foot_row_);
    con::print(fit(prompt, foot_width_));
    con::move_to(foot_left_ + 1 + con::text_width(prompt), foot_row_);
    con::preset_line(filter_);
    std::string line;
    const bool got = con::read_line(line);
    con::preset_line("");
    if (!got) return;
    set_filter(line);
    // TRANSLATORS: slot list_foot
    if (filter_.empty()) say(tr("已清除筛选"));
  }

  void move(int by) {
    const int count = static_cast<int>(view_.size());
    selected_ = std::clamp(selected_ + by, 0, std::max(0, count - 1));
  }

  void say(const std::string& text) { said_ = text; }

  // What an action did, and that a hard link to the file still holds the file as it was: the
  // new file takes the list's name alone.
  void say_done(const std::string& text, const RewriteResult& r) {
    // TRANSLATORS: after what a list action did, in the list's foot
    say(r.other_names ? text + trf("；注意：{1} 的其他硬链接仍是改动前的内容", {path_}) : text);
  }

  // The record under the arrow, or null (with the reason said) for a level held in memory.
  const Entry* selected_record() {
    if (view_.empty()) return nullptr;
    const Entry& e = at(selected_);
    if (e.record == 0) {
      // TRANSLATORS: slot list_foot
      say(tr("这一项不是文件中的关卡"));
      return nullptr;
    }
    return &e;
  }

  // Reads the file again after a change, with the arrow on record `record` (0: where it was).
  void regather(std::int64_t record) {
    const int was = selected_;
    entries_.clear();
    gather();
    apply_filter();
    preview_.reset();
    selected_ = std::clamp(was, 0, std::max(0, static_cast<int>(view_.size()) - 1));
    for (int i = 0; i < static_cast<int>(view_.size()); ++i)
      if (record != 0 && at(i).record == record) selected_ = i;
  }

  // The level being edited, when it came from a record of this file.
  std::optional<LevelOrigin> own_origin(ModeHost& host) const {
    const std::optional<LevelOrigin>& o = host.level_origin();
    return o && o->file == path_ ? o : std::nullopt;
  }

  void remove_selected(ModeHost& host) {
    const Entry* e = selected_record();
    if (e == nullptr) return;
    const std::int64_t record = e->record;
    const std::string number = e->number, name = e->name;
    const std::string stored = e->stored_name;
    RewriteResult r = rewrite_remove(path_, record, stored);
    // TRANSLATORS: slot list_foot {1}=60
    if (!r) return say(trf("删除失败：{1}", {storage_text(r.reason)}));
    bool was_origin = false;
    if (std::optional<LevelOrigin> o = own_origin(host)) {
      // The level's record gone, the level is one of its own until u puts the record back.
      o->record = after_remove(o->record, record);
      was_origin = o->record == 0;
      host.set_origin(was_origin ? std::nullopt : o);
    }
    changes_.push_back({ListChange::removed, record, 0, std::move(r.record), stored, was_origin});
    regather(0);
    // TRANSLATORS: slot list_foot {1}=4 {2}=30
    say_done(trf("已删除第 {1} 个关卡 {2}（u 撤销）", {number, name}), r);
  }

  void rename_selected(ModeHost& host) {
    const Entry* e = selected_record();
    if (e == nullptr) return;
    const std::int64_t record = e->record;
    const std::string old_name = e->stored_name;
    const std::string shown_name = e->name;
    // The new name is read at the foot of the list, as the save dialog reads one, starting
    // with the record's name typed in advance.
    con::move_to(foot_left_ + 1, foot_row_);
    // TRANSLATORS: slot list_prompt
    const std::string prompt = tr(" 新名字（回车确定，空行取消）：");
    con::print(fit(prompt, foot_width_));
    con::move_to(foot_left_ + 1 + con::text_width(prompt), foot_row_);
    con::preset_line(shown_name);
    std::string line;
    const bool got = con::read_line(line);
    con::preset_line("");
    // The name as it was typed in advance stands for the record's own bytes: nothing to change.
    // TRANSLATORS: slot list_foot
    if (!got || line.empty() || line == shown_name) return say(tr("没有改名"));
    const std::optional<std::string> gbk = con::utf8_to_gbk(line);
    // TRANSLATORS: slot list_foot {1}=60
    if (const StorageFault refusal = level_name_refusal(gbk); refusal != StorageFault::none)
      return say(trf("没有改名：{1}", {storage_text(refusal)}));
    RewriteResult r = rewrite_rename(path_, record, *gbk, old_name);
    // TRANSLATORS: slot list_foot {1}=60
    if (!r) return say(trf("改名失败：{1}", {storage_text(r.reason)}));
    if (std::optional<LevelOrigin> o = own_origin(host); o && o->record == record) {
      o->name = *gbk;
      host.set_origin(o);
    }
    changes_.push_back({ListChange::renamed, record, 0, old_name, *gbk});
    regather(record);
    // TRANSLATORS: slot list_foot {1}=30
    say_done(trf("已改名为 {1}（u 撤销）", {line}), r);
  }

  void move_selected(ModeHost& host, int by) {
    const Entry* e = selected_record();
    if (e == nullptr) return;
    const std::int64_t from = e->record;
    const std::int64_t to = from + by;
    // TRANSLATORS: slot list_foot
    if (to < 1 || to > last_record_) return say(by > 0 ? tr("已经是最后一个")
                                                       // TRANSLATORS: slot list_foot
                                                       : tr("已经是第一个"));
    const std::string stored = e->stored_name;
    RewriteResult r = rewrite_move(path_, from, to, stored);
    // TRANSLATORS: slot list_foot {1}=60
    if (!r) return say(trf("移动失败：{1}", {storage_text(r.reason)}));
    if (std::optional<LevelOrigin> o = own_origin(host)) {
      o->record = after_move(o->record, from, to);
      host.set_origin(o);
    }
    changes_.push_back({ListChange::moved, to, from, {}, stored});
    regather(to);
    // TRANSLATORS: slot list_foot {1}=4
    say_done(trf("已移到第 {1} 个（u 撤销）", {std::to_string(to)}), r);
  }

  void undo(ModeHost& host) {
    // TRANSLATORS: slot list_foot
    if (changes_.empty()) return say(tr("列表中没有可撤销的修改"));
    const ListChange c = changes_.back();
    RewriteResult r;
    std::int64_t mark = 0;
    switch (c.kind) {
      case ListChange::removed: r = rewrite_insert(path_, c.record, c.bytes); mark = c.record; break;
      case ListChange::renamed: r = rewrite_rename(path_, c.record, c.bytes, c.name); mark = c.record; break;
      case ListChange::moved: r = rewrite_move(path_, c.record, c.from, c.name); mark = c.from; break;
    }
    // TRANSLATORS: slot list_foot {1}=60
    if (!r) return say(trf("撤销失败：{1}", {storage_text(r.reason)}));
    if (c.kind == ListChange::removed && c.was_origin) {
      host.set_origin(LevelOrigin{path_, c.record, c.name});
    } else if (std::optional<LevelOrigin> o = own_origin(host)) {
      switch (c.kind) {
        case ListChange::removed: o->record = after_insert(o->record, c.record); break;
        case ListChange::renamed:
          if (o->record == c.record) o->name = c.bytes;
          break;
        case ListChange::moved: o->record = after_move(o->record, c.record, c.from); break;
      }
      host.set_origin(o);
    }
    changes_.pop_back();
    regather(mark);
    // TRANSLATORS: slot list_foot
    say(tr("已撤销"));
  }

  void gather() {
    auto held = [&](const LevelData* level, const std::string& label) {
      if (level == nullptr) return;
      ReadLevel r;
      r.level = *level;
      entries_.push_back({"-", label, summarize(r), 0, level, {}, 0, playable_mark(playable_report(*level))});
    };
    held(recovery_.previous_run_level(), tr("（上次编辑的关卡）"));
    // The levels of sessions that did not end, each with the time of its last change when
    // there are several.
    const std::vector<RecoveredLevel>& recovered = recovery_.recovered_levels();
    for (const RecoveredLevel& r : recovered) {
      held(&r.level, recovered.size() == 1 ? std::string(tr("（恢复的关卡）"))
                                           : trf("（恢复的关卡 {1}）", {recovery_time_text(r.changed)}));
    }
    const std::string& path = path_;
    bool not_regular = false;
    std::FILE* in = open_read(path, &not_regular);
    if (in == nullptr) {
      // TRANSLATORS: slot list_foot {1}=40
      foot_ = not_regular ? trf("不是普通文件：{1}", {path})
                          // TRANSLATORS: slot list_foot {1}=40
                          : trf("没有关卡文件 {1}", {path});
      return;
    }
    int unreadable = 0;
    LevelReader reader(file_source(in), [&](const Diagnostic& d) { unreadable += d.error; });
    ReadLevel r;
    int records = 0;
    last_record_ = 0;
    while (reader.next(r)) {
      entries_.push_back({std::to_string(r.number), name_text(r.level.name), summarize(r), r.number, nullptr,
                          r.level.name, 0, playable_mark(playable_report(r.level))});
      ++records;
      last_record_ = std::max<std::int64_t>(last_record_, r.number);
    }
    std::fclose(in);
    // The newest record of a name supersedes the older ones, as the list command marks them.
    std::map<std::string, std::int64_t> newest;
    for (const Entry& e : entries_)
      if (e.record != 0) newest[e.stored_name] = std::max(newest[e.stored_name], e.record);
    for (Entry& e : entries_)
      if (e.record != 0 && newest[e.stored_name] > e.record) e.superseded_by = newest[e.stored_name];
    // TRANSLATORS: slot list_foot {1}=20 {2}=4
    foot_ = trn("{1}：{2} 个关卡", records, {path, std::to_string(records)});
    // TRANSLATORS: after the file's count of levels in the list's foot
    if (unreadable > 0) foot_ += trn("，{1} 个无法读取（quarvelo check 可查看原因）", unreadable, {std::to_string(unreadable)});
    // TRANSLATORS: after the file's count of levels in the list's foot
    if (reader.read_failed()) foot_ += tr("，读取中断");
  }

  // A level opens only when it keeps the placing rules, whatever file it came from.
  bool open(ModeHost& host, const Entry& e) {
    if (e.held != nullptr) {
      if (refused(e, *e.held)) return false;
      level_restore(*e.held);
      host.set_origin(recovery_.level_opened(e.held));
      return true;
    }
    std::FILE* in = open_read(path_);
    ReadLevel r;
    const bool found = in != nullptr && fetch_level(file_source(in), e.record, r);
    if (in != nullptr) std::fclose(in);
    if (!found) {
      // TRANSLATORS: slot list_foot {1}=4
      say(trf("无法打开第 {1} 个关卡：文件已经改变", {e.number}));
      return false;
    }
    if (refused(e, r.level)) return false;
    level_restore(r.level);
    host.set_origin(LevelOrigin{path_, r.number, r.level.name});
    return true;
  }

  bool refused(const Entry& e, const LevelData& level) {
    const std::optional<PlacingFault> why = placing_fault(level);
    // TRANSLATORS: slot list_foot {1}=4 {2}=20 {3}=30
    if (why) say(trf("无法打开 {1} {2}：{3}", {e.number, e.name, placing_text(*why)}));
    return why.has_value();
  }

  // A record's row; the mark of a superseded record after the counts where the box has room
  // for it, else at the end of the name's column, the name cut shorter for it.
  std::string entry_row(const Entry& e, bool marked, int name_width, int width) const {
    std::string row = marked ? "→" : "  ";  // both two columns
    std::string mark = superseded_text(e.superseded_by);
    if (!e.play_mark.empty()) mark += (mark.empty() ? "" : " ") + e.play_mark;
    const int mark_width = con::text_width(mark);
    const bool mark_after = 2 + 6 + 2 + name_width + kCountsWidth + 2 + mark_width <= width;
    if (mark.empty() || mark_after) {
      row += right(e.number, 6) + "  " + fit(e.name, name_width);
    } else {
      row += right(e.number, 6) + "  " + fit(e.name, std::max(2, name_width - mark_width - 1)) + " " + mark;
    }
    for (int v : {e.counts.players, e.counts.enemies, e.counts.bases, e.counts.steel, e.counts.brick,
                  e.counts.river, e.counts.forest})
      row += right(std::to_string(v), 6);
    if (!mark.empty() && mark_after) row += "  " + mark;
    return row;
  }

  // The list in `rows` screen rows from (left, top), `width` columns between its two borders:
  // the title, the heads, as many entries as fit, the foot. A foot longer than the list takes
  // up to `foot_room` columns, over the picture beside the list.
  void draw_list(int top, int left, int width, int rows, int foot_room) {
    const int name_width = std::clamp(width - 2 - 6 - 2 - kCountsWidth, 8, kMaxNameWidth);
    shown_ = std::max(1, rows - 3);
    first_entry_line_ = top + 2;
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + shown_) top_ = selected_ - shown_ + 1;
    for (int r = 0; r < rows; ++r) {
      std::string row;
      if (r == 0) {
        // The keys in full where the box has room, else in the shorter words.
        // TRANSLATORS: slot list_title_long
        row = tr(" 打开关卡：w/s 选择 j 打开 / 筛选 d 删除 r 改名 J/K 下移/上移 u 撤销 q 关闭");
        // TRANSLATORS: slot list_title
        if (con::text_width(row) > width) row = tr(" 打开关卡：w/s 选择 j 打开 / 筛选 d 删除 r 改名 J/K 移动 u 撤销 q 关闭");
      } else if (r == 1) {
        // The heads over the columns, the number's right-aligned over it.
        // TRANSLATORS: slot list_number_head
        row = right(tr("编号"), 8) + "  ";
        // TRANSLATORS: slot list_name_head
        row += fit(tr("名称"), name_width);
        // The counts' heads, each right-aligned over its column of six.
        // TRANSLATORS: slot list_count_heads
        row += tr("  玩家  敌人  基地    钢    砖    河    林");
      } else if (r == rows - 1) {
        const int count = static_cast<int>(view_.size());
        row = " " + (said_.empty() ? foot_ : said_);
        if (said_.empty() && !filter_.empty())
          // TRANSLATORS: after the list's foot: the filter and how many levels it shows
          row += trn("  筛选「{1}」：{2} 个（Esc 清除）", count, {filter_, std::to_string(count)});
        foot_row_ = top + r;
        foot_left_ = left;
        if (count > shown_ && said_.empty())
          // TRANSLATORS: after the list's foot: the marked entry's place among those shown
          row += trf("  （{1}/{2}）", {std::to_string(selected_ + 1), std::to_string(count)});
      } else {
        const int i = top_ + r - 2;
        if (i < static_cast<int>(view_.size())) {
          row = entry_row(at(i), i == selected_, name_width, width);
        } else if (view_.empty() && r == 2) {
          // TRANSLATORS: slot list_row
          row = filter_.empty() || entries_.empty() ? std::string(tr("  （没有可以打开的关卡）"))
                                                    // TRANSLATORS: slot list_row {1}=20
                                                    : trf("  （没有名字含「{1}」的关卡）", {filter_});
        }
      }
      const int room = r == rows - 1 && con::text_width(row) > width ? std::max(width, foot_room) : width;
      if (r == rows - 1) foot_width_ = std::max(width, foot_room);  // a prompt's room there
      con::move_to(left, top + r);
      con::print("|");
      con::print(fit(row, room));
      con::print("|");
    }
  }

  std::string path_;
  LevelRecovery& recovery_;  // the levels held in memory, and what opening a recovered one does
  std::vector<Entry> entries_;
  std::vector<int> view_;  // the entries shown, as indices into entries_: those the filter keeps
  std::string filter_;     // UTF-8; "" for none
  std::unique_ptr<Preview> preview_;
  int preview_left_ = std::numeric_limits<int>::max();  // the screen column the picture starts at
  std::string foot_;
  std::string said_;  // what the last action did, shown in the foot instead of the count
  bool asking_ = false;  // d asked whether to remove
  std::vector<ListChange>& changes_;  // the run's, kept when the list closes
  std::int64_t last_record_ = 0;
  int foot_row_ = 0, foot_left_ = 0, foot_width_ = 1;
  int selected_ = 0;
  int top_ = 0;
  int shown_ = 1;             // entry rows the last drawing had
  int first_entry_line_ = 2;  // the screen row of the first of them
};

}  // namespace

std::unique_ptr<Mode> list_mode(const std::string& level_file, LevelRecovery& recovery, ListChanges& changes) {
  return std::make_unique<ListMode>(level_file, recovery, changes);
}
