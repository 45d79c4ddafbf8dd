// The commands that read the records of a level file: list, check and show. Each returns the
// command's exit status: 0, 1 where the file has errors, 2 after a one-line message on standard
// error.
#pragma once

#include <string>

int run_list(const std::string& path);
// check lists the first 200 diagnostics and counts the rest; `all` lists every one.
int run_check(const std::string& path, bool all = false);
int run_show(const std::string& path, const std::string& level, const std::string& colour, bool small);
