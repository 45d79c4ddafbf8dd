// The command line of the program: no command runs the program as ever (title, menu, editor);
// the commands list, check, show and edit work on a level file; --help, --version, --classic.
#pragma once

#include <string>
#include <vector>

// Runs what the words after the program's name ask for and returns the exit status. The words
// are the platform's own: the locale's bytes on POSIX, UTF-8 on Windows.
int cli_main(const std::vector<std::string>& args);

struct ReadLevel;

// Finds the level that LEVEL (a record number, from the end when negative, or a name) names in
// the level file at `path`, as show and edit do: 0 with it in `out`, or 2 after the message.
int cli_find_level(const std::string& path, const std::string& level, ReadLevel& out);
