// The key help, a mode over the field: shown until the next input, which does nothing else.
#pragma once

#include <memory>

#include "workbench/mode.h"

#include <string>

std::unique_ptr<Mode> help_mode();

// The lines of the key help, each of the same width in columns.
const std::string* help_lines(int& count);
