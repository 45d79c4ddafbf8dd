// The seam through which the program's additions join the main menu without changing its
// steps: with no hook set (as in the classic program) every entry does exactly its own steps.
#pragma once

#include <functional>

struct MenuHooks {
  // The first entry ("开始游戏") was chosen: true when the hook played something; false lets
  // the entry reset the level as always.
  std::function<bool()> start_game;
};

// The hooks of the main menu; all null at start.
extern MenuHooks menu_hooks;
