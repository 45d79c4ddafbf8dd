// What the level reader checks in a record that reads: the warnings for what the editor never
// writes, and the placing rules a level must keep before the editor or `show` takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_data.h"
#include "level/level_format.h"

struct Diagnostic;

// Where the values of a record's tank and base lines stand: line of the name, and the column
// of each value of each line after it.
struct RecordPlaces {
  std::int64_t name_line = 0;
  std::int64_t cols[kTankLines + kBases][kTankValues] = {};
};

// The warnings of a whole record (live values, placing range, spacing, bases), appended to `out`.
void record_warnings(const LevelData& level, const RecordPlaces& places, std::vector<Diagnostic>& out);

// The first unit of a level that breaks a placing rule the editor keeps: a live tank whose
// centre is outside the placing range, a live base outside the field.
struct PlacingFault {
  enum class Unit { player, enemy, base } unit = Unit::player;
  int number = 0;  // player 1 or 2; enemy or base from 0, as the record orders them
  std::int64_t row = 0, col = 0;  // where its centre is
  bool operator==(const PlacingFault&) const = default;
};

// Why the level breaks a placing rule, or nothing when it keeps them all. Units that are not
// live may hold any values.
std::optional<PlacingFault> placing_fault(const LevelData& level);

// A name of valid UTF-8 with characters beyond ASCII that is not valid GBK: most likely typed
// in a UTF-8 terminal and stored without conversion.
bool utf8_not_gbk(std::string_view name);
