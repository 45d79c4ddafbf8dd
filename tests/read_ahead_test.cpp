// The read-ahead source hands out a file's bytes exactly as they are, in order, whatever their
// size against its pieces; ends its thread when dropped early; and reports a read error.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "scratch_dir.h"
#include "storage/read_ahead.h"

namespace {

std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Everything a source gives, asked for in requests of `request` bytes.
std::string drain(const LevelReader::Source& source, std::size_t request, bool& failed) {
  std::string got, buf(request, '\0');
  failed = false;
  for (;;) {
    const std::ptrdiff_t n = source(buf.data(), request);
    if (n < 0) failed = true;
    if (n <= 0) return got;
    got.append(buf, 0, static_cast<std::size_t>(n));
  }
}

TEST(ReadAhead, HandsOutEveryByteInOrder) {
  ScratchDir dir;
  constexpr std::size_t kPiece = std::size_t{1} << 17;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                                 9 * kPiece + 12345}) {
    for (const std::size_t request : {std::size_t{1} << 16, std::size_t{1000}, 3 * kPiece}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", request " + std::to_string(request));
      const std::string bytes = patterned(size);
      std::ofstream("f.bin", std::ios::binary) << bytes;
      std::FILE* file = std::fopen("f.bin", "rb");
      ASSERT_NE(file, nullptr);
      bool failed = true;
      {
        const LevelReader::Source source = read_ahead_source(file_source(file));
        EXPECT_EQ(drain(source, request, failed), bytes);
        // Asked again after the end, it stays at the end.
        char one = 0;
        EXPECT_EQ(source(&one, 1), 0);
      }
      EXPECT_FALSE(failed);
      std::fclose(file);
    }
  }
}

TEST(ReadAhead, DroppedBeforeTheEndStopsItsThread) {
  ScratchDir dir;
  std::ofstream("f.bin", std::ios::binary) << patterned(std::size_t{64} << 20);
  std::FILE* file = std::fopen("f.bin", "rb");
  ASSERT_NE(file, nullptr);
  {
    const LevelReader::Source source = read_ahead_source(file_source(file));
    char buf[100];
    ASSERT_EQ(source(buf, sizeof buf), 100);
  }  // the thread waits for a free piece; dropping the source must end it, not hang
  std::fclose(file);
}

TEST(ReadAhead, AReadErrorIsReported) {
  ScratchDir dir;
  std::filesystem::create_directory("folder");
  // A folder opens for reading here, and every read of it fails.
  std::FILE* file = std::fopen("folder", "rb");
  if (file == nullptr) GTEST_SKIP() << "a folder does not open as a file here";
  bool failed = false;
  EXPECT_EQ(drain(read_ahead_source(file_source(file)), 4096, failed), "");
  EXPECT_TRUE(failed);
  std::fclose(file);
}

}  // namespace
