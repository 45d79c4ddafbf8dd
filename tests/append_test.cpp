// The safe append into map.txt as every platform does it; the faults each platform meets are
// tested in its own file.
#include "append_fixture.h"

namespace {

TEST_F(Append, CreatesTheFileThenAppendsToIt) {
  std::string reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nfirst", reason)) << reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nsecond", reason)) << reason;
  EXPECT_EQ(file_bytes("map.txt"), "\r\nfirst\r\nsecond");
}

}  // namespace
