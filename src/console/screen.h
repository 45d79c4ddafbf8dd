// The screen as the console holds it: a grid of cells, two per wide glyph, and an output
// position. Text written here is what a back end later puts on the real screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace con {

// Columns a code point takes under the program's text model: ASCII one, every other glyph two.
inline int glyph_width(char32_t ch) { return ch < 0x80 ? 1 : 2; }

// True for the glyphs that every terminal and console draws two columns wide (East Asian Wide
// and Fullwidth). Any other non-ASCII glyph may be drawn narrow (ambiguous width), so a back end
// has to place it with care to keep it on its two columns.
bool glyph_always_wide(char32_t ch);

// Columns a UTF-8 text takes under the same rule (control characters take none).
int text_width(std::string_view utf8);

// Decodes one code point from the front of utf8, advancing it. An invalid or truncated
// sequence gives U+FFFD and consumes one byte.
char32_t decode_utf8(std::string_view& utf8);

// Appends the UTF-8 form of ch.
void append_utf8(std::string& out, char32_t ch);

struct Cell {
  enum Kind : std::uint8_t { narrow, lead, tail };  // tail: second column of a wide glyph
  char32_t ch = U' ';
  Kind kind = narrow;
  bool operator==(const Cell&) const = default;
};

// A cell nothing has been written to since the program started: the terminal shows there
// whatever it showed before, until a write or a clear.
inline constexpr Cell kUnwritten{U'\0', Cell::narrow};

class Screen {
 public:
  static constexpr int kCols = 256;
  static constexpr int kRows = 300;

  Screen();

  void write(std::string_view utf8);
  void move(int col, int row);
  void clear();
  // Every cell becomes unwritten (see kUnwritten), the output position 0, 0.
  void forget_contents();

  int col() const { return col_; }
  int row() const { return row_; }
  const Cell& at(int row, int col) const { return cells_[row][col]; }

  // The cells of one row as UTF-8 (tails skipped, unwritten cells as blanks), with trailing
  // blanks removed.
  std::string line(int row) const;

  // Rows whose cells changed since the flags were last cleared; a write that leaves a cell
  // as it was marks nothing.
  bool row_dirty(int row) const { return dirty_[row]; }
  bool any_dirty() const { return any_dirty_; }
  void clear_dirty();

 private:
  const unsigned char* skip_unchanged(const unsigned char* p, const unsigned char* end);
  void put(char32_t ch);
  void set(int row, int col, Cell cell);
  void newline();

  Cell cells_[kRows][kCols];
  bool dirty_[kRows];
  bool any_dirty_ = false;
  int col_ = 0;
  int row_ = 0;
};

}  // namespace con
