// The rectangle mark, a mode over the editing mode: from `v` until `j` fills the rectangle, `y`
// copies it or `x` cuts it, or `v` or Esc drops the mark (so does `g`, whose paste then starts).
// Every other input goes on to the editing mode (the cursor moves, the module steps); the outline
// follows the cursor.
#pragma once

#include <memory>

#include "workbench/mode.h"

class Clipboard;
class Tools;

// The mark of `tools`, which holds the corner; `clipboard` copies and cuts the rectangle.
std::unique_ptr<Mode> mark_mode(Tools& tools, Clipboard& clipboard);
