// The status line below the editor (or below the small picture): the cursor's row and column,
// why the last key did nothing or what it did, what is placed, the tools' state and "?=帮助".
// The reason for a key that did nothing is the rule book's answer that the editor command itself
// acted on (bianji_answer), worded once the command has run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "level/layout.h"
#include "level/level.h"

inline constexpr int kStatusLine = layout::kStatusLine;  // the line below the editor screen
inline constexpr int kStatusWidth = 164;  // columns below the full editor screen

class Text;
struct ToolState;

class StatusLine {
 public:
  // The line shows the tools' `tools` state (the brush, the marked corner).
  explicit StatusLine(const ToolState& tools) : tools_(tools) {}

  // A new editor run: no message.
  void start();

  // An input reaches the editing mode: the last message goes, and the bases placed are noted
  // so that a base the input's placement covers can be told of.
  void begin_key();

  // The key goes to the editor commands now. A key they answer by the rule book (a cursor
  // step, j, k, K and the left arrow) waits for their answer, which frame_end words (for an
  // erase by K or the left arrow: what it took); for any other key the message is said now.
  void explain(int key, bool arrow);

  // A note on what else the input did (the mirror images'), after the input's own message,
  // also when that message is the editor commands' answer still to come.
  void add_note(std::string_view note);

  // Sets the message of the last key: the tools, undo and redo say here what they did or why
  // not.
  void say(std::string_view text);
  std::string_view message() const { return {message_, message_len_}; }

  // Which level is open ("beta #2"), shown after the position; "" for none.
  void set_label(std::string_view label);

  // After the frame's rebuild: the editor commands' answer to the key explained, in words, and
  // a note for a base that the last placement took off the level.
  void frame_end();

  // Draws the status line on screen row `row`, `width` columns, and leaves the output position
  // at its column 0.
  void draw(int row, int width);

  // Writes blanks over the full status line and leaves the output position at its column 0, so
  // the save dialog starts on a blank line.
  void blank();

  // The tools' state the line shows.
  const ToolState& tools() const { return tools_; }

  // The status line as it would be drawn now: exactly `width` columns.
  std::string text(int width = kStatusWidth) const;

 private:
  void build_line(Text& t, int width) const;
  void add_counts(Text& t) const;

  const ToolState& tools_;
  // The message of the last key; a fixed buffer, cut to what the line can show.
  char message_[256];
  std::size_t message_len_ = 0;
  char label_[96];  // the open level's name and number
  std::size_t label_len_ = 0;
  bool key_places_ = false;  // the key being handled goes to the editor commands as a placement
  // The key whose answer from the editor commands is still to be worded (0 for none), and
  // whether it erases as K does; the note that follows that answer.
  int awaiting_ = 0;
  bool awaiting_erase_ = false;
  std::string note_;
  void take_answer();
  std::int32_t bases_before_[kBases] = {};
  // The line as drawn last, on a row nothing has written since: nothing to write again.
  std::string last_;
  int last_row_ = -1;
  std::uint32_t last_version_ = 0;
};
