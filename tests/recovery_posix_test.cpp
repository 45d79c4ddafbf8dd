// The recovery files of sessions that did not end, on POSIX: a session is running while some
// program holds its lock, whatever its files say; what is found in place of a recovery file
// (a link, a fifo, a device, a huge file) is passed over at once and left alone; and the
// temporary files of a killed session go. A session's file kept for later is offered as a kept
// one, with the record it came from; and the recover command takes N only as a number from 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_dir.h"
#include "shell/recover_command.h"
#include "storage/level_file.h"
#include "storage/recovery.h"

namespace {

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("XDG_STATE_HOME");
    if (before != nullptr) before_ = before;
    setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
    folder_ = dir_.path() / "state" / "quarvelo";
    std::filesystem::create_directories(folder_);
    hash_ = recovery_path("map.txt").filename().string().substr(0, 16);
  }
  void TearDown() override {
    if (before_.empty()) {
      unsetenv("XDG_STATE_HOME");
    } else {
      setenv("XDG_STATE_HOME", before_.c_str(), 1);
    }
  }
  // The files of a session of map.txt that wrote `level`; returns its recovery file.
  std::filesystem::path session(const std::string& name, const LevelData& level) {
    const std::filesystem::path record = folder_ / (hash_ + "-" + name + ".txt");
    std::string bytes;
    save_level(bytes, level);
    write_file(record, bytes);
    write_file(folder_ / (hash_ + "-" + name + ".path"),
               std::filesystem::weakly_canonical(std::filesystem::absolute("map.txt")).string() + "\n");
    return record;
  }
  static LevelData level_with(int row) {
    LevelData level;
    level.name = "lost";
    level.map_down[row][0] = 2;
    return level;
  }
  ScratchDir dir_;
  std::string before_;
  std::filesystem::path folder_;
  std::string hash_;
};

// A program that holds a session's lock until it is killed; its pid.
pid_t hold_lock_in_child(const std::filesystem::path& lock) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  char c;
  close(ready[1]);
  const bool ok = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return ok ? child : -1;
}

TEST_F(Recovery, ASessionRunsWhileItsLockIsHeldAndIsACrashOnceItsProgramIsGone) {
  const auto running = session("100-1-0", level_with(3));
  const pid_t child = hold_lock_in_child(folder_ / (hash_ + "-100-1-0.lock"));
  ASSERT_GT(child, 0);
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const std::vector<RecoveredLevel> found = recovery_orphans("map.txt");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].record, running);
  EXPECT_EQ(found[0].level.map_down[3][0], 2);
  // Found is not taken: only a discard removes it, with its path and lock files.
  EXPECT_TRUE(std::filesystem::exists(running));
  recovery_discard(found[0]);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// Two sessions that did not end and one of an earlier version, with no session in its name:
// all three are offered, the newest first; another level file's are not.
TEST_F(Recovery, EverySessionThatDidNotEndIsOfferedNewestFirst) {
  const auto a = session("1-1-0", level_with(1));
  const auto b = session("2-1-0", level_with(2));
  const std::filesystem::path legacy = folder_ / (hash_ + ".txt");
  std::filesystem::copy_file(a, legacy);
  std::filesystem::copy_file(folder_ / (hash_ + "-1-1-0.path"), folder_ / (hash_ + ".path"));
  const auto now = std::filesystem::last_write_time(a);
  std::filesystem::last_write_time(a, now - std::chrono::hours(2));
  std::filesystem::last_write_time(legacy, now - std::chrono::hours(1));
  std::filesystem::last_write_time(b, now);
  write_file("other.txt", "");
  EXPECT_TRUE(recovery_orphans("other.txt").empty());
  const std::vector<RecoveredLevel> found = recovery_orphans("map.txt");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].record, b);
  EXPECT_EQ(found[1].record, legacy);
  EXPECT_EQ(found[2].record, a);
  EXPECT_GT(found[0].changed, found[2].changed);
}

// What stands in place of a recovery file: passed over without reading it whole or waiting
// for it, and left where it is.
TEST_F(Recovery, WhatIsNoRecoveryFileIsPassedOverAtOnce) {
  const auto good = session("9-1-0", level_with(5));
  const std::string huge(kRecoveryFileMax + 1, ' ');
  struct Thing {
    const char* name;
    void (*make)(const std::filesystem::path& at, const std::filesystem::path& good, const std::string& huge);
  };
  const Thing things[] = {
      {"a link to /dev/zero", [](const auto& at, const auto&, const auto&) { std::filesystem::create_symlink("/dev/zero", at); }},
      {"a link to a good file", [](const auto& at, const auto& g, const auto&) { std::filesystem::create_symlink(g, at); }},
      {"a fifo", [](const auto& at, const auto&, const auto&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const auto& at, const auto&, const auto&) { std::filesystem::create_directory(at); }},
      {"a file over the bound", [](const auto& at, const auto&, const auto& h) { write_file(at, h); }},
  };
  int n = 20;
  for (const Thing& t : things) {
    const std::string name = std::to_string(++n) + "-1-0";
    session(name, level_with(1));
    const std::filesystem::path at = folder_ / (hash_ + "-" + name + ".txt");
    std::filesystem::remove(at);
    t.make(at, good, huge);
    const std::vector<RecoveredLevel> found = recovery_orphans("map.txt");
    ASSERT_EQ(found.size(), 1u) << t.name;
    EXPECT_EQ(found[0].record, good) << t.name;
    std::filesystem::remove_all(at);
  }
  // The path file is read with a bound and without following a link, too.
  std::filesystem::remove(folder_ / (hash_ + "-9-1-0.path"));
  std::filesystem::create_symlink("/dev/zero", folder_ / (hash_ + "-9-1-0.path"));
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
}

// The temporary files a session killed in the middle of a write leaves: gone with the next
// session; those of a session still running stay.
TEST_F(Recovery, TemporaryFilesOfKilledSessionsAreCleanedUp) {
  const std::filesystem::path dead_txt = folder_ / (hash_ + "-5-1-0.txt.5.tmp");
  const std::filesystem::path dead_path = folder_ / (hash_ + "-5-1-0.path.5.tmp");
  const std::filesystem::path legacy = folder_ / (hash_ + ".txt.77.tmp");
  const std::filesystem::path live = folder_ / (hash_ + "-6-1-0.txt.6.tmp");
  for (const auto& p : {dead_txt, dead_path, legacy, live}) write_file(p, "half");
  const pid_t child = hold_lock_in_child(folder_ / (hash_ + "-6-1-0.lock"));
  ASSERT_GT(child, 0);
  recovery_clean_temporaries();
  EXPECT_FALSE(std::filesystem::exists(dead_txt));
  EXPECT_FALSE(std::filesystem::exists(dead_path));
  EXPECT_FALSE(std::filesystem::exists(legacy));
  EXPECT_TRUE(std::filesystem::exists(live));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  recovery_clean_temporaries();
  EXPECT_FALSE(std::filesystem::exists(live));
}

// A session killed before its first record leaves its path and lock files: they go too; those
// of a session that left a record stay with it.
TEST_F(Recovery, PathAndLockFilesWithoutARecordAreCleanedUp) {
  const auto kept = session("3-1-0", level_with(1));
  write_file(folder_ / (hash_ + "-3-1-0.lock"), "");
  write_file(folder_ / (hash_ + "-4-1-0.path"), "/somewhere/map.txt\n");
  write_file(folder_ / (hash_ + "-4-1-0.lock"), "");
  recovery_clean_temporaries();
  EXPECT_FALSE(std::filesystem::exists(folder_ / (hash_ + "-4-1-0.path")));
  EXPECT_FALSE(std::filesystem::exists(folder_ / (hash_ + "-4-1-0.lock")));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(folder_ / (hash_ + "-3-1-0.path")));
  EXPECT_TRUE(std::filesystem::exists(folder_ / (hash_ + "-3-1-0.lock")));
  EXPECT_EQ(recovery_orphans("map.txt").size(), 1u);
}

// This session's own file: written by the writer, never offered to itself, gone at its end.
TEST_F(Recovery, ASessionsOwnFileIsNeverItsCrash) {
  recovery_writer().offer("map.txt", level_with(7));
  recovery_writer().flush();
  ASSERT_FALSE(recovery_writer().last_failed());
  EXPECT_TRUE(std::filesystem::exists(recovery_path("map.txt")));
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
  recovery_end_session("map.txt");
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A session keeps its file for later: it is offered as kept, with its origin, to this program
// too, and the session's later levels go to a file of their own.
TEST_F(Recovery, AKeptFileIsOfferedWithItsOriginAndTheSessionWritesAnother) {
  recovery_writer().offer("map.txt", level_with(4), RecordOrigin{7, "be ta"});
  recovery_writer().flush();
  ASSERT_FALSE(recovery_writer().last_failed());
  const std::filesystem::path first = recovery_path("map.txt");
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
  recovery_writer().keep_session("map.txt");
  std::vector<RecoveredLevel> found = recovery_orphans("map.txt");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].record, first);
  EXPECT_TRUE(found[0].kept);
  EXPECT_EQ(found[0].origin, (RecordOrigin{7, "be ta"}));
  EXPECT_EQ(found[0].level.map_down[4][0], 2);
  // The next level of the session: another file, its own, while the kept one stays offered.
  recovery_writer().offer("map.txt", level_with(5));
  recovery_writer().flush();
  EXPECT_NE(recovery_path("map.txt"), first);
  EXPECT_TRUE(std::filesystem::exists(recovery_path("map.txt")));
  found = recovery_orphans("map.txt");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].record, first);
  recovery_end_session("map.txt");
  recovery_discard(found[0]);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A crash's file names no origin unless its path file says one whole.
TEST_F(Recovery, APathFileNamesAnOriginOnlyWhole) {
  const std::string path = std::filesystem::weakly_canonical(std::filesystem::absolute("map.txt")).string() + "\n";
  const struct {
    const char* more;
    RecordOrigin origin;
    bool kept;
  } cases[] = {
      {"", {}, false},
      {"record 3 6162\n", {3, "ab"}, false},
      {"record 3 6162\nkept\n", {3, "ab"}, true},
      {"record 3 616\n", {}, false},
      {"record x 6162\n", {}, false},
      {"record 0 6162\n", {}, false},
      {"record 3\n", {3, ""}, false},
      {"other\n", {}, false},
  };
  for (const auto& c : cases) {
    session("1-1-0", level_with(1));
    write_file(folder_ / (hash_ + "-1-1-0.path"), path + c.more);
    const std::vector<RecoveredLevel> found = recovery_orphans("map.txt");
    ASSERT_EQ(found.size(), 1u) << c.more;
    EXPECT_EQ(found[0].origin, c.origin) << c.more;
    EXPECT_EQ(found[0].kept, c.kept) << c.more;
  }
  write_file(folder_ / (hash_ + "-1-1-0.path"), path.substr(0, path.size() - 1) + "x\n");
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
}

// `edit --recover=N`: N is a number from 1 up to the count; anything else is refused with
// nothing thrown away.
TEST_F(Recovery, TheRecoverCommandTakesANumberFromOneOnly) {
  const struct {
    const char* choice;
    int status;
    std::size_t left;
    const char* says;
  } cases[] = {
      {"0", 2, 3, "没有第 0 个恢复的关卡（共 3 个）"},
      {"4", 2, 3, "没有第 4 个恢复的关卡（共 3 个）"},
      {"99999999999999999999", 2, 3, "没有第 99999999999999999999 个恢复的关卡（共 3 个）"},
      {"x", 2, 3, "--recover=N 的 N 必须是从 1 起的数字，而不是 x"},
      {"-1", 2, 3, "--recover=N 的 N 必须是从 1 起的数字，而不是 -1"},
      {"2", 0, 2, ""},
      {"002", 0, 2, ""},
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    for (int i = 1; i <= 3; ++i) session(std::to_string(i) + "-1-0", level_with(i));
    std::optional<RecoverChoice> opened;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = recover_command("map.txt", c.choice, true, true, opened);
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.choice;
    EXPECT_EQ(recovery_orphans("map.txt").size(), c.left) << c.choice;
    EXPECT_EQ(said, *c.says ? std::string("quarvelo: ") + c.says + "\n" : "") << c.choice;
    EXPECT_FALSE(opened.has_value()) << c.choice;
  }
}

}  // namespace
