// The recovery file's platform pieces on POSIX: $XDG_STATE_HOME/quarvelo or
// ~/.local/state/quarvelo, the replace by write, fsync, rename and a sync of the folder, the
// sessions' locks (flock, which the system lets go when a program ends however it ends) and
// the bounded read.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "storage/recovery.h"

namespace recovery_detail {

std::filesystem::path state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "quarvelo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / "quarvelo";
  return {};
}

std::filesystem::path absolute(const std::string& level_file) {
  std::error_code e;
  std::filesystem::path p = std::filesystem::absolute(level_file, e);
  if (e) return level_file;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, e);
  return e ? p.lexically_normal() : canonical;
}

bool make_folder(const std::filesystem::path& folder) {
  std::string partial;
  for (const auto& part : folder) {
    if (!partial.empty() && partial.back() != '/') partial += '/';
    partial += part.string();
    if (partial == "/") continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string process_number() { return std::to_string(getpid()); }

std::string path_bytes(const std::filesystem::path& path) { return path.native(); }

std::string session_name() {
  static const std::string name = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) + "-" +
           std::to_string(now.tv_nsec / 1000);
  }();
  return name;
}

namespace {
std::mutex locks_mutex;
std::map<std::string, int> locks;  // the lock files this program holds, by path
}  // namespace

bool hold_lock(const std::filesystem::path& lock) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  if (locks.count(lock.native()) != 0) return true;
  // Another session's clean-up may take a lock file away between its creation and its lock:
  // the lock counts only while the name still holds the file locked.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    struct stat st {}, named {};
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) < 0) {
      close(fd);
      return false;
    }
    if (lstat(lock.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
      locks[lock.native()] = fd;
      return true;
    }
    close(fd);
  }
  return false;
}

void release_lock(const std::filesystem::path& lock) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  const auto at = locks.find(lock.native());
  if (at == locks.end()) return;
  close(at->second);
  locks.erase(at);
}

bool lock_held(const std::filesystem::path& lock) {
  const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno != ENOENT;
  struct stat st {};
  bool held = true;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      held = false;
      flock(fd, LOCK_UN);
    }
  }
  close(fd);
  return held;
}

std::optional<std::string> read_bounded(const std::filesystem::path& path, std::size_t max,
                                        std::int64_t* changed) {
  // O_NONBLOCK: a fifo put in its place opens without waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= max) {
    // One byte more than the bound tells a file that grew since.
    std::string bytes(max + 1, '\0');
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (ok && done <= max) {
      bytes.resize(done);
      out = std::move(bytes);
      if (changed != nullptr) *changed = static_cast<std::int64_t>(st.st_mtime);
    }
  }
  close(fd);
  return out;
}

bool remove_file(const std::filesystem::path& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

}  // namespace recovery_detail
