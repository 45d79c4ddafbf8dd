// Writing a picture file on POSIX: a link is followed (the file it points to is replaced, the
// link stays), a replaced file keeps its permissions, and a device is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "scratch_dir.h"
#include "shell/picture_file.h"

namespace {

TEST(PictureFilePosix, FollowsALinkAndKeepsPermissions) {
  ScratchDir dir;
  std::filesystem::create_directory("pictures");
  write_file("pictures/real.png", "old");
  ASSERT_EQ(chmod("pictures/real.png", 0640), 0);
  std::filesystem::create_symlink("pictures/real.png", "link.png");
  EXPECT_EQ(picture_file_write("link.png", "new"), "");
  EXPECT_TRUE(std::filesystem::is_symlink("link.png"));
  EXPECT_EQ(file_bytes("pictures/real.png"), "new");
  struct stat st {};
  ASSERT_EQ(stat("pictures/real.png", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(PictureFilePosix, RefusesADevice) {
  EXPECT_EQ(picture_file_refusal("/dev/null"), "不是普通文件");
  EXPECT_EQ(picture_file_write("/dev/null", "x"), "不是普通文件");
}

}  // namespace
