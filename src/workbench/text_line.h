// A line of text composed in a fixed buffer that knows its width in columns: for the status
// line and the key help, which are composed every frame and allocate nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

// Fixed-size text that knows its width in columns.
class Text {
 public:
  void add(std::string_view s) {
    const std::size_t room = sizeof buf_ - len_;
    const std::size_t n = s.size() < room ? s.size() : room;
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
    width_ += con::text_width(s.substr(0, n));
  }
  void add_number(int n, int digits) {
    char num[16];
    std::snprintf(num, sizeof num, "%*d", digits, n);
    add(num);
  }
  // Adds the text cut to at most `columns` columns, never through the middle of a glyph.
  void add_cut(std::string_view s, int columns) {
    int used = 0;
    while (!s.empty()) {
      std::string_view rest = s;
      const char32_t ch = con::decode_utf8(rest);
      const int w = con::glyph_width(ch);
      if (used + w > columns) break;
      add(s.substr(0, s.size() - rest.size()));
      used += w;
      s = rest;
    }
  }
  void pad_to(int columns) {
    while (width_ < columns && len_ < sizeof buf_) {
      buf_[len_++] = ' ';
      ++width_;
    }
  }
  int width() const { return width_; }
  std::string_view view() const { return {buf_, len_}; }

 private:
  char buf_[512];
  std::size_t len_ = 0;
  int width_ = 0;
};

// The text padded with blanks, or cut at a glyph's edge, to exactly `width` columns.
inline std::string fit_columns(std::string_view text, int width) {
  std::string out;
  int used = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t before = rest.size();
    const char32_t ch = con::decode_utf8(rest);
    const int w = con::glyph_width(ch);
    if (used + w > width) break;
    out.append(text.substr(text.size() - before, before - rest.size()));
    used += w;
  }
  return out + std::string(static_cast<std::size_t>(width > used ? width - used : 0), ' ');
}

// The text in lines of at most `width` columns, each broken after the last blank that lets it
// fit (a word wider than the width goes whole on a line of its own): no text is lost.
inline std::vector<std::string> wrap_columns(std::string_view text, int width) {
  std::vector<std::string> lines;
  while (con::text_width(text) > width) {
    std::size_t cut = std::string_view::npos;
    int used = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t at = text.size() - rest.size();
      if (text[at] == ' ') cut = at;  // the text before the blank fits
      const int w = con::glyph_width(con::decode_utf8(rest));
      if (used + w > width) break;
      used += w;
    }
    if (cut == std::string_view::npos || cut == 0) {
      // No blank to break at within the width: the first word whole.
      cut = text.find(' ');
      if (cut == std::string_view::npos) break;
    }
    lines.emplace_back(text.substr(0, cut));
    text = text.substr(cut + 1);
  }
  lines.emplace_back(text);
  return lines;
}
