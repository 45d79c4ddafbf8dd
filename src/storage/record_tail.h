// How a level file ends, as a save judges it before appending: at a record's end (its terrain
// line whole), or in the middle of a record that was cut off, after which a new record needs a
// line end of its own to be found by a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/level_reader.h"

// How much of the end of a file is looked at: more than the longest terrain line.
constexpr std::size_t kTailWindow = 64 * 1024;

struct TailMend {
  std::string_view line_end;  // what goes before the new record ("" when nothing is needed)
  bool damaged = false;       // the file's last record does not end as a record ends
};

// `tail` is the last bytes of the file (at most kTailWindow of them), `whole_file` whether it
// is all of the file.
TailMend mend_for_tail(std::string_view tail, bool whole_file);

// The number that `record` (the writer's bytes, its own line end first), just appended at the
// end of the file that `source` reads from its start, got there: the reader's count of the
// file's records, when its last record is readable and writes back as exactly `record`. 0 when
// it does not (the record is no record of the file), -1 when the file could not be read. The
// append counts while it holds the lock, so no save of another program lands in between.
std::int64_t appended_number(LevelReader::Source source, std::string_view record);
