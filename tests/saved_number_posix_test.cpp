// The number a save says its record got, with another program saving into the same file the
// moment this one lets the lock go: cp's "#N" and the editor's "map.txt #N" are the record's
// own, counted while the lock was held, not the count of a file that has grown since.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "faulting_file_ops.h"
#include "additions_fixture.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/collection_commands.h"
#include "storage/append.h"
#include "storage/level_reader.h"

namespace {

constexpr int kBefore = 300;  // records in map.txt before the race, about 1.8 MB to count

Record named(const std::string& name) {
  Record r;
  r.name = name;
  return r;
}

// Whether process `pid` holds (not waits for) a lock on the file with inode `inode`, as the
// kernel lists the locks.
bool holds_lock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string id, kind, advisory, mode, owner, where;
    words >> id >> kind;
    if (kind == "->") continue;
    words >> advisory >> mode >> owner >> where;
    if (owner == std::to_string(pid) && where.substr(where.rfind(':') + 1) == std::to_string(inode)) return true;
  }
  return false;
}

struct Race {
  std::string reply;         // what the child's save gave back
  bool seen_holding = false;  // the child was seen holding the lock
};

// Runs `save` (one save into map.txt) in a child process whose record is written in slow
// pieces, so that it holds the lock long enough to be seen holding it even on a loaded machine. Once it is seen holding the lock, this process
// takes the lock the instant the child lets it go and appends a record of its own, "theirs":
// whatever the child counts after it let go of the lock takes that record in too.
Race race_a_save(const std::function<std::string()>& save) {
  Race race;
  struct stat st {};
  EXPECT_EQ(stat("map.txt", &st), 0);
  int reply[2];
  EXPECT_EQ(pipe(reply), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(reply[0]);
    use_faults(FileFaults{.piece = 256, .piece_delay_ms = 20});  // about half a second
    const std::string text = save();
    (void)!write(reply[1], text.data(), text.size());
    _exit(0);
  }
  close(reply[1]);
  // Until the child is seen holding the lock, or has ended (its end of the pipe closed).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if ((race.seen_holding = holds_lock(child, st.st_ino))) break;
    pollfd ended{reply[0], POLLIN, 0};
    if (poll(&ended, 1, 0) > 0 || std::chrono::steady_clock::now() > give_up) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const int mine = open("map.txt", O_WRONLY | O_APPEND);
  EXPECT_GE(mine, 0);
  // Waiting in the kernel, this process gets the lock the moment the child lets it go.
  EXPECT_EQ(flock(mine, LOCK_EX), 0);
  const std::string theirs = named("theirs").bytes();
  EXPECT_EQ(write(mine, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
  close(mine);
  char buf[512];
  for (ssize_t n; (n = read(reply[0], buf, sizeof buf)) > 0;) race.reply.append(buf, static_cast<std::size_t>(n));
  close(reply[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return race;
}

// The names of the file's last two records, in order.
std::string last_two() {
  const ReadAll all = read_all_levels(file_bytes("map.txt"));
  if (all.levels.size() < 2) return "";
  return all.levels[all.levels.size() - 2].level.name + " " + all.levels.back().level.name;
}

class SavedNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string file;
    for (int i = 0; i < kBefore; ++i) file += named("n" + std::to_string(i)).bytes();
    write_file("map.txt", file);
  }
  ScratchDir dir;
};

TEST_F(SavedNumber, CpSaysTheNumberItsCopyGot) {
  const Race race = race_a_save([] {
    // What cp writes to standard output goes to a file of its own.
    const int out = open("said.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
    const int status = run_cp({"1", "mine"});
    return std::to_string(status) + " " + file_bytes("said.txt");
  });
  ASSERT_TRUE(race.seen_holding) << "the copy was never seen holding the lock";
  EXPECT_EQ(race.reply, "0 已把第 1 个关卡 n0 复制到 map.txt #" + std::to_string(kBefore + 1) + "：mine\n");
  EXPECT_EQ(last_two(), "mine theirs");
}

TEST_F(SavedNumber, TheEditorSaysTheNumberItsSaveGot) {
  const Race race = race_a_save([] {
    AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, std::nullopt});
    con::ScriptedConsole console;
    console.type("p");
    console.answer("1");
    console.answer("mine");
    bianji_level("map.txt");
    return additions.bench.save_choices().saved_where();
  });
  ASSERT_TRUE(race.seen_holding) << "the save was never seen holding the lock";
  EXPECT_EQ(race.reply, "map.txt #" + std::to_string(kBefore + 1));
  EXPECT_EQ(last_two(), "mine theirs");
}

}  // namespace
