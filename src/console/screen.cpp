// The cell grid behind every back end, and the text-width rule of the program's texts.
// Pure data: nothing here knows about a terminal.
#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace con {
namespace {

// Whether the three bytes at s are the UTF-8 form of ch. Cells hold only valid code points, so
// bytes that match are valid UTF-8 that decodes to ch. The bytes are compared as one number.
inline bool is_three_byte_form(const unsigned char* s, char32_t ch) {
  if (ch < 0x800 || ch > 0xFFFF) return false;
  const std::uint32_t form = (0xE0 | (ch >> 12)) | (0x80 | ((ch >> 6) & 0x3F)) << 8 |
                             (0x80 | (ch & 0x3F)) << 16;
  return (std::uint32_t{s[0]} | std::uint32_t{s[1]} << 8 | std::uint32_t{s[2]} << 16) == form;
}

}  // namespace

char32_t decode_utf8(std::string_view& s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  int len = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    s.remove_prefix(1);
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
  }
  if (len == 0 || s.size() < static_cast<std::size_t>(len)) {
    s.remove_prefix(1);
    return U'\uFFFD';
  }
  for (int i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      s.remove_prefix(1);
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    s.remove_prefix(1);
    return U'\uFFFD';
  }
  s.remove_prefix(len);
  return cp;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

bool glyph_always_wide(char32_t ch) {
  return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0x303E) ||
         (ch >= 0x3041 && ch <= 0x33FF) || (ch >= 0x3400 && ch <= 0x4DBF) ||
         (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xA000 && ch <= 0xA4CF) ||
         (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF01 && ch <= 0xFF60) ||
         (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x20000 && ch <= 0x2FFFD) ||
         (ch >= 0x30000 && ch <= 0x3FFFD);
}

int text_width(std::string_view s) {
  int width = 0;
  while (!s.empty()) {
    const char32_t ch = decode_utf8(s);
    // C0, DEL and C1 are control characters: they take no column.
    if (ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0)) width += glyph_width(ch);
  }
  return width;
}

Screen::Screen() : memo_bytes_(new char[kRows * kMemoBytes]) {
  std::fill(std::begin(dirty_), std::end(dirty_), false);
  std::fill(std::begin(version_), std::end(version_), 0u);
}

// A cell of the row changed colour: the row is dirty and its version moves on.
inline void Screen::touched(int row) {
  dirty_[row] = true;
  any_dirty_ = true;
  ++version_[row];
}

// A cell of the row changed its glyph: the row's memo no longer says what the row holds.
inline void Screen::changed(int row) {
  touched(row);
  memos_[row].col = -1;
}

void Screen::forget_memos() {
  for (Memo& m : memos_) m.col = -1;
}

inline void Screen::set(int row, int col, char32_t ch, Cell::Kind kind) {
  Cell& old = cells_[row][col];
  if (old.ch == ch && old.kind == kind) return;
  old = Cell{ch, kind};
  changed(row);
}

void Screen::put(char32_t ch) {
  const int width = glyph_width(ch);
  // A glyph that would stand past the right edge is cut off, as the line is not wrapped.
  if (col_ + width > kCols) {
    col_ = kCols;
    return;
  }
  // Writing over half of a wide glyph leaves the other half blank.
  if (cells_[row_][col_].kind == Cell::tail) set(row_, col_ - 1, U' ', Cell::narrow);
  const int last = col_ + width - 1;
  if (cells_[row_][last].kind == Cell::lead) set(row_, last + 1, U' ', Cell::narrow);
  if (width == 1) {
    set(row_, col_, ch, Cell::narrow);
  } else {
    set(row_, col_, ch, Cell::lead);
    set(row_, col_ + 1, ch, Cell::tail);
  }
  col_ += width;
}

void Screen::newline() {
  col_ = 0;
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  // The bottom of the buffer: everything moves up a line, as a console buffer scrolls.
  std::memmove(cells_[0], cells_[1], sizeof(Cell) * kCols * (kRows - 1));
  std::fill(std::begin(cells_[kRows - 1]), std::end(cells_[kRows - 1]), Cell{});
  for (int r = 0; r < kRows; ++r) changed(r);
}

// Screens are redrawn in full over themselves many times a second, so most of a write finds
// the cells already holding what it writes. This skips that part without the general decoding:
// printable ASCII, and the three-byte glyphs of the program's texts, compared with the code
// point that their cells hold. It returns the first byte that needs the general path, with
// col_ moved past what was skipped. The loop keeps its place in locals, so it stays in
// registers.
const unsigned char* Screen::skip_unchanged(const unsigned char* p, const unsigned char* end) {
  const Cell* const row = cells_[row_];
  const Cell* const row_end = row + kCols;
  const Cell* cell = row + col_;
  while (p < end && cell < row_end) {
    if (*p >= 0x20 && *p < 0x7F) {
      if (cell->ch != *p || cell->kind != Cell::narrow) break;
      ++cell;
      ++p;
    } else {
      // A lead cell is always followed by its tail: put() writes both halves and blanks what
      // is left of any glyph that it cuts into.
      if (cell->kind != Cell::lead || end - p < 3 || !is_three_byte_form(p, cell->ch)) break;
      cell += 2;
      p += 3;
    }
  }
  col_ = static_cast<int>(cell - row);
  return p;
}

// Text without a newline, on the current row.
void Screen::write_text(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    p = skip_unchanged(p, end);
    if (p == end) break;
    std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    const char32_t ch = decode_utf8(rest);
    p = end - rest.size();
    if (ch == U'\b') {
      col_ = std::max(0, std::min(col_, kCols) - 1);
    } else if (ch == U'\r') {
      col_ = 0;
    } else if (ch >= 0x20 && ch != 0x7F) {
      put(ch);
    }
  }
}

// Text up to a newline. Glyphs written left to right from one column leave the row so that
// the same text written there again changes nothing; the row's memo keeps the text, and an
// editor frame, which draws every line over itself, then costs a comparison per line (write).
void Screen::write_line_part(const char* p, const char* end) {
  const std::size_t size = static_cast<std::size_t>(end - p);
  if (size == 0) return;
  const int row = row_;
  const int col = col_;
  write_text(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
  // Backspaces and carriage returns go back over what was written: such a text can differ
  // from what it leaves, so it is not kept.
  if (size <= kMemoBytes && std::memchr(p, '\b', size) == nullptr && std::memchr(p, '\r', size) == nullptr) {
    memos_[row] = Memo{col, col_, size};
    std::memcpy(memo_bytes(row), p, size);
  } else {
    memos_[row].col = -1;
  }
}

void Screen::write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // The row's memo holds no newline: text that starts with it and goes on with a newline
    // or ends there is that same text, found without looking for the newline first.
    const Memo& memo = memos_[row_];
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (memo.col == col_ && memo.size <= left && (memo.size == left || p[memo.size] == '\n') &&
        std::memcmp(memo_bytes(row_), p, memo.size) == 0) {
      col_ = memo.end_col;
      p += memo.size;
      if (p == end) break;
      newline();
      ++p;
      continue;
    }
    const auto* newline_at = static_cast<const char*>(std::memchr(p, '\n', left));
    write_line_part(p, newline_at != nullptr ? newline_at : end);
    if (newline_at == nullptr) break;
    newline();
    p = newline_at + 1;
  }
}

void Screen::move(int col, int row) {
  col_ = std::clamp(col, 0, kCols - 1);
  row_ = std::clamp(row, 0, kRows - 1);
}

void Screen::clear() {
  for (int r = 0; r < kRows; ++r) {
    Cell* const row = cells_[r];
    if (std::all_of(row, row + kCols, [](const Cell& cell) { return cell == Cell{}; })) continue;
    std::fill(row, row + kCols, Cell{});
    changed(r);
  }
  col_ = row_ = 0;
}

void Screen::forget_contents() {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cells_[r][c] = kUnwritten;
    ++version_[r];
  }
  forget_memos();
  col_ = row_ = 0;
}

void Screen::paint(int row, int col, int width, Colour colour) {
  if (row < 0 || row >= kRows) return;
  int from = std::max(col, 0);
  int to = std::min(col + width, kCols);
  if (from >= to) return;
  Cell* const cells = cells_[row];
  if (cells[from].kind == Cell::tail && from > 0) --from;
  if (cells[to - 1].kind == Cell::lead && to < kCols) ++to;
  bool any = false;
  for (int c = from; c < to; ++c) {
    Cell& cell = cells[c];
    if (cell.colour == colour || cell == kUnwritten) continue;
    cell.colour = colour;
    any = true;
  }
  if (any) touched(row);
}

std::string Screen::line(int row) const {
  std::string out;
  std::size_t keep = 0;
  for (int c = 0; c < kCols; ++c) {
    const Cell& cell = cells_[row][c];
    if (cell.kind == Cell::tail) continue;
    if (cell == kUnwritten) {
      out += ' ';
      continue;
    }
    append_utf8(out, cell.ch);
    if (cell.ch != U' ') keep = out.size();
  }
  out.resize(keep);
  return out;
}

void Screen::clear_dirty() {
  if (!any_dirty_) return;
  std::fill(std::begin(dirty_), std::end(dirty_), false);
  any_dirty_ = false;
}

}  // namespace con
