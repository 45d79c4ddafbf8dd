// The raw-mode line input: characters are grouped from the typed bytes, echoed where the
// console model's output position is, and erased again with the erase keys; escape sequences
// (arrows, function keys) are dropped whole, as a line has no use for them.
#include "console/line_editor.h"

#include "console/console.h"
#include "console/screen.h"

namespace con {
namespace {

constexpr char kEndOfInput = 0x04;  // Ctrl-D
constexpr char kKillLine = 0x15;    // Ctrl-U

std::string column(int col) { return "\x1b[" + std::to_string(col + 1) + "G"; }

}  // namespace

LineEditor::LineEditor(bool gb18030, Decode decode, int start_col)
    : gb18030_(gb18030), decode_(decode), start_col_(start_col), col_(start_col) {}

// How many bytes the character that `bytes` begins takes: 0 when more must come first, -1
// when its first byte starts no character.
int LineEditor::needed(std::string_view bytes) const {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  if (gb18030_) {
    // Two bytes, or four with a digit second and fourth; a byte that fits neither leaves the
    // lead byte on its own, and what followed it is read again.
    if (lead < 0x81 || lead > 0xFE) return -1;
    if (bytes.size() < 2) return 0;
    if ((b(1) >= 0x40 && b(1) <= 0x7E) || (b(1) >= 0x80 && b(1) <= 0xFE)) return 2;
    if (b(1) < 0x30 || b(1) > 0x39) return 1;
    if (bytes.size() < 3) return 0;
    if (b(2) < 0x81 || b(2) > 0xFE) return 1;
    if (bytes.size() < 4) return 0;
    return b(3) >= 0x30 && b(3) <= 0x39 ? 4 : 1;
  }
  const int len = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : -1;
  if (len < 0) return -1;
  // A byte that cannot continue the character ends it early: it is invalid, and the byte
  // starts afresh.
  for (std::size_t i = 1; i < bytes.size() && i < static_cast<std::size_t>(len); ++i)
    if ((b(i) & 0xC0) != 0x80) return static_cast<int>(i);
  return bytes.size() < static_cast<std::size_t>(len) ? 0 : len;
}

void LineEditor::echo_char(const Char& ch, std::string& echo) const {
  std::string_view text = ch.utf8;
  const char32_t cp = ch.width == 2 ? decode_utf8(text) : U' ';
  if (ch.utf8 == "\t") {
    echo += ' ';
  } else if (ch.width == 1 || glyph_always_wide(cp)) {
    echo += ch.raw;
  } else {
    // A glyph that some terminals draw one column wide: its second column blanked first, and
    // the cursor put after its two columns.
    echo += "  \b\b" + ch.raw + column(col_ + 2);
  }
}

void LineEditor::add(const std::string& bytes, std::string& echo) {
  Char ch;
  ch.raw = bytes;
  if (bytes == "\t") {
    ch.utf8 = bytes;
    ch.width = 1;
  } else if (std::optional<std::string> utf8 = decode_(bytes)) {
    ch.utf8 = *utf8;
    ch.width = text_width(ch.utf8);
  } else {
    ch.utf8 = bytes;  // kept as it came, so that what reads the line can refuse it
    ch.raw = "?";
    ch.width = 1;
  }
  if (ch.width == 0) return;  // a control character: nothing to type
  echo_char(ch, echo);
  col_ += ch.width;
  chars_.push_back(std::move(ch));
}

void LineEditor::erase_last(std::string& echo) {
  if (chars_.empty()) return;
  const int w = chars_.back().width;
  chars_.pop_back();
  col_ -= w;
  echo += std::string(w, '\b') + std::string(w, ' ') + std::string(w, '\b');
}

LineEditor::Result LineEditor::take(std::string& input, std::string& echo) {
  std::size_t i = 0;
  Result result = Result::more;
  while (i < input.size() && result == Result::more) {
    const char c = input[i++];
    switch (escape_) {
      case Escape::start:
        escape_ = c == '[' ? Escape::csi : c == 'O' ? Escape::ss3 : Escape::none;
        if (escape_ == Escape::none) --i;  // ESC and a plain key: the key counts
        continue;
      case Escape::csi:
        if (static_cast<unsigned char>(c) >= 0x40 && static_cast<unsigned char>(c) <= 0x7E)
          escape_ = Escape::none;
        continue;
      case Escape::ss3:
        escape_ = Escape::none;
        continue;
      case Escape::none:
        break;
    }
    if (!partial_.empty() || static_cast<unsigned char>(c) >= 0x80) {
      partial_ += c;
      const int n = needed(partial_);
      if (n == 0) continue;
      if (n < 0) {
        partial_.clear();
        add(std::string(1, c), echo);  // a byte that starts nothing
        continue;
      }
      const std::string bytes = partial_.substr(0, static_cast<std::size_t>(n));
      const std::string rest = partial_.substr(static_cast<std::size_t>(n));
      partial_.clear();
      add(bytes, echo);
      if (!rest.empty()) {
        // Bytes that ended the character early are read again; some may have come in an
        // earlier call, so they go back in front of what is left.
        input.replace(0, i, rest);
        i = 0;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      echo += "\r\n";
      result = Result::line;
    } else if (c == '\b' || c == 0x7F) {
      erase_last(echo);
    } else if (c == kKillLine) {
      while (!chars_.empty()) erase_last(echo);
    } else if (c == kEndOfInput) {
      if (chars_.empty()) result = Result::end;
    } else if (c == kEscape) {
      escape_ = Escape::start;
    } else {
      add(std::string(1, c), echo);
    }
  }
  input.erase(0, i);
  return result;
}

std::string LineEditor::line() const {
  std::string out;
  for (const Char& ch : chars_) out += ch.utf8;
  return out;
}

std::string LineEditor::echo_again() const {
  std::string echo = column(start_col_);
  LineEditor again(gb18030_, decode_, start_col_);
  for (const Char& ch : chars_) {
    again.echo_char(ch, echo);
    again.col_ += ch.width;
  }
  return echo;
}

}  // namespace con
