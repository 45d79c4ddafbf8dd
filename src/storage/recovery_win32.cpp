// The recovery file's platform pieces on Windows: %LOCALAPPDATA%\quarvelo, and the replace by
// write, FlushFileBuffers and a move that replaces the old copy and reaches the disk.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "console/utf16.h"
#include "storage/recovery.h"

namespace recovery_detail {

std::filesystem::path state_folder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return {};
  return std::filesystem::path(local) / L"quarvelo";
}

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
  return std::filesystem::is_directory(folder, e);
}

bool replace_file(const std::filesystem::path& target, const std::string& bytes) {
  const std::wstring temp = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    DWORD wrote = 0;
    ok = WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExW(temp.c_str(), target.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

std::string path_bytes(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace recovery_detail
