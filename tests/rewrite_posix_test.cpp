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
#include "child_run.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/rewrite.h"
#include "storage_said.h"
#include "faulting_file_ops.h"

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
  void TearDown() override { use_faults({}); }
  ScratchDir dir;
};

struct StepCase {
  const char* name;
  FileFaults faults;  // the step that fails, with ENOSPC
};

class RewriteFailures : public Rewrite, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RewriteFailures, LeaveTheFileAsItWas) {
  write_file("map.txt", A + B + C);
  write_file("map.txt~", "older");
  chmod("map.txt", 0640);
  use_faults(GetParam().faults);
  const RewriteResult r = rewrite_remove("map.txt", 2);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(storage_text(r.reason), con::system_reason(ENOSPC));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + B + C));
  EXPECT_EQ(mode_of("map.txt"), 0640u);
  EXPECT_TRUE(file_bytes("map.txt~") == "older") << "the earlier map.txt~ was replaced";
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rewrite, RewriteFailures,
    ::testing::Values(StepCase{"Lock", {.fail_step = "lock", .step_error = ENOSPC}},
                      StepCase{"Read", {.fail_step = "size", .step_error = ENOSPC}},
                      StepCase{"Create", {.fail_step = "create-beside", .step_error = ENOSPC}},
                      StepCase{"WriteHalfWay", {.fail_error = ENOSPC, .fail_after = 40}},
                      StepCase{"Owner", {.fail_step = "copy-owner", .step_error = ENOSPC}},
                      StepCase{"Flush", {.fail_step = "sync", .step_error = ENOSPC}},
                      // The new file's size, measured to read it back.
                      StepCase{"Check", {.fail_step = "size", .step_error = ENOSPC, .fail_nth = 2}},
                      StepCase{"Backup", {.fail_step = "keep-old", .step_error = ENOSPC}},
                      // As a rename the user may not make (in a sticky folder): the earlier
                      // map.txt~ is still there.
                      StepCase{"Replace", {.fail_step = "replace", .step_error = ENOSPC}}),
    [](const auto& info) { return std::string(info.param.name); });

// The runs the new file keeps are copied by the system within itself where it can, and through
// buffers where it refuses (another file system, an older system): the same bytes either way.
// A copy that fails half way leaves the file as it was, either way.
TEST_F(Rewrite, CopiesTheKeptRunsEitherWay) {
  std::string file, want;
  for (int i = 1; i <= 60; ++i) {
    const std::string r = named("r" + std::to_string(i)).bytes();
    file += r;
    if (i != 30) want += r;
  }
  const std::int64_t kept = static_cast<std::int64_t>(want.size());
  for (int refusal : {0, EXDEV, ENOSYS, EINVAL, EOPNOTSUPP}) {
    SCOPED_TRACE(refusal);
    write_file("map.txt", file);
    use_faults(FileFaults{.refuse_copy = refusal});
    const RewriteResult r = rewrite_remove("map.txt", 30, "r30");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), want));
    const RewriteCopied copied = rewrite_last_copied();
    EXPECT_EQ(copied.by_system + copied.through_buffer, kept);
    if (refusal != 0) {
      EXPECT_EQ(copied.by_system, 0);
    }

    write_file("map.txt", file);
    remove("map.txt~");
    use_faults(FileFaults{.fail_error = ENOSPC, .fail_after = static_cast<std::size_t>(kept / 2), .refuse_copy = refusal});
    const RewriteResult half = rewrite_remove("map.txt", 30, "r30");
    EXPECT_FALSE(half.ok);
    EXPECT_EQ(storage_text(half.reason), con::system_reason(ENOSPC));
    const RewriteCopied part = rewrite_last_copied();
    EXPECT_GT(part.by_system + part.through_buffer, 0) << "the failure came before any copy";
    EXPECT_LT(part.by_system + part.through_buffer, kept);
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), file));
    EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt"}));
  }
}

// The same for real: in a folder where only a file's owner may replace it (the sticky bit),
// a user rewriting another user's map.txt (which that user may read, not write) makes the new
// file and the copy of the old one, but cannot rename over map.txt. The map.txt~ of that
// user's earlier rewrite is still there afterwards, and nothing is left behind.
TEST_F(Rewrite, ARenameTheUserMayNotMakeKeepsTheEarlierBackup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
  constexpr uid_t kOwner = 4321, kUser = 4322;
  write_file("map.txt", A + B);
  write_file("map.txt~", "older");
  ASSERT_EQ(chown("map.txt", kOwner, kOwner), 0);
  ASSERT_EQ(chmod("map.txt", 0644), 0);
  ASSERT_EQ(chown("map.txt~", kUser, kUser), 0);
  ASSERT_EQ(chmod(".", 01777), 0);
  const ChildRun run = in_child([&] {
    if (setgid(kUser) != 0 || setuid(kUser) != 0) return std::string("setuid failed");
    const RewriteResult r = rewrite_remove("map.txt", 1);
    return r.ok ? std::string("rewritten") : storage_text(r.reason);
  });
  EXPECT_EQ(run.reply, con::system_reason(EPERM));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), A + B));
  EXPECT_TRUE(file_bytes("map.txt~") == "older") << "the earlier map.txt~ was replaced";
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
}

// After the rename the change is made; a folder that cannot be flushed is said, not hidden.
TEST_F(Rewrite, AFolderThatCannotBeFlushedIsSaid) {
  write_file("map.txt", A + B);
  use_faults(FileFaults{.fail_step = "sync-folder"});
  const RewriteResult r = rewrite_remove("map.txt", 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(storage_text(r.reason).find("文件已改写"), std::string::npos) << r.reason;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), B));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt~"), A + B));
}

// The old file becomes map.txt~ only once the new one is in place; should that last rename
// fail, the change is made and said, and the earlier map.txt~ is left.
TEST_F(Rewrite, ABackupThatCannotBeNamedIsSaid) {
  write_file("map.txt", A + B);
  write_file("map.txt~", "older");
  use_faults(FileFaults{.fail_step = "rename", .step_error = EACCES});
  const RewriteResult r = rewrite_remove("map.txt", 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(storage_text(r.reason), std::string("文件已改写，但改动前的文件没能保留为 map.txt~：") + con::system_reason(EACCES));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), B));
  EXPECT_TRUE(file_bytes("map.txt~") == "older") << "the earlier map.txt~ was replaced";
  EXPECT_EQ(folder_names(), (std::set<std::string>{"map.txt", "map.txt~"}));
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

// A hard link is another name of the same file: the new file takes map.txt alone, the other
// name keeps the file as it was, and the result says so.
TEST_F(Rewrite, SaysThatAHardLinkKeepsTheOldFile) {
  write_file("map.txt", A + B);
  ASSERT_EQ(link("map.txt", "other.txt"), 0);
  const RewriteResult r = rewrite_remove("map.txt", 1);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(r.other_names);
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), B));
  EXPECT_TRUE(same_bytes(file_bytes("other.txt"), A + B));
  // The new file has no other name.
  const RewriteResult again = rewrite_rename("map.txt", 1, "z");
  ASSERT_TRUE(again.ok) << again.reason;
  EXPECT_FALSE(again.other_names);
}

// As the list's d and u do: the record comes back where it was, byte for byte, the first one
// after a byte-order mark too.
TEST_F(Rewrite, RemoveThenInsertGivesTheFileBack) {
  Record stale = named("s");
  stale.tanks[3] = "1 2 3 4 5 60 70 0\r\n";
  for (const std::string& before : {std::string(), std::string("\xEF\xBB\xBF")}) {
    const std::string file = before + stale.bytes() + A + C;
    write_file("map.txt", file);
    for (std::int64_t record : {1, 2}) {
      const RewriteResult removed = rewrite_remove("map.txt", record);
      ASSERT_TRUE(removed.ok) << removed.reason;
      const RewriteResult back = rewrite_insert("map.txt", record, removed.record);
      ASSERT_TRUE(back.ok) << back.reason;
      EXPECT_TRUE(same_bytes(file_bytes("map.txt"), file)) << record;
    }
  }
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
  EXPECT_EQ(storage_text(r.reason), "map.txt 不是普通文件");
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
      StorageReason reason;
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
