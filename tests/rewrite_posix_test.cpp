// The rewrite with real files and processes: a failure at any step leaves map.txt as it was,
// with nothing left behind; permissions, owner and links are kept; and appends from another
// process running at the same time all land.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "console/encoding.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"

namespace {

namespace fs = std::filesystem;

Record named(const std::string& name) {
  Record r;
  r.name = name;
  return r;
}

const std::string A = named("a").bytes();
const std::string B = named("b").bytes();
const std::string C = named("c").bytes();

std::set<std::string> folder_names() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

mode_t mode_of(const char* path) {
  struct stat st {};
  stat(path, &st);
  return st.st_mode & 07777;
}

class Rewrite : public ::testing::Test {
 protected:
  void TearDown() override { rewrite_set_seam(RewriteSeam{}); }
  ScratchDir dir;
};

struct StepCase {
  const char* name;
  RewriteStep step;
  bool backup_replaced;  // map.txt~ already holds the file as it is when the step fails
};

class RewriteFailures : public Rewrite, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RewriteFailures, LeaveTheFileAsItWas) {
  write_file("map.txt", A + B + C);
  write_file("map.txt~", "older");
  chmod("map.txt", 0640);
  rewrite_set_seam({GetParam().step, ENOSPC});
  const RewriteResult r = rewrite_remove("map.txt", 2);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, con::system_reason(ENOSPC));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + B + C));
  EXPECT_EQ(mode_of("map.txt"), 0640u);
  EXPECT_EQ(file_bytes("map.txt~"), GetParam().backup_replaced ? A + B + C : "older");
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rewrite, RewriteFailures,
    ::testing::Values(StepCase{"Lock", RewriteStep::lock, false},
                      StepCase{"Read", RewriteStep::read, false},
                      StepCase{"Create", RewriteStep::create, false},
                      StepCase{"WriteHalfWay", RewriteStep::write, false},
                      StepCase{"Owner", RewriteStep::owner, false},
                      StepCase{"Flush", RewriteStep::flush, false},
                      StepCase{"Backup", RewriteStep::backup, false},
                      StepCase{"Replace", RewriteStep::replace, true}),
    [](const auto& info) { return std::string(info.param.name); });

// After the rename the change is made; a folder that cannot be flushed is said, not hidden.
TEST_F(Rewrite, AFolderThatCannotBeFlushedIsSaid) {
  write_file("map.txt", A + B);
  rewrite_set_seam({RewriteStep::folder, EIO});
  const RewriteResult r = rewrite_remove("map.txt", 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("文件已改写"), std::string::npos) << r.reason;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), B));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt~"), A + B));
}

TEST_F(Rewrite, KeepsPermissionsAndTheOldFile) {
  write_file("map.txt", A + B + C);
  chmod("map.txt", 0604);
  const RewriteResult r = rewrite_move("map.txt", 3, 1);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), C + A + B));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt~"), A + B + C));
  EXPECT_EQ(mode_of("map.txt"), 0604u);
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
  // The next change keeps the file as it was before it.
  ASSERT_TRUE(rewrite_rename("map.txt", 2, "z").ok);
  EXPECT_TRUE(same_bytes(file_bytes("map.txt~"), C + A + B));
}

// Only root may give a file away: there, the owner and group of map.txt stay another user's.
TEST_F(Rewrite, KeepsTheOwnerWhereTheUserMay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file another user's";
  write_file("map.txt", A + B);
  ASSERT_EQ(chown("map.txt", 4321, 4322), 0);
  ASSERT_TRUE(rewrite_remove("map.txt", 1).ok);
  struct stat st {};
  stat("map.txt", &st);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

TEST_F(Rewrite, RewritesWhereALinkPoints) {
  fs::create_directory("real");
  write_file("real/levels.txt", A + B);
  fs::create_symlink("real/levels.txt", "map.txt");
  const RewriteResult r = rewrite_remove("map.txt", 2);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(fs::is_symlink("map.txt"));
  EXPECT_TRUE(same_bytes(file_bytes("real/levels.txt"), A));
  EXPECT_TRUE(same_bytes(file_bytes("real/levels.txt~"), A + B));
  EXPECT_TRUE(same_bytes(r.record, B));
}

TEST_F(Rewrite, RemoveThenInsertGivesTheFileBack) {
  Record stale = named("s");
  stale.tanks[3] = "1 2 3 4 5 60 70 0\r\n";
  write_file("map.txt", A + stale.bytes() + C);
  const RewriteResult removed = rewrite_remove("map.txt", 2);
  ASSERT_TRUE(removed.ok);
  ASSERT_TRUE(rewrite_insert("map.txt", 2, removed.record).ok);
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + stale.bytes() + C));
}

// The editor's replace: the record written as the writer writes it, in the old one's place.
TEST_F(Rewrite, ReplacePutsTheWritersRecordInPlace) {
  write_file("map.txt", A + B + C);
  LevelData level;
  level.name = "b2";
  level.play1 = {10, 20, 1, 5, 0, 0, 0, 0};
  level.map_down[3][4] = 2;
  std::string want;
  save_level(want, level);
  const RewriteResult r = rewrite_replace("map.txt", 2, level, "b");
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + want + C));
  EXPECT_TRUE(same_bytes(r.record, B));
  // Record 2 is no longer "b": a second replace that expects it changes nothing.
  EXPECT_FALSE(rewrite_replace("map.txt", 2, level, "b").ok);
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + want + C));
}

// What a killed rewrite left (its new file, its kept copy) goes with the next rewrite; files
// that only look alike stay.
TEST_F(Rewrite, TakesAwayWhatAKilledRewriteLeft) {
  write_file("map.txt", A + B);
  for (const char* name : {".map.txt.Ab12Cd", ".map.txt~.Zz9999", ".map.txt.keep", ".map.txt.Ab12Cde", ".other.Ab12Cd"})
    write_file(name, "x");
  ASSERT_TRUE(rewrite_remove("map.txt", 1).ok);
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~", ".map.txt.keep", ".map.txt.Ab12Cde", ".other.Ab12Cd"}));
}

TEST_F(Rewrite, NotAFileIsRefused) {
  fs::create_directory("map.txt");
  const RewriteResult r = rewrite_remove("map.txt", 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "map.txt 不是普通文件");
}

// Another process appends records while this one rewrites the file again and again: every
// append waits for the rewrite that holds the lock and lands in the file that follows it. The
// appends go on until there have been 50 of them and the appender has seen the file put in
// place anew at least 6 times, so that they race rewrites however fast either side runs. Each
// side pauses between its turns, as a program does between two saves: a rewrite taken again the
// instant the last one ends would leave a waiting save (polling the lock every 10 ms) no turn,
// and a save gives up after 30 s of lost races, with a reason.
TEST_F(Rewrite, LosesNoAppendThatRacesIt) {
  write_file("map.txt", A + B);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0, replaced = 0;
    ino_t last = 0;
    for (int i = 0; i < 50 || replaced < 6; ++i) {
      if (i == 5000) _exit(100);  // the rewrites never came
      std::string reason;
      if (!append_record("map.txt", named("n" + std::to_string(i)).bytes(), reason)) ++failures;
      struct stat st {};
      if (stat("map.txt", &st) == 0 && st.st_ino != last) {
        replaced += last != 0;
        last = st.st_ino;
      }
      usleep(2000);
    }
    _exit(failures);
  }
  int status = 0;
  for (;;) {
    const RewriteResult r = rewrite_move("map.txt", 1, 2);
    EXPECT_TRUE(r.ok) << r.reason;
    if (waitpid(child, &status, WNOHANG) == child) break;
    usleep(10000);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed appends (100: the file was never rewritten)";
  const ReadAll all = read_all_levels(file_bytes("map.txt"));
  std::set<std::string> names;
  for (const ReadLevel& level : all.levels) names.insert(level.level.name);
  int appended = 0;
  while (names.count("n" + std::to_string(appended)) == 1) ++appended;
  EXPECT_GE(appended, 50);
  EXPECT_EQ(all.records, appended + 2) << "an append was lost, or landed twice";
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
}

}  // namespace
