// Watching another process (or thread) from outside through /proc, so that a test waits for
// what the other side is doing instead of sleeping for a time it hopes is long enough: whether
// it holds a file's lock or waits for it, which system call it sleeps in, which signals wait to
// be delivered to it, and how often it has gone to sleep.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace watch {

// The /proc folder of a process, or of one of its threads when `tid` is given.
inline std::string task_dir(pid_t pid, pid_t tid = 0) {
  return "/proc/" + std::to_string(pid) + (tid != 0 ? "/task/" + std::to_string(tid) : "");
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How many of the process's descriptors have `file` open.
inline int opened_by(pid_t pid, const std::filesystem::path& file) {
  std::error_code e;
  const std::filesystem::path target = std::filesystem::canonical(file, e);
  if (e) return 0;
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator(task_dir(pid) + "/fd", e))
    if (std::filesystem::read_symlink(fd.path(), e) == target) ++count;
  return count;
}

// Whether the thread sleeps in a sleep call (nanosleep or clock_nanosleep) right now.
inline bool in_sleep_call(pid_t pid, pid_t tid = 0) {
  std::istringstream fields(read_text(task_dir(pid, tid) + "/syscall"));
  long number = -1;
  if (!(fields >> number)) return false;  // "running", or not to be read
#ifdef SYS_nanosleep
  if (number == SYS_nanosleep) return true;
#endif
  return number == SYS_clock_nanosleep;
}

// The flock locks on `file` that /proc/locks shows for the process: held, or asked for and
// waited on (the lines that start with "->").
inline bool flock_listed(pid_t pid, const std::filesystem::path& file, bool waited_on) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return false;
  std::istringstream locks(read_text("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, word;
    words >> number >> word;
    const bool blocked = word == "->";
    if (blocked) words >> word;
    std::string advisory, mode, owner, device;
    words >> advisory >> mode >> owner >> device;
    if (word != "FLOCK" || blocked != waited_on || owner != std::to_string(pid)) continue;
    // major:minor:inode, the inode in decimal
    const std::size_t colon = device.rfind(':');
    if (colon != std::string::npos &&
        std::strtoull(device.c_str() + colon + 1, nullptr, 10) == st.st_ino)
      return true;
  }
  return false;
}

inline bool holds_lock(pid_t pid, const std::filesystem::path& file) {
  return flock_listed(pid, file, false);
}

// Whether the thread waits for the lock of `file`: either the system shows its request as
// waiting, or (for a lock that is tried again and again, with a sleep between the tries) it has
// the file open, more often than `open_besides` other descriptors of its process do, and sleeps.
// Nothing else a save or a rewrite does sleeps while the file is open and not yet locked.
inline bool waits_for_lock(pid_t pid, pid_t tid, const std::filesystem::path& file,
                           int open_besides = 0) {
  if (flock_listed(pid, file, true)) return true;
  return opened_by(pid, file) > open_besides && in_sleep_call(pid, tid);
}

// A line of /proc/PID/status, such as "SigPnd" or "voluntary_ctxt_switches", after its name.
inline std::string status_field(pid_t pid, const std::string& name) {
  std::istringstream status(read_text(task_dir(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, name.size() + 1, name + ":") == 0) return line.substr(name.size() + 1);
  return "";
}

// Whether `sig` waits to be delivered to the process (sent to it, and held there).
inline bool signal_pending(pid_t pid, int sig) {
  const unsigned long long bit = 1ULL << (sig - 1);
  for (const char* field : {"SigPnd", "ShdPnd"})
    if (std::strtoull(status_field(pid, field).c_str(), nullptr, 16) & bit) return true;
  return false;
}

// How often the process has given up the processor of its own accord: once for every sleep
// and every wait. Two more than before means it woke from a sleep and went to sleep again.
inline unsigned long long sleeps_so_far(pid_t pid) {
  return std::strtoull(status_field(pid, "voluntary_ctxt_switches").c_str(), nullptr, 10);
}

// Looks every millisecond until `seen()` holds; false if it did not within `limit`, which only
// keeps a broken program from hanging the test: it is no measure of anything.
template <typename Seen>
bool wait_until(Seen seen, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!seen()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace watch
