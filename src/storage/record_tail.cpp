// The judgement of a level file's end: whether its last line is a whole terrain line; and the
// number a record appended there got.
#include "storage/record_tail.h"

#include <string>
#include <utility>

#include "level/level_format.h"
#include "storage/level_file.h"

namespace {

// A terrain line: a blank before each of the 3000 values, each an optional minus and digits.
bool is_terrain_line(std::string_view line) {
  std::size_t values = 0, i = 0;
  while (i < line.size()) {
    if (line[i] != ' ') return false;
    ++i;
    if (i < line.size() && line[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return false;
    ++values;
  }
  return values == static_cast<std::size_t>(kTerrainValues);
}

bool only_line_ends(std::string_view bytes) {
  return bytes.find_first_not_of("\r\n") == std::string_view::npos;
}

}  // namespace

TailMend mend_for_tail(std::string_view tail, bool whole_file) {
  // An empty file, or one of empty lines only, has no record to be damaged.
  if (whole_file && only_line_ends(tail)) return {};
  const std::size_t last_end = tail.rfind('\n');
  if (!tail.empty() && tail.back() == '\n') {
    // The new record's own line end makes an empty line before its name: it is found. The
    // record before is whole when the line before the line end is a terrain line.
    std::string_view before = tail.substr(0, last_end);
    if (!before.empty() && before.back() == '\r') before.remove_suffix(1);
    const std::size_t start = before.rfind('\n');
    if (start == std::string_view::npos && !whole_file) return {"", true};
    const std::string_view line = start == std::string_view::npos ? before : before.substr(start + 1);
    return {"", !is_terrain_line(line)};
  }
  if (last_end == std::string_view::npos && !whole_file) return {"\r\n", true};
  const std::string_view line = last_end == std::string_view::npos ? tail : tail.substr(last_end + 1);
  if (is_terrain_line(line)) return {};
  // Half a line end needs only its other half.
  return {line.back() == '\r' ? std::string_view("\n") : std::string_view("\r\n"), true};
}

std::int64_t appended_number(LevelReader::Source source, std::string_view record) {
  LevelReader reader(std::move(source), nullptr);
  ReadLevel r, last;
  bool any = false;
  while (reader.next(r)) {
    last = std::move(r);
    any = true;
  }
  if (reader.read_failed()) return -1;
  if (!any || last.number != reader.records()) return 0;
  std::string again;
  save_level(again, last.level);
  return again == record ? last.number : 0;
}
