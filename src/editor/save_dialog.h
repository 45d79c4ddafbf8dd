// The save dialog that follows the last editor frame: asks whether to save, reads a name and
// appends the level to map.txt.
#pragma once

void save_dialog();

// Forgets what was typed at the prompts and not read yet, for tests.
void save_dialog_reset_for_test();
