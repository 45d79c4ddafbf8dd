// The replace of a small file as a whole (a recovery file, the copy of a rectangle): never half
// written, whenever the program or the machine stops.
#pragma once

#include <filesystem>
#include <string>

// Replaces `target` with `bytes`: a temporary file beside it, written and flushed to the disk,
// then renamed over it, and the folder flushed with the rename. A failure at any step before the
// rename leaves `target` as it was, and the temporary goes. Through the file operations in use
// (storage/file_ops.h).
bool replace_file(const std::filesystem::path& target, const std::string& bytes);
