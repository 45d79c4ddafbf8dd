// The echoed line input of a terminal in raw mode: typed bytes in, the echo out, one line at a
// time. It reads from the same buffer of typed bytes as the key loops, so what was typed ahead
// of a prompt is what the prompt reads, and what follows a line end stays for whoever reads
// next. Pure: the caller reads the terminal and writes the echo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace con {

class LineEditor {
 public:
  // One character in the terminal's encoding as UTF-8, or nothing when it is not valid there.
  using Decode = std::optional<std::string> (*)(std::string_view bytes);

  // gb18030: the terminal's bytes group into characters as GBK and GB18030 have them (one, two
  // or four bytes), else as UTF-8. The echo starts at column start_col.
  LineEditor(bool gb18030, Decode decode, int start_col);

  enum class Result { more, line, end };

  // Takes bytes from the front of `input`, appending their echo to `echo`: line once a line end
  // was taken (the bytes after it stay in `input`), end for end of input (Ctrl-D on an empty
  // line), more when `input` ran out first.
  Result take(std::string& input, std::string& echo);

  // The line typed so far, as UTF-8, without its line end. A character that is not valid in
  // the terminal's encoding keeps its bytes, which are then not valid UTF-8 either.
  std::string line() const;

  // The echo of the line typed so far, drawn again from the start column with the cursor there
  // (after the screen was repainted).
  std::string echo_again() const;

 private:
  struct Char {
    std::string utf8;  // or the bytes of an invalid character as they came
    std::string raw;   // the bytes that echo it
    int width;
  };

  int needed(std::string_view bytes) const;
  void add(const std::string& bytes, std::string& echo);
  void erase_last(std::string& echo);
  void echo_char(const Char& ch, std::string& echo) const;

  bool gb18030_;
  Decode decode_;
  int start_col_;
  int col_;
  std::vector<Char> chars_;
  std::string partial_;  // the first bytes of a character whose rest has not come yet
  enum class Escape { none, start, csi, ss3 } escape_ = Escape::none;
};

}  // namespace con
