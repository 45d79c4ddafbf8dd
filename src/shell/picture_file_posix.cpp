// Writing a picture file on POSIX: a new file beside it (its name and the process id), write,
// fsync, rename over the name, then a sync of the folder so that the rename reaches the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "shell/picture_file.h"

namespace {

using picture_file_detail::fault_at;

// The name the bytes go to: the file a link points to, else the name itself.
std::string target_of(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;  // a link to nothing: the link itself is replaced
  std::string out(real);
  std::free(real);
  return out;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string picture_file_refusal(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return con::system_reason(EISDIR);
  return tr("不是普通文件");
}

std::string picture_file_write(const std::string& path, std::string_view bytes) {
  if (std::string refusal = picture_file_refusal(path); !refusal.empty()) return refusal;
  const std::string target = target_of(path);
  const std::string temp = target + "." + std::to_string(getpid()) + ".tmp";
  if (const int e = fault_at(PictureFileStep::create); e != 0) return con::system_reason(e);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return con::system_reason(errno);
  int error = 0;
  // A file replaced keeps its permissions.
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  std::size_t done = 0;
  const std::size_t stop = fault_at(PictureFileStep::write) != 0 ? bytes.size() / 2 : bytes.size();
  while (error == 0 && done < stop) {
    const ssize_t n = write(fd, bytes.data() + done, stop - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0) error = fault_at(PictureFileStep::write);
  if (error == 0) error = fault_at(PictureFileStep::flush);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = fault_at(PictureFileStep::replace);
  if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return con::system_reason(error);
  }
  // The rename itself reaches the disk with the folder.
  const int folder = open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}
