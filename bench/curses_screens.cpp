// A curses program that draws a given sequence of screens, the next one after each key, for
// bench/pty_bench.py to compare the bytes a curses program writes for the editor's steps with
// what the editor writes. The screens are as a terminal showed the editor's: a file of screens,
// each `rows` pairs of lines, the row's text (a two-column glyph once) and its colours, one hex
// digit a column (0 the terminal's normal colour, 1 to 7 the eight colours, 8 to f their bright
// forms), every screen after a line "screen". Ends after the last screen's key.
//
// Usage: curses_screens FILE
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Row {
  std::wstring text;
  std::string colours;
};

std::wstring widen(const std::string& utf8) {
  std::wstring out(utf8.size() + 1, L'\0');
  std::mbstate_t state{};
  const char* from = utf8.c_str();
  const std::size_t n = std::mbsrtowcs(out.data(), &from, out.size(), &state);
  out.resize(n == static_cast<std::size_t>(-1) ? 0 : n);
  return out;
}

std::vector<std::vector<Row>> read_screens(const char* path) {
  std::ifstream in(path);
  std::vector<std::vector<Row>> screens;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "screen") {
      screens.emplace_back();
      continue;
    }
    if (screens.empty()) continue;
    Row row;
    row.text = widen(line);
    std::getline(in, row.colours);
    screens.back().push_back(std::move(row));
  }
  return screens;
}

// Each glyph in its colour, run by run; a glyph curses takes as two columns wide covers two of
// the colour digits.
void draw(const std::vector<Row>& screen) {
  for (int r = 0; r < static_cast<int>(screen.size()) && r < LINES; ++r) {
    const Row& row = screen[r];
    move(r, 0);
    int col = 0;
    for (wchar_t ch : row.text) {
      if (col >= COLS) break;
      const char digit = col < static_cast<int>(row.colours.size()) ? row.colours[col] : '0';
      const int colour = digit >= 'a' ? digit - 'a' + 10 : digit - '0';
      attrset(colour == 0 ? A_NORMAL : COLOR_PAIR(colour));
      const wchar_t text[2] = {ch, L'\0'};
      addwstr(text);
      const int width = wcwidth(ch);
      col += width > 0 ? width : 1;
    }
    attrset(A_NORMAL);
    clrtoeol();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: curses_screens FILE\n", stderr);
    return 2;
  }
  std::setlocale(LC_ALL, "");
  const auto screens = read_screens(argv[1]);
  if (screens.empty()) {
    std::fputs("curses_screens: no screens\n", stderr);
    return 1;
  }
  initscr();
  raw();
  noecho();
  curs_set(0);
  if (has_colors()) {
    start_color();
    use_default_colors();
    for (int c = 1; c < 16 && c < COLORS; ++c) init_pair(static_cast<short>(c), static_cast<short>(c), -1);
  }
  for (const auto& screen : screens) {
    draw(screen);
    refresh();
    getch();
  }
  endwin();
  return 0;
}
