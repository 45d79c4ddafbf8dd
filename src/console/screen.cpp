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
    if (ch >= 0x20 && ch != 0x7F) width += glyph_width(ch);
  }
  return width;
}

Screen::Screen() { std::fill(std::begin(dirty_), std::end(dirty_), false); }

void Screen::set(int row, int col, Cell cell) {
  Cell& old = cells_[row][col];
  if (old == cell) return;
  old = cell;
  dirty_[row] = true;
  any_dirty_ = true;
}

void Screen::put(char32_t ch) {
  const int width = glyph_width(ch);
  // A glyph that would stand past the right edge is cut off, as the line is not wrapped.
  if (col_ + width > kCols) {
    col_ = kCols;
    return;
  }
  // Writing over half of a wide glyph leaves the other half blank.
  if (cells_[row_][col_].kind == Cell::tail) set(row_, col_ - 1, Cell{});
  const int last = col_ + width - 1;
  if (cells_[row_][last].kind == Cell::lead) set(row_, last + 1, Cell{});
  if (width == 1) {
    set(row_, col_, Cell{ch, Cell::narrow});
  } else {
    set(row_, col_, Cell{ch, Cell::lead});
    set(row_, col_ + 1, Cell{ch, Cell::tail});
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
  std::fill(std::begin(dirty_), std::end(dirty_), true);
  any_dirty_ = true;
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

void Screen::write(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p < end) {
    p = skip_unchanged(p, end);
    if (p == end) break;
    std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    const char32_t ch = decode_utf8(rest);
    p = end - rest.size();
    if (ch == U'\n') {
      newline();
    } else if (ch == U'\b') {
      col_ = std::max(0, std::min(col_, kCols) - 1);
    } else if (ch == U'\r') {
      col_ = 0;
    } else if (ch >= 0x20 && ch != 0x7F) {
      put(ch);
    }
  }
}

void Screen::move(int col, int row) {
  col_ = std::clamp(col, 0, kCols - 1);
  row_ = std::clamp(row, 0, kRows - 1);
}

void Screen::clear() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) set(r, c, Cell{});
  col_ = row_ = 0;
}

void Screen::forget_contents() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) cells_[r][c] = kUnwritten;
  col_ = row_ = 0;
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
