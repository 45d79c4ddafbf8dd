// What the level list and the commands show of a record: its number, its name as text and the
// counts of what it holds; and a record fetched again by its number.
#pragma once

#include <string>
#include <string_view>

#include "storage/level_reader.h"

struct LevelSummary {
  std::int64_t number = 0;
  std::string name;  // as stored: GBK bytes
  int players = 0, enemies = 0, bases = 0;  // live ones
  int steel = 0, brick = 0, river = 0, forest = 0;  // terrain cells of each kind
};

LevelSummary summarize(const ReadLevel& r);

// A name as text to show: GBK characters as themselves, any other byte (and any control
// character) as \xNN, so that no byte of a name reaches a terminal as a control sequence.
std::string name_text(std::string_view gbk);

// The record with that number (1 the first) from `source`: true with it in `out`; false when
// the file has no readable record of that number. Diagnostics go nowhere.
bool fetch_level(LevelReader::Source source, std::int64_t number, ReadLevel& out);
