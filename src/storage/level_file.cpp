// The level record writer. Line ends are CR LF wherever the program runs, because the file
// format stores them so and other tools read it that way.
#include "storage/level_file.h"

#include <charconv>
#include <cstdint>

#include "editor/level.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void put_number(std::string& out, std::int32_t value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Values separated by one blank, then a line end.
void put_line(std::string& out, std::initializer_list<std::int32_t> values) {
  bool first = true;
  for (std::int32_t v : values) {
    if (!first) out += ' ';
    first = false;
    put_number(out, v);
  }
  out += kLineEnd;
}

// The record keeps a tank's fields in an order of its own, spares first.
void put_tank(std::string& out, const tank& t) {
  put_line(out, {t.spare3, t.spare1, t.spare2, t.dir, t.life, t.x, t.y, t.live});
}

}  // namespace

void save_map(std::string& record, std::string_view name) {
  record.reserve(record.size() + name.size() + 7000);
  record += kLineEnd;
  record += name;
  record += kLineEnd;
  put_tank(record, play1);
  put_tank(record, play2);
  for (const tank& e : enemy) put_tank(record, e);
  for (const base& b : jidi) put_line(record, {b.x, b.y, b.live});
  for (const auto& row : map_down) {
    for (std::int32_t cell : row) {
      record += ' ';
      put_number(record, cell);
    }
  }
}
