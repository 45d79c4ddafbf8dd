// The replace of a small file (the recovery's files, the copy of a rectangle) through the
// faulting operations: the new bytes are flushed before the rename puts them in place, and a
// failed step leaves the old file whole and no temporary behind.
#include "storage/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "faulting_file_ops.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the folder, by name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReplaceFile, TheNewBytesAreFlushedBeforeTheRename) {
  ScratchDir dir;
  const fs::path target = dir.path() / "level.txt";
  std::ofstream(target, std::ios::binary) << "old";
  FaultingFileOps ops;
  UsingFileOps in_use(ops);
  ASSERT_TRUE(replace_file(target, std::string(100000, 'n')));
  EXPECT_EQ(file_bytes(target), std::string(100000, 'n'));
  const std::vector<std::string> steps = ops.steps();
  const auto at = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
  const auto last_write = std::find(steps.rbegin(), steps.rend(), "write").base() - steps.begin() - 1;
  EXPECT_LT(at("create"), at("write")) << joined(steps);
  EXPECT_GT(at("sync"), last_write) << joined(steps);
  EXPECT_LT(at("sync"), at("rename")) << joined(steps);
  EXPECT_LT(at("close"), at("rename")) << joined(steps);
  EXPECT_EQ(steps.back(), "sync-folder") << joined(steps);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"level.txt"});
#ifndef _WIN32
  // Recovery files hold the user's levels: readable by the user alone.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST(ReplaceFile, AFailedStepLeavesTheOldFileWhole) {
  for (const char* failing : {"create", "write", "sync", "close", "rename"}) {
    ScratchDir dir;
    const fs::path target = dir.path() / "level.txt";
    std::ofstream(target, std::ios::binary) << "old";
    FaultingFileOps ops(FileFaults{.fail_step = failing});
    UsingFileOps in_use(ops);
    EXPECT_FALSE(replace_file(target, "new")) << failing;
    EXPECT_EQ(file_bytes(target), "old") << failing;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"level.txt"}) << failing << ": " << joined(ops.steps());
    const std::vector<std::string> steps = ops.steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "rename") == 1, std::string(failing) == "rename")
        << failing << ": " << joined(steps);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "sync-folder"), 0) << failing << ": " << joined(steps);
  }
}

}  // namespace
