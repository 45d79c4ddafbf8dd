// The safe append into map.txt as every platform does it; the faults each platform meets are
// tested in its own file.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "append_fixture.h"

namespace {

TEST_F(Append, CreatesTheFileThenAppendsToIt) {
  std::string reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nfirst", reason)) << reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nsecond", reason)) << reason;
  EXPECT_EQ(file_bytes("map.txt"), "\r\nfirst\r\nsecond");
}

// A save that fails, in the middle of its record or when flushing the whole record to disk,
// takes back what it added, and a file it created with it: a failed first save leaves no
// empty map.txt behind. A file that was there before stays, even an empty one.
TEST_F(Append, FailedSaveLeavesWhatWasThere) {
  const char* kMissing = "<missing>";  // what file_bytes gives for no file
  const AppendSeam faults[] = {AppendSeam{.fail_error = ENOSPC, .fail_after = 1000},
                               AppendSeam{.flush_error = EIO}};
  for (const AppendSeam& fault : faults) {
    for (const char* held : {kMissing, "", "\r\nkept"}) {
      std::filesystem::remove("map.txt");
      if (held != kMissing) write_file("map.txt", held);
      append_set_seam(fault);
      std::string reason;
      EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
      const int error = fault.fail_error != 0 ? fault.fail_error : fault.flush_error;
      EXPECT_EQ(reason, std::strerror(error));
      EXPECT_EQ(file_bytes("map.txt"), held) << std::strerror(error);
    }
  }
}

}  // namespace
