// The commands that change the collection of levels in a level file. `args` are the words after
// the command, FILE first where it is given (see each); the status is 0, or 2 after a one-line
// message on standard error.
#pragma once

#include <string>
#include <vector>

int run_rm(const std::vector<std::string>& args);      // [FILE] LEVEL
int run_rename(const std::vector<std::string>& args);  // [FILE] LEVEL NAME
int run_mv(const std::vector<std::string>& args);      // [FILE] LEVEL POSITION
int run_cp(const std::vector<std::string>& args);      // [FILE] LEVEL [NAME]
