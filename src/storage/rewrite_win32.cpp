// The rewrite on Windows: the lock of the safe append (LockFileEx on the whole file), the new
// file made beside the old one and written in large buffers, FlushFileBuffers, what of the new
// file the edit could have got wrong read back, and ReplaceFileW,
// which puts it in the old one's place with the old one's attributes and security and keeps
// the old one under a name of its own, which then becomes FILE~ (so an earlier FILE~ goes only
// once the new file is in place).
// A save waiting for the lock holds the file open without sharing its deletion, so the
// replace fails while one waits: the file is left as it was and the reason says why.
#include <windows.h>

#include <cstring>
#include <string>

#include "storage/rewrite.h"
#include "storage/rewrite_plan.h"

namespace {

RewriteSeam seam;
RewriteCopied copied;

std::wstring widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
  out.resize(out.size() - 1);
  return out;
}

// The reason of a failed step: the seam's errno value, or the system's error.
StorageReason windows_fault(DWORD error) { return {StorageFault::system, 0, 0, {}, 0, error}; }

StorageReason step_failure(RewriteStep step, DWORD error) {
  if (seam.fail_at == step) return system_fault(seam.error);
  return windows_fault(error != 0 ? error : ERROR_WRITE_FAULT);
}

}  // namespace

void rewrite_set_seam(const RewriteSeam& s) { seam = s; }

RewriteCopied rewrite_last_copied() { return copied; }

RewriteResult rewrite_edit(const std::string& path, const RewriteEdit& edit) {
  RewriteResult result;
  StorageReason refusal;
  if (!rewrite_edit_fits(edit, refusal)) {
    result.reason = refusal;
    return result;
  }
  const std::wstring target = widen(path);
  HANDLE file = seam.fail_at == RewriteStep::lock
                    ? INVALID_HANDLE_VALUE
                    : CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.reason = step_failure(RewriteStep::lock, GetLastError());
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    result.reason = {StorageFault::not_regular, 0, 0, path};
    return result;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    result.reason = windows_fault(GetLastError());
    CloseHandle(file);
    return result;
  }
  const RewriteReadAt read_at = [file](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    if (!ReadFile(file, buf, want, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<std::ptrdiff_t>(got);
  };
  auto finish = [&](StorageReason reason) {
    OVERLAPPED again{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(file);
    result.reason = std::move(reason);
    result.ok = !result.reason;
    return result;
  };

  copied = RewriteCopied{};
  RewritePlan plan;
  if (seam.fail_at == RewriteStep::read) return finish(step_failure(RewriteStep::read, 0));
  LARGE_INTEGER old_size{};
  if (!rewrite_plan(read_at, GetFileSizeEx(file, &old_size) ? old_size.QuadPart : -1, edit, plan, refusal))
    return finish(refusal);
  if (plan.unchanged) return finish({});

  BY_HANDLE_FILE_INFORMATION about{};
  const bool other_names = GetFileInformationByHandle(file, &about) && about.nNumberOfLinks > 1;
  // A name of its own beside the file, never one that is there already.
  const std::wstring backup = target + L"~";
  std::wstring temp, kept;
  HANDLE out = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
    if (seam.fail_at == RewriteStep::create) break;
    temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(GetTickCount64() + static_cast<ULONGLONG>(attempt)) + L".tmp";
    kept = temp + L".old";
    out = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (out == INVALID_HANDLE_VALUE) return finish(step_failure(RewriteStep::create, GetLastError()));
  StorageReason failure;
  // The runs of the old file go through large buffers; the seam's write fails at the first.
  const auto write = [&](const char* bytes, std::size_t size) {
    if (seam.fail_at == RewriteStep::write) return seam.error;
    DWORD wrote = 0;
    if (!WriteFile(out, bytes, static_cast<DWORD>(size), &wrote, nullptr) || wrote != size) {
      failure = windows_fault(GetLastError());
      return EIO;
    }
    return 0;
  };
  const int error = rewrite_write_pieces(
      plan,
      [&](std::int64_t from, std::int64_t to) {
        const int e = rewrite_copy_buffered(read_at, from, to, write);
        if (e == 0) copied.through_buffer += to - from;
        return e;
      },
      write);
  if (error != 0 && !failure) failure = system_fault(error);
  if (!failure && (seam.fail_at == RewriteStep::flush || !FlushFileBuffers(out)))
    failure = step_failure(RewriteStep::flush, GetLastError());
  // The new file is read back as a save reads its record back: unless it holds what the edit
  // meant, it does not take the old one's place.
  if (!failure && seam.fail_at == RewriteStep::check) failure = step_failure(RewriteStep::check, 0);
  if (!failure) {
    const RewriteReadAt new_read_at = [out](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
      if (!ReadFile(out, buf, want, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
      return static_cast<std::ptrdiff_t>(got);
    };
    StorageReason mismatch;
    LARGE_INTEGER made{};
    if (!GetFileSizeEx(out, &made)) {
      failure = windows_fault(GetLastError());
    } else if (!rewrite_check(new_read_at, made.QuadPart, read_at, plan, mismatch)) {
      failure = mismatch;
    }
  }
  CloseHandle(out);
  if (!failure && (seam.fail_at == RewriteStep::owner || seam.fail_at == RewriteStep::backup))
    failure = step_failure(seam.fail_at, 0);
  // The attributes, the security and the kept old file come with the replace; the lock's
  // handle shares deletion, so it may stay open.
  if (!failure &&
      (seam.fail_at == RewriteStep::replace ||
       !ReplaceFileW(target.c_str(), temp.c_str(), kept.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)))
    failure = step_failure(RewriteStep::replace, GetLastError());
  if (failure) {
    DeleteFileW(temp.c_str());
    DeleteFileW(kept.c_str());
    return finish(failure);
  }
  // The new file is in place: the old one becomes FILE~ now.
  if (seam.fail_at == RewriteStep::keep ||
      !MoveFileExW(kept.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    StorageReason why = step_failure(RewriteStep::keep, GetLastError());
    DeleteFileW(kept.c_str());
    why.what = StorageFault::not_kept;
    why.name = path;
    return finish(why);
  }
  result.record = std::move(plan.record);
  result.other_names = other_names;
  return finish({});
}
