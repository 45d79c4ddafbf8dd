// `quarvelo edit --recover`: the levels that editor sessions which did not end left for a level
// file, listed when there are several, opened by number, or discarded.
#pragma once

#include <optional>
#include <string>

#include "storage/recovery.h"
#include "workbench/workbench.h"

// The recovered level chosen to open: the N-th of how many.
struct RecoverChoice {
  RecoveredLevel level;
  std::size_t number = 0, count = 0;
};

// `choice` is "" for none given, else what was typed after "--recover=": a number from 1. On a
// level to open returns -1 with `opened` set; that level is then in this session's recovery
// file (when `keep`, which a classic run is not) and its own file has been taken away.
// Otherwise returns the status the program ends with, after its messages.
int recover_command(const std::string& path, const std::string& choice, bool discard, bool keep,
                    std::optional<RecoverChoice>& opened);

// What the editor run on the opened level starts with: the record it came from as its origin
// (what the status line names and the dialog offers to replace); and, given back for the
// workbench's recovery, which level its status line says was opened.
RecoveryOpened recover_options(const std::string& path, const RecoverChoice& opened, WorkbenchOptions& bench);
