// The level list, a mode over the field: it takes every input while it is open and draws the
// list over the field rows of the editor screen (title, rules and side panel stay as the editor
// draws them), or over the whole window in the small picture, as many entries as fit.
#include "workbench/picker.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "editor/level.h"
#include "workbench/safekeeping.h"
#include "workbench/workbench.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"

namespace {

constexpr int kEscape = 0x1B;
constexpr int kCountsWidth = 7 * 6;  // seven counts of six columns
constexpr int kMaxNameWidth = 40;

struct Entry {
  std::string number;  // the record's number, or a mark for a level held in memory
  std::string name;    // as text to show
  LevelSummary counts;
  int record = 0;  // the record's number in the file; 0 for a level held in memory
  const LevelData* held = nullptr;
};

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
  explicit ListMode(const std::string& path) : path_(path) { gather(); }

  bool key(Workbench&, const con::Input& in) override {
    const int k = in.code;
    const bool arrow = in.kind == con::Input::arrow;
    if (arrow ? k == 'H' : k == 'w' || k == 'W') {
      move(-1);
    } else if (arrow ? k == 'P' : k == 's' || k == 'S') {
      move(1);
    } else if (!arrow && (k == 'q' || k == 'Q' || k == kEscape)) {
      close_me();
    } else if (!arrow && (k == 'j' || k == 'J' || k == con::kEnter) && !entries_.empty()) {
      if (open(entries_[static_cast<std::size_t>(selected_)])) close_me();
    }
    return true;
  }

  // A click on an entry marks it, a second click on the marked one opens it; the wheel moves the
  // mark. Every mouse event is the list's while it is open.
  bool mouse(Workbench&, const con::MouseEvent& e) override {
    if (e.kind == con::MouseEvent::wheel_up) move(-1);
    if (e.kind == con::MouseEvent::wheel_down) move(1);
    if (e.kind == con::MouseEvent::press && e.button == 0) {
      const int i = top_ + e.row - first_entry_line_;
      if (e.row >= first_entry_line_ && e.row < first_entry_line_ + shown_ && i < static_cast<int>(entries_.size())) {
        if (i == selected_) {
          if (open(entries_[static_cast<std::size_t>(i)])) close_me();
        } else {
          selected_ = i;
        }
      }
    }
    return true;
  }

  void draw(Workbench&, const Canvas& c) override {
    // Over the field between its borders on the editor screen; the whole window in the small
    // picture, its last column left alone.
    const int top = c.small ? 0 : c.top;
    const int left = c.small ? 0 : c.left - 1;
    const int width = c.small ? c.cols - 3 : c.width;
    const int rows = c.small ? c.rows : c.height;
    draw_list(top, left, width, rows);
  }

 private:
  void move(int by) {
    const int count = static_cast<int>(entries_.size());
    selected_ = std::clamp(selected_ + by, 0, std::max(0, count - 1));
  }

  void gather() {
    auto held = [&](const LevelData* level, const char* label) {
      if (level == nullptr) return;
      ReadLevel r;
      r.level = *level;
      entries_.push_back({"-", label, summarize(r), 0, level});
    };
    held(previous_run_level(), "（上次编辑的关卡）");
    held(recovered_level(), "（恢复的关卡）");
    const std::string& path = path_;
    std::FILE* in = open_read(path);
    if (in == nullptr) {
      foot_ = "没有关卡文件 " + path;
      return;
    }
    int unreadable = 0;
    LevelReader reader(file_source(in), [&](const Diagnostic& d) { unreadable += d.error; });
    ReadLevel r;
    int records = 0;
    while (reader.next(r)) {
      entries_.push_back({std::to_string(r.number), name_text(r.level.name), summarize(r), r.number, nullptr});
      ++records;
    }
    std::fclose(in);
    foot_ = path + "：" + std::to_string(records) + " 个关卡";
    if (unreadable > 0) foot_ += "，" + std::to_string(unreadable) + " 个无法读取（quarvelo check 可查看原因）";
    if (reader.read_failed()) foot_ += "，读取中断";
  }

  bool open(const Entry& e) {
    if (e.held != nullptr) {
      level_restore(*e.held);
      return true;
    }
    std::FILE* in = open_read(path_);
    ReadLevel r;
    const bool found = in != nullptr && fetch_level(file_source(in), e.record, r);
    if (in != nullptr) std::fclose(in);
    if (!found) {
      foot_ = "无法打开第 " + e.number + " 个关卡：文件已经改变";
      return false;
    }
    level_restore(r.level);
    return true;
  }

  std::string entry_row(const Entry& e, bool marked, int name_width) const {
    std::string row = marked ? "→" : "  ";  // both two columns
    row += right(e.number, 6) + "  " + fit(e.name, name_width);
    for (int v : {e.counts.players, e.counts.enemies, e.counts.bases, e.counts.steel, e.counts.brick,
                  e.counts.river, e.counts.forest})
      row += right(std::to_string(v), 6);
    return row;
  }

  // The list in `rows` screen rows from (left, top), `width` columns between its two borders:
  // the title, the heads, as many entries as fit, the foot.
  void draw_list(int top, int left, int width, int rows) {
    const int name_width = std::clamp(width - 2 - 6 - 2 - kCountsWidth, 8, kMaxNameWidth);
    shown_ = std::max(1, rows - 3);
    first_entry_line_ = top + 2;
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + shown_) top_ = selected_ - shown_ + 1;
    for (int r = 0; r < rows; ++r) {
      std::string row;
      if (r == 0) {
        row = " 打开关卡：w/s 或 上/下 选择，j 或 回车 打开，q 或 Esc 关闭";
      } else if (r == 1) {
        row = "    编号  " + fit("名称", name_width) + "  玩家  敌人  基地    钢    砖    河    林";
      } else if (r == rows - 1) {
        const int count = static_cast<int>(entries_.size());
        row = " " + foot_;
        if (count > shown_)
          row += "  （" + std::to_string(selected_ + 1) + "/" + std::to_string(count) + "）";
      } else {
        const int i = top_ + r - 2;
        if (i < static_cast<int>(entries_.size())) {
          row = entry_row(entries_[static_cast<std::size_t>(i)], i == selected_, name_width);
        } else if (entries_.empty() && r == 2) {
          row = "  （没有可以打开的关卡）";
        }
      }
      con::move_to(left, top + r);
      con::print("|");
      con::print(fit(row, width));
      con::print("|");
    }
  }

  std::string path_;
  std::vector<Entry> entries_;
  std::string foot_;
  int selected_ = 0;
  int top_ = 0;
  int shown_ = 1;             // entry rows the last drawing had
  int first_entry_line_ = 2;  // the screen row of the first of them
};

}  // namespace

std::unique_ptr<Mode> list_mode(const Workbench& bench) {
  return std::make_unique<ListMode>(bench.options().level_file);
}
