// The title picture reader: any bytes as title.txt. The picture it leaves in map_down must be
// what a plain reading of the same bytes as "%d" values gives.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "shell/banner.h"

namespace {

bool blank(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The picture the bytes describe, cell by cell in row order: each value is white space, an
// optional sign and digits, taken to the nearest 32-bit value when out of range; the first
// item that is no such value, or the end of the bytes, ends the reading, and every cell after
// it is 0.
std::vector<std::int32_t> plain_reading(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> cells(kRows * kCols, 0);
  std::size_t at = 0;
  for (std::int32_t& cell : cells) {
    while (at < size && blank(data[at])) ++at;
    bool negative = false;
    if (at < size && (data[at] == '+' || data[at] == '-')) negative = data[at++] == '-';
    if (at == size || !digit(data[at])) break;
    while (at < size && data[at] == '0') ++at;  // leading zeros carry no value
    std::string digits;
    while (at < size && digit(data[at])) digits += static_cast<char>(data[at++]);
    // Eleven significant digits are past the 32-bit range whatever they are.
    const std::int64_t magnitude = digits.size() > 10 ? INT64_C(1) << 40
                                   : digits.empty()   ? 0
                                                      : std::stoll(digits);
    const std::int64_t value = negative ? -magnitude : magnitude;
    cell = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDir dir;  // the reader takes title.txt from the working directory
  std::FILE* out = std::fopen("title.txt", "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
  FUZZ_CHECK(std::fclose(out) == 0);

  level_reset_for_test();
  load_title_picture();

  const std::vector<std::int32_t> want = plain_reading(data, size);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) FUZZ_CHECK(map_down[row][col] == want[row * kCols + col]);
  return 0;
}
