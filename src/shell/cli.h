// The command line of the program: no command runs the program as ever (title, menu, editor);
// the commands list, check, show and edit work on a level file; --help, --version, --classic.
#pragma once

#include <string>
#include <vector>

// Runs what the words after the program's name ask for and returns the exit status. The words
// are the platform's own: the locale's bytes on POSIX, UTF-8 on Windows.
int cli_main(const std::vector<std::string>& args);
