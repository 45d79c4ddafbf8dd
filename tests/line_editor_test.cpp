// The raw-mode line input: what a line reads, what it echoes and what it leaves for the next
// reader, whether the typed bytes come all in one read or one byte per read.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/encoding.h"
#include "console/screen.h"

namespace {

// Checks rather than converts: the bytes come back unchanged if they form exactly one character.
// Bytes left over after decoding, or U+FFFD as the result, give nullopt, so a properly encoded
// U+FFFD is refused as well.
std::optional<std::string> utf8_char(std::string_view bytes) {
  std::string_view rest = bytes;
  const char32_t ch = con::decode_utf8(rest);
  if (!rest.empty() || ch == U'\uFFFD') return std::nullopt;
  return std::string(bytes);
}

// GBK's two-byte characters by the platform's conversion; of the four-byte ones only U+20000,
// which is all the cases need: the grouping is what is tested here, not the conversion.
std::optional<std::string> gb_char(std::string_view bytes) {
  if (bytes == "\x95\x32\x82\x36") return std::string("\U00020000");
  if (bytes.size() == 4) return std::nullopt;
  return con::gbk_to_utf8(bytes);
}

// Here left joins what the editor did not take from the pending bytes and what was never fed to
// it.
struct Typed {
  con::LineEditor::Result result;
  std::string line, echo, left;
};

// Feeds `input` to a fresh line at column 7, in pieces of `piece` bytes (0: all at once).
Typed type(bool gb, std::string input, std::size_t piece) {
  con::LineEditor editor(gb, gb ? gb_char : utf8_char, 7);
  Typed t{con::LineEditor::Result::more, "", "", ""};
  std::string pending;
  std::size_t next = 0;
  for (;;) {
    // The first call comes with nothing pending and has to answer more. The echo adds up over the
    // calls, so it can be compared whole whatever the piece size.
    t.result = editor.take(pending, t.echo);
    // The test for the end of the input stands after take, so that the last piece is still
    // processed.
    if (t.result != con::LineEditor::Result::more || next >= input.size()) break;
    const std::size_t n = piece == 0 ? input.size() : piece;
    pending += input.substr(next, n);
    next += n;
  }
  t.line = editor.line();
  // With pieces, next can run past the end: two bytes in a piece of 3 leave it at 3, where substr
  // would throw.
  t.left = pending + (next < input.size() ? input.substr(next) : "");
  return t;
}

struct Case {
  const char* name;
  bool gb;
  std::string input;
  con::LineEditor::Result result;
  std::string line, echo, left;
};

using R = con::LineEditor::Result;
const Case kCases[] = {
    {"an answer", false, "1\r", R::line, "1", "1\r\n", ""},
    {"what follows the line end stays", false, "1\rname\r2\r", R::line, "1", "1\r\n", "name\r2\r"},
    {"LF ends a line as CR does", false, "12\nx", R::line, "12", "12\r\n", "x"},
    {"an empty line", false, "\r\r1\r", R::line, "", "\r\n", "\r1\r"},
    {"backspace and DEL erase", false, "ab\b\x7f" "c\r", R::line, "c", "ab\b \b\b \bc\r\n", ""},
    {"erasing a Chinese character takes two columns", false, "关\x7f\r", R::line, "",
     "关\b\b  \b\b\r\n", ""},
    {"Ctrl-U erases the line", false, "ab\x15z\r", R::line, "z", "ab\b \b\b \bz\r\n", ""},
    {"arrows and function keys are dropped whole", false, "a\x1b[A\x1bOP\x1b[15~b\r", R::line, "ab",
     "ab\r\n", ""},
    {"ESC before a plain key drops only the ESC", false, "\x1b" "1\r", R::line, "1", "1\r\n", ""},
    {"Ctrl-D on an empty line ends the input", false, "\x04rest", R::end, "", "", "rest"},
    {"Ctrl-D inside a line does nothing", false, "a\x04\r", R::line, "a", "a\r\n", ""},
    {"a glyph of uncertain width keeps its two columns", false, "■\r", R::line, "■",
     "  \b\b■\x1b[10G\r\n", ""},
    {"invalid UTF-8 is kept as it came and echoed as ?", false, "a\xff\r", R::line, "a\xff",
     "a?\r\n", ""},
    {"a cut UTF-8 character is invalid and the next byte counts", false, "\xe5\x85" "1\r", R::line,
     "\xe5\x85" "1", "?1\r\n", ""},
    // Every kind of invalid UTF-8: an overlong form's lead byte and a lead byte past U+10FFFF
    // start no character, so each byte of them is one invalid character.
    {"an overlong form is two invalid bytes", false, "\xc0\xaf\r", R::line, "\xc0\xaf", "??\r\n",
     ""},
    {"a lead byte past U+10FFFF starts nothing", false, "\xf5\x80\x80\x80\r", R::line,
     "\xf5\x80\x80\x80", "????\r\n", ""},
    {"control bytes type nothing", false, "a\x01\x1f\x1c\r", R::line, "a", "a\r\n", ""},
    {"C1 controls type nothing either", false, "a\xc2\x80\xc2\x9b\r", R::line, "a", "a\r\n", ""},
    {"a tab is kept and echoed as one blank", false, "a\tb\r", R::line, "a\tb", "a b\r\n", ""},
    {"after a wide character is erased the columns still count", false, "关\x7f■\r", R::line, "■",
     "关\b\b  \b\b  \b\b■\x1b[10G\r\n", ""},
    {"not all typed yet", false, "ab", R::more, "ab", "ab", ""},
    {"GBK: two-byte characters", true, "\xb9\xd8\xbf\xa8\r", R::line, "关卡", "\xb9\xd8\xbf\xa8\r\n",
     ""},
    {"GB18030: a four-byte character", true, "\x95\x32\x82\x36\r", R::line, "\U00020000",
     "\x95\x32\x82\x36\r\n", ""},
    {"GBK: a lead byte then a line end: invalid, and the line still ends", true, "a\x81\r",
     R::line, "a\x81", "a?\r\n", ""},
    {"GBK: a lead byte then a digit that starts no four-byte form", true, "\x81" "1x\r", R::line,
     "\x81" "1x", "?1x\r\n", ""},
    // The ends of the ranges: DEL is no second byte (it erases the lone lead byte), and a
    // four-byte form may end in 9.
    {"GBK: DEL after a lead byte erases it", true, "a\x81\x7f\r", R::line, "a", "a?\b \b\r\n", ""},
    {"GB18030: a four-byte form ending in 9 is one character", true, "\x81\x30\x81\x39\r", R::line,
     "\x81\x30\x81\x39", "?\r\n", ""},
};

TEST(LineEditor, ReadsEchoesAndLeavesTheRestAlikeInAnyPieces) {
  for (const Case& c : kCases) {
    // 0 feeds everything at once. Pieces of 1 split every escape sequence and multi-byte
    // character, while 2 and 3 move the borders to other places within them.
    for (std::size_t piece : {0, 1, 2, 3}) {
      const Typed t = type(c.gb, c.input, piece);
      const std::string where = std::string(c.name) + ", pieces of " + std::to_string(piece);
      EXPECT_EQ(t.result, c.result) << where;
      EXPECT_EQ(t.line, c.line) << where;
      EXPECT_EQ(t.echo, c.echo) << where;
      // An unfinished line has used up its whole input, so the rest is compared only where the
      // line or the input ended.
      if (c.result != R::more) {
        EXPECT_EQ(t.left, c.left) << where;
      }
    }
  }
}

TEST(LineEditor, EchoAgainDrawsTheLineFromItsStart) {
  con::LineEditor editor(false, utf8_char, 7);
  // The wide character is typed and erased again, so the redraw must hold only a and b, without
  // the erasing. It starts with a move to terminal column 8, which is column 7 counted from 0.
  std::string input = "a关\x7f" "b";
  std::string echo;
  EXPECT_EQ(editor.take(input, echo), R::more);
  EXPECT_EQ(editor.echo_again(), "\x1b[8Gab");
}

}  // namespace
