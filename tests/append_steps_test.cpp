// The steps of the safe append as the file operations see them: the record is flushed to the
// disk before the save reports success, and a failed write, flush or read back puts the old
// length back and flushes that too, before the failure is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "append_fixture.h"
#include "faulting_file_ops.h"
#include "storage_said.h"

namespace {

std::string file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Append, TheRecordIsFlushedBeforeTheSaveSucceeds) {
  {
    std::ofstream("map.txt", std::ios::binary) << record_named("old");
  }
  FaultingFileOps ops;
  UsingFileOps in_use(ops);
  StorageReason reason;
  RecordAppendNotes notes;
  ASSERT_TRUE(append_level_record("map.txt", record_named("new"), reason, notes)) << reason;
  const std::vector<std::string> steps = ops.steps();
  const std::ptrdiff_t write = last_of(steps, "write"), sync = last_of(steps, "sync");
  // Locked before anything is measured or written; flushed after the last write, and before
  // the read back and the close that end the save.
  EXPECT_LT(last_of(steps, "lock"), last_of(steps, "size")) << joined(steps);
  ASSERT_GE(write, 0) << joined(steps);
  EXPECT_GT(sync, write) << joined(steps);
  EXPECT_LT(sync, last_of(steps, "read")) << joined(steps);
  EXPECT_EQ(steps.back(), "close") << joined(steps);
  EXPECT_EQ(last_of(steps, "truncate"), -1) << joined(steps);
  EXPECT_EQ(file_bytes("map.txt"), record_named("old") + record_named("new"));
}

TEST_F(Append, AFailedStepPutsTheOldFileBackAndFlushesIt) {
  const std::string old = record_named("old");
  struct Case {
    const char* what;
    FileFaults faults;
    StorageReason reason;
  };
  const Case cases[] = {
      {"a write that fails half way", FileFaults{.fail_error = ENOSPC, .fail_after = 30}, system_fault(ENOSPC)},
      {"a write that fails at once", FileFaults{.fail_error = EIO, .fail_after = 0}, system_fault(EIO)},
      {"a flush that fails", FileFaults{.flush_error = EIO}, system_fault(EIO)},
      {"a record that reads back changed", FileFaults{.damage_at = 5},
       StorageReason{StorageFault::read_back_differs, 0, 0, "map.txt"}},
  };
  for (const Case& c : cases) {
    {
      std::ofstream("map.txt", std::ios::binary | std::ios::trunc) << old;
    }
    FaultingFileOps ops(c.faults);
    UsingFileOps in_use(ops);
    StorageReason reason;
    RecordAppendNotes notes;
    EXPECT_FALSE(append_level_record("map.txt", record_named("lost"), reason, notes)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what << ": " << reason;
    EXPECT_EQ(file_bytes("map.txt"), old) << c.what;
    // The old length goes back, and to the disk, while the lock is still held.
    const std::vector<std::string> steps = ops.steps();
    const std::ptrdiff_t truncate = last_of(steps, "truncate");
    EXPECT_GT(truncate, last_of(steps, "write")) << c.what << ": " << joined(steps);
    EXPECT_GT(last_of(steps, "sync"), truncate) << c.what << ": " << joined(steps);
    EXPECT_EQ(steps.back(), "close") << c.what << ": " << joined(steps);
  }
}

TEST_F(Append, AFailedFirstSaveTakesAwayTheFileItCreated) {
  FaultingFileOps ops(FileFaults{.fail_error = ENOSPC, .fail_after = 0});
  UsingFileOps in_use(ops);
  StorageReason reason;
  EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
  EXPECT_EQ(reason, system_fault(ENOSPC));
  EXPECT_FALSE(std::filesystem::exists("map.txt"));
  EXPECT_EQ(ops.steps().back(), "close+remove") << joined(ops.steps());
}

#ifndef _WIN32
// A save keeps the file's permissions, whether it succeeds or is taken back.
TEST_F(Append, TheFileKeepsItsPermissions) {
  namespace fs = std::filesystem;
  {
    std::ofstream("map.txt", std::ios::binary) << record_named("old");
  }
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions("map.txt", mode);
  StorageReason reason;
  ASSERT_TRUE(append_record("map.txt", record_named("kept"), reason)) << reason;
  EXPECT_EQ(fs::status("map.txt").permissions(), mode);
  FaultingFileOps ops(FileFaults{.flush_error = EIO});
  UsingFileOps in_use(ops);
  EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
  EXPECT_EQ(fs::status("map.txt").permissions(), mode);
  EXPECT_EQ(file_bytes("map.txt"), record_named("old") + record_named("kept"));
}
#endif

}  // namespace
