// The status line on the line below the editor screen and the key help over the field: why the
// last key did nothing, the cursor, what is placed, the tools' state and "?=帮助". Joined to an
// editor run only through the additions' hooks; it never draws on the editor screen's 43 lines
// except the help, which the next frame draws over again.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kStatusLine = 43;    // the line below the editor screen's bottom rule
inline constexpr int kStatusWidth = 164;  // columns; every frame writes all of them
inline constexpr int kStatusMessageWidth = 80;  // a longer message is cut to this

// A new editor run: no message, the help closed.
void status_start();

// Offered every key first. While the help shows, the key only closes it (an arrow's code byte
// with its prefix) and is taken; "?" opens the help and is taken. Any other key clears the last
// key's message and is left for the other additions and the editor commands.
bool status_take_key(int key);

// Why key_bianji will do nothing with this key, worked out from the level state before it acts;
// empty when the key will change something. after_prefix: the key is an arrow's code byte.
std::string status_refusal(int key, bool after_prefix);

// The key goes to key_bianji now: records status_refusal for it as the message.
void status_explain(int key);

// Sets the message of the last key: the tools, undo and redo say here what they did or why not.
void status_say(std::string_view text);
std::string_view status_message();

// After the frame's rebuild and drawing: a note for a base that the last placement took off the
// level, then the status line, and the help when it is open. The output position ends at column
// 0 of the status line, where the frame left it. Returns true when it drew over the field (the
// help).
bool status_draw();

// Writes blanks over the status line and leaves the output position at its column 0, so the
// save dialog starts on a blank line.
void status_blank();

// The status line as it would be drawn now: exactly kStatusWidth columns.
std::string status_text();

// The lines of the key help, each of the same width in columns.
const std::string* status_help_lines(int& count);
