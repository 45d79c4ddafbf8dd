// The safe append into map.txt with real files and processes: a record lands whole or the file
// keeps its old length, whatever fails, whoever else is saving and whatever signal arrives.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "faulting_file_ops.h"
#include "append_fixture.h"
#include "child_run.h"
#include "console/encoding.h"
#include "process_watch.h"
#include "storage_said.h"

namespace {

struct Fault {
  const char* name;
  std::function<void()> arrange;
  int error;                // the errno whose text is the reason
  const char* left;         // map.txt's bytes afterwards, when it is a file
  friend void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
};

class AppendFaults : public Append, public ::testing::WithParamInterface<Fault> {};

TEST_P(AppendFaults, LeaveTheFileAsItWasAndSayWhy) {
  const Fault& f = GetParam();
  f.arrange();
  StorageReason reason;
  EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
  EXPECT_EQ(storage_text(reason), con::system_reason(f.error));
  if (f.left != nullptr) {
    EXPECT_EQ(file_bytes("map.txt"), f.left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Append, AppendFaults,
    ::testing::Values(
        Fault{"DiskFullAfterPartOfTheRecord",
              [] {
                write_file("map.txt", "\r\nkept\r\n0 0 0");
                use_faults(FileFaults{.fail_error = ENOSPC, .fail_after = 1000});
              },
              ENOSPC, "\r\nkept\r\n0 0 0"},
        Fault{"WriteFailsBeforeAnyByte",
              [] {
                write_file("map.txt", "\r\nkept");
                use_faults(FileFaults{.fail_error = EIO, .fail_after = 0, .piece = 100});
              },
              EIO, "\r\nkept"}),
    [](const auto& info) { return std::string(info.param.name); });

// Something at map.txt that is not a regular file: refused at once with a reason of its own,
// never waited on (a fifo nobody reads, or whose reader has stopped, would hold the save and
// every signal for ever), and left exactly as it was.
struct NotAFile {
  const char* name;
  std::function<void(std::vector<int>& keep)> arrange;  // descriptors to close afterwards
  std::function<bool()> unchanged;
  friend void PrintTo(const NotAFile& n, std::ostream* os) { *os << n.name; }
};

class AppendNotAFile : public Append, public ::testing::WithParamInterface<NotAFile> {
 protected:
  void TearDown() override {
    for (int fd : keep) close(fd);
    Append::TearDown();
  }
  std::vector<int> keep;
};

TEST_P(AppendNotAFile, IsRefusedAtOnceAndLeftAlone) {
  const NotAFile& n = GetParam();
  n.arrange(keep);
  const ChildRun run = in_child(
      [] {
        StorageReason reason;
        const bool ok = append_record("map.txt", record_named("lost"), reason);
        return std::to_string(ok) + " " + storage_text(reason);
      },
      std::chrono::seconds(3));
  EXPECT_FALSE(run.timed_out) << "the save waited";
  EXPECT_EQ(run.reply, "0 map.txt 不是普通文件");
  EXPECT_TRUE(n.unchanged());
}

// Makes map.txt a fifo with a reader that reads nothing, and fills the fifo to the brim: a
// write into it waits until the reader reads.
void stalled_fifo(std::vector<int>& keep) {
  ASSERT_EQ(mkfifo("map.txt", 0600), 0);
  const int reader = open("map.txt", O_RDONLY | O_NONBLOCK);
  const int writer = open("map.txt", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  keep = {reader, writer};
  const std::string chunk(4096, 'f');
  while (write(writer, chunk.data(), chunk.size()) > 0) {
  }
}

// Nothing but what the fifo was filled with: whole chunks of 'f'.
bool fifo_holds_only_its_filling() {
  const int reader = open("map.txt", O_RDONLY | O_NONBLOCK);
  if (reader < 0) return false;
  std::string held;
  char buf[4096];
  for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) held.append(buf, n);
  close(reader);
  return !held.empty() && held.size() % 4096 == 0 &&
         held.find_first_not_of('f') == std::string::npos;
}

bool is_fifo() { return std::filesystem::is_fifo(std::filesystem::symlink_status("map.txt")); }

INSTANTIATE_TEST_SUITE_P(
    Append, AppendNotAFile,
    ::testing::Values(
        NotAFile{"FifoWithoutReader", [](std::vector<int>&) { mkfifo("map.txt", 0600); },
                 is_fifo},
        NotAFile{"FifoWhoseReaderStopped", stalled_fifo,
                 [] { return is_fifo() && fifo_holds_only_its_filling(); }},
        NotAFile{"Directory",
                 [](std::vector<int>&) { std::filesystem::create_directory("map.txt"); },
                 [] {
                   return std::filesystem::is_directory("map.txt") &&
                          std::filesystem::is_empty("map.txt");
                 }},
        NotAFile{"LinkToDevNull",
                 [](std::vector<int>&) { std::filesystem::create_symlink("/dev/null", "map.txt"); },
                 [] { return std::filesystem::read_symlink("map.txt") == "/dev/null"; }},
        NotAFile{"LinkToDevFull",
                 [](std::vector<int>&) { std::filesystem::create_symlink("/dev/full", "map.txt"); },
                 [] { return std::filesystem::read_symlink("map.txt") == "/dev/full"; }},
        NotAFile{"Socket",
                 [](std::vector<int>& keep) {
                   const int s = socket(AF_UNIX, SOCK_STREAM, 0);
                   ASSERT_GE(s, 0);
                   keep.push_back(s);
                   sockaddr_un where{};
                   where.sun_family = AF_UNIX;
                   std::strcpy(where.sun_path, "map.txt");
                   ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
                 },
                 [] {
                   return std::filesystem::is_socket(std::filesystem::symlink_status("map.txt"));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs `work` in a child that, in a mount namespace of its own, has a tmpfs with the given
// mount options mounted on `dir` and dir as its working directory; the child answers with the
// text `work` returns. Without root, a user namespace of its own makes the child root over its
// own mounts where the system allows that; "skip <why>" where it does not.
std::string on_own_tmpfs(const std::filesystem::path& dir, const char* options,
                         const std::function<std::string()>& work) {
  int answer[2];
  if (pipe(answer) != 0) return "skip pipe";
  const pid_t child = fork();
  if (child < 0) return "skip fork";
  if (child == 0) {
    close(answer[0]);
    auto say = [&](const std::string& text) {
      (void)!write(answer[1], text.data(), text.size());
      _exit(0);
    };
    if (unshare(CLONE_NEWNS) != 0) {
      const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        say(std::string("skip unshare: ") + std::strerror(errno));
      write_file("/proc/self/setgroups", "deny");
      write_file("/proc/self/uid_map", "0 " + uid + " 1");
      write_file("/proc/self/gid_map", "0 " + gid + " 1");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      say(std::string("skip private mounts: ") + std::strerror(errno));
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0)
      say(std::string("skip mount tmpfs: ") + std::strerror(errno));
    if (chdir("/") != 0 || chdir(dir.c_str()) != 0) say("skip chdir");  // onto the mount
    say(work());
  }
  close(answer[1]);
  std::string reply;
  char buf[256];
  for (ssize_t n; (n = read(answer[0], buf, sizeof buf)) > 0;) reply.append(buf, n);
  close(answer[0]);
  waitpid(child, nullptr, 0);
  return reply;
}

// A 16 KiB tmpfs, filled so that the record runs out of room in the middle.
TEST_F(Append, TinyDiskRunsOutInTheMiddleOfARecord) {
  const std::string record = record_named("big");
  const std::string kept(12000, 'k');
  const std::string reply = on_own_tmpfs(dir.path(), "size=16k", [&] {
    write_file("map.txt", kept);
    struct statvfs fs {};
    statvfs(".", &fs);
    const unsigned long long room = fs.f_bavail * fs.f_frsize;
    StorageReason reason;
    const bool ok = append_record("map.txt", record, reason);
    return std::to_string(ok) + " " + std::to_string(room) + " " +
           std::to_string(file_bytes("map.txt") == kept) + " " + storage_text(reason);
  });
  if (reply.rfind("skip", 0) == 0) GTEST_SKIP() << "no tmpfs of our own here (" << reply << ")";
  unsigned long long room = 0;
  int ok = -1, same = -1;
  char reason[200] = "";
  ASSERT_GE(std::sscanf(reply.c_str(), "%d %llu %d %199[^\n]", &ok, &room, &same, reason), 3)
      << reply;
  EXPECT_GT(room, 0u);  // some of the record did fit...
  EXPECT_LT(room, record.size());  // ...but not all of it
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(same, 1) << "the file must be back at its old length and content";
  EXPECT_EQ(reason, con::system_reason(ENOSPC));
}

// A read-only file system, with map.txt on it or missing: refused with the system's reason, and
// the file (or its absence) stays as it was.
TEST_F(Append, ReadOnlyFileSystemRefusesAndKeepsTheFile) {
  for (const char* held : {"\r\nkept\r\n0 0 0 0", ""}) {
    const bool exists = *held != '\0';
    const std::string reply = on_own_tmpfs(dir.path(), "size=64k", [&] {
      if (exists) write_file("map.txt", held);
      if (mount(nullptr, ".", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("skip remount read-only: ") + std::strerror(errno);
      StorageReason reason;
      const bool ok = append_record("map.txt", record_named("lost"), reason);
      const std::string after = std::filesystem::exists("map.txt") ? file_bytes("map.txt") : "";
      return std::to_string(ok) + " " + std::to_string(after == held) + " " +
             std::to_string(std::filesystem::exists("map.txt")) + " " + storage_text(reason);
    });
    if (reply.rfind("skip", 0) == 0)
      GTEST_SKIP() << "cannot mount a read-only file system here (" << reply << ")";
    EXPECT_EQ(reply, "0 1 " + std::to_string(exists) + " " + con::system_reason(EROFS))
        << (exists ? "with map.txt" : "without map.txt");
  }
}

// map.txt a link: appended through when its target exists; a link to nothing is refused
// instead of creating a file wherever it points, and stays as it was.
TEST_F(Append, ALinkIsFollowedOnlyToAFileThatExists) {
  std::filesystem::create_directory("levels");
  std::filesystem::create_symlink("levels/all.txt", "map.txt");
  StorageReason reason;
  EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
  EXPECT_EQ(storage_text(reason), con::system_reason(ENOENT));
  EXPECT_FALSE(std::filesystem::exists("levels/all.txt"));
  EXPECT_EQ(std::filesystem::read_symlink("map.txt"), "levels/all.txt");

  write_file("levels/all.txt", "\r\nold");
  ASSERT_TRUE(append_record("map.txt", record_named("new"), reason)) << reason;
  EXPECT_EQ(file_bytes("levels/all.txt"), "\r\nold" + record_named("new"));
  EXPECT_TRUE(std::filesystem::is_symlink("map.txt"));
}

// Another saver holds the lock and adds to the file while this one waits for it: the old
// length is the one after its bytes. This record lands after them, and a failure takes back
// this record only, not the other saver's bytes with it.
TEST_F(Append, TheOldLengthIsTakenOnceTheLockIsHeld) {
  for (const bool fails : {false, true}) {
    write_file("map.txt", "\r\nold");
    const int other = open("map.txt", O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    if (fails) use_faults(FileFaults{.fail_error = ENOSPC, .fail_after = 3});
    StorageReason reason;
    bool saved = false;
    std::atomic<pid_t> saver_thread{0};
    std::atomic<bool> done{false};
    std::thread saver([&] {
      saver_thread = gettid();
      saved = append_record("map.txt", "\r\nmine", reason);
      done = true;
    });
    // The other descriptor here is `other`'s.
    watch::wait_until([&] {
      return done || (saver_thread != 0 && watch::waits_for_lock(getpid(), saver_thread, "map.txt", 1));
    });
    EXPECT_FALSE(done) << "the saver did not wait for the lock";
    EXPECT_EQ(write(other, "+theirs", 7), 7);
    close(other);  // lets the lock go
    saver.join();
    use_faults({});
    EXPECT_EQ(saved, !fails) << reason;
    EXPECT_EQ(file_bytes("map.txt"), fails ? "\r\nold+theirs" : "\r\nold+theirs\r\nmine");
  }
}

// A save that fails on the file it created takes the file away again; another saver that
// opened that file meanwhile and waits for the lock must then not write into a file that has
// no name any more, but save into map.txt as it is now.
// Starts a save in a child process that creates map.txt, writes its record in slow pieces and
// then fails for a full disk; returns once the child holds the file's lock, stopped there (it
// goes on at SIGCONT).
pid_t start_failing_first_save() {
  const pid_t child = fork();
  if (child == 0) {
    use_faults(FileFaults{.fail_error = ENOSPC, .fail_after = 1000, .piece = 100,
                               .piece_delay_ms = 30});
    StorageReason reason;
    _exit(append_record("map.txt", record_named("lost"), reason) ? 1 : 0);
  }
  if (child < 0) return child;
  const auto ended = [child] {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
  };
  watch::wait_until([&] { return ended() || watch::holds_lock(child, "map.txt"); });
  if (!watch::holds_lock(child, "map.txt")) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
  }
  kill(child, SIGSTOP);
  return child;
}

bool failed(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Append, ASaverWaitingOnAFileThatIsTakenAwayStillSaves) {
  const pid_t first = start_failing_first_save();
  ASSERT_GT(first, 0) << "the first save was never seen holding the lock";
  StorageReason reason;
  bool saved = false;
  std::atomic<pid_t> second_thread{0};
  std::thread second([&] {
    second_thread = gettid();
    saved = append_record("map.txt", record_named("second"), reason);
  });
  EXPECT_TRUE(watch::wait_until([&] {
    return second_thread != 0 && watch::waits_for_lock(getpid(), second_thread, "map.txt");
  })) << "the second save never waited for the lock";
  kill(first, SIGCONT);
  second.join();
  EXPECT_TRUE(failed(first)) << "the first save must fail";
  EXPECT_TRUE(saved) << reason;
  EXPECT_TRUE(file_bytes("map.txt") == record_named("second"));
}

// A map.txt that someone else put in place of the created one while the failing save wrote
// is theirs: it stays.
TEST_F(Append, AFailedSaveLeavesAFilePutInPlaceOfTheOneItCreated) {
  const pid_t first = start_failing_first_save();
  ASSERT_GT(first, 0);
  write_file("other.txt", "");
  std::filesystem::rename("other.txt", "map.txt");
  kill(first, SIGCONT);
  EXPECT_TRUE(failed(first)) << "the first save must fail";
  EXPECT_EQ(file_bytes("map.txt"), "");
}

// Whatever the file ends with (a record cut short, text added by hand, a line end), the new
// record goes after it whole and no byte of what it held changes.
TEST_F(Append, AFileNotEndingInATerrainLineKeepsEveryByte) {
  const std::string whole = record_named("old");
  const std::string endings[] = {
      whole.substr(0, whole.size() - 2999),  // cut in the middle of the terrain line
      whole.substr(0, 40),                   // cut in a tank line
      whole + "\r\n",                       // a line end added by an editor
      whole + "\r",                          // half a line end
      whole + " notes by hand\r\n\r\n",
      std::string("\0\xff\xfe\x1b[2J", 8),  // no level text at all
      "",                                    // empty
  };
  for (const std::string& held : endings) {
    write_file("map.txt", held);
    StorageReason reason;
    ASSERT_TRUE(append_record("map.txt", record_named("new"), reason)) << reason;
    EXPECT_EQ(file_bytes("map.txt"), held + record_named("new")) << held.size() << " bytes held";
  }
}

// The signals held while a record is written are let through again however the save ends:
// saved, refused before anything was opened, or failed in the middle of the record.
TEST_F(Append, SignalsAreLetThroughAgainHoweverTheSaveEnds) {
  sigset_t before, after;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  StorageReason reason;
  EXPECT_TRUE(append_record("map.txt", "\r\nsaved", reason)) << reason;
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << "saved " << sig;

  std::filesystem::remove("map.txt");
  std::filesystem::create_directory("map.txt");
  EXPECT_FALSE(append_record("map.txt", "\r\nrefused", reason));
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << "refused " << sig;

  std::filesystem::remove("map.txt");
  use_faults(FileFaults{.fail_error = EIO, .fail_after = 2});
  EXPECT_FALSE(append_record("map.txt", "\r\nfailed", reason));
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << "failed " << sig;
}

// Past the file-size limit (ulimit -f) a write fails with EFBIG and the system sends SIGXFSZ,
// which by default ends the program with half a record written. The save must fail like any
// other failed write instead: old bytes back, the system's reason, the program still running
// and the signal's own handling as it was.
TEST_F(Append, FileSizeLimitFailsTheSaveLikeAnyFailedWrite) {
  const std::string kept = "\r\nkept" + std::string(2994, '0');  // 3000 bytes
  const std::string record = record_named("big");
  constexpr rlim_t kLimit = 8 * 1024;
  ASSERT_GT(kept.size() + record.size(), kLimit);
  write_file("map.txt", kept);
  const ChildRun run = in_child([&] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("skip setrlimit");
    StorageReason reason;
    const bool ok = append_record("map.txt", record, reason);
    struct sigaction after {};
    sigaction(SIGXFSZ, nullptr, &after);
    return std::to_string(ok) + " " + std::to_string(after.sa_handler == SIG_DFL) + " " + storage_text(reason);
  });
  if (run.reply == "skip setrlimit") GTEST_SKIP() << "cannot lower the file-size limit";
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
  EXPECT_EQ(run.reply, "0 1 " + con::system_reason(EFBIG));
  EXPECT_TRUE(file_bytes("map.txt") == kept) << file_bytes("map.txt").size() << " bytes left";
}

// A signal to end the program while another program holds the lock ends the wait at once:
// nothing is written, and the signal is still acted on.
class AppendWaitSignals : public Append, public ::testing::WithParamInterface<int> {};

TEST_P(AppendWaitSignals, EndTheWaitForTheLock) {
  const int sig = GetParam();
  write_file("map.txt", "\r\nkept");
  const int holder = open("map.txt", O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(holder);  // the lock belongs to the parent's open file
    // As the program's handlers do: only note the signal; the program acts on it afterwards.
    static volatile sig_atomic_t noted = 0;
    struct sigaction sa {};
    sa.sa_handler = [](int s) { noted = s; };
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
    (void)!write(ready[1], "r", 1);
    StorageReason reason;
    const bool ok = append_record("map.txt", record_named("late"), reason);
    if (ok || storage_text(reason) != con::system_reason(EINTR)) _exit(1);
    _exit(100 + noted);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_TRUE(watch::wait_until([&] { return watch::waits_for_lock(child, child, "map.txt"); }))
      << "the child never waited for the lock";
  kill(child, sig);
  // Ended, or seen to go on waiting after it has looked at the signal: it is held while the
  // save waits, so it shows as pending, and the wait sleeps between its looks at the lock (two
  // sleeps more from here is one whole turn after the signal came).
  int status = 0;
  pid_t ended = 0;
  unsigned long long sleeps = 0;
  bool seen_pending = false;
  watch::wait_until([&] {
    ended = waitpid(child, &status, WNOHANG);
    if (ended != 0) return true;
    if (!seen_pending && (seen_pending = watch::signal_pending(child, sig)))
      sleeps = watch::sleeps_so_far(child);
    return seen_pending && watch::sleeps_so_far(child) >= sleeps + 2 &&
           watch::waits_for_lock(child, child, "map.txt");
  });
  close(holder);  // a child still waiting goes on now, and ends
  if (ended == 0) waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_NE(ended, 0) << "still waiting for the lock after the signal";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 100 + sig);
  EXPECT_TRUE(file_bytes("map.txt") == "\r\nkept") << "nothing may be written";
}

INSTANTIATE_TEST_SUITE_P(Append, AppendWaitSignals,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A signal the program ignores (SIGHUP under nohup, say) does not end the wait: the save goes
// on once the lock is free.
TEST_F(Append, AnIgnoredSignalDoesNotEndTheWaitForTheLock) {
  write_file("map.txt", "\r\nkept");
  const int holder = open("map.txt", O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(holder);
    signal(SIGHUP, SIG_IGN);
    StorageReason reason;
    _exit(append_record("map.txt", "\r\nlate", reason) ? 0 : 1);
  }
  ASSERT_TRUE(watch::wait_until([&] { return watch::waits_for_lock(child, child, "map.txt"); }))
      << "the child never waited for the lock";
  kill(child, SIGHUP);
  // Held while the save waits, the signal shows as pending; two sleeps more from there is one
  // whole turn of the wait after it came, with a look at the signals in it.
  unsigned long long sleeps = 0;
  bool seen_pending = false;
  bool ended = false;
  watch::wait_until([&] {
    siginfo_t info{};
    ended = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child;
    if (ended) return true;
    if (!seen_pending && (seen_pending = watch::signal_pending(child, SIGHUP)))
      sleeps = watch::sleeps_so_far(child);
    return seen_pending && watch::sleeps_so_far(child) >= sleeps + 2 &&
           watch::waits_for_lock(child, child, "map.txt");
  });
  EXPECT_FALSE(ended) << "the wait ended";
  close(holder);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes("map.txt"), "\r\nkept\r\nlate");
}

// Two programs saving 50 records each into one file, written in slow pieces so that their
// writes overlap in time: every record must still be whole and in its program's order.
TEST_F(Append, TwoProgramsSavingAtOnceNeverInterleave) {
  constexpr int kEach = 50;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      use_faults(FileFaults{.piece = 1500, .piece_delay_ms = 1});
      for (int i = 0; i < kEach; ++i) {
        StorageReason reason;
        if (!append_record("map.txt", record_named(std::string(1, 'a' + p) + std::to_string(i)),
                           reason))
          _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string file = file_bytes("map.txt");
  int next[2] = {0, 0};
  std::size_t pos = 0;
  int records = 0;
  while (pos < file.size()) {
    const std::size_t name_end = file.find("\r\n", pos + 2);
    ASSERT_NE(name_end, std::string::npos);
    const std::string name = file.substr(pos + 2, name_end - pos - 2);
    ASSERT_TRUE(name == "a" + std::to_string(next[0]) || name == "b" + std::to_string(next[1]))
        << "record " << records << " is named '" << name.substr(0, 20) << "'";
    const std::string whole = record_named(name);
    ASSERT_EQ(file.compare(pos, whole.size(), whole), 0) << "record " << name << " is torn";
    ++next[name[0] - 'a'];
    ++records;
    pos += whole.size();
  }
  EXPECT_EQ(records, 2 * kEach);
}

// A signal that arrives while a record is being written acts only once the record is whole.
class AppendSignals : public Append, public ::testing::WithParamInterface<int> {};

TEST_P(AppendSignals, ArriveAfterTheRecordIsWhole) {
  const int sig = GetParam();
  const std::string record = record_named("whole");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As the program itself does on these signals: give the terminal back and leave.
    signal(sig, [](int s) { _exit(100 + s); });
    use_faults(FileFaults{.piece = 200, .piece_delay_ms = 5});
    StorageReason reason;
    append_record("map.txt", record, reason);
    _exit(0);
  }
  std::uintmax_t seen = 0;
  for (int i = 0; i < 5000 && (seen == 0 || seen == record.size()); ++i) {
    std::error_code e;
    seen = std::filesystem::file_size("map.txt", e);
    if (e) seen = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(seen, 0u);
  ASSERT_LT(seen, record.size()) << "the signal must come in the middle of the write";
  kill(child, sig);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 100 + sig) << "the signal must still be acted on";
  EXPECT_EQ(file_bytes("map.txt"), record);
}

INSTANTIATE_TEST_SUITE_P(Append, AppendSignals,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT, SIGUSR1,
                                           SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Under a GBK locale the system's reason arrives in GBK and must reach the console as UTF-8.
TEST_F(Append, ReasonInAGbkLocaleComesAsUtf8) {
  const char* gbk_locale = "zh_CN.GBK";
  if (std::setlocale(LC_ALL, gbk_locale) == nullptr) {
    const std::string make = "localedef -i zh_CN -f GBK " + (dir.path() / gbk_locale).string() +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) == 0) setenv("LOCPATH", dir.path().c_str(), 1);
  }
  const bool have = std::setlocale(LC_ALL, gbk_locale) != nullptr;
  // An error the program has no words of its own for: the system's text, translated.
  const std::string system_text = have ? std::strerror(ENXIO) : "";
  use_faults(FileFaults{.fail_error = ENXIO, .fail_after = 0});
  StorageReason reason;
  const bool ok = append_record("map.txt", "x", reason);
  // The reason is worded where it is shown, while the locale is still the GBK one.
  const std::string said = storage_text(reason);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  if (!have) GTEST_SKIP() << "no GBK locale can be made here";
  EXPECT_FALSE(ok);
  const std::optional<std::string> expected = con::gbk_to_utf8(system_text);
  ASSERT_TRUE(expected.has_value());
  if (*expected == system_text) GTEST_SKIP() << "the system's messages are not translated here";
  EXPECT_EQ(reason, system_fault(ENXIO));
  EXPECT_EQ(said, *expected);
}

}  // namespace
