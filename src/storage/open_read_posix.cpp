// Opening a level file on POSIX: the path's bytes as they are.
#include <cstdio>
#include <string>

#include "storage/level_reader.h"

std::FILE* open_read(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
