// The title banner: loads the title picture from title.txt in the working directory into the
// terrain layer, slides a window of 25 rows by 37 cells across it in 38 frames, holds the last
// frame and clears the screen. It never reads a key, so keys typed meanwhile wait for the menu.
#include "shell/banner.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "level/level.h"
#include "shell/title_picture.h"
#include "storage/regular_file.h"

namespace {

constexpr int kFrames = 38;
constexpr int kShownRows = 25;
constexpr int kWindow = 37;  // cells per frame line
constexpr int kFramePauseMs = 100;
constexpr int kHoldMs = 2000;

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One decimal integer as "%d" reads it: white space skipped, an optional sign, the digits.
// False at the end of the file or at an item that is not an integer. A value past the 32-bit
// range is kept as the nearest 32-bit value rather than wrapped.
bool read_int(std::FILE* in, std::int32_t& value) {
  int c = std::getc(in);
  while (is_blank(c)) c = std::getc(in);
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = std::getc(in);
  if (c < '0' || c > '9') return false;
  constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;  // enough to clamp either way
  std::int64_t magnitude = 0;
  for (; c >= '0' && c <= '9'; c = std::getc(in)) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (c != EOF) std::ungetc(c, in);  // the next read starts at what ended this one
  if (negative) {
    value = static_cast<std::int32_t>(-magnitude);
  } else {
    value = static_cast<std::int32_t>(magnitude > INT32_MAX ? INT32_MAX : magnitude);
  }
  return true;
}

// Frame k (1 to 38) shows picture columns k to k + 36 of rows 0 to 24. A 0 is two blanks, a 1
// the steel glyph; any other value takes no columns, so the rest of its line moves left and the
// line's last columns keep what the screen had there.
void draw_frame(int k, std::string& text) {
  text.clear();
  for (int x = 0; x < kShownRows; ++x) {
    for (int y = k; y < k + kWindow; ++y) {
      if (map_down[x][y] == 0) {
        text += "  ";
      } else if (map_down[x][y] == 1) {
        text += "■";
      }
    }
    text += '\n';
  }
  con::print(text);
}

}  // namespace

// Fills map_down from title.txt in row order. Reading stops for good at the end of the file or
// at the first item that is not an integer; the cells from there on stay 0. A file that cannot
// be opened or read, or a title.txt that is no regular file (a fifo would hold the start-up
// until someone wrote to it), gives the built-in picture instead, so the banner always has
// something to show.
void load_title_picture() {
  std::memset(map_down, 0, sizeof map_down);
  std::FILE* in = open_regular_file("title.txt");
  if (in == nullptr) {
    title_picture_copy(map_down);
    return;
  }
  bool more = true;
  for (int x = 0; x < kRows && more; ++x)
    for (int y = 0; y < kCols && more; ++y) more = read_int(in, map_down[x][y]);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) title_picture_copy(map_down);
}

void title_banner() {
  load_title_picture();
  std::string text;
  text.reserve(kShownRows * (kWindow * 3 + 1));
  for (int k = 1; k <= kFrames; ++k) {
    HideCursor();
    gotoxy(0, 0);
    draw_frame(k, text);
    con::pause_ms(kFramePauseMs);
  }
  con::pause_ms(kHoldMs);
  con::cls();
}
