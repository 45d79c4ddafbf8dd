// Writing a picture file on Windows: a new file beside it (its name and the process id),
// WriteFile, FlushFileBuffers, then a move over the name that replaces what was there and
// reaches the disk before it returns.
#include <windows.h>

#include <algorithm>
#include <string>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "console/utf16.h"
#include "console/windows_reason.h"
#include "shell/picture_file.h"

namespace {

using picture_file_detail::fault_at;

}  // namespace

// A path whose attributes can't be read counts as free, so a missing folder is reported only when
// the write tries to create its file there.
std::string picture_file_refusal(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(con::utf8_to_utf16(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return con::system_reason(EISDIR);
  if (attributes & FILE_ATTRIBUTE_DEVICE) return tr("不是普通文件");
  return {};
}

std::string picture_file_write(const std::string& path, std::string_view bytes) {
  if (std::string refusal = picture_file_refusal(path); !refusal.empty()) return refusal;
  const std::wstring target = con::utf8_to_utf16(path);
  const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  if (const int e = fault_at(PictureFileStep::create); e != 0) return con::system_reason(e);
  // CREATE_NEW fails if the name is taken, and that return comes before any delete, so a file
  // already there is left alone.
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return con::windows_reason(GetLastError());
  std::string reason;
  // Keeps only the first failure. With 0 it reads GetLastError, so it must run straight after the
  // call that failed.
  auto failed = [&](int seam_error) {
    if (reason.empty()) reason = seam_error != 0 ? con::system_reason(seam_error) : con::windows_reason(GetLastError());
  };
  // A write fault still writes half, so 101 bytes stop at 50 and the cleanup meets a partial file.
  const std::size_t stop = fault_at(PictureFileStep::write) != 0 ? bytes.size() / 2 : bytes.size();
  for (std::size_t done = 0; reason.empty() && done < stop;) {
    DWORD wrote = 0;
    // WriteFile takes a 32-bit count, so 2.5 GiB goes in pieces of 1, 1 and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(stop - done, 1u << 30));
    if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) failed(0);
    done += wrote;
  }
  if (const int e = fault_at(PictureFileStep::write); e != 0) failed(e);
  if (const int e = fault_at(PictureFileStep::flush); e != 0) failed(e);
  if (reason.empty() && !FlushFileBuffers(file)) failed(0);
  // Closed even after a failure: the handle shares nothing, so the move or delete below would be
  // refused while it is open.
  if (!CloseHandle(file)) failed(0);
  if (const int e = fault_at(PictureFileStep::replace); e != 0) failed(e);
  if (reason.empty() && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    failed(0);
  if (!reason.empty()) DeleteFileW(temp.c_str());
  return reason;
}
