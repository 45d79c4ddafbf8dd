// The recovery file's platform pieces on POSIX: $XDG_STATE_HOME/quarvelo or
// ~/.local/state/quarvelo, and the replace by write, fsync, rename and a sync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

bool replace_file(const std::filesystem::path& target, const std::string& bytes) {
  const std::string temp = target.string() + "." + std::to_string(getpid()) + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string path_bytes(const std::filesystem::path& path) { return path.native(); }

}  // namespace recovery_detail
