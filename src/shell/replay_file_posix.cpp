// Creating a replay file on POSIX: the path's bytes as they are.
#include "shell/replay_file.h"

std::FILE* replay_file_create(const std::string& path) { return std::fopen(path.c_str(), "wb"); }
