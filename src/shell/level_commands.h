// The commands on the records of a level file (list, check, show) and the lookup of a LEVEL
// argument, shared with edit. Each returns the command's exit status: 0, 1 where the file has
// errors, 2 after a one-line message on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>

#include "storage/level_reader.h"

// One line on standard error, after the program's name.
void say_err(const std::string& line);
// A fault of the command line: its line and the hint to --help; returns 2.
int usage_error(const std::string& what);

// A LEVEL argument: a record number (negative from the end), or a name.
struct LevelArg {
  bool is_number = false;
  bool beyond = false;  // a number past what 64 bits hold: no record has it
  std::int64_t number = 0;
  std::string raw;
  std::optional<std::string> gbk;
};
LevelArg level_arg(const std::string& arg);

// Finds the level that LEVEL names (the newest of a name). 0 with it in `out`, or 2 after the
// message.
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out);

// Whether something is there under that name to be taken for a FILE (one that cannot be read
// counts too, so that its reason is shown rather than the word taken for a LEVEL).
bool exists_as_file(const std::string& path);
// Whether the file opens for reading; false after the message.
bool file_readable(const std::string& path);

int run_list(const std::string& path);
// check lists the first 200 diagnostics and counts the rest; `all` lists every one.
int run_check(const std::string& path, bool all = false);
int run_show(const std::string& path, const std::string& level, const std::string& colour, bool small);

// The commands that change the collection. `args` are the words after the command, FILE first
// where it is given (see each); the status is 0, or 2 after the message.
int run_rm(const std::vector<std::string>& args);      // [FILE] LEVEL
int run_rename(const std::vector<std::string>& args);  // [FILE] LEVEL NAME
int run_mv(const std::vector<std::string>& args);      // [FILE] LEVEL POSITION
int run_cp(const std::vector<std::string>& args);      // [FILE] LEVEL [NAME]
