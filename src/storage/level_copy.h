// A copied part of a level: a rectangle of terrain and the tanks and bases whose centres lie in
// it, placed relative to its top-left corner. It is kept as a small text laid out like a level
// record (a header line instead of the name, then the tank lines, the base lines and the terrain
// line) in the program's state folder, so that a copy outlives the level and the run it came
// from. The text is read back tolerantly: what is damaged is dropped, what is whole is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "level/level.h"

struct LevelCopy {
  int rows = 0, cols = 0;  // 1 to kRows, 1 to kCols
  // The units of the copy, their x and y counted from the copy's top-left corner; live 1 for
  // each one the copy holds. The enemies it holds come first, in their slots' order.
  tank play1{}, play2{};
  tank enemy[kEnemies]{};
  base jidi[kBases]{};
  // Its terrain, rows by columns from the top-left corner; the rest is 0.
  std::int32_t terrain[kRows][kCols]{};

  bool operator==(const LevelCopy&) const = default;
};

// The copy as text: "quarvelo-copy 1 ROWS COLS", twelve tank lines and three base lines as in a
// level record, then one line of ROWS x COLS terrain codes, each after a blank. Lines end in LF.
std::string level_copy_text(const LevelCopy& copy);

// Reads a copy's text. None when its first line is no copy's header or gives a size outside the
// field. A tank or base line that is not whole, or that puts its unit outside the copy, counts as
// no unit; an unknown terrain code, or the values that a cut-off line lacks, as empty ground;
// CR LF line ends are read too.
std::optional<LevelCopy> level_copy_parse(std::string_view text);

// Where the copy is kept: copy.txt in the program's state folder; empty where the platform
// names none.
std::filesystem::path level_copy_path();

// Keeps `copy` in its file, replacing the one before whole (a temporary file beside it, flushed
// to the disk, then renamed). False when it could not be written.
bool level_copy_store(const LevelCopy& copy);

// What loading the kept copy found.
enum class CopyLoad { loaded, none, damaged };
// The kept copy, read with a bound and without following a link; `found` says whether there was
// none or one that could not be read as a copy.
std::optional<LevelCopy> level_copy_load(CopyLoad& found);
