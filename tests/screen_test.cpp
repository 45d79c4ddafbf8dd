// The screen model: the width rule, newline, backspace and overwriting without erasing.
#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

TEST(TextWidth, AsciiOneEveryOtherGlyphTwo) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {{"", 0},          {"abc", 3},        {"测试", 4},      {"■□※◎↑→", 12},
               {"＋", 2},        {"1p基地", 6},     {"空    ", 6},    {"当前模块：", 10},
               {"a\nb", 2},      {"\xff", 2}};
  for (const Case& c : cases) EXPECT_EQ(con::text_width(c.text), c.width) << c.text;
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

}  // namespace
