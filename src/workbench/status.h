// The status line below the editor (or below the small picture): the cursor's row and column,
// why the last key did nothing or what it did, what is placed, the tools' state and "?=帮助".
// The reasons for a refused key are worked out from the rule book on the level state before the
// editor commands act; the commands themselves are left exactly as they are.
#pragma once

#include <string>
#include <string_view>

#include "editor/layout.h"

inline constexpr int kStatusLine = layout::kStatusLine;  // the line below the editor screen
inline constexpr int kStatusWidth = 164;  // columns below the full editor screen

// A new editor run: no message.
void status_start();

// An input reaches the editing mode: the last message goes, and the bases placed are noted so
// that a base the input's placement covers can be told of.
void status_begin_key();

// The key goes to key_bianji now: records status_refusal for it as the message, or for an erase
// by K or the left arrow, what it erases.
void status_explain(int key, bool arrow);

// Sets the message of the last key: the tools, undo and redo say here what they did or why not.
void status_say(std::string_view text);
std::string_view status_message();

// Which level is open ("beta #2"), shown after the position; "" for none.
void status_set_label(std::string_view label);

// After the frame's rebuild: a note for a base that the last placement took off the level.
void status_note_covered_base();

// Draws the status line on screen row `row`, `width` columns, and leaves the output position at
// its column 0.
void status_draw(int row, int width);

// Writes blanks over the full status line and leaves the output position at its column 0, so
// the save dialog starts on a blank line.
void status_blank();

// The status line as it would be drawn now: exactly `width` columns.
std::string status_text(int width = kStatusWidth);

// The status line as one value, for the pictures that draw it; its state is still kept behind
// the functions above until it moves in here.
class StatusLine {};
