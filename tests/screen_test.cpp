// The screen model: the width rule, newline, backspace and overwriting without erasing;
// colours painted on cells; and random writes checked against a plain model of the rules.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/screen.h"

namespace {

TEST(TextWidth, AsciiOneEveryOtherGlyphTwo) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {{"", 0},          {"abc", 3},        {"测试", 4},      {"■□※◎↑→", 12},
               {"＋", 2},        {"1p基地", 6},     {"空    ", 6},    {"当前模块：", 10},
               {"a\nb", 2},      {"\xff", 2},
               // Control characters of every range take no column: C0, DEL and C1.
               {"\x01\x1f\x1b", 0}, {"a\x7f", 1},    {"\xc2\x80\xc2\x85\xc2\x9f", 0},
               {"\xc2\xa0", 2},  // no-break space, the first after C1
               // Characters beyond the basic plane are one glyph each.
               {"\U00020000", 2}, {"\U0010FFFF", 2}};
  for (const Case& c : cases) EXPECT_EQ(con::text_width(c.text), c.width) << c.text;
}

// Every kind of invalid UTF-8 is U+FFFD for one byte, and the bytes after it are read again;
// the first and last code points of each length, around the surrogates and at U+10FFFF decode
// whole.
TEST(DecodeUtf8, EveryInvalidFormIsOneByteAndEveryValidOneWhole) {
  const struct {
    const char* what;
    std::string bytes;
    std::u32string decoded;
  } cases[] = {
      {"U+0080", "\xc2\x80", U"\u0080"},
      {"U+07FF", "\xdf\xbf", U"\u07ff"},
      {"U+0800", "\xe0\xa0\x80", U"\u0800"},
      {"U+D7FF", "\xed\x9f\xbf", U"\ud7ff"},
      {"U+E000", "\xee\x80\x80", U"\ue000"},
      {"U+FFFF", "\xef\xbf\xbf", U"\uffff"},
      {"U+10000", "\xf0\x90\x80\x80", U"\U00010000"},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", U"\U0010ffff"},
      {"overlong two bytes", "\xc1\xbf", U"\ufffd\ufffd"},
      {"overlong three bytes", "\xe0\x9f\xbf", U"\ufffd\ufffd\ufffd"},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", U"\ufffd\ufffd\ufffd\ufffd"},
      {"first surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
      {"last surrogate", "\xed\xbf\xbf", U"\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},
      {"a lead byte past F4", "\xf5\x80", U"\ufffd\ufffd"},
      {"a lone continuation byte", "\x80" "a", U"\ufffda"},
      {"cut short by a plain byte", "\xe5\x85" "a", U"\ufffd\ufffda"},
      {"cut short by the end", "\xf0\x90\x80", U"\ufffd\ufffd\ufffd"},
  };
  for (const auto& c : cases) {
    std::u32string decoded;
    for (std::string_view rest = c.bytes; !rest.empty();) decoded += con::decode_utf8(rest);
    EXPECT_EQ(decoded, c.decoded) << c.what;
  }
}

TEST(Screen, WritesAdvanceByTheWidthRule) {
  con::Screen s;
  s.write("ab■c");
  EXPECT_EQ(s.col(), 5);
  EXPECT_EQ(s.at(0, 2).kind, con::Cell::lead);
  EXPECT_EQ(s.at(0, 3).kind, con::Cell::tail);
  EXPECT_EQ(s.line(0), "ab■c");
}

TEST(Screen, NewlineGoesToColumnZeroWithoutErasing) {
  con::Screen s;
  s.write("hello\nworld");
  s.move(0, 0);
  s.write("J\n");
  EXPECT_EQ(s.line(0), "Jello");
  EXPECT_EQ(s.line(1), "world");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, BackspaceMovesOneColumnLeft) {
  con::Screen s;
  s.write("请选择[ ]\b\b");
  EXPECT_EQ(s.col(), 7);
  s.write("1");
  EXPECT_EQ(s.line(0), "请选择[1]");
  s.move(0, 1);
  s.write("\b");
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, OverwritingHalfAWideGlyphBlanksTheOtherHalf) {
  con::Screen s;
  s.write("■■");
  s.move(1, 0);
  s.write("x");
  EXPECT_EQ(s.line(0), " x■");
  s.move(3, 0);
  s.write("田");
  EXPECT_EQ(s.line(0), " x 田");
}

TEST(Screen, DirtyOnlyWhenACellReallyChanges) {
  con::Screen s;
  s.write("abc");
  EXPECT_TRUE(s.row_dirty(0));
  s.clear_dirty();
  s.move(0, 0);
  s.write("abc");
  EXPECT_FALSE(s.any_dirty());
  s.move(0, 3);
  s.write("z");
  EXPECT_TRUE(s.row_dirty(3));
  EXPECT_FALSE(s.row_dirty(0));
}

TEST(Screen, ClearBlanksEverythingAndHomes) {
  con::Screen s;
  s.write("abc\ndef");
  s.clear();
  EXPECT_EQ(s.line(0), "");
  EXPECT_EQ(s.line(1), "");
  EXPECT_EQ(s.row(), 0);
  EXPECT_EQ(s.col(), 0);
}

TEST(Screen, TextPastTheRightEdgeIsCut) {
  con::Screen s;
  s.move(con::Screen::kCols - 1, 0);
  s.write("■a");
  EXPECT_EQ(s.at(0, con::Screen::kCols - 1).ch, U' ');
  EXPECT_EQ(s.line(1), "");
}

TEST(Screen, RewritingInPlaceKeepsCellsUnlessTheTextReallyDiffers) {
  con::Screen s;
  s.write("a■\u00A0b");
  s.clear_dirty();
  s.move(0, 0);
  s.write("a■\u00A0b");
  EXPECT_FALSE(s.any_dirty());
  // A malformed or overlong form over a glyph is not that glyph: it is replaced (a control
  // byte inside it is dropped, as everywhere). The overlong three-byte form of U+00A0 over
  // U+00A0 itself, too.
  struct Case {
    int col;
    const char* bytes;
    const char* line;
  } cases[] = {{1, "\xE2\x16\xA0", "a\uFFFD\uFFFDb"}, {1, "\xE0\x82\xA0", "a\uFFFD\uFFFD\uFFFD"},
               {1, "\xE2\x96", "a\uFFFD\uFFFD"}, {1, "□", "a□\u00A0b"},
               {3, "\xE0\x82\xA0", "a■\uFFFD\uFFFD\uFFFD"}};
  for (const Case& c : cases) {
    s.clear();
    s.write("a■\u00A0b");
    s.clear_dirty();
    s.move(c.col, 0);
    s.write(c.bytes);
    EXPECT_TRUE(s.row_dirty(0)) << c.line;
    EXPECT_EQ(s.line(0).substr(0, std::string(c.line).size()), c.line);
  }
}

TEST(Screen, ColoursStayWithTheGlyphsTheyWerePaintedOn) {
  con::Screen s;
  s.write("a■b");
  s.clear_dirty();
  const std::uint32_t before = s.row_version(0);
  s.paint(0, 2, 1, con::Colour::red);  // half of ■: the whole glyph
  EXPECT_EQ(s.at(0, 1).colour, con::Colour::red);
  EXPECT_EQ(s.at(0, 2).colour, con::Colour::red);
  EXPECT_EQ(s.at(0, 0).colour, con::Colour::normal);
  EXPECT_EQ(s.at(0, 3).colour, con::Colour::normal);
  EXPECT_TRUE(s.row_dirty(0));
  EXPECT_NE(s.row_version(0), before);
  s.clear_dirty();
  s.paint(0, 1, 2, con::Colour::red);
  EXPECT_FALSE(s.any_dirty()) << "the same colour again changes nothing";

  // The same text over itself keeps the colour; another glyph comes in the normal colour.
  s.move(0, 0);
  s.write("a■b");
  EXPECT_EQ(s.at(0, 1).colour, con::Colour::red);
  EXPECT_FALSE(s.any_dirty());
  s.move(1, 0);
  s.write("□");
  EXPECT_EQ(s.at(0, 1).colour, con::Colour::normal);
  EXPECT_EQ(s.line(0), "a□b");

  s.paint(0, 0, 4, con::Colour::green);
  s.clear();
  EXPECT_EQ(s.at(0, 0), con::Cell{}) << "a clear takes the colours too";
}

TEST(Screen, PaintLeavesUnwrittenCellsUnwrittenAndStopsAtTheEdges) {
  con::Screen s;
  s.forget_contents();
  s.write("ab");
  s.paint(0, -3, 10, con::Colour::blue);
  EXPECT_EQ(s.at(0, 1).colour, con::Colour::blue);
  EXPECT_EQ(s.at(0, 2), con::kUnwritten);
  s.paint(1, con::Screen::kCols - 1, 5, con::Colour::blue);
  s.paint(con::Screen::kRows, 0, 5, con::Colour::blue);
  s.paint(-1, 0, 5, con::Colour::blue);
  EXPECT_EQ(s.at(1, con::Screen::kCols - 1), con::kUnwritten);
}

// The rules of writing, kept as plainly as they can be said: a glyph takes one or two cells,
// a glyph cut in half leaves its other half blank, a glyph past the right edge is dropped,
// "\n" goes to the next line (the last line scrolls the buffer), "\b" one column left, "\r" to
// column 0; a cell that already shows the glyph keeps its colour, any other comes in the normal
// colour.
class PlainScreen {
 public:
  PlainScreen() : cells_(con::Screen::kRows, std::vector<con::Cell>(con::Screen::kCols)) {}

  void write(const std::string& utf8) {
    std::string_view rest = utf8;
    while (!rest.empty()) {
      const char32_t ch = con::decode_utf8(rest);
      if (ch == U'\n') {
        col_ = 0;
        if (row_ + 1 < con::Screen::kRows) {
          ++row_;
        } else {
          cells_.erase(cells_.begin());
          cells_.emplace_back(con::Screen::kCols);
        }
      } else if (ch == U'\b') {
        col_ = std::max(0, std::min(col_, con::Screen::kCols) - 1);
      } else if (ch == U'\r') {
        col_ = 0;
      } else if (ch >= 0x20 && ch != 0x7F) {
        put(ch);
      }
    }
  }
  void move(int col, int row) { col_ = col, row_ = row; }
  void paint(int row, int col, int width, con::Colour colour) {
    int from = std::max(col, 0), to = std::min(col + width, con::Screen::kCols);
    if (from >= to) return;
    if (cells_[row][from].kind == con::Cell::tail) --from;
    if (cells_[row][to - 1].kind == con::Cell::lead) ++to;
    for (int c = from; c < to; ++c) cells_[row][c].colour = colour;
  }
  void clear() {
    for (auto& row : cells_) row.assign(con::Screen::kCols, con::Cell{});
    col_ = row_ = 0;
  }
  const con::Cell& at(int row, int col) const { return cells_[row][col]; }

 private:
  void set(int c, char32_t ch, con::Cell::Kind kind) {
    con::Cell& cell = cells_[row_][c];
    if (cell.ch != ch || cell.kind != kind) cell = con::Cell{ch, kind};
  }
  void put(char32_t ch) {
    const int width = con::glyph_width(ch);
    if (col_ + width > con::Screen::kCols) {
      col_ = con::Screen::kCols;
      return;
    }
    if (cells_[row_][col_].kind == con::Cell::tail) set(col_ - 1, U' ', con::Cell::narrow);
    if (cells_[row_][col_ + width - 1].kind == con::Cell::lead) set(col_ + width, U' ', con::Cell::narrow);
    set(col_, ch, width == 1 ? con::Cell::narrow : con::Cell::lead);
    if (width == 2) set(col_ + 1, ch, con::Cell::tail);
    col_ += width;
  }

  std::vector<std::vector<con::Cell>> cells_;
  int col_ = 0, row_ = 0;
};

// Frames of a few fixed lines drawn over themselves again and again, as the editor draws, with
// random writes, paints and clears in between: the screen ends every step as the plain rules
// say, whatever it skipped as unchanged.
TEST(Screen, RedrawsOverItselfFollowTheWritingRules) {
  const std::string lines[] = {
      "|■■田  □□1b|画点:j\n", "|  ※※◎◎    |当前模块：钢    \n", "|田田田田田田|\n",
      "ab\bc\rd\n",       "\xE2\x96",                        "tail■",
      std::string(300, '#') + "\n"};
  const char* bits[] = {"x", "■", "□", "1b", "  ", "\b", "\r", "田田", "\n", "\xff"};
  auto screen = std::make_unique<con::Screen>();
  auto plain = std::make_unique<PlainScreen>();
  std::mt19937 rng(5);
  auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 3000; ++step) {
    const int what = any(10);
    if (what < 5) {
      // A frame: the same lines from the same place.
      const int top = step % 7 == 0 ? any(con::Screen::kRows) : 3;
      const int col = step % 11 == 0 ? any(con::Screen::kCols) : 0;
      screen->move(col, top), plain->move(col, top);
      for (int i = 0; i < 4; ++i) {
        const std::string& line = lines[(i + step / 100) % std::size(lines)];
        screen->write(line), plain->write(line);
      }
    } else if (what < 8) {
      const int col = any(con::Screen::kCols), row = any(12);
      screen->move(col, row), plain->move(col, row);
      for (int n = 1 + any(3); n > 0; --n) {
        const char* bit = bits[any(std::size(bits))];
        screen->write(bit), plain->write(bit);
      }
    } else if (what < 9) {
      const int row = any(12), col = any(con::Screen::kCols), width = 1 + any(30);
      const auto colour = static_cast<con::Colour>(any(16));
      screen->paint(row, col, width, colour), plain->paint(row, col, width, colour);
    } else if (any(20) == 0) {
      screen->clear(), plain->clear();
    }
    // The rows most steps touch every time, all of them now and then.
    const int rows = step % 100 == 99 ? con::Screen::kRows : 16;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < con::Screen::kCols; ++c)
        ASSERT_EQ(screen->at(r, c), plain->at(r, c)) << "step " << step << " row " << r << " column " << c;
  }
}

}  // namespace
