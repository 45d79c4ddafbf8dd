// The file operations on Windows: a lock on the whole file against other savers (LockFileEx),
// positioned reads and writes, FlushFileBuffers, SetEndOfFile, MoveFileEx; for the rewrite a
// new file beside the old one and ReplaceFileW, which puts it in the old one's place with the
// old one's attributes and security and keeps the old one under a name of its own.
#include <windows.h>

#include <algorithm>
#include <string>

#include "storage/file_ops.h"

namespace {

HANDLE handle_of(FileOps::Handle file) { return reinterpret_cast<HANDLE>(file); }

FileError last_error() { return FileError{0, GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT}; }

std::wstring widen(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  return out;
}

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFF);
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

class WindowsFileOps : public FileOps {
 public:
  // Opens for reading and writing, creating the file when missing. A moment's sharing
  // violation is another save taking away the file it created (see close): that one is waited
  // out. Only a file on the disk is written: a directory or a device has a reason of its own,
  // since the system's for what opening it does would not say what is wrong.
  FileError open(const char* path, bool, Handle& file, bool& created) override {
    const std::wstring name = widen(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return FileError{0, 0, true};
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0;; ++attempt) {
      h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      const DWORD error = GetLastError();
      created = h != INVALID_HANDLE_VALUE && error != ERROR_ALREADY_EXISTS;
      if (h != INVALID_HANDLE_VALUE) break;
      if (error != ERROR_SHARING_VIOLATION || attempt == 100) return FileError{0, error};
      Sleep(10);
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return FileError{0, 0, true};
    }
    file = reinterpret_cast<Handle>(h);
    return {};
  }

  // Waits while another program saves; the lock covers every byte the file can ever have.
  FileError lock(Handle file) override {
    OVERLAPPED whole{};
    if (!LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return last_error();
    return {};
  }

  // A rewrite replaces the file while the lock's handle shares deletion only with it; a save
  // that holds the lock holds the file the name has.
  bool still_named(const char*, Handle) override { return true; }

  FileError size(Handle file, std::int64_t& size) override {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle_of(file), &length)) return last_error();
    size = length.QuadPart;
    return {};
  }

  FileError read_at(Handle file, std::int64_t offset, char* buf, std::size_t size, std::size_t& got) override {
    OVERLAPPED o = at(offset);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(handle_of(file), buf, want, &n, &o)) {
      if (GetLastError() != ERROR_HANDLE_EOF) return last_error();
      n = 0;
    }
    got = n;
    return {};
  }

  FileError write(Handle file, std::int64_t offset, const char* bytes, std::size_t size, std::size_t& wrote) override {
    OVERLAPPED o = at(offset);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(handle_of(file), bytes, want, &n, &o)) return last_error();
    wrote = n;
    return {};
  }

  FileError sync(Handle file) override { return FlushFileBuffers(handle_of(file)) ? FileError{} : last_error(); }

  FileError truncate(Handle file, std::int64_t size) override {
    LARGE_INTEGER length{};
    length.QuadPart = size;
    if (!SetFilePointerEx(handle_of(file), length, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_of(file)))
      return last_error();
    return {};
  }

  // The record is on the disk once flushed; closing cannot take it back.
  FileError settle(Handle&) override { return {}; }

  // The file this save created goes only when no other program has it open (the open below
  // shares nothing, so it fails then: a saver waiting to write into it keeps it), when the name
  // still holds that very file and when it is empty.
  FileError close(const char* path, Handle file, bool take_away) override {
    BY_HANDLE_FILE_INFORMATION mine{};
    const bool remove = take_away && GetFileInformationByHandle(handle_of(file), &mine);
    OVERLAPPED again{};
    UnlockFileEx(handle_of(file), 0, MAXDWORD, MAXDWORD, &again);  // fails harmlessly when not locked
    if (!CloseHandle(handle_of(file))) return last_error();
    if (!remove) return {};
    const std::wstring name = widen(path);
    HANDLE h = CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION now{};
    if (GetFileInformationByHandle(h, &now) && now.dwVolumeSerialNumber == mine.dwVolumeSerialNumber &&
        now.nFileIndexHigh == mine.nFileIndexHigh && now.nFileIndexLow == mine.nFileIndexLow &&
        now.nFileSizeHigh == 0 && now.nFileSizeLow == 0) {
      FILE_DISPOSITION_INFO dispose{};
      dispose.DeleteFile = TRUE;
      SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(h);
    return {};
  }

  FileError create(const char* path, Handle& file) override {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    file = reinterpret_cast<Handle>(h);
    return {};
  }

  FileError rename(const char* from, const char* to) override {
    if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return last_error();
    return {};
  }

  void remove(const char* path) override { DeleteFileW(widen(path).c_str()); }

  // The rename's MOVEFILE_WRITE_THROUGH has flushed it.
  FileError sync_folder(const char*) override { return {}; }

  // The program makes no links of its own here: the file is the one named.
  FileError resolve(const char* path, std::string& target) override {
    target = path;
    return {};
  }

  // Shares deletion, so that the replace can put the new file in its place while the lock's
  // handle stays open. A save waiting for the lock holds the file open without sharing its
  // deletion, so the replace fails while one waits: the file is left as it was and the reason
  // says why.
  FileError open_existing(const char* path, Handle& file) override {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    if (GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return FileError{0, 0, true};
    }
    file = reinterpret_cast<Handle>(h);
    return {};
  }

  FileError links(Handle file, std::int64_t& count) override {
    BY_HANDLE_FILE_INFORMATION about{};
    if (!GetFileInformationByHandle(handle_of(file), &about)) return last_error();
    count = about.nNumberOfLinks;
    return {};
  }

  // The new files are named for the process and the moment; a killed rewrite's stay.
  void remove_leftovers(const char*) override {}

  // A name of its own beside the file, never one that is there already.
  FileError create_beside(const char* target, Handle& file, std::string& name) override {
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = std::string(target) + "." + std::to_string(GetCurrentProcessId()) + "." +
             std::to_string(GetTickCount64() + static_cast<ULONGLONG>(attempt)) + ".tmp";
      HANDLE h = CreateFileW(widen(name.c_str()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        file = reinterpret_cast<Handle>(h);
        return {};
      }
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    const FileError e = last_error();
    name.clear();
    return e;
  }

  // No copy within the system: the runs go through the program's buffers.
  FileError copy_range(Handle, Handle, std::int64_t, std::int64_t, std::int64_t, std::int64_t& copied,
                       bool& refused) override {
    copied = 0;
    refused = true;
    return {};
  }

  // The replace gives the new file the old one's attributes and security.
  FileError copy_owner(Handle, Handle) override { return {}; }

  // The replace keeps the old file under this name.
  FileError keep_old(const char*, Handle, const char* temp, std::string& kept) override {
    kept = std::string(temp) + ".old";
    return {};
  }

  FileError replace(const char* temp, const char* target, const char* kept) override {
    if (!ReplaceFileW(widen(target).c_str(), widen(temp).c_str(), widen(kept).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr))
      return last_error();
    return {};
  }
};

}  // namespace

FileOps& system_file_ops() {
  static WindowsFileOps ops;
  return ops;
}

bool with_signals_held(const std::function<bool()>& run) { return run(); }
