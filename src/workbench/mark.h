// The rectangle mark, a mode over the editing mode: from `v` until `j` fills the rectangle, or
// `v` or Esc drops the mark. Every other input goes on to the editing mode (the cursor moves,
// the module steps); the outline follows the cursor.
#pragma once

#include <memory>

#include "workbench/mode.h"

class Tools;

// The mark of `tools`, which holds the corner.
std::unique_ptr<Mode> mark_mode(Tools& tools);
