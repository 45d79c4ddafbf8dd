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

  // True while a lone ESC waits with nothing after it: the caller decides, by the time that
  // has passed, whether it was the Escape key (see escape_timeout).
  bool lone_escape() const { return state_ == State::escape; }

  // Nothing followed a lone ESC in time: it was the Escape key itself (0x1B).
  void escape_timeout(std::string& keys);

 private:
  enum class State { ground, escape, escape_intermediate, csi, ss3, linux_fkey, mouse };

  void feed_byte(unsigned char b, std::string& keys);
  void finish_csi(unsigned char final_byte, std::string& keys);

  State state_ = State::ground;
  std::string params_;  // parameter and intermediate bytes of the sequence being read
  int mouse_left_ = 0;  // raw bytes still owed by a classic mouse report
};

}  // namespace con
