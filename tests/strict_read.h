// The strictest reading of map.txt bytes, for tests that judge saved records: the reader must
// find no fault and nothing the editor never writes, and the records it gives, written again,
// must be the very same bytes. So any byte outside the writer's layout is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/storage_words.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"

// The records of `bytes`, or false with `error` saying what was refused.
inline bool strict_read(std::string_view bytes, std::vector<LevelData>& out, std::string& error) {
  std::string first;
  LevelReader reader(bytes_source(bytes), [&](const Diagnostic& d) {
    if (first.empty()) first = diagnostic_text("map.txt", d);
  });
  ReadLevel r;
  std::string again;
  while (reader.next(r)) {
    out.push_back(r.level);
    save_level(again, r.level);
  }
  if (!first.empty()) {
    error = first;
    return false;
  }
  if (again != bytes) {
    std::size_t at = 0;
    while (at < again.size() && at < bytes.size() && again[at] == bytes[at]) ++at;
    error = "the bytes differ from the writer's from byte " + std::to_string(at);
    return false;
  }
  return true;
}
