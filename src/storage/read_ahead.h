// A source that reads a file on a thread of its own, a few pieces ahead of its reader: the
// reading of a large file (the system's copy of its bytes) then overlaps the parsing of what was
// read before, which otherwise waits for it.
#pragma once

#include "storage/level_reader.h"

// Reads `source` to its end ahead of the returned source's caller, on a thread that calls it
// alone; the thread ends when the returned source is destroyed (or at the end). A read error is
// given once every byte before it has been handed out. For the commands that read a whole file;
// a lookup of one record does better without it.
LevelReader::Source read_ahead_source(LevelReader::Source source);
