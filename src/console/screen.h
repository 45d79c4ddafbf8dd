// The screen as the console holds it: a grid of cells, two per wide glyph, and an output
// position. Text written here is what a back end later puts on the real screen.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace con {

// The widest screen the program draws (the editor's), and the smallest window it draws in
// (the small picture's).
inline constexpr int kFullCols = 176;
inline constexpr int kFullRows = 44;
inline constexpr int kSmallCols = 80;
inline constexpr int kSmallRows = 24;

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

// The colour a glyph is drawn in: normal is the terminal's own; the others are the eight colours
// every colour terminal has, in their usual order, then their bright forms.
enum class Colour : std::uint8_t {
  normal, red, green, yellow, blue, magenta, cyan, white,
  grey, bright_red, bright_green, bright_yellow, bright_blue, bright_magenta, bright_cyan, bright_white,
};

struct Cell {
  enum Kind : std::uint8_t { narrow, lead, tail };  // tail: second column of a wide glyph
  char32_t ch = U' ';
  Kind kind = narrow;
  Colour colour = Colour::normal;  // both halves of a wide glyph have the same
  std::uint16_t spare = 0;  // no padding: cells compare as their bytes (same_cell)
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 8 && std::has_unique_object_representations_v<Cell>);

// a == b, as one comparison of the cells' bytes.
inline bool same_cell(const Cell& a, const Cell& b) {
  std::uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// A cell nothing has been written to since the program started: the terminal shows there
// whatever it showed before, until a write or a clear.
inline constexpr Cell kUnwritten{U'\0', Cell::narrow};

class Screen {
 public:
  static constexpr int kCols = 256;
  static constexpr int kRows = 300;

  Screen();

  // Text comes in the normal colour; a cell that already shows the glyph written there is left
  // as it is, colour included, so a screen redrawn over itself keeps the colours painted on it.
  void write(std::string_view utf8);
  void move(int col, int row);
  void clear();
  // Every cell becomes unwritten (see kUnwritten), the output position 0, 0.
  void forget_contents();

  // Gives the cells [col, col + width) of a row the colour, widened to whole glyphs and cut at
  // the edges. Unwritten cells stay unwritten. The output position does not move.
  void paint(int row, int col, int width, Colour colour);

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

  // A count that changes whenever a cell of the row changes, in text or colour, for code that
  // keeps what it derived from a row and must know when that went stale.
  std::uint32_t row_version(int row) const { return version_[row]; }

 private:
  // The text last written on a row without a newline, backspace or carriage return, and where:
  // until a cell of the row changes, the same text written there again changes nothing.
  struct Memo {
    int col = -1;  // where the text started; -1: none
    int end_col = 0;
    std::size_t size = 0;
  };
  static constexpr std::size_t kMemoBytes = 384;

  void write_line_part(const char* p, const char* end);
  void write_text(const unsigned char* p, const unsigned char* end);
  const unsigned char* skip_unchanged(const unsigned char* p, const unsigned char* end);
  void put(char32_t ch);
  void set(int row, int col, char32_t ch, Cell::Kind kind);
  void touched(int row);
  void changed(int row);
  void newline();
  void forget_memos();
  char* memo_bytes(int row) { return memo_bytes_.get() + static_cast<std::size_t>(row) * kMemoBytes; }

  Cell cells_[kRows][kCols];
  bool dirty_[kRows];
  std::uint32_t version_[kRows];
  Memo memos_[kRows];
  std::unique_ptr<char[]> memo_bytes_;
  bool any_dirty_ = false;
  int col_ = 0;
  int row_ = 0;
};

}  // namespace con
