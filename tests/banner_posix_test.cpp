// The title picture from a title.txt that is not a regular file: start-up must go on at once
// with the built-in picture, never wait on a fifo or read a device. A link to a regular file
// is read as that file.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_run.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "shell/banner.h"
#include "shell/title_picture.h"

namespace {

// What load_title_picture left in the terrain layer: "built-in" for the built-in picture,
// otherwise the first three cells.
std::string picture_seen() {
  std::int32_t builtin[kRows][kCols];
  title_picture_copy(builtin);
  if (std::equal(&map_down[0][0], &map_down[0][0] + kRows * kCols, &builtin[0][0]))
    return "built-in";
  return std::to_string(map_down[0][0]) + " " + std::to_string(map_down[0][1]) + " " +
         std::to_string(map_down[0][2]);
}

struct TitleCase {
  const char* name;
  std::function<void(std::vector<int>& keep)> arrange;  // descriptors to close afterwards
  const char* seen;
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class TitleNotAFile : public ::testing::TestWithParam<TitleCase> {
 protected:
  void SetUp() override { level_reset_for_test(); }
  void TearDown() override {
    for (int fd : keep) close(fd);
  }
  ScratchDir dir;
  std::vector<int> keep;
};

TEST_P(TitleNotAFile, GivesTheBuiltInPictureAtOnce) {
  GetParam().arrange(keep);
  const ChildRun run = in_child(
      [] {
        load_title_picture();
        return picture_seen();
      },
      std::chrono::seconds(2));
  EXPECT_FALSE(run.timed_out) << "start-up waited on title.txt";
  EXPECT_EQ(run.reply, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Banner, TitleNotAFile,
    ::testing::Values(
        TitleCase{"FifoWithoutWriter", [](std::vector<int>&) { mkfifo("title.txt", 0600); },
                  "built-in"},
        // A writer that never writes: the file opens, and a read would wait for ever.
        TitleCase{"FifoWhoseWriterIsSilent",
                  [](std::vector<int>& keep) {
                    ASSERT_EQ(mkfifo("title.txt", 0600), 0);
                    const int both = open("title.txt", O_RDWR | O_NONBLOCK);
                    ASSERT_GE(both, 0);
                    keep.push_back(both);
                  },
                  "built-in"},
        TitleCase{"Directory",
                  [](std::vector<int>&) { std::filesystem::create_directory("title.txt"); },
                  "built-in"},
        // Reads as an empty file, which would give an empty picture.
        TitleCase{"LinkToDevNull",
                  [](std::vector<int>&) {
                    std::filesystem::create_symlink("/dev/null", "title.txt");
                  },
                  "built-in"},
        TitleCase{"Socket",
                  [](std::vector<int>& keep) {
                    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                    ASSERT_GE(s, 0);
                    keep.push_back(s);
                    sockaddr_un where{};
                    where.sun_family = AF_UNIX;
                    std::strcpy(where.sun_path, "title.txt");
                    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
                  },
                  "built-in"},
        TitleCase{"LinkToARegularFile",
                  [](std::vector<int>&) {
                    write_file("picture.txt", "7 0 1");
                    std::filesystem::create_symlink("picture.txt", "title.txt");
                  },
                  "7 0 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
