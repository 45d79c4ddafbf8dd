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
#include "editor/level.h"
#include "workbench/reasons.h"
#include "workbench/text_line.h"
#include "workbench/tools.h"

// The status line shares the terminal's last line with nothing, and must not reach its last
// column, where a terminal would wrap or scroll.
static_assert(kStatusWidth <= 175);

namespace {

// The message of the last key; a fixed buffer, cut to what the line can show.
char message[256];
std::size_t message_len = 0;
char label[96];  // the open level's name and number
std::size_t label_len = 0;

bool key_places = false;    // the key being handled goes to the editor commands as a placement
std::int32_t bases_before[kBases];

// The counts of what is placed, and the tools' state, in as few columns as they can say it.
void add_counts(Text& t) {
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
  if (tools_brush_on()) t.add(tools_terrain(mod) >= 0 ? " 画笔开" : " 画笔停");
  int mark_row = 0;
  int mark_col = 0;
  if (tools_mark(mark_row, mark_col)) {
    t.add(" 选框 ");
    t.add_number(mark_row, 0);
    t.add(",");
    t.add_number(mark_col, 0);
  }
}

// The line for a window of `width` columns: the cursor's row and column, the message of the
// last key, the counts where they fit, and "?=帮助" at the end, always. A message too long for
// the room is cut at a glyph's edge.
void build_line(Text& t, int width) {
  constexpr std::string_view kHelpHint = "  ?=帮助";
  Text pos;
  pos.add_number(gb_x, 0);
  pos.add(",");
  pos.add_number(gb_y, 0);
  pos.pad_to(5);
  Text counts;
  add_counts(counts);
  const int hint = con::text_width(kHelpHint);
  const std::string_view msg(message, message_len);
  const int msg_width = con::text_width(msg);
  t.add(pos.view());
  t.add("  ");
  if (label_len > 0) {
    // The label yields to the message where both do not fit: it never pushes "?=帮助" out.
    const std::string_view lab(label, label_len);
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

}  // namespace

void status_start() {
  message_len = 0;
  key_places = false;
}

void status_begin_key() {
  key_places = false;
  message_len = 0;
  for (int i = 0; i < kBases; ++i) bases_before[i] = jidi[i].live;
}

void status_explain(int key, bool arrow) {
  key_places = key == 'j' || key == 'J';
  // The left arrow and K erase as k does before they step the module: say what went.
  const bool erases = key == 'k' || key == 'K';
  if (erases && (arrow || key == 'K')) {
    const std::string what = erase_summary();
    status_say(what.empty() ? std::string() : "已删除" + what);
    return;
  }
  status_say(status_refusal(key, arrow));
}

void status_say(std::string_view text) {
  message_len = text.size() < sizeof message ? text.size() : sizeof message;
  std::memcpy(message, text.data(), message_len);
}

std::string_view status_message() { return {message, message_len}; }

void status_set_label(std::string_view text) {
  label_len = std::min(text.size(), sizeof label);
  std::memcpy(label, text.data(), label_len);
}

void status_note_covered_base() {
  if (key_places && message_len == 0) {
    // A tank or base placed over a base takes it off the level in the same frame's rebuild.
    for (int i = 0; i < kBases; ++i)
      if (bases_before[i] == 1 && jidi[i].live == 0) {
        status_say(std::string(modzi[8 + i]) + " 被覆盖，已移除");
        break;
      }
  }
  key_places = false;
}

void status_draw(int row, int width) {
  Text t;
  build_line(t, width);
  con::move_to(0, row);
  // The line as drawn last, on a row nothing has written since: nothing to write.
  static std::string last;
  static int last_row = -1;
  static std::uint32_t last_version = 0;
  if (row != last_row || con::screen().row_version(row) != last_version || t.view() != last) {
    con::print(t.view());
    last.assign(t.view());
    last_row = row;
    last_version = con::screen().row_version(row);
  }
  con::move_to(0, row);
}

void status_blank() {
  Text t;
  t.pad_to(kStatusWidth);
  con::move_to(0, kStatusLine);
  con::print(t.view());
  con::move_to(0, kStatusLine);
}

std::string status_text(int width) {
  Text t;
  build_line(t, width);
  return std::string(t.view());
}

