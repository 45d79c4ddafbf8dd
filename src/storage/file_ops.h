// The file operations the safe append and the recovery's replace are made of, as one interface:
// each platform gives its system calls behind it (file_ops_posix.cpp, file_ops_win32.cpp), and
// the policies (storage/append.cpp, replace_file in storage/recovery.cpp) are written once above
// it. Tests put an implementation of their own in
// its place, which fails, slows or watches the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The failure of one operation: an errno value, or a Windows error code where the system gave
// one, or a name that is no regular file (a directory, a fifo, a device).
struct FileError {
  int error = 0;
  unsigned long windows_error = 0;
  bool not_regular = false;
  explicit operator bool() const { return error != 0 || windows_error != 0 || not_regular; }
};

class FileOps {
 public:
  // An open file: a descriptor on POSIX, a HANDLE on Windows.
  using Handle = std::intptr_t;

  virtual ~FileOps() = default;

  // Opens the file at `path` for appending (and for reading too when `readable`), creating it
  // only where nothing at all has the name (a link whose target is missing is refused);
  // `created` tells whether this open made it. Anything but a regular file is refused
  // (FileError::not_regular) without waiting.
  virtual FileError open(const char* path, bool readable, Handle& file, bool& created) = 0;
  // Waits for the exclusive lock on the whole file, the one every saver and rewrite takes; a
  // signal to end the program ends the wait (EINTR).
  virtual FileError lock(Handle file) = 0;
  // Whether the name still holds the file that `file` has open: a rewrite that went first may
  // have put a new file in its place.
  virtual bool still_named(const char* path, Handle file) = 0;
  virtual FileError size(Handle file, std::int64_t& size) = 0;
  // Reads up to `size` bytes at `offset`; `got` 0 at the end of the file.
  virtual FileError read_at(Handle file, std::int64_t offset, char* buf, std::size_t size, std::size_t& got) = 0;
  // Writes up to `size` bytes at the end of the file, which is `offset` long; `wrote` of them.
  virtual FileError write(Handle file, std::int64_t offset, const char* bytes, std::size_t size,
                          std::size_t& wrote) = 0;
  // Flushes what was written to the disk.
  virtual FileError sync(Handle file) = 0;
  virtual FileError truncate(Handle file, std::int64_t size) = 0;
  // Learns of a failure the system reports only when a file is closed, keeping the file open
  // and locked (POSIX: a second descriptor is closed); nothing where the system has none.
  virtual FileError settle(Handle& file) = 0;
  // Gives up the lock and closes; with `take_away` set, the file this save created goes again
  // when the name still holds it, it is still empty and no other program waits to write to it.
  // A failure the system reports only now is the result.
  virtual FileError close(const char* path, Handle file, bool take_away) = 0;

  // The replace of a small file (the recovery's): a new file written beside it and renamed
  // over it. Creates the file at `path` for writing, emptied if it is there, never through a
  // link, readable by the user alone.
  virtual FileError create(const char* path, Handle& file) = 0;
  // Puts the file at `from` in the place of the one at `to`, in one step.
  virtual FileError rename(const char* from, const char* to) = 0;
  virtual void remove(const char* path) = 0;
  // Flushes the folder that holds `path`, with the renames in it, to the disk (where the
  // system keeps folders apart from their files).
  virtual void sync_folder(const char* path) = 0;
};

// The system's own operations.
FileOps& system_file_ops();

// The operations every later append and replace of this process uses; nullptr: the system's
// again.
void use_file_ops(FileOps* ops);
FileOps& file_ops();

// Runs `run` with the signals from outside waiting (POSIX; on Windows it just runs it), so that
// none can end the program half way through a record; one that came meanwhile acts afterwards.
bool with_signals_held(const std::function<bool()>& run);
