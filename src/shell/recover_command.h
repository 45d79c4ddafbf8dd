// `quarvelo edit --recover`: the levels that editor sessions which did not end left for a level
// file, listed when there are several, opened by number, or discarded.
#pragma once

#include <optional>
#include <string>

#include "storage/level_data.h"

// `choice` is "0" for none given, else the number typed after "--recover=". On a level to open
// returns -1 with `level` set; that level is then in this session's recovery file (when `keep`,
// which a classic run is not) and its own file has been taken away. Otherwise returns the
// status the program ends with, after its messages.
int recover_command(const std::string& path, const std::string& choice, bool discard, bool keep,
                    std::optional<LevelData>& level);
