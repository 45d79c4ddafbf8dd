// The program as a whole: the title banner once, then the main menu until the user quits.
#pragma once

// Runs the program on the installed console back end; returns the exit status (0 on quit).
int run_program();
