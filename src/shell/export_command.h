// The export command: a picture of a level, or a sheet of every level of a file, written as a
// PNG or SVG file by its name's ending.
#pragma once

#include <optional>
#include <string>
#include <vector>

// `quarvelo export [--scale N] [FILE] LEVEL OUT` (`args`: [FILE] LEVEL OUT), or with `all`,
// `quarvelo export --all [--scale N] [FILE] OUT` (`args`: [FILE] OUT). `scale` is the word
// given to --scale, if any. The exit status: 0; 1 when --all left out records it could not
// read or draw (each said on standard error); 2 after a one-line message.
int run_export(const std::vector<std::string>& args, bool all, const std::optional<std::string>& scale);
