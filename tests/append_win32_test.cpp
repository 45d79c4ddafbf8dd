// The safe append on Windows with real files: a record lands whole after the one another saver
// is writing, or the file keeps its old length, and the reason is said.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "faulting_file_ops.h"
#include "console/encoding.h"
#include "append_fixture.h"
#include "storage_said.h"

namespace {

// A write that fails part way, or before any byte, leaves the file at its old length.
TEST_F(Append, FailedWriteLeavesTheOldLength) {
  struct Case {
    FileFaults seam;
    int error;
  };
  for (const Case& c : {Case{FileFaults{.fail_error = ENOSPC, .fail_after = 1000}, ENOSPC},
                        Case{FileFaults{.fail_error = EIO, .fail_after = 0, .piece = 100}, EIO}}) {
    write_file("map.txt", "\r\nkept\r\n0 0 0");
    use_faults(c.seam);
    StorageReason reason;
    EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
    EXPECT_EQ(storage_text(reason), con::system_reason(c.error));
    EXPECT_EQ(file_bytes("map.txt"), "\r\nkept\r\n0 0 0");
  }
}

TEST_F(Append, DirectoryStaysWhatItWasAndTheReasonIsSaid) {
  std::filesystem::create_directory("map.txt");
  StorageReason reason;
  EXPECT_FALSE(append_record("map.txt", "x", reason));
  EXPECT_EQ(storage_text(reason), "map.txt 不是普通文件");
  EXPECT_TRUE(std::filesystem::is_directory("map.txt"));
  EXPECT_TRUE(std::filesystem::is_empty("map.txt"));
}

// Another saver holds the lock while it writes: the append waits and lands after its bytes.
// Without the wait the record would go at the old end and the other saver's byte over it; with
// the old length taken before the lock, a failure would take the other saver's bytes back too.
TEST_F(Append, WaitsForAnotherSaverAndAppendsAfterIt) {
  for (const bool fails : {false, true}) {
    write_file("map.txt", "old");
    HANDLE other = CreateFileW(L"map.txt", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
    if (fails) use_faults(FileFaults{.fail_error = ENOSPC, .fail_after = 3});
    StorageReason reason;
    bool saved = false;
    std::thread saver([&] { saved = append_record("map.txt", "\r\nmine", reason); });
    Sleep(300);  // the saver is waiting by now, or has written at the old end
    LARGE_INTEGER end{};
    end.QuadPart = 3;
    ASSERT_TRUE(SetFilePointerEx(other, end, nullptr, FILE_BEGIN));
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(other, "+theirs", 7, &wrote, nullptr));
    OVERLAPPED again{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(other);
    saver.join();
    use_faults({});
    EXPECT_EQ(saved, !fails) << reason;
    EXPECT_EQ(file_bytes("map.txt"), fails ? "old+theirs" : "old+theirs\r\nmine");
  }
}

// A failed first save takes away the file it created, but not while another program has it
// open: a saver waiting for the lock would write its record into it next.
TEST_F(Append, AFailedFirstSaveLeavesAFileAnotherProgramHasOpen) {
  use_faults(
      FileFaults{.fail_error = ENOSPC, .fail_after = 1000, .piece = 100, .piece_delay_ms = 30});
  StorageReason reason;
  bool saved = true;
  std::thread saver([&] { saved = append_record("map.txt", record_named("lost"), reason); });
  while (GetFileAttributesW(L"map.txt") == INVALID_FILE_ATTRIBUTES) Sleep(1);
  HANDLE other = CreateFileW(L"map.txt", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  saver.join();
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
  EXPECT_FALSE(saved);
  EXPECT_EQ(file_bytes("map.txt"), "");
}

}  // namespace
