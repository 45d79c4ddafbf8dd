// The status line: the message of the last input (a reason from reasons.h, or what an addition
// did), the cursor and the counts, laid out for the width it has. Drawing composes fixed-width
// text in place, so a frame allocates nothing.
#include "workbench/status.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "level/kinds.h"
#include "level/level.h"
#include "workbench/reasons.h"
#include "workbench/symmetry.h"
#include "workbench/text_line.h"
#include "workbench/tool_state.h"

// The status line shares the terminal's last line with nothing, and must not reach its last
// column, where a terminal would wrap or scroll.
static_assert(kStatusWidth <= 175);

// The counts of what is placed, and the tools' state, in as few columns as they can say it.
void StatusLine::add_counts(Text& t) const {
  t.add(play1.live == 1 ? "1p" : "--");
  t.add(" ");
  t.add(play2.live == 1 ? "2p" : "--");
  int enemies = 0;
  for (const tank& e : enemy) enemies += e.live == 1;
  t.add("  敌 ");
  t.add_number(enemies, 0);
  t.add("/10  基地 ");
  t.add(jidi[0].live == 1 ? "1b" : "--");
  t.add(" ");
  t.add(jidi[1].live == 1 ? "2b" : "--");
  t.add(" ");
  t.add(jidi[2].live == 1 ? "3b" : "--");
  if (tools_.brush) t.add(module_terrain(mod) >= 0 ? " 画笔开" : " 画笔停");
  if (tools_.marked) {
    t.add(" 选框 ");
    t.add_number(tools_.mark_row, 0);
    t.add(",");
    t.add_number(tools_.mark_col, 0);
  }
  if (tools_.pasting) {
    t.add(" 粘贴 ");
    t.add_number(tools_.paste_rows, 0);
    t.add("x");
    t.add_number(tools_.paste_cols, 0);
  }
}

// The line for a window of `width` columns: the cursor's row and column, the message of the
// last key, the counts where they fit, and "?=帮助" at the end, always. A message too long for
// the room is cut at a glyph's edge.
void StatusLine::build_line(Text& t, int width) const {
  constexpr std::string_view kHelpHint = "  ?=帮助";
  Text pos;
  pos.add_number(gb_x, 0);
  pos.add(",");
  pos.add_number(gb_y, 0);
  pos.pad_to(5);
  Text counts;
  add_counts(counts);
  const int hint = con::text_width(kHelpHint);
  const std::string_view msg(message_, message_len_);
  const int msg_width = con::text_width(msg);
  t.add(pos.view());
  t.add("  ");
  // What the cursor mark hides, and the symmetry while one is on: both always in view.
  t.add(cell_name(gb_x, gb_y));
  t.add("  ");
  if (tools_.symmetry != SymmetryKind::off) {
    t.add(symmetry_name(tools_.symmetry));
    t.add("  ");
  }
  if (label_len_ > 0) {
    // The label yields to the message where both do not fit: it never pushes "?=帮助" out.
    const std::string_view lab(label_, label_len_);
    if (con::text_width(lab) + 2 + msg_width + hint + t.width() <= width) {
      t.add(lab);
      t.add("  ");
    }
  }
  const int room = width - t.width() - hint;
  if (msg_width + 2 + counts.width() <= room) {
    t.add(msg);
    t.pad_to(width - hint - counts.width());
    t.add(counts.view());
  } else {
    t.add_cut(msg, room);
  }
  t.pad_to(width - hint);
  t.add(kHelpHint);
}

void StatusLine::start() {
  message_len_ = 0;
  key_places_ = false;
}

void StatusLine::begin_key() {
  key_places_ = false;
  message_len_ = 0;
  for (int i = 0; i < kBases; ++i) bases_before_[i] = jidi[i].live;
}

void StatusLine::explain(int key, bool arrow) {
  key_places_ = key == 'j' || key == 'J';
  // The left arrow and K erase as k does before they step the module: say what went.
  const bool erases = key == 'k' || key == 'K';
  if (erases && (arrow || key == 'K')) {
    const std::string what = erase_summary();
    say(what.empty() ? std::string() : "已删除" + what);
    return;
  }
  say(status_refusal(key, arrow));
}

void StatusLine::say(std::string_view text) {
  message_len_ = text.size() < sizeof message_ ? text.size() : sizeof message_;
  std::memcpy(message_, text.data(), message_len_);
}

void StatusLine::set_label(std::string_view text) {
  label_len_ = std::min(text.size(), sizeof label_);
  std::memcpy(label_, text.data(), label_len_);
}

void StatusLine::note_covered_base() {
  if (key_places_ && message_len_ == 0) {
    // A tank or base placed over a base takes it off the level in the same frame's rebuild.
    for (int i = 0; i < kBases; ++i)
      if (bases_before_[i] == 1 && jidi[i].live == 0) {
        say(std::string(modzi[8 + i]) + " 被覆盖，已移除");
        break;
      }
  }
  key_places_ = false;
}

void StatusLine::draw(int row, int width) {
  Text t;
  build_line(t, width);
  con::move_to(0, row);
  // The line as drawn last, on a row nothing has written since: nothing to write.
  if (row != last_row_ || con::screen().row_version(row) != last_version_ || t.view() != last_) {
    con::print(t.view());
    last_.assign(t.view());
    last_row_ = row;
    last_version_ = con::screen().row_version(row);
  }
  con::move_to(0, row);
}

void StatusLine::blank() {
  Text t;
  t.pad_to(kStatusWidth);
  con::move_to(0, kStatusLine);
  con::print(t.view());
  con::move_to(0, kStatusLine);
}

std::string StatusLine::text(int width) const {
  Text t;
  build_line(t, width);
  return std::string(t.view());
}
