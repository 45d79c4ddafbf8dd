// Recording files on Windows: the UTF-8 path through the wide-character calls, so that any
// name opens whatever the code page.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "shell/replay_file.h"

namespace {

// Turns each UTF-8 path into UTF-16 before the wide-character C runtime or Win32 call that uses
// it. The runtime calls set errno themselves and the move sets it by hand, so a caller reads
// failures in one way.
std::wstring wide_path(const std::string& path) {
  const int len = static_cast<int>(path.size());
  // This call only counts: the length is passed, so no terminator is included, and "é.rep" is 6
  // bytes but 5 units. An empty path gives 0 and stays empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), len, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), len, wide.data(), n);
  return wide;
}

}  // namespace

ReplayPathKind replay_path_kind(const std::string& path) {
  struct _stat64 st{};
  if (_wstat64(wide_path(path).c_str(), &st) != 0) return errno == ENOENT ? ReplayPathKind::none : ReplayPathKind::unknown;
  return (st.st_mode & _S_IFMT) == _S_IFREG ? ReplayPathKind::regular : ReplayPathKind::other;
}

std::FILE* replay_file_create_new(const std::string& path) {
  const int fd = _wopen(wide_path(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
  return f;
}

bool replay_file_move(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
  if (MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // MoveFileExW reports through GetLastError, not errno, so every failed move reads as EACCES.
  errno = EACCES;
  return false;
}

// The stream's buffer is emptied first, as _commit flushes only what the system already holds.
bool replay_file_sync(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool replay_file_remove(const std::string& path) { return _wunlink(wide_path(path).c_str()) == 0; }
