// The layout of one level record in map.txt, in one place for the writer and the reader: the
// line end, the lines of a record and the order in which a tank line keeps a tank's fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "level/level.h"

inline constexpr std::string_view kRecordLineEnd = "\r\n";

// A record is a name line, the tank lines of play1, play2 and the enemy slots, the base lines
// and the terrain line, which has no line end of its own. A file starts with an empty line.
inline constexpr int kTankLines = 2 + kEnemies;
inline constexpr int kRecordLines = 1 + kTankLines + kBases + 1;
inline constexpr int kTankValues = 8;
inline constexpr int kBaseValues = 3;
inline constexpr int kTerrainValues = kRows * kCols;

// Line number (0 = name line) of each kind of line within a record.
inline constexpr int kFirstTankLine = 1;
inline constexpr int kFirstBaseLine = kFirstTankLine + kTankLines;
inline constexpr int kTerrainLine = kFirstBaseLine + kBases;

// The field a value of a tank line holds, by its position on the line: the spares come first.
inline constexpr std::int32_t tank::*kTankLineOrder[kTankValues] = {
    &tank::spare3, &tank::spare1, &tank::spare2, &tank::dir,
    &tank::life,   &tank::x,      &tank::y,      &tank::live,
};
// Positions of the fields the reader checks.
inline constexpr int kTankLineX = 5;
inline constexpr int kTankLineLive = 7;

// A base line keeps the record's own order.
inline constexpr std::int32_t base::*kBaseLineOrder[kBaseValues] = {&base::x, &base::y, &base::live};
inline constexpr int kBaseLineLive = 2;
