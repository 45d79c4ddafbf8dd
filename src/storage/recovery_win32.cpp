// The recovery file's platform pieces on Windows: %LOCALAPPDATA%\quarvelo, the replace by
// write, FlushFileBuffers and a move that replaces the old copy and reaches the disk, the
// sessions' locks (a lock file kept open without sharing, which the system closes when a
// program ends however it ends) and the bounded read.
#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "console/utf16.h"
#include "storage/recovery.h"

namespace recovery_detail {

std::filesystem::path state_folder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return {};
  return std::filesystem::path(local) / L"quarvelo";
}

// The name arrives as UTF-8 and is widened first, since a path built straight from a narrow string
// would be read in the ANSI code page. weakly_canonical resolves links in the part that exists, so
// a level file not yet created still gets a full path.
std::filesystem::path absolute(const std::string& level_file) {
  std::error_code e;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(con::utf8_to_utf16(level_file)), e);
  if (e) return std::filesystem::path(con::utf8_to_utf16(level_file));
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, e);
  return e ? p.lexically_normal() : canonical;
}

bool make_folder(const std::filesystem::path& folder) {
  std::error_code e;
  std::filesystem::create_directories(folder, e);
  // The folder's presence decides, not the result of creating it, so one that was already there
  // counts as success.
  return std::filesystem::is_directory(folder, e);
}

std::string process_number() { return std::to_string(GetCurrentProcessId()); }

std::string path_bytes(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string session_name() {
  // Made on the first call and then fixed, so every file of this process carries the same name.
  // The time tells apart two processes that were given the same id.
  static const std::string name = [] {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Ticks are 100 ns: 12345678901234567 of them give 1234567890 seconds and 123456 microseconds.
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(ticks / 10000000ull) + "-" +
           std::to_string((ticks / 10) % 1000000ull);
  }();
  return name;
}

namespace {
std::mutex locks_mutex;
// An entry lives exactly as long as its open handle, and the handle is the lock. Touch it only
// under locks_mutex.
std::map<std::wstring, HANDLE> locks;  // the lock files this program holds, by path
}  // namespace

bool hold_lock(const std::filesystem::path& lock) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  // A second open would fail against this program's own handle, so a lock already held is answered
  // from the map.
  if (locks.count(lock.wstring()) != 0) return true;
  // Share mode 0 makes other opens fail, deletion included, so the name cannot pass to another
  // file while the handle is open. OPEN_ALWAYS also takes over a lock file left by an ended
  // session.
  HANDLE file = CreateFileW(lock.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  locks[lock.wstring()] = file;
  return true;
}

void release_lock(const std::filesystem::path& lock) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  const auto at = locks.find(lock.wstring());
  if (at == locks.end()) return;
  // Closing lets the lock go but leaves the file on the disk.
  CloseHandle(at->second);
  locks.erase(at);
}

bool lock_held(const std::filesystem::path& lock) {
  // This probe shares everything, so a holder that shares nothing is what turns it away, even when
  // that holder is this program.
  HANDLE file = CreateFileW(lock.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Any other error, a sharing violation above all, counts as held, so a session that may still
    // be running is not taken for an ended one.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  CloseHandle(file);
  return false;
}

std::optional<std::string> read_bounded(const std::filesystem::path& path, std::size_t max,
                                        std::int64_t* changed) {
  const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return std::nullopt;
  HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> out;
  LARGE_INTEGER size{};
  FILETIME written{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) <= max &&
      GetFileTime(file, nullptr, nullptr, &written)) {
    // With max 65536 the buffer has 65537 bytes; a file that grew after the size check fills the
    // last one and is refused below.
    std::string bytes(max + 1, '\0');
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      DWORD got = 0;
      if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
        ok = false;
        break;
      }
      if (got == 0) break;
      done += got;
    }
    if (ok && done <= max) {
      bytes.resize(done);
      out = std::move(bytes);
      const unsigned long long ticks = (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
      // FILETIME counts from 1601, so the seconds up to 1970 come off: 116444736010000000 ticks
      // become 1. On failure `changed` stays untouched.
      if (changed != nullptr) *changed = static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;
    }
  }
  CloseHandle(file);
  return out;
}

bool remove_file(const std::filesystem::path& path) {
  return DeleteFileW(path.wstring().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace recovery_detail
