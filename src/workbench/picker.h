// The level list over the editor's field: 'o' opens it; w/s or the arrows move (the wheel too),
// j or Enter opens the level marked (the level state becomes that record exactly as stored;
// cursor and module stay), q or Esc closes it unchanged. It offers the previous editor run's
// level and the recovered level first, then every record of the level file. Nothing in it
// writes the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbench/mode.h"

class LevelRecovery;

// A change the list made to the level file, and how to take it back.
struct ListChange {
  enum Kind { removed, renamed, moved } kind;
  std::int64_t record = 0;  // removed: where it was; renamed: which; moved: where it went
  std::int64_t from = 0;    // moved: where it came from
  std::string bytes;        // removed: the record; renamed: the old name (GBK)
  std::string name;         // the record's name (GBK) after the change
  bool was_origin = false;  // removed: the level being edited came from it
};

// The list's changes of one editor run, newest last: u takes them back, however often the list
// was closed and opened again since.
struct ListChanges {
  std::vector<ListChange> done;
};

// The list of the records of `level_file`, with the levels that `recovery` holds in memory first;
// its changes to the file are kept in `changes`.
std::unique_ptr<Mode> list_mode(const std::string& level_file, LevelRecovery& recovery, ListChanges& changes);
