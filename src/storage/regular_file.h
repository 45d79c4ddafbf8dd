// Opening a file the program reads at start-up, such as the title picture: only a regular file
// (or a link to one) is opened, and never in a way that can wait. A fifo, a directory, a device
// or a socket under that name counts as no file at all.
#pragma once

#include <cstdio>

// The regular file at `path`, open for reading as a text stream; nullptr when there is none.
std::FILE* open_regular_file(const char* path);
