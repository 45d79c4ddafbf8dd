// The level list. While it is open it runs a loop of its own, as the menu does: each pass hides
// the cursor, goes to the top-left corner, handles at most one key and draws the list over the
// field rows of the editor screen that the console still holds (title, rules and side panel
// stay as the last editor frame drew them). All keys go to it until it closes.
#include "editor/picker.h"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "editor/level.h"
#include "editor/safekeeping.h"
#include "editor/save_dialog.h"
#include "storage/level_checks.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"

namespace {

constexpr int kWidth = 150;   // the field's columns between the two borders
constexpr int kRows = 40;     // the field's rows
constexpr int kShown = kRows - 3;  // entry rows between the title, the head and the foot
constexpr int kNameWidth = 40;
constexpr int kEscape = 0x1B;

struct Entry {
  std::string number;  // the record's number, or a mark for a level held in memory
  std::string name;    // as text to show
  LevelSummary counts;
  std::int64_t record = 0;  // the record's number in the file; 0 for a level held in memory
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

class Picker {
 public:
  Picker() { gather(); }

  // Runs until the list is closed, with a level opened or not.
  void run() {
    draw();
    for (;;) {
      HideCursor();
      gotoxy(0, 0);
      if (con::kbhit() && key(con::getch())) return;
      draw();
    }
  }

 private:
  void gather() {
    auto held = [&](const LevelData* level, const char* label) {
      if (level == nullptr) return;
      ReadLevel r;
      r.level = *level;
      entries_.push_back({"-", label, summarize(r), 0, level});
    };
    held(previous_run_level(), "（上次编辑的关卡）");
    held(recovered_level(), "（恢复的关卡）");
    const std::string& path = save_dialog_file();
    bool not_regular = false;
    std::FILE* in = open_read(path, &not_regular);
    if (in == nullptr) {
      foot_ = (not_regular ? "不是普通文件：" : "没有关卡文件 ") + path;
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

  // True when the list closes.
  bool key(int k) {
    const int count = static_cast<int>(entries_.size());
    if (k == 'w' || k == 'W' || k == 'H') {
      if (selected_ > 0) --selected_;
    } else if (k == 's' || k == 'S' || k == 'P') {
      if (selected_ + 1 < count) ++selected_;
    } else if (k == 'q' || k == 'Q' || k == kEscape) {
      return true;
    } else if ((k == 'j' || k == 'J' || k == con::kEnter) && count > 0) {
      return open(entries_[static_cast<std::size_t>(selected_)]);
    }
    return false;
  }

  // A level opens only when it keeps the placing rules, whatever file it came from.
  bool open(const Entry& e) {
    if (e.held != nullptr) {
      if (refused(e, *e.held)) return false;
      level_restore(*e.held);
      return true;
    }
    std::FILE* in = open_read(save_dialog_file());
    ReadLevel r;
    const bool found = in != nullptr && fetch_level(file_source(in), e.record, r);
    if (in != nullptr) std::fclose(in);
    if (!found) {
      foot_ = "无法打开第 " + e.number + " 个关卡：文件已经改变";
      return false;
    }
    if (refused(e, r.level)) return false;
    level_restore(r.level);
    return true;
  }

  bool refused(const Entry& e, const LevelData& level) {
    const std::optional<std::string> why = placing_fault(level);
    if (why) foot_ = "无法打开 " + e.number + " " + e.name + "：" + *why;
    return why.has_value();
  }

  std::string entry_row(const Entry& e, bool marked) const {
    std::string row = marked ? "→" : "  ";  // both two columns
    row += right(e.number, 6) + "  " + fit(e.name, kNameWidth);
    for (int v : {e.counts.players, e.counts.enemies, e.counts.bases, e.counts.steel, e.counts.brick,
                  e.counts.river, e.counts.forest})
      row += right(std::to_string(v), 6);
    return row;
  }

  void draw() {
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + kShown) top_ = selected_ - kShown + 1;
    con::print("\n\n");
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      if (r == 0) {
        row = " 打开关卡：w/s 或 上/下 选择，j 或 回车 打开，q 或 Esc 关闭";
      } else if (r == 1) {
        row = "      编号  " + fit("名称", kNameWidth) + "  玩家  敌人  基地    钢    砖    河    林";
      } else if (r == kRows - 1) {
        row = " " + foot_;
      } else {
        const int i = top_ + r - 2;
        if (i < static_cast<int>(entries_.size())) {
          row = entry_row(entries_[static_cast<std::size_t>(i)], i == selected_);
        } else if (entries_.empty() && r == 2) {
          row = "  （没有可以打开的关卡）";
        }
      }
      con::print("|");
      con::print(fit(row, kWidth));
      con::print("|\n");
    }
  }

  std::vector<Entry> entries_;
  std::string foot_;
  int selected_ = 0;
  int top_ = 0;
};

}  // namespace

bool picker_key(int key) {
  if (key != 'o') return false;
  Picker picker;
  picker.run();
  return true;
}
