// The key help, a mode over the field: shown until the next input, which does nothing else.
#pragma once

#include <memory>

#include <string>
#include <vector>

#include "workbench/mode.h"

std::unique_ptr<Mode> help_mode();

// The lines of the key help, each of the same width in columns.
std::vector<std::string> help_lines();
