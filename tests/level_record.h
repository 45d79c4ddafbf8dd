// Level records as map.txt lays them out, built by hand from the layout for golden bytes: a
// blank line, the name, twelve tank lines, three base lines and the terrain line (3000 values,
// each after one blank, no line end), every line end CR LF.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

inline const std::string kZeroTank = "0 0 0 0 0 0 0 0\r\n";
inline const std::string kZeroBase = "0 0 0\r\n";

// The terrain line of an empty field with the given cells set, as text: k-th value is row k/75.
inline std::string terrain_line(const std::vector<std::pair<int, int>>& index_code = {}) {
  std::vector<int> cells(3000, 0);
  for (auto [k, code] : index_code) cells[k] = code;
  std::string line;
  for (int v : cells) line += " " + std::to_string(v);
  return line;
}

struct Record {
  std::string name = "lv";
  std::vector<std::string> tanks = std::vector<std::string>(12, kZeroTank);
  std::vector<std::string> bases = std::vector<std::string>(3, kZeroBase);
  std::string terrain = terrain_line();
  std::string bytes() const {
    std::string out = "\r\n" + name + "\r\n";
    for (const auto& t : tanks) out += t;
    for (const auto& b : bases) out += b;
    return out + terrain;
  }
};

// Equal bytes, or where they first differ (a record is too long to print whole).
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, " << want.size() << " expected; first difference at " << at
         << ": '" << got.substr(at, 20) << "' instead of '" << want.substr(at, 20) << "'";
}
