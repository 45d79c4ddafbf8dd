// The status line: the message of the last input (the editor commands' answer in the words of
// reasons.h, or what an addition did), the cursor and the counts, laid out for the width it has.
// Drawing composes fixed-width text in place.
#include "workbench/status.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "catalog/catalog.h"
#include "editor/editor.h"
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
  int enemies = 0;
  for (const tank& e : enemy) enemies += e.live == 1;
  // TRANSLATORS: slot status_counts {1}=2 {2}=2 {3}=2 {4}=2 {5}=2 {6}=2 {7}=2
  t.add(trf("{1} {2}  敌 {3}/{4}  基地 {5} {6} {7}",
            {play1.live == 1 ? "1p" : "--", play2.live == 1 ? "2p" : "--", std::to_string(enemies),
             std::to_string(kEnemies), jidi[0].live == 1 ? "1b" : "--", jidi[1].live == 1 ? "2b" : "--",
             jidi[2].live == 1 ? "3b" : "--"}));
  if (tools_.brush) {
    // TRANSLATORS: slot status_tools
    if (module_terrain(mod) >= 0) t.add(tr(" 画笔开"));
    // TRANSLATORS: slot status_tools
    else t.add(tr(" 画笔停"));
  }
  if (tools_.marked)
    // TRANSLATORS: slot status_tools {1}=2 {2}=2
    t.add(trf(" 选框 {1},{2}", {std::to_string(tools_.mark_row), std::to_string(tools_.mark_col)}));
  if (tools_.pasting)
    // TRANSLATORS: slot status_tools {1}=2 {2}=2
    t.add(trf(" 粘贴 {1}x{2}", {std::to_string(tools_.paste_rows), std::to_string(tools_.paste_cols)}));
}

// The line for a window of `width` columns: the cursor's row and column, the message of the
// last key, the counts where they fit, and "?=帮助" at the end, always. A message too long for
// the room is cut at a glyph's edge.
void StatusLine::build_line(Text& t, int width) const {
  // TRANSLATORS: slot status_hint
  const std::string_view help_hint = tr("  ?=帮助");
  Text pos;
  pos.add_number(gb_x, 0);
  pos.add(",");
  pos.add_number(gb_y, 0);
  pos.pad_to(5);
  Text counts;
  add_counts(counts);
  const int hint = con::text_width(help_hint);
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
  t.add(help_hint);
}

void StatusLine::start() {
  message_len_ = 0;
  key_places_ = false;
  awaiting_ = 0;
  note_.clear();
}

void StatusLine::begin_key() {
  key_places_ = false;
  message_len_ = 0;
  awaiting_ = 0;
  note_.clear();
  for (int i = 0; i < kBases; ++i) bases_before_[i] = jidi[i].live;
}

void StatusLine::explain(int key, bool arrow) {
  key_places_ = key == 'j' || key == 'J';
  switch (key) {
    case 'w': case 'W': case 's': case 'S': case 'a': case 'A': case 'd': case 'D':
    case 'j': case 'J': case 'k': case 'K':
      // The left arrow and K erase as k does before they step the module, and so does an
      // arrow prefix before k: their words say what went. Cleared first, the answer found
      // later is this key's.
      say("");
      awaiting_ = key;
      awaiting_erase_ = key == 'K' || (arrow && key == 'k');
      bianji_answer = rules::Answer{};
      return;
    case 'p': case 'M': case con::kArrowPrefix: say(""); return;
    default: say(key_refusal(key)); return;
  }
}

void StatusLine::take_answer() {
  if (awaiting_ == 0 || bianji_answer.edit == rules::Edit::none) return;
  std::string words = awaiting_erase_ ? erased_text(bianji_answer) : refusal_text(bianji_answer);
  if (!note_.empty()) words = words.empty() ? note_ : trf("{1}；{2}", {words, note_});
  say(words);
}

void StatusLine::add_note(std::string_view note) {
  take_answer();
  if (awaiting_ != 0) {
    note_.assign(note);
    return;
  }
  const std::string said(message());
  // TRANSLATORS: slot status_notice {1}=40 {2}=60
  say(said.empty() ? std::string(note) : trf("{1}；{2}", {said, note}));
}

void StatusLine::say(std::string_view text) {
  awaiting_ = 0;
  note_.clear();
  std::size_t n = text.size() < sizeof message_ ? text.size() : sizeof message_;
  // A text longer than the buffer is cut where a character ends, never inside one.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  message_len_ = n;
  std::memcpy(message_, text.data(), message_len_);
}

void StatusLine::set_label(std::string_view text) {
  label_len_ = std::min(text.size(), sizeof label_);
  std::memcpy(label_, text.data(), label_len_);
}

void StatusLine::frame_end() {
  take_answer();
  if (key_places_ && message_len_ == 0) {
    // A tank or base placed over a base takes it off the level in the same frame's rebuild.
    for (int i = 0; i < kBases; ++i)
      if (bases_before_[i] == 1 && jidi[i].live == 0) {
        // TRANSLATORS: slot status {1}=10
        say(trf("{1} 被覆盖，已移除", {base_name(i)}));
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
