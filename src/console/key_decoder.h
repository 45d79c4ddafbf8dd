// Turns the bytes a terminal sends for key presses into the key bytes the program reads:
// arrows become the prefix 0xE0 and a code byte, every other escape sequence is dropped whole,
// everything else passes through byte by byte. Pure: no terminal, no clock.
#pragma once

#include <string>
#include <string_view>

namespace con {

class KeyDecoder {
 public:
  // Decodes bytes as they were read; the key bytes they complete are appended to `keys`.
  // An unfinished sequence is kept and joined with the next call.
  void feed(std::string_view bytes, std::string& keys);

  // True while a sequence is unfinished. Terminals send a sequence in one go, so the caller
  // waits a little for the rest and then calls timeout.
  bool pending() const { return state_ != State::ground; }

  // True while a lone ESC waits with nothing after it: it may be the Escape key itself, so the
  // caller waits a shorter time for what follows than for the rest of a longer sequence.
  bool lone_escape() const { return state_ == State::escape; }

  // Nothing more came in time: a lone ESC was the Escape key itself (0x1B); the start of a
  // longer sequence is dropped, so that one that never ends (Alt and '[' sends "ESC [") does
  // not take the keys typed after it. The next byte starts afresh.
  void timeout(std::string& keys);

 private:
  enum class State { ground, escape, escape_intermediate, csi, ss3, linux_fkey, mouse };

  void feed_byte(unsigned char b, std::string& keys);
  void finish_csi(unsigned char final_byte, std::string& keys);

  State state_ = State::ground;
  // What the parameter and intermediate bytes of the sequence being read were, kept as two
  // facts rather than the bytes, so an endless run of them costs no memory.
  bool params_empty_ = true;
  bool params_plain_ = true;  // digits and semicolons only, as in "1;5"
  int mouse_left_ = 0;  // raw bytes still owed by a classic mouse report
};

}  // namespace con
