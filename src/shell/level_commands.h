// The commands on the records of a level file (list, check, show) and the lookup of a LEVEL
// argument, shared with edit. Each returns the command's exit status: 0, 1 where the file has
// errors, 2 after a one-line message on standard error.
#pragma once

#include <optional>
#include <string>

#include "storage/level_reader.h"

// One line on standard error, after the program's name.
void say_err(const std::string& line);
// A fault of the command line: its line and the hint to --help; returns 2.
int usage_error(const std::string& what);

// A LEVEL argument: a record number (negative from the end), or a name.
struct LevelArg {
  bool is_number = false;
  long long number = 0;
  std::string raw;
  std::optional<std::string> gbk;
};
LevelArg level_arg(const std::string& arg);

// Finds the level that LEVEL names (the newest of a name). 0 with it in `out`, or 2 after the
// message.
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out);

// Whether the file opens for reading; false after the message.
bool file_readable(const std::string& path);

int run_list(const std::string& path);
int run_check(const std::string& path);
int run_show(const std::string& path, const std::string& level, const std::string& colour);
