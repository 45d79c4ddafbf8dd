// Creating a replay file on Windows: the UTF-8 path through the wide-character call, so that
// any name opens whatever the code page.
#include <windows.h>

#include "shell/replay_file.h"

std::FILE* replay_file_create(const std::string& path) {
  const int len = static_cast<int>(path.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), len, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), len, wide.data(), n);
  return _wfopen(wide.c_str(), L"wb");
}
