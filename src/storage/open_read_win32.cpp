// Opening a level file on Windows: the UTF-8 path through the wide-character call, so that any
// name opens whatever the code page. Only a file on the disk is read: a directory, a pipe or a
// device under that name is refused.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "storage/level_reader.h"

std::FILE* open_read(const std::string& path, bool* not_regular) {
  if (not_regular != nullptr) *not_regular = false;
  auto refuse = [&]() -> std::FILE* {
    if (not_regular != nullptr) *not_regular = true;
    errno = EINVAL;
    return nullptr;
  };
  const int len = static_cast<int>(path.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), len, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), len, wide.data(), n);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse();
  std::FILE* in = _wfopen(wide.c_str(), L"rb");
  if (in == nullptr) return nullptr;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(in);
    return refuse();
  }
  return in;
}
