// The steps of a rewrite as the file operations see them, on every platform: the new file is
// flushed to the disk after its last byte and before it takes the old one's place, the folder
// after the renames and before the rewrite reports success; a failed write, flush or replace
// leaves the old file whole, with nothing beside it, and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "faulting_file_ops.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "storage/rewrite.h"
#include "storage_said.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const char* path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> folder_names() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

std::string record(const char* name) {
  Record r;
  r.name = name;
  return r.bytes();
}

TEST(RewriteSteps, TheNewFileIsFlushedBeforeItTakesThePlaceOfTheOld) {
  ScratchDir dir;
  write_file("map.txt", record("a") + record("b") + record("c"));
  FaultingFileOps ops;
  UsingFileOps in_use(ops);
  const RewriteResult r = rewrite_remove("map.txt", 2, "b");
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(file_bytes("map.txt"), record("a") + record("c"));
  EXPECT_EQ(file_bytes("map.txt~"), record("a") + record("b") + record("c"));
  const std::vector<std::string> steps = ops.steps();
  const std::ptrdiff_t wrote = std::max(last_of(steps, "write"), last_of(steps, "copy"));
  const std::ptrdiff_t sync = first_of(steps, "sync"), replace = first_of(steps, "replace");
  ASSERT_GE(wrote, 0) << joined(steps);
  EXPECT_LT(first_of(steps, "lock"), first_of(steps, "create-beside")) << joined(steps);
  EXPECT_GT(sync, wrote) << joined(steps);
  EXPECT_LT(sync, replace) << joined(steps);
  // The kept file is named FILE~ after the replace, and the folder flushed after that, last.
  EXPECT_GT(last_of(steps, "rename"), replace) << joined(steps);
  EXPECT_GT(last_of(steps, "sync-folder"), last_of(steps, "rename")) << joined(steps);
  EXPECT_EQ(steps.back(), "close") << joined(steps);
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
}

TEST(RewriteSteps, AFailedStepLeavesTheOldFileWholeAndSaysWhy) {
  const std::string old = record("a") + record("b") + record("c");
  const struct {
    const char* what;
    FileFaults faults;
  } cases[] = {
      {"a write half way", {.fail_error = ENOSPC, .fail_after = 100}},
      {"the flush", {.fail_step = "sync", .step_error = ENOSPC}},
      {"the replace", {.fail_step = "replace", .step_error = ENOSPC}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_file("map.txt", old);
    write_file("map.txt~", "older");
    FaultingFileOps ops(c.faults);
    UsingFileOps in_use(ops);
    const RewriteResult r = rewrite_remove("map.txt", 2, "b");
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.reason, system_fault(ENOSPC)) << c.what << ": " << r.reason;
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), old)) << c.what;
    EXPECT_EQ(file_bytes("map.txt~"), "older") << c.what;
    EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"})) << c.what << ": " << joined(ops.steps());
    // Nothing took the old file's place.
    if (std::string(c.what) != "the replace") {
      EXPECT_EQ(last_of(ops.steps(), "replace"), -1) << c.what;
    }
  }
}

#ifndef _WIN32
// The new file has the old one's permissions.
TEST(RewriteSteps, TheFileKeepsItsPermissions) {
  ScratchDir dir;
  write_file("map.txt", record("a") + record("b"));
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
  fs::permissions("map.txt", mode);
  const RewriteResult r = rewrite_remove("map.txt", 1, "a");
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(fs::status("map.txt").permissions(), mode);
  fs::permissions("map.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(rewrite_rename("map.txt", 1, "z", "b").ok);
  EXPECT_EQ(fs::status("map.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
