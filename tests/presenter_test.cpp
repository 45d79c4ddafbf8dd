// The presenter against a small terminal model that interprets what it writes: after every
// frame the model terminal must show the screen cell for cell, glyphs and their colours,
// whether it draws ambiguous-width glyphs narrow or wide, in UTF-8 and in GBK.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/encoding.h"
#include "console/key_decoder.h"
#include "console/presenter.h"
#include "console/screen.h"

namespace {

constexpr char32_t kRest = U'\x01';  // second column of a glyph drawn two columns wide

bool cjk_wide(char32_t ch) {
  return (ch >= 0x3000 && ch <= 0x9FFF) || (ch >= 0xFF01 && ch <= 0xFF60);
}

// A terminal with autowrap off, as xterm and tmux behave: overwriting either half of a wide
// glyph erases all of it; the cursor stops at the last column. Glyphs take the colour last set
// by SGR; erased cells are blank in the normal colour.
class TermModel {
 public:
  TermModel(int cols, int rows, bool ambiguous_wide, con::Charset charset)
      : cols_(cols), rows_(rows), ambiguous_wide_(ambiguous_wide), charset_(charset),
        grid_(rows, std::u32string(cols, U' ')), colours_(rows, std::vector<con::Colour>(cols)) {}

  int glyphs_written = 0;
  int colours_set = 0;  // SGR sequences
  bool cursor_hidden = false;
  int row = 0, col = 0;
  con::Colour colour = con::Colour::normal;  // what glyphs are written in now

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = bytes[i];
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        col = 0, ++i;
      } else if (b == '\n') {
        line_feed(), ++i;
      } else if (b == '\b') {
        col = std::max(0, col - 1), ++i;
      } else if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "control byte " << int(b);
        ++i;
      } else {
        i = glyph(bytes, i);
      }
    }
  }

  // The row as text; the second column of a wide glyph is kRest.
  const std::u32string& line(int r) const { return grid_[r]; }
  con::Colour colour_at(int r, int c) const { return colours_[r][c]; }

 private:
  void line_feed() {
    if (row + 1 < rows_) {
      ++row;
      return;
    }
    grid_.erase(grid_.begin());
    grid_.emplace_back(cols_, U' ');
    colours_.erase(colours_.begin());
    colours_.emplace_back(cols_);
  }

  // SGR: a reset, or one foreground colour of the eight or their bright forms.
  void select_graphic(const std::string& params) {
    ++colours_set;
    std::size_t k = 0;
    const int n = number(params, k, 0);
    if (k != params.size()) ADD_FAILURE() << "SGR with more than one parameter: " << params;
    if (n == 0 || n == 39) {
      colour = con::Colour::normal;
    } else if (n >= 31 && n <= 37) {
      colour = static_cast<con::Colour>(n - 30);
    } else if (n >= 90 && n <= 97) {
      colour = static_cast<con::Colour>(n - 90 + 8);
    } else {
      ADD_FAILURE() << "SGR " << params;
    }
  }

  int number(const std::string& p, std::size_t& k, int fallback) {
    int n = 0;
    bool any = false;
    while (k < p.size() && p[k] >= '0' && p[k] <= '9') n = n * 10 + (p[k++] - '0'), any = true;
    return any ? n : fallback;
  }

  std::size_t escape(const std::string& s, std::size_t i) {
    if (i < s.size() && s[i] == 'M') {  // reverse index
      if (row > 0) --row;
      return i + 1;
    }
    if (i >= s.size() || s[i] != '[') {
      ADD_FAILURE() << "unknown escape";
      return i;
    }
    std::size_t j = i + 1;
    std::string params;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3f) params += s[j++];
    if (j >= s.size()) {
      ADD_FAILURE() << "cut escape";
      return j;
    }
    const char f = s[j];
    std::size_t k = 0;
    if (!params.empty() && params[0] == '?') {
      const std::string mode = params + f;
      if (mode == "?25l") cursor_hidden = true;
      else if (mode == "?25h") cursor_hidden = false;
      else if (mode != "?7l" && mode != "?7h") ADD_FAILURE() << "mode " << mode;
      return j + 1;
    }
    const int n = number(params, k, 1);
    switch (f) {
      case 'A': row = std::max(0, row - n); break;
      case 'B': row = std::min(rows_ - 1, row + n); break;
      case 'C': col = std::min(cols_ - 1, col + n); break;
      case 'D': col = std::max(0, col - n); break;
      case 'G': col = std::min(cols_ - 1, n - 1); break;
      case 'd': row = std::min(rows_ - 1, n - 1); break;
      case 'H': {
        row = std::min(rows_ - 1, n - 1);
        int c = 1;
        if (k < params.size() && params[k] == ';') ++k, c = number(params, k, 1);
        col = std::min(cols_ - 1, c - 1);
        break;
      }
      case 'J':
        EXPECT_EQ(params, "2");
        for (auto& l : grid_) l.assign(cols_, U' ');
        for (auto& l : colours_) l.assign(cols_, con::Colour::normal);
        break;
      case 'K':
        EXPECT_EQ(params, "2");
        grid_[row].assign(cols_, U' ');
        colours_[row].assign(cols_, con::Colour::normal);
        break;
      case 'm': select_graphic(params); break;
      default: ADD_FAILURE() << "CSI " << params << f;
    }
    return j + 1;
  }

  void erase_at(int c) {
    std::u32string& l = grid_[row];
    if (l[c] == kRest) l[c - 1] = U' ';
    if (c + 1 < cols_ && l[c + 1] == kRest) l[c + 1] = U' ';
    l[c] = U' ';
  }

  std::size_t glyph(const std::string& s, std::size_t i) {
    char32_t ch;
    std::size_t len;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ch = static_cast<unsigned char>(s[i]), len = 1;
    } else if (charset_ == con::Charset::gbk) {
      len = 2;
      auto utf8 = con::gbk_to_utf8(s.substr(i, 2));
      EXPECT_TRUE(utf8.has_value());
      // Both arms as views: a mixed conditional would make a temporary copy, gone at the ";".
      std::string_view v = utf8 ? std::string_view(*utf8) : std::string_view("?");
      ch = con::decode_utf8(v);
    } else {
      std::string_view v(s.data() + i, s.size() - i);
      const std::size_t before = v.size();
      ch = con::decode_utf8(v);
      len = before - v.size();
    }
    const int width = ch < 0x80 ? 1 : cjk_wide(ch) || ambiguous_wide_ ? 2 : 1;
    ++glyphs_written;
    if (col + width <= cols_) {
      for (int c = col; c < col + width; ++c) erase_at(c);
      grid_[row][col] = ch;
      colours_[row][col] = colour;
      if (width == 2) grid_[row][col + 1] = kRest;
      col = std::min(cols_ - 1, col + width);
    }
    return i + len;
  }

  int cols_, rows_;
  bool ambiguous_wide_;
  con::Charset charset_;
  std::vector<std::u32string> grid_;
  std::vector<std::vector<con::Colour>> colours_;
};

// The row as a person reads it: wide glyphs once, trailing blanks dropped.
std::string text(const std::u32string& s) {
  std::string out;
  for (char32_t ch : s)
    if (ch != kRest) con::append_utf8(out, ch);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t ch : s) con::append_utf8(out, ch == kRest ? U'_' : ch);
  return out;
}

// What a terminal of the given kind must show on row r: the model's cells from row top + r.
std::u32string expected(const con::Screen& s, int top, int r, int cols, bool ambiguous_wide) {
  std::u32string l(cols, U' ');
  for (int c = 0; c < cols; ++c) {
    const con::Cell& cell = s.at(top + r, c);
    if (cell.kind == con::Cell::narrow) {
      l[c] = cell.ch;
    } else if (cell.kind == con::Cell::lead && c + 1 < cols) {
      l[c] = cell.ch;
      l[c + 1] = cjk_wide(cell.ch) || ambiguous_wide ? kRest : U' ';
    }
  }
  return l;
}

struct Kind {
  bool ambiguous_wide;
  con::Charset charset;
  bool told = false;  // the presenter was told how the terminal draws the probed glyphs
};

std::string kind_name(const Kind& k) {
  return std::string(k.ambiguous_wide ? "AmbiguousWide" : "AmbiguousNarrow") +
         (k.charset == con::Charset::gbk ? "Gbk" : "Utf8") + (k.told ? "Told" : "");
}

void PrintTo(const Kind& k, std::ostream* os) { *os << kind_name(k); }

class PresenterOn : public ::testing::TestWithParam<Kind> {
 protected:
  static constexpr int kCols = 180, kRows = 50;
  std::unique_ptr<con::Screen> screen = std::make_unique<con::Screen>();
  con::Presenter presenter{GetParam().charset, kCols, kRows};
  TermModel term{kCols, kRows, GetParam().ambiguous_wide, GetParam().charset};

  void SetUp() override {
    if (GetParam().told)
      presenter.set_ambiguous_width(GetParam().ambiguous_wide ? con::AmbiguousWidth::wide : con::AmbiguousWidth::narrow);
  }

  // One present: the presenter's bytes go to the model terminal, the dirty flags are cleared
  // as the console model clears them.
  std::string frame(bool hide = false) {
    const std::string bytes = presenter.frame(*screen, hide);
    term.feed(bytes);
    screen->clear_dirty();
    return bytes;
  }

  // Every glyph on its columns, in its colour (a blank's colour never shows).
  void expect_shown(const char* when) {
    for (int r = 0; r < kRows; ++r) {
      const std::u32string want = expected(*screen, presenter.top(), r, kCols, GetParam().ambiguous_wide);
      ASSERT_EQ(utf8(term.line(r)), utf8(want)) << when << ", terminal row " << r;
      for (int c = 0; c < kCols; ++c) {
        if (want[c] == U' ' || want[c] == kRest) continue;
        ASSERT_EQ(term.colour_at(r, c), screen->at(presenter.top() + r, c).colour)
            << when << ", terminal row " << r << " column " << c;
      }
    }
  }

  void draw_menu(int selection) {
    screen->move(0, 0);
    screen->write("      --Quarvelo--    \n\n\n      --请选择----    \n");
    const char* entries[] = {"开始游戏", "编辑关卡", "退出游戏"};
    for (int e = 1; e <= 3; ++e) {
      screen->write("     ");
      screen->write(e == selection ? "→" : "  ");
      screen->write(entries[e - 1]);
      screen->write("\n");
    }
  }
};

TEST_P(PresenterOn, MenuThenOneMoveWritesOnlyTheTwoMarkers) {
  draw_menu(1);
  frame(true);
  expect_shown("first menu");
  EXPECT_TRUE(term.cursor_hidden);

  draw_menu(2);
  term.glyphs_written = 0;
  frame(true);
  expect_shown("after one move");
  // The two markers: two blanks where the arrow was, the arrow and the blank before it.
  EXPECT_LE(term.glyphs_written, 4);

  EXPECT_EQ(frame(false), "") << "nothing changed, nothing written";
  EXPECT_EQ(frame(true), "") << "the cursor is hidden already";
  presenter.cursor_may_show();
  EXPECT_EQ(frame(false), "\x1b[?25l") << "hidden again, unasked";
  EXPECT_TRUE(term.cursor_hidden);
}

// Something else shows the cursor behind the presenter's back (another program writing to the
// terminal, a reset): whatever the next frame writes, it hides the cursor first, without being
// asked again. A frame with nothing to write writes nothing, the hide included.
TEST_P(PresenterOn, EveryFrameThatWritesStartsByHidingTheCursor) {
  draw_menu(1);
  frame(true);
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"the menu arrow moves", [&] { draw_menu(2); }},
      {"only a colour changes", [&] { screen->paint(4, 5, 2, con::Colour::red); }},
      {"a glyph at the far right", [&] { screen->move(kCols - 2, kRows - 1), screen->write("■"); }},
      {"output below the last line", [&] { screen->move(0, kRows - 1), screen->write("名字：\n"); }},
      {"the screen is cleared", [&] { screen->clear(), draw_menu(3); }},
      {"what the terminal shows is forgotten", [&] { presenter.forget(); }},
      {"the terminal is too small", [&] { presenter.resize(100, 30); }},
      {"there is room again", [&] { presenter.resize(kCols, kRows); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    term.feed("\x1b[?25h");
    c.change();
    const std::string bytes = frame(false);
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
    EXPECT_TRUE(term.cursor_hidden);
    if (!presenter.too_small()) expect_shown("after the change");
    EXPECT_EQ(frame(false), "") << "nothing changed, nothing written";
    EXPECT_EQ(frame(true), "") << "asked to hide, with nothing changed";
  }
}

// Started over a terminal that was not cleared: only the cells the screen writes change, until
// the screen is cleared.
TEST_P(PresenterOn, UnwrittenCellsKeepWhatTheTerminalShowed) {
  const std::string shell(kCols, 'x');
  for (int r = 0; r < kRows; ++r) term.feed("\x1b[" + std::to_string(r + 1) + "H" + shell);
  presenter.assume_unknown();
  screen->forget_contents();
  screen->write("  ■ ab\n\n  ");
  frame(true);
  // "  ■ ab" takes columns 0 to 6.
  const std::u32string written = expected(*screen, 0, 0, kCols, GetParam().ambiguous_wide).substr(0, 7);
  EXPECT_EQ(utf8(term.line(0)), utf8(written + std::u32string(kCols - 7, U'x')));
  EXPECT_EQ(text(term.line(1)), shell) << "a newline writes nothing";
  EXPECT_EQ(text(term.line(2)), "  " + shell.substr(2));
  EXPECT_EQ(text(term.line(kRows - 1)), shell);
  EXPECT_EQ(frame(false), "") << "nothing changed, nothing written";

  screen->clear();
  screen->write("menu");
  frame(true);
  expect_shown("after the clear");
  EXPECT_EQ(text(term.line(1)), "");
}

TEST_P(PresenterOn, RandomEditsAlwaysLandOnTheirColumns) {
  const char* glyphs[] = {" ", "  ", "a", "1b", "■", "□", "※", "◎", "↑", "→", "＋", "田", "敌", "：", "|"};
  std::mt19937 rng(7);
  for (int f = 0; f < 300; ++f) {
    const int edits = f % 10 == 0 ? 200 : 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      screen->move(static_cast<int>(rng() % kCols), static_cast<int>(rng() % (kRows - 1)));
      for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) screen->write(glyphs[rng() % std::size(glyphs)]);
    }
    screen->move(0, kRows - 1);
    frame(f % 3 == 0);
    expect_shown(("frame " + std::to_string(f)).c_str());
  }
  EXPECT_EQ(term.colours_set, 0) << "a screen without colours gets no colour sequences";
}

// Colours painted at random over random text, while the terminal is now and then resumed (it
// resets its attributes) or resized (it keeps them): every glyph keeps its colour.
TEST_P(PresenterOn, RandomColoursStayWithTheirGlyphs) {
  const char* glyphs[] = {" ", "  ", "a", "1b", "■", "□", "※", "◎", "↑", "＋", "田", "敌", "|"};
  std::mt19937 rng(11);
  auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int f = 0; f < 300; ++f) {
    for (int e = any(8); e > 0; --e) {
      screen->move(any(kCols), any(kRows - 1));
      for (int n = 1 + any(4); n > 0; --n) screen->write(glyphs[any(std::size(glyphs))]);
    }
    for (int e = 1 + any(f % 10 == 0 ? 200 : 6); e > 0; --e)
      screen->paint(any(kRows - 1), any(kCols), 1 + any(12), static_cast<con::Colour>(any(16)));
    if (f % 50 == 17) {
      term.feed("\x1b[0m");
      presenter.forget();
    } else if (f % 50 == 41) {
      presenter.resize(kCols, kRows);
    }
    screen->move(0, kRows - 1);
    frame(f % 3 == 0);
    expect_shown(("frame " + std::to_string(f)).c_str());
  }
}

TEST_P(PresenterOn, AColourChangeRedrawsOnlyItsGlyphs) {
  screen->write("ab ■□ cd");
  frame(true);  // hidden: no glyphs written again to carry the cursor to the output position
  term.glyphs_written = term.colours_set = 0;
  screen->paint(0, 3, 4, con::Colour::bright_red);  // ■ and □
  frame();
  expect_shown("painted");
  EXPECT_EQ(term.colours_set, 1) << "one colour for both glyphs";
  EXPECT_LE(term.glyphs_written, 4) << "the two glyphs, each with the blank that pads it";

  term.glyphs_written = term.colours_set = 0;
  screen->paint(0, 3, 4, con::Colour::normal);
  frame();
  expect_shown("back to normal");
  EXPECT_EQ(term.colours_set, 1);
  EXPECT_LE(term.glyphs_written, 4);
  EXPECT_EQ(frame(), "") << "nothing changed, nothing written";
}

// A terminal taken back after a stop has its attributes reset: the repaint sets the colours again.
TEST_P(PresenterOn, AResumedTerminalGetsItsColoursAgain) {
  screen->write("■■");
  screen->paint(0, 0, 4, con::Colour::red);
  frame();
  ASSERT_EQ(term.colour, con::Colour::red);
  term.feed("\x1b[0m");
  presenter.forget();
  frame();
  expect_shown("resumed");
}

// What the terminal writes next that is not a frame's (the echo of a typed line, the too-small
// notice) comes in the normal colour.
TEST_P(PresenterOn, EchoAndNoticeComeInTheNormalColour) {
  screen->write("名字：");
  screen->paint(0, 0, 6, con::Colour::green);
  frame();
  ASSERT_EQ(term.colour, con::Colour::green);
  term.feed(presenter.place_cursor(*screen));
  EXPECT_EQ(term.colour, con::Colour::normal);
  EXPECT_EQ(term.col, 6);

  screen->paint(0, 0, 6, con::Colour::cyan);
  frame();
  ASSERT_EQ(term.colour, con::Colour::cyan);
  presenter.resize(100, 30);
  term.feed(presenter.frame(*screen, false));
  EXPECT_NE(text(term.line(0)).find("窗口太小"), std::string::npos);
  EXPECT_EQ(term.colour_at(0, 0), con::Colour::normal);
}

TEST_P(PresenterOn, OutputBelowTheLastLineScrollsAndAClearComesBack) {
  for (int r = 0; r < 43; ++r) screen->write("row " + std::to_string(r) + " ■\n");
  frame();
  expect_shown("43 rows");
  for (int r = 43; r < 53; ++r) {
    screen->write("prompt " + std::to_string(r) + "：\n");
    frame();
    expect_shown("below the bottom");
  }
  EXPECT_EQ(presenter.top(), 53 - kRows + 1);
  screen->clear();
  frame();
  EXPECT_EQ(presenter.top(), 0);
  expect_shown("after a clear");
}

TEST_P(PresenterOn, TooSmallShowsTheNoticeUntilThereIsRoomAgain) {
  draw_menu(1);
  frame();
  presenter.resize(100, 30);
  TermModel small{100, 30, GetParam().ambiguous_wide, GetParam().charset};
  small.feed(presenter.frame(*screen, false));
  const std::string notice = text(small.line(0));
  EXPECT_NE(notice.find("窗口太小"), std::string::npos) << notice;
  EXPECT_NE(notice.find("176"), std::string::npos) << notice;
  EXPECT_NE(notice.find("当前 100 列"), std::string::npos) << notice;
  EXPECT_NE(notice.find("30 行"), std::string::npos) << notice;
  draw_menu(3);  // the program runs on meanwhile
  screen->clear_dirty();
  EXPECT_EQ(presenter.frame(*screen, false), "") << "the notice stays as it is";

  presenter.resize(kCols, kRows);
  frame();
  expect_shown("room again");
}

TEST_P(PresenterOn, EchoedLinesAreRepaintedFromTheScreen) {
  // The prompt on a middle row, then on the bottom row, where the echoed line end scrolls.
  for (int prompt_row : {20, kRows - 1}) {
    screen->clear();
    frame();
    screen->move(0, prompt_row);
    screen->write("名字：");
    frame();
    term.feed(presenter.place_cursor(*screen));
    EXPECT_EQ(term.row, prompt_row);
    EXPECT_EQ(term.col, 6);
    // The terminal echoes what is typed, edits included, and the line end as CR LF.
    term.feed(GetParam().charset == con::Charset::gbk ? std::string("x\b \bab") : "x\b \bab");
    term.feed("\r\n");
    presenter.after_echo(true);
    screen->write("ab\n");
    screen->clear_dirty();  // the console model takes the echo as written
    screen->write("已保存！");
    frame();
    expect_shown("after the echo");
  }
}

// Of the moves that get the cursor there, the shortest is written: from column 14 to column 9
// "ESC [ 5 D" (four bytes) rather than "ESC [ 10 G" (five), whose count has two digits.
TEST_P(PresenterOn, TheCursorTakesTheShortestMove) {
  screen->move(0, 3);
  screen->write("abcdefghijklmn");
  frame();
  screen->move(9, 3);
  EXPECT_EQ(presenter.place_cursor(*screen), "\x1b[5D");
  screen->move(0, 3);
  screen->write(std::string(110, 'x'));
  frame();
  screen->move(100, 3);  // ten to the left: "ESC [ 10 D" (six bytes), not "ESC [ 101 G"
  EXPECT_EQ(presenter.place_cursor(*screen), "\x1b[10D");
}

TEST_P(PresenterOn, ForgetRepaintsEverything) {
  draw_menu(2);
  frame();
  term.feed("\x1b[2J");  // someone else cleared the screen while we were stopped
  presenter.forget();
  frame();
  expect_shown("after forget");
}

TEST_P(PresenterOn, LeaveGoesBelowTheLastLine) {
  draw_menu(3);
  frame();
  term.feed(presenter.leave());
  EXPECT_EQ(term.row, 7);
  EXPECT_EQ(term.col, 0);
}

// The two placements of the probed glyphs, byte for byte: unknown width, a blank at the second
// column first and a column move after each; known, the glyph alone or the glyph and a blank,
// carried on without any move. Glyphs outside the probed set keep the first placement.
TEST(PresenterPlacement, ProbedGlyphsDirectOnceTheWidthIsKnown) {
  struct Case {
    con::AmbiguousWidth width;
    const char* text;
    std::string bytes;
  } cases[] = {
      {con::AmbiguousWidth::unknown, "■→", "  \r■\x1b[4G \b\b→"},
      {con::AmbiguousWidth::wide, "■→", "■→"},
      {con::AmbiguousWidth::narrow, "■→", "■ → "},
      {con::AmbiguousWidth::narrow, "a※b", "a※ b"},
      {con::AmbiguousWidth::wide, "◎＋", "◎＋"},
      {con::AmbiguousWidth::narrow, "×", "  \r×"},  // not probed
      {con::AmbiguousWidth::wide, "×", "  \r×"},
  };
  for (const Case& c : cases) {
    con::Screen screen;
    con::Presenter presenter(con::Charset::utf8, 180, 50);
    presenter.set_ambiguous_width(c.width);
    screen.write(c.text);
    screen.move(0, 0);
    EXPECT_EQ(presenter.frame(screen, true), "\x1b[?25l" + c.bytes) << c.text << " width " << int(c.width);
  }
  // Told after the first frames: the next glyphs are written directly.
  con::Screen screen;
  con::Presenter presenter(con::Charset::gbk, 180, 50);
  screen.write("■");
  presenter.frame(screen, true);
  presenter.set_ambiguous_width(con::AmbiguousWidth::narrow);
  screen.move(0, 0);
  screen.write("□□");
  screen.move(0, 0);
  EXPECT_EQ(presenter.frame(screen, true), "\x1b[?25l\r" + *con::utf8_to_gbk("□ □ "));
}

TEST(PresenterPlacement, WidthFromTheTwoReports) {
  using W = con::AmbiguousWidth;
  const struct {
    con::CursorReport before, after;
    W width;
  } cases[] = {
      {{3, 1}, {3, 7}, W::narrow},   {{3, 1}, {3, 13}, W::wide},    {{60, 190}, {60, 196}, W::narrow},
      {{3, 1}, {3, 10}, W::unknown},  // some of each
      {{3, 195}, {3, 200}, W::unknown},  // stopped at the right edge
      {{3, 1}, {4, 7}, W::unknown},   {{3, 7}, {3, 1}, W::unknown},   {{3, 1}, {3, 1}, W::unknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(con::probed_width(c.before, c.after, 6), c.width)
        << c.before.row << ";" << c.before.col << " to " << c.after.row << ";" << c.after.col;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PresenterOn,
                         ::testing::Values(Kind{false, con::Charset::utf8}, Kind{true, con::Charset::utf8},
                                           Kind{false, con::Charset::gbk}, Kind{true, con::Charset::gbk},
                                           Kind{false, con::Charset::utf8, true}, Kind{true, con::Charset::utf8, true},
                                           Kind{false, con::Charset::gbk, true}, Kind{true, con::Charset::gbk, true}),
                         [](const auto& info) { return kind_name(info.param); });

}  // namespace
