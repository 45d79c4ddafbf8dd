// The level reader: any bytes as a level file, and any level state as the writer writes it.
// - The bytes give records or diagnostics, never a crash or a hang; the reader holds no more
//   than its buffer and one record; the same bytes handed over in small pieces give the same
//   records and diagnostics; each diagnostic lies inside the file; a record read, written
//   again and read again, is the same level (the first one: each read costs the fuzzing time).
// - A level built from the bytes (every field and cell any 32-bit value, a name of any bytes
//   but white space), written with the writer and read, is that level, without an error.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

struct Result {
  std::vector<ReadLevel> levels;
  std::vector<Diagnostic> diagnostics;
  int records = 0;
};

Result read(std::string_view bytes, std::size_t piece) {
  Result r;
  LevelReader reader(bytes_source(bytes, piece), [&](const Diagnostic& d) { r.diagnostics.push_back(d); });
  ReadLevel level;
  while (reader.next(level)) {
    r.levels.push_back(level);
    FUZZ_CHECK(reader.held_bytes() <= (std::size_t{1} << 17));
    FUZZ_CHECK(level.level.name.size() <= LevelReader::kNameMax);
  }
  FUZZ_CHECK(reader.held_bytes() <= (std::size_t{1} << 17));
  FUZZ_CHECK(!reader.read_failed());
  r.records = reader.records();
  return r;
}

bool same(const Result& a, const Result& b) {
  if (a.records != b.records || a.levels.size() != b.levels.size() || a.diagnostics != b.diagnostics)
    return false;
  for (std::size_t i = 0; i < a.levels.size(); ++i) {
    if (!(a.levels[i].level == b.levels[i].level) || a.levels[i].number != b.levels[i].number ||
        a.levels[i].line != b.levels[i].line)
      return false;
  }
  return true;
}

// Takes the bytes of a level from the front of the input, as far as it goes; the rest of the
// level stays zero.
LevelData level_from(const std::uint8_t* data, std::size_t size) {
  LevelData lv;
  std::size_t at = 0;
  auto value = [&]() -> std::int32_t {
    if (at >= size) return 0;
    // One byte in two gives a small value, as the editor writes; the other four any value.
    if (data[at] & 1) return static_cast<std::int32_t>(data[at++] >> 1) - 20;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | (at < size ? data[at++] : 0);
    return static_cast<std::int32_t>(v);
  };
  const std::size_t name_len = at < size ? 1 + data[at++] % 40 : 1;
  while (lv.name.size() < name_len) {
    char c = static_cast<char>(at < size ? data[at++] : 'n');
    if (c == ' ' || c == '\n' || (c >= '\t' && c <= '\r')) c = '_';
    lv.name += c;
  }
  for (tank* t : {&lv.play1, &lv.play2}) *t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (tank& t : lv.enemy) t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (base& b : lv.jidi) b = base{value(), value(), value()};
  for (auto& row : lv.map_down)
    for (std::int32_t& cell : row) cell = value();
  return lv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const Result whole = read(bytes, std::size_t{1} << 16);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 23;
  FUZZ_CHECK(same(whole, read(bytes, piece)));
  const std::int64_t lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
  int errors = 0;
  for (const Diagnostic& d : whole.diagnostics) {
    FUZZ_CHECK(d.line >= 1 && d.line <= lines && d.column >= 1 &&
               d.column <= static_cast<std::int64_t>(size) + 1 && d.what != ReadFault::worded);
    errors += d.error;
  }
  // Every error costs one record, and every record is read or costs one error.
  FUZZ_CHECK(errors + static_cast<int>(whole.levels.size()) == whole.records);
  if (!whole.levels.empty()) {
    std::string again;
    save_level(again, whole.levels[0].level);
    const Result back = read(again, std::size_t{1} << 16);
    FUZZ_CHECK(back.levels.size() == 1 && back.levels[0].level == whole.levels[0].level);
  }

  const LevelData level = level_from(data, size);
  std::string written;
  save_level(written, level);
  const Result back = read(written, piece);
  FUZZ_CHECK(back.levels.size() == 1 && back.levels[0].level == level);
  FUZZ_CHECK(std::none_of(back.diagnostics.begin(), back.diagnostics.end(), [](const Diagnostic& d) { return d.error; }));
  return 0;
}
