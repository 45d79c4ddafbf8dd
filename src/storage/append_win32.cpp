// The safe append on Windows: a lock on the whole file against other savers (LockFileEx), one
// write loop at the end, FlushFileBuffers, and the old length put back on any failure.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "storage/append.h"
#include "storage/record_tail.h"

namespace {

AppendSeam seam;


// A failure: a Windows error, or the errno value of a failure the test seam made.
struct Failure {
  DWORD error = 0;
  int seam_errno = 0;
  bool read_back_differs = false;
  explicit operator bool() const { return error != 0 || seam_errno != 0 || read_back_differs; }
  StorageReason reason(const char* path) const {
    if (read_back_differs) return {StorageFault::read_back_differs, 0, 0, path};
    if (seam_errno != 0) return system_fault(seam_errno);
    return {StorageFault::system, 0, 0, {}, 0, error};
  }
};

Failure last_error() { return Failure{GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT}; }

// Writes all of `bytes` at the file's current position.
Failure write_all(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t want = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    if (seam.piece != 0) {
      want = std::min(want, seam.piece);
      Sleep(static_cast<DWORD>(seam.piece_delay_ms));
    }
    if (seam.fail_error != 0 && done + want > seam.fail_after) {
      if (done >= seam.fail_after) return Failure{0, seam.fail_error};
      want = seam.fail_after - done;
    }
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(want), &wrote, nullptr))
      return last_error();
    if (wrote == 0) return Failure{ERROR_WRITE_FAULT};  // no progress and no reason: do not spin
    done += wrote;
  }
  return {};
}

// Reads up to `size` bytes at `offset` into `out`.
Failure read_at(HANDLE file, std::uint64_t offset, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    if (!ReadFile(file, out.data() + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return last_error();
    }
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return {};
}

// Whether the file holds `written` at `offset` and nothing after it.
Failure read_back(HANDLE file, std::uint64_t offset, std::string_view written) {
  if (seam.damage_at < written.size()) {
    const char other = static_cast<char>(written[seam.damage_at] ^ 1);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + seam.damage_at);
    at.OffsetHigh = static_cast<DWORD>((offset + seam.damage_at) >> 32);
    DWORD wrote = 0;
    if (!WriteFile(file, &other, 1, &wrote, &at)) return last_error();
  }
  std::string back;
  Failure failure = read_at(file, offset, written.size() + 1, back);
  if (!failure && back != written) failure.read_back_differs = true;
  return failure;
}

// The number the record got, counted while the lock is held.
Failure count_records(HANDLE file, std::string_view record, std::int64_t& number) {
  std::uint64_t offset = 0;
  Failure failure;
  number = appended_number(
      [&](char* buf, std::size_t size) -> std::ptrdiff_t {
        std::string piece;
        failure = read_at(file, offset, size, piece);
        if (failure) return -1;
        std::memcpy(buf, piece.data(), piece.size());
        offset += piece.size();
        return static_cast<std::ptrdiff_t>(piece.size());
      },
      record);
  if (number == 0) failure.read_back_differs = true;
  return failure;
}

std::wstring widen(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  return out;
}

// Opens the file for reading and writing, creating it when missing; `created` tells whether
// this open made it. A moment's sharing violation is another save taking away the file it
// created (see below): that one is waited out.
HANDLE open_for_append(const std::wstring& name, bool& created) {
  for (int attempt = 0;; ++attempt) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    created = file != INVALID_HANDLE_VALUE && error != ERROR_ALREADY_EXISTS;
    if (file != INVALID_HANDLE_VALUE || error != ERROR_SHARING_VIOLATION || attempt == 100)
      return file;
    Sleep(10);
  }
}

// Takes away the file that this save created and could not write its record into, so that a
// failed first save leaves no empty map.txt behind. Only when no other program has it open
// (the open below shares nothing, so it fails then: a saver waiting to write into it keeps
// it), when the name still holds that very file and when it is empty.
void remove_created(const std::wstring& name, const BY_HANDLE_FILE_INFORMATION& mine) {
  HANDLE file = CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION now{};
  if (GetFileInformationByHandle(file, &now) &&
      now.dwVolumeSerialNumber == mine.dwVolumeSerialNumber &&
      now.nFileIndexHigh == mine.nFileIndexHigh && now.nFileIndexLow == mine.nFileIndexLow &&
      now.nFileSizeHigh == 0 && now.nFileSizeLow == 0) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(file);
}

// The append of both kinds: `notes` is null for plain bytes, and set for a level record, which
// gets the look at the file's end and the read back.
bool append(const char* path, std::string_view record, StorageReason& reason,
            RecordAppendNotes* notes) {
  // Only a file on the disk is written: a directory or a device has a reason of its own, since
  // the system's for what opening it does would not say what is wrong.
  const StorageReason not_regular{StorageFault::not_regular, 0, 0, path};
  const std::wstring name = widen(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = not_regular;
    return false;
  }
  bool created = false;
  HANDLE file = open_for_append(name, created);
  if (file == INVALID_HANDLE_VALUE) {
    reason = {StorageFault::system, 0, 0, {}, 0, GetLastError()};
    return false;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    reason = not_regular;
    return false;
  }
  // Waits while another program saves; the lock covers every byte the file can ever have.
  OVERLAPPED whole{};
  Failure failure;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    failure = last_error();
  // The old length is only known once the lock is held: until then another saver may add to it.
  LARGE_INTEGER old_length{};
  if (!failure && !GetFileSizeEx(file, &old_length)) failure = last_error();
  const bool measured = !failure;
  std::string mended;
  std::string_view bytes = record;
  if (!failure && notes != nullptr) {
    const std::uint64_t length = static_cast<std::uint64_t>(old_length.QuadPart);
    const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(length, kTailWindow));
    std::string tail;
    failure = read_at(file, length - window, window, tail);
    if (!failure) {
      const TailMend mend = mend_for_tail(tail, window == length);
      notes->tail_damaged = mend.damaged;
      if (!mend.line_end.empty()) {
        mended = std::string(mend.line_end) + std::string(record);
        bytes = mended;
      }
    }
  }
  if (!failure && !SetFilePointerEx(file, old_length, nullptr, FILE_BEGIN)) failure = last_error();
  if (!failure) failure = write_all(file, bytes);
  if (!failure && !FlushFileBuffers(file)) failure = last_error();
  if (!failure) failure.seam_errno = seam.flush_error;
  if (!failure && notes != nullptr)
    failure = read_back(file, static_cast<std::uint64_t>(old_length.QuadPart), bytes);
  if (!failure && notes != nullptr) failure = count_records(file, record, notes->number);
  if (failure && measured) {
    if (SetFilePointerEx(file, old_length, nullptr, FILE_BEGIN) && SetEndOfFile(file))
      FlushFileBuffers(file);
  }
  BY_HANDLE_FILE_INFORMATION mine{};
  const bool remove = failure && measured && created && GetFileInformationByHandle(file, &mine);
  OVERLAPPED again{};
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &again);
  // The record is on the disk by now; closing cannot take it back.
  CloseHandle(file);
  if (remove) remove_created(name, mine);
  if (failure) reason = failure.reason(path);
  return !failure;
}

}  // namespace

void append_set_seam(const AppendSeam& s) { seam = s; }

bool append_record(const char* path, std::string_view bytes, StorageReason& reason) {
  return append(path, bytes, reason, nullptr);
}

bool append_level_record(const char* path, std::string_view record, StorageReason& reason,
                         RecordAppendNotes& notes) {
  notes = RecordAppendNotes{};
  return append(path, record, reason, &notes);
}
