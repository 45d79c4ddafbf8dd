// Opening a regular file for reading on Windows: a directory does not open as a stream, and
// what did open is only kept when it is a file on the disk.
#include <io.h>
#include <windows.h>

#include "storage/regular_file.h"

std::FILE* open_regular_file(const char* path) {
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return nullptr;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(in);
    return nullptr;
  }
  return in;
}
