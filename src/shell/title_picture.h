// The title picture built into the program: shown when there is no readable title.txt in the
// working directory. title.txt at the top of the source tree holds the same picture.
#pragma once

#include <cstdint>

#include "level/level.h"

// Writes the built-in picture, 0 and 1 only, into `picture` (row, then column).
void title_picture_copy(std::int32_t (&picture)[kRows][kCols]);
