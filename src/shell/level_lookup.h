// The lookup of a LEVEL argument in a level file, which every command that takes a LEVEL shares
// (show, edit, play, export, rm, rename, mv, cp), with the one-line error messages of the
// commands and the reading of a whole level file that shows why it cannot be read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "storage/level_reader.h"

// One line on standard error, after the program's name.
void say_err(const std::string& line);
// A fault of the command line: its line and the hint to --help; returns 2.
int usage_error(const std::string& what);

// A LEVEL argument: a record number (negative from the end), or a name.
struct LevelArg {
  bool is_number = false;
  bool beyond = false;  // a number past what 64 bits hold: no record has it
  std::int64_t number = 0;
  std::string raw;
  std::optional<std::string> gbk;
};
LevelArg level_arg(const std::string& arg);

// Finds the level that LEVEL names (the newest of a name). 0 with it in `out`, or 2 after the
// message.
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out);

// Whether something is there under that name to be taken for a FILE (one that cannot be read
// counts too, so that its reason is shown rather than the word taken for a LEVEL).
bool exists_as_file(const std::string& path);
// Whether the file opens for reading; false after the message.
bool file_readable(const std::string& path);

// One read of the whole file with a reader; false (after the message) when it cannot be read.
class FileRead {
 public:
  explicit FileRead(const std::string& path);
  FileRead(const FileRead&) = delete;
  FileRead& operator=(const FileRead&) = delete;
  ~FileRead();

  bool open();
  // The message for a read that failed on the way; returns false.
  bool fail();
  std::FILE* file() const { return file_; }
  // The file's name as the messages show it.
  const std::string& shown() const { return shown_; }

 private:
  std::string path_;
  std::string shown_;
  std::FILE* file_ = nullptr;
};
