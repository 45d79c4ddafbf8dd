// Changed stretches of a screen row as the Windows console back end writes them: only what
// differs, short gaps joined, and every glyph covering exactly its two columns.
#include <gtest/gtest.h>

#include "console/cell_runs.h"

namespace {

struct RunCase {
  const char* name;
  const char* shown;  // the row as the console shows it
  const char* want;   // the row as the model holds it
  int width;
  con::GlyphAdvance advance;
  std::vector<std::pair<int, std::u16string>> runs;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class ChangedRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ChangedRuns, WriteOnlyWhatDiffers) {
  const RunCase& c = GetParam();
  con::Screen shown, want;
  shown.write(c.shown);
  want.write(c.want);
  std::vector<std::pair<int, std::u16string>> got;
  for (const con::CellRun& run : con::changed_runs(&want.at(0, 0), &shown.at(0, 0), c.width, c.advance))
    got.emplace_back(run.col, run.text);
  EXPECT_EQ(got, c.runs);
}

constexpr con::GlyphAdvance kWideConsole{2, 2};
constexpr con::GlyphAdvance kNarrowSymbols{2, 1};  // ideographs wide, ■ and the like narrow
constexpr con::GlyphAdvance kOneCellEach{1, 1};

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangedRuns,
    ::testing::Values(
        RunCase{"Unchanged", "ab■田", "ab■田", 80, kWideConsole, {}},
        RunCase{"OneLetter", "abc", "abX", 80, kWideConsole, {{2, u"X"}}},
        RunCase{"GlyphOnAWideConsole", "    ", "  ■", 80, kWideConsole, {{2, u"■"}}},
        RunCase{"NarrowSymbolGetsABlank", "    ", "  ■", 80, kNarrowSymbols, {{2, u"■ "}}},
        RunCase{"IdeographStaysWide", "    ", "  田", 80, kNarrowSymbols, {{2, u"田"}}},
        RunCase{"EveryGlyphOneCell", "", "田■a", 80, kOneCellEach, {{0, u"田 ■ a"}}},
        RunCase{"ShortGapIsRewritten", "a....b", "X....Y", 80, kWideConsole, {{0, u"X....Y"}}},
        RunCase{"LongGapSplits", "a.....b", "X.....Y", 80, kWideConsole, {{0, u"X"}, {6, u"Y"}}},
        RunCase{"GlyphReplacedByLetters", "■", "ab", 80, kWideConsole, {{0, u"ab"}}},
        RunCase{"LettersReplacedByGlyph", "ab", "■", 80, kWideConsole, {{0, u"■"}}},
        RunCase{"HalfAGlyphOverwritten", "■■", " x■", 80, kWideConsole, {{0, u" x"}}},
        RunCase{"GlyphPastTheWidthIsLeftOut", "", "abc■", 4, kWideConsole, {{0, u"abc"}}},
        RunCase{"ChangesPastTheWidthAreLeftOut", "abcdef", "abcdXY", 4, kWideConsole, {}},
        RunCase{"BlankingIsAChange", "■田", "", 80, kWideConsole, {{0, u"    "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A model cell that was never written keeps what the console shows (the user's screen at
// start): it is not written, and no run joins across it, which would write it as it is.
TEST(ChangedRuns, UnwrittenCellsAreLeftAsTheConsoleShowsThem) {
  con::Screen shown, want;
  shown.write("user's text here");
  want.forget_contents();
  want.write("X");
  want.move(3, 0);
  want.write("Y■");
  std::vector<std::pair<int, std::u16string>> got;
  for (const con::CellRun& run : con::changed_runs(&want.at(0, 0), &shown.at(0, 0), 80, kWideConsole))
    got.emplace_back(run.col, run.text);
  const std::vector<std::pair<int, std::u16string>> runs = {{0, u"X"}, {3, u"Y■"}};
  EXPECT_EQ(got, runs);

  want.clear();  // after a clear every cell counts: the user's text is blanked
  got.clear();
  for (const con::CellRun& run : con::changed_runs(&want.at(0, 0), &shown.at(0, 0), 80, kWideConsole))
    got.emplace_back(run.col, run.text);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, std::u16string(16, u' '));
}

// A row as ordinary output, for the last screen left in the user's buffer at the end.
TEST(RowText, TheRowWithoutItsTrailingBlanks) {
  struct Case {
    const char* row;
    con::GlyphAdvance advance;
    int width;
    std::u16string text;
  };
  const Case cases[] = {
      {"     →开始游戏   ", kWideConsole, 80, u"     →开始游戏"},
      {"     →开始游戏", kNarrowSymbols, 80, u"     → 开始游戏"},
      {"  田■a", kOneCellEach, 80, u"  田 ■ a"},
      {"", kWideConsole, 80, u""},
      {"    ", kWideConsole, 80, u""},
      {"abc■", kWideConsole, 4, u"abc"},
  };
  for (const Case& c : cases) {
    con::Screen screen;
    screen.write(c.row);
    EXPECT_EQ(con::row_text(&screen.at(0, 0), c.width, c.advance), c.text) << c.row;
  }
  con::Screen screen;
  screen.forget_contents();
  screen.move(2, 0);
  screen.write("ab");
  EXPECT_EQ(con::row_text(&screen.at(0, 0), 80, kWideConsole), u"  ab") << "unwritten cells as blanks";
}

TEST(GlyphAlwaysWide, IdeographsAndFullwidthFormsOnly) {
  for (char32_t ch : {U'田', U'关', U'＋', U'：', U'！', U'가'}) EXPECT_TRUE(con::glyph_always_wide(ch));
  for (char32_t ch : {U'■', U'□', U'※', U'◎', U'↑', U'→', U'a', U'×'}) EXPECT_FALSE(con::glyph_always_wide(ch));
}

}  // namespace
