// Opening the file a play is recorded into: the path in the platform's own form, as the level
// files take it.
#pragma once

#include <cstdio>
#include <string>

// Opens (creating or emptying) a file for writing in binary; null with errno set on failure.
std::FILE* replay_file_create(const std::string& path);
