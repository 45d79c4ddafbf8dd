// The save dialog with no file descriptor left: a name is never refused for what the system
// lacks. An ASCII name needs no converter at all; a converter that cannot be loaded is the
// system's failure, said with the system's reason, and the choice prompt comes again.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/encoding.h"
#include "console/scripted_console.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "storage/file_ops.h"

namespace {

constexpr int kFirstLine = 43;  // the line below the editor screen

// Opens /dev/null until the process may open nothing more; gives back what it opened.
std::vector<int> use_up_descriptors() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur > 64) limit.rlim_cur = 64;  // fewer to fill
  setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<int> opened;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) opened.push_back(fd);
  return opened;
}

class SaveDialogWithoutDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    level_reset_for_test();
  }
  ScratchDir dir;
};

TEST_F(SaveDialogWithoutDescriptors, SaysTheSystemsReasonForAnyName) {
  const std::string failed = "保存失败：" + con::system_reason(EMFILE);
  const std::vector<std::string> expected = {
      "name-1",
      "1.保存  2.不保存", "请选择[1]", "请输入地图名：abc",  failed,
      "1.保存  2.不保存", "请选择[1]", "请输入地图名：关卡", failed,
      "1.保存  2.不保存", "请选择[ ]"};
  // In a process of its own, started afresh: once a converter is loaded a process keeps it,
  // and the test is whether the dialog copes when it cannot be loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto dialog = [&] {
    con::ScriptedConsole console;
    for (const char* line : {"1", "abc", "1", "关卡"}) console.answer(line);
    console.end_input();
    // Positioning presents: the sanitizer's check of the back end's type, which needs a
    // descriptor of its own, is made here once and for all.
    gotoxy(0, kFirstLine);
    // The same for the file operations' type, through which the save goes.
    std::int64_t size = 0;
    (void)file_ops().size(-1, size);
    const std::vector<int> opened = use_up_descriptors();
    const std::optional<std::string> ascii = con::utf8_to_gbk("name-1");  // the same bytes
    save_dialog("map.txt");
    for (int fd : opened) close(fd);
    std::vector<std::string> lines = {ascii.value_or("<not converted>")};
    for (int r = kFirstLine; r < kFirstLine + 12; ++r) lines.push_back(con::screen().line(r));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir.path());
    if (lines == expected) std::exit(0);
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
  };
  EXPECT_EXIT(dialog(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
