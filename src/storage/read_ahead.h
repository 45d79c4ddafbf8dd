// A source that reads a file on a thread of its own, a few pieces ahead of its reader: the
// reading of a large file (the system's copy of its bytes) then overlaps the parsing of what was
// read before, which otherwise waits for it.
#pragma once

#include <cstdio>

#include "storage/level_reader.h"

// Reads `file` to its end ahead of the returned source's caller; the thread ends when the source
// is destroyed (or at the end of the file). A read error is given once every byte before it has
// been handed out. For the commands that read a whole file; a lookup of one record does better
// with file_source.
LevelReader::Source read_ahead_source(std::FILE* file);
