// The seam through which the program's additions join the main menu without changing its
// steps: with none installed (as in the classic program) every entry does exactly its own steps.
#pragma once

// What the program's additions do in the main menu.
class MenuAdditions {
 public:
  // The first entry ("开始游戏") was chosen: true when the additions played something; false
  // lets the entry reset the level as always.
  virtual bool start_game() = 0;

 protected:
  ~MenuAdditions() = default;
};

// The additions of the main menu; none at start.
extern MenuAdditions* menu_additions;
