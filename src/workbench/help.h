// The key help, a mode over the field: shown until the next input, which does nothing else.
#pragma once

#include <memory>

#include "workbench/mode.h"

std::unique_ptr<Mode> help_mode();
