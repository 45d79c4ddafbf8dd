// The level record writer. Line ends are CR LF wherever the program runs, because the file
// format stores them so and other tools read it that way. The layout is level/level_format.h,
// which the reader follows too.
#include "storage/level_file.h"

#include <charconv>
#include <cstdint>

#include "level/level.h"
#include "level/level_format.h"

namespace {

void put_number(std::string& out, std::int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Values separated by one blank, then a line end.
template <typename Record, std::size_t N>
void put_line(std::string& out, const Record& r, std::int32_t Record::* const (&order)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ' ';
    put_number(out, r.*order[i]);
  }
  out += kRecordLineEnd;
}

void put_record(std::string& out, std::string_view name, const tank& p1, const tank& p2,
                const tank (&enemies)[kEnemies], const base (&bases)[kBases],
                const std::int32_t (&terrain)[kRows][kCols]) {
  out.reserve(out.size() + name.size() + 7000);
  out += kRecordLineEnd;
  out += name;
  out += kRecordLineEnd;
  put_line(out, p1, kTankLineOrder);
  put_line(out, p2, kTankLineOrder);
  for (const tank& e : enemies) put_line(out, e, kTankLineOrder);
  for (const base& b : bases) put_line(out, b, kBaseLineOrder);
  for (const auto& row : terrain) {
    for (std::int32_t cell : row) {
      out += ' ';
      put_number(out, cell);
    }
  }
}

}  // namespace

void save_level(std::string& record, const LevelData& level) {
  put_record(record, level.name, level.play1, level.play2, level.enemy, level.jidi, level.map_down);
}
