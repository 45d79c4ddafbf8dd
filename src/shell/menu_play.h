// The main menu's first entry in the program with its additions: the readable records of the
// level file played one after the other, in file order.
#pragma once

#include <string>

// Joins the play to the main menu's first entry, reading the levels from `level_file`.
void menu_play_install(std::string level_file);
