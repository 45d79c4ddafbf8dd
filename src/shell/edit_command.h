// The edit command: the editor on one level of a file, a recovered level or an empty one, with
// the additions unless --classic.
#pragma once

#include <string>
#include <vector>

#include "workbench/workbench.h"

// `quarvelo edit [--recover[=N] [--discard]] [FILE] [LEVEL]`: `args` are the words after the
// options; the editor opens LEVEL of FILE (or the recovered level, or an empty one) and saves
// into FILE. The status the program ends with, after its messages.
int run_edit(std::vector<std::string> args, bool recover, const std::string& recover_choice, bool discard,
             bool classic, WorkbenchOptions bench);
