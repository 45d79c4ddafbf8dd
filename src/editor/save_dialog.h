// The save dialog that follows the last editor frame: asks whether to save, reads a name and
// appends the level to map.txt.
#pragma once

#include <string>

void save_dialog();

// The level file that saves append to: map.txt in the working directory unless a command of
// the program names another, as a path in the platform's own form.
void save_dialog_set_file(std::string path);
const std::string& save_dialog_file();

// Forgets what was typed at the prompts and not read yet, for tests.
void save_dialog_reset_for_test();
