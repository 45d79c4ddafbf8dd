// A strict reader of map.txt for tests: every record as the writer lays it out (a line end, the
// name line, twelve tank lines of eight values in the file's own field order, three base lines,
// a terrain line of 3000 values each after one blank), values as "%d" writes them, line ends
// CR LF. Anything else is refused with the byte offset where the bytes leave that layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/level.h"

struct LevelRecord {
  std::string name;  // as stored: GBK bytes
  tank tanks[2 + kEnemies];  // play1, play2, then the enemy slots in index order
  base bases[kBases];
  std::int32_t terrain[kRows][kCols];
};

class LevelReader {
 public:
  explicit LevelReader(std::string_view bytes) : bytes_(bytes) {}

  // Reads every record up to the end of the bytes; false with error() set at the first fault.
  bool read_all(std::vector<LevelRecord>& out) {
    while (pos_ < bytes_.size()) {
      out.emplace_back();
      if (!read_record(out.back())) return false;
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what) {
    error_ = what + " at byte " + std::to_string(pos_);
    return false;
  }

  bool literal(std::string_view text, const char* what) {
    if (bytes_.substr(pos_, text.size()) != text) return fail(std::string("expected ") + what);
    pos_ += text.size();
    return true;
  }

  // One value as "%d" writes it: an optional minus, then 0 or digits without a leading zero,
  // within 32 bits.
  bool number(std::int32_t& value) {
    const std::size_t start = pos_;
    const bool negative = pos_ < bytes_.size() && bytes_[pos_] == '-';
    if (negative) ++pos_;
    std::int64_t magnitude = 0;
    const std::size_t first = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
      magnitude = magnitude * 10 + (bytes_[pos_] - '0');
      if (magnitude > (std::int64_t{1} << 31)) return fail("a value past 32 bits");
      ++pos_;
    }
    const std::size_t digits = pos_ - first;
    if (digits == 0) return fail("a value");
    if (digits > 1 && bytes_[first] == '0') return (pos_ = start, fail("a value with a leading zero"));
    if (negative && magnitude == 0) return (pos_ = start, fail("a value written -0"));
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX) return fail("a value past 32 bits");
    value = static_cast<std::int32_t>(v);
    return true;
  }

  // Values separated by one blank, then CR LF.
  template <std::size_t N>
  bool line(std::int32_t (&values)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0 && !literal(" ", "one blank between values")) return false;
      if (!number(values[i])) return false;
    }
    return literal("\r\n", "CR LF at the end of the line");
  }

  bool read_record(LevelRecord& r) {
    if (!literal("\r\n", "the line end that opens a record")) return false;
    const std::size_t name_start = pos_;
    while (pos_ < bytes_.size() && !is_space(bytes_[pos_])) ++pos_;
    r.name = std::string(bytes_.substr(name_start, pos_ - name_start));
    if (r.name.empty()) return fail("a name");
    if (!literal("\r\n", "CR LF after the name")) return false;
    for (tank& t : r.tanks) {
      std::int32_t v[8];
      if (!line(v)) return false;
      t = tank{.x = v[5], .y = v[6], .live = v[7], .life = v[4], .dir = v[3],
               .spare1 = v[1], .spare2 = v[2], .spare3 = v[0]};
    }
    for (base& b : r.bases) {
      std::int32_t v[3];
      if (!line(v)) return false;
      b = base{v[0], v[1], v[2]};
    }
    for (auto& row : r.terrain)
      for (std::int32_t& cell : row)
        if (!literal(" ", "the blank before a terrain value") || !number(cell)) return false;
    // The terrain line has no line end of its own: the next record's head, or the end.
    if (pos_ < bytes_.size() && bytes_.substr(pos_, 2) != "\r\n")
      return fail("the end of the terrain line");
    return true;
  }

  static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::string error_;
};
