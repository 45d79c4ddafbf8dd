// The words for Windows errors, shared by the save, the rewrite and the pictures.
#include "console/windows_reason.h"

#include <windows.h>

#include <cerrno>

#include "catalog/catalog.h"
#include "console/encoding.h"

namespace {

// The errno value of the Windows errors the program has words of its own for; 0 for the others.
int errno_of(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_LINKS: return EMLINK;
    default: return 0;
  }
}

std::string utf16_to_utf8(const wchar_t* text, int len) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, len, out.data(), n, nullptr, nullptr);
  return out;
}

// The system's text in the language `language` (0: the user's own), or empty.
std::string system_text(unsigned long error, DWORD language) {
  wchar_t* text = nullptr;
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = len > 0 ? utf16_to_utf8(text, static_cast<int>(len)) : "";
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace

namespace con {

std::string windows_reason(unsigned long error) {
  if (const int e = errno_of(error); e != 0) return system_reason(e);
  // The system's text in the program's language where the system has one, else in the user's.
  const bool english = catalog::current() == catalog::Language::English;
  std::string out = system_text(error, english ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                               : MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  if (out.empty()) out = system_text(error, 0);
  return out.empty() ? trf("错误 {1}", {std::to_string(error)}) : out;
}

}  // namespace con
