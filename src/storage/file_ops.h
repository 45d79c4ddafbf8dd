// The file operations that the safe append, the rewrite and the replace of small files are made
// of, as one interface: each platform gives its system calls behind it (file_ops_posix.cpp,
// file_ops_win32.cpp), and the policies (storage/append.cpp, storage/rewrite.cpp,
// storage/replace_file.cpp) are written once above it. Tests put an implementation of their own in
// its place, which fails, slows or watches the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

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
  virtual FileError sync_folder(const char* path) = 0;

  // The rewrite of a level file (storage/rewrite.cpp): a new file beside the old one, the old
  // one kept, the new one put in its place. The file a rewrite replaces: `path`, or where the
  // link at `path` points.
  virtual FileError resolve(const char* path, std::string& target) = 0;
  // Opens the existing regular file at `path` to be read (and replaced), never creating it.
  virtual FileError open_existing(const char* path, Handle& file) = 0;
  // How many names the open file has (hard links).
  virtual FileError links(Handle file, std::int64_t& count) = 0;
  // Takes away the new files and kept copies beside `target` of rewrites that were killed
  // before their rename; only while the lock is held.
  virtual void remove_leftovers(const char* target) = 0;
  // Creates a new file beside `target`, under a name of its own (`name`), to be written and
  // read.
  virtual FileError create_beside(const char* target, Handle& file, std::string& name) = 0;
  // Copies the bytes [from, to) of `in` to the end of `out`, which is `at` long, within the
  // system (the bytes never pass through the program); `copied` how many. `refused` when the
  // system cannot copy these files so (another file system, an older system): the caller then
  // copies the rest through its buffers.
  virtual FileError copy_range(Handle in, Handle out, std::int64_t from, std::int64_t to, std::int64_t at,
                               std::int64_t& copied, bool& refused) = 0;
  // Gives the new file the old one's owner, group and permissions, as far as the user may.
  virtual FileError copy_owner(Handle old_file, Handle new_file) = 0;
  // Keeps the old file `target` (open as `old_file`) under a name of its own beside it, for
  // replace; `kept` is that name.
  virtual FileError keep_old(const char* target, Handle old_file, const char* temp, std::string& kept) = 0;
  // Puts the new file `temp` in the place of `target`, in one step; the old one stays as `kept`.
  virtual FileError replace(const char* temp, const char* target, const char* kept) = 0;
};

// The system's own operations.
FileOps& system_file_ops();

// The operations every later append, rewrite and replace of this process uses; nullptr: the
// system's again.
void use_file_ops(FileOps* ops);
FileOps& file_ops();

// Runs `run` with the signals from outside waiting (POSIX; on Windows it just runs it), so that
// none can end the program half way through a record; one that came meanwhile acts afterwards.
bool with_signals_held(const std::function<bool()>& run);
