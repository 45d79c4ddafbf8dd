// The files a play is recorded into: what stands at a path, a new file created beside it and
// moved into its place at the end. Paths in the platform's own form, as the level files take
// them.
#pragma once

#include <cstdio>
#include <string>

enum class ReplayPathKind : unsigned char {
  none,     // nothing has that name
  regular,  // a regular file (or a link to one)
  other,    // a directory, a fifo, a device: never written into
  unknown,  // it could not be looked at; errno says why
};
ReplayPathKind replay_path_kind(const std::string& path);

// Creates a new file for writing in binary, failing (null, errno set) where anything has that
// name already.
std::FILE* replay_file_create_new(const std::string& path);

// Moves the file at `from` to `to`, in place of whatever file `to` names; false with errno set.
bool replay_file_move(const std::string& from, const std::string& to);

// Removes the file.
bool replay_file_remove(const std::string& path);

// Puts what was written to `file` on the disk.
bool replay_file_sync(std::FILE* file);
