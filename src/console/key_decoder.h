// Turns the bytes a terminal sends for key presses into the key bytes the program reads:
// arrows become the prefix 0xE0 and a code byte, mouse and cursor position reports and keys
// reported with their event type (press, repeat, release) go to the caller on their own, every other escape sequence is dropped whole, everything else passes
// through byte by byte. ESC and a byte that starts no sequence (what Alt and a key send, and
// Escape and a key typed quickly) are the Escape key and that key: the program gives Alt no
// meaning. Pure: no terminal, no clock.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace con {

// The terminal's answer to a cursor position request ("ESC [ 6 n"): "ESC [" row ";" column
// "R", both from 1. Shift, Alt or Ctrl and F3 send the same form ("ESC [ 1 ; 2 R"), which
// no key loop reads either way: the back end tells them apart by what it asked.
struct CursorReport {
  int row = 0;
  int col = 0;
  bool operator==(const CursorReport&) const = default;
};

class KeyDecoder {
 public:
  // Decodes bytes as they were read; the key bytes they complete are appended to `keys`, and
  // the mouse reports they complete to `mouse` (in terminal cells from 0, not yet placed on a
  // picture) when it is given, else dropped, and the cursor position reports to `reports` when
  // it is given, else dropped. An unfinished sequence is kept and joined with the next call.
  // Keys reported as "ESC [" code[":"alternates] [";" modifiers[":"event]] "u", and arrows
  // with an event type ("ESC [ 1 ; 1 : 3 A"), go to `events` when it is given, else they are
  // dropped as any other sequence. The terminal's answers about those reports ("ESC [ ?"
  // flags "u", and the device attributes "ESC [ ?" … "c") give no key: take_keyboard_answer
  // and take_device_answer tell that they came.
  void feed(std::string_view bytes, std::string& keys, std::vector<MouseEvent>* mouse = nullptr,
            std::vector<CursorReport>* reports = nullptr, std::vector<KeyEvent>* events = nullptr);

  // True while a sequence is unfinished. Terminals send a sequence in one go, so the caller
  // waits a little for the rest and then calls timeout.
  bool pending() const { return state_ != State::ground; }

  // True while a lone ESC waits with nothing after it: it may be the Escape key itself, so the
  // caller waits a shorter time for what follows than for the rest of a longer sequence.
  bool lone_escape() const { return state_ == State::escape; }

  // Nothing more came in time: a lone ESC was the Escape key itself (0x1B), and "ESC [" or
  // "ESC O" alone the Escape key and '[' or 'O'; the start of a longer sequence is dropped, so
  // that one that never ends does not take the keys typed after it. The next byte starts afresh.
  void timeout(std::string& keys);

  // How many keys without a character (Home, Delete, a function key) were
  // dropped since the last call; they give no key bytes, but the program may tell the user.
  int take_dropped_keys() {
    const int n = static_cast<int>(dropped_.size());
    dropped_.clear();
    return n;
  }
  // The same keys, each as which it was (Home, End, Page Up, Page Down; none for the others),
  // appended to `out`, oldest first.
  void take_dropped_keys(std::vector<NamedKey>& out) {
    out.insert(out.end(), dropped_.begin(), dropped_.end());
    dropped_.clear();
  }

  // True once after the terminal said which key reports it makes ("ESC [ ?" flags "u"), and
  // after it sent its device attributes ("ESC [ ?" … "c").
  bool take_keyboard_answer() { return std::exchange(keyboard_answer_, false); }
  bool take_device_answer() { return std::exchange(device_answer_, false); }

 private:
  enum class State { ground, escape, csi, ss3, linux_fkey, mouse };

  void feed_byte(unsigned char b, std::string& keys);
  void finish_csi(unsigned char final_byte, std::string& keys);
  void report_mouse(int code, int col, int row, bool released);
  bool finish_key_event(unsigned char final_byte);
  NamedKey named_key(unsigned char final_byte) const;

  State state_ = State::ground;
  std::vector<NamedKey> dropped_;  // keys without a character, not taken yet
  // What the parameter and intermediate bytes of the sequence being read were, kept as two
  // facts rather than the bytes, so an endless run of them costs no memory.
  bool params_empty_ = true;
  bool params_plain_ = true;  // digits and semicolons only, as in "1;5"
  bool params_fields_ = true;  // digits, semicolons and colons only, as in "1;1:3"
  bool private_ = false;       // the parameters start with '?', as the terminal's answers do
  // The first number after a colon in each of the first three fields, or -1 for none.
  int subs_[3] = {-1, -1, -1};
  int colons_ = 0;  // colons in the field being read
  bool digits_before_semicolon_ = false;  // the first field has a number
  bool keyboard_answer_ = false, device_answer_ = false;
  int mouse_left_ = 0;  // raw bytes still owed by a classic mouse report
  // The numbers of a report (an extended mouse report, "ESC [ <" code ";" column ";" row, then
  // M or m; a cursor position report), each held below a bound, so a report that never ends
  // costs no memory either.
  bool extended_mouse_ = false;
  int numbers_[3] = {};
  int number_count_ = 0;  // the semicolons so far, up to 3
  bool digits_ = false;   // the number being read has a digit
  std::vector<MouseEvent>* mouse_ = nullptr;
  std::vector<CursorReport>* reports_ = nullptr;
  std::vector<KeyEvent>* events_ = nullptr;
};

}  // namespace con
