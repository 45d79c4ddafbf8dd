// The main menu's first entry in the program with its additions: the readable records of the
// level file played one after the other, in file order.
#pragma once

#include <string>

enum class ColourMode;

// Joins the play to the main menu's first entry, reading the levels from `level_file`, drawn
// in colours as `colours` and the terminal say.
void menu_play_install(std::string level_file, ColourMode colours);
