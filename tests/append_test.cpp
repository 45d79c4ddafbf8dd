// The safe append into map.txt as every platform does it; the faults each platform meets are
// tested in its own file.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faulting_file_ops.h"
#include "console/encoding.h"
#include "append_fixture.h"
#include "level_record.h"
#include "storage/level_reader.h"
#include "storage/record_tail.h"
#include "storage_said.h"

namespace {

TEST_F(Append, CreatesTheFileThenAppendsToIt) {
  StorageReason reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nfirst", reason)) << reason;
  ASSERT_TRUE(append_record("map.txt", "\r\nsecond", reason)) << reason;
  EXPECT_EQ(file_bytes("map.txt"), "\r\nfirst\r\nsecond");
}

// A save that fails, in the middle of its record or when flushing the whole record to disk,
// takes back what it added, and a file it created with it: a failed first save leaves no
// empty map.txt behind. A file that was there before stays, even an empty one.
TEST_F(Append, FailedSaveLeavesWhatWasThere) {
  const char* kMissing = "<missing>";  // what file_bytes gives for no file
  const FileFaults faults[] = {FileFaults{.fail_error = ENOSPC, .fail_after = 1000},
                               FileFaults{.flush_error = EIO}};
  for (const FileFaults& fault : faults) {
    for (const char* held : {kMissing, "", "\r\nkept"}) {
      std::filesystem::remove("map.txt");
      if (held != kMissing) write_file("map.txt", held);
      use_faults(fault);
      StorageReason reason;
      EXPECT_FALSE(append_record("map.txt", record_named("lost"), reason));
      const int error = fault.fail_error != 0 ? fault.fail_error : fault.flush_error;
      EXPECT_EQ(storage_text(reason), con::system_reason(error));
      EXPECT_EQ(file_bytes("map.txt"), held) << std::strerror(error);
    }
  }
}

}  // namespace

namespace {

// The names of the records a reader finds in `bytes`, in order.
std::vector<std::string> readable_names(const std::string& bytes) {
  LevelReader reader(bytes_source(bytes), nullptr);
  std::vector<std::string> names;
  for (ReadLevel r; reader.next(r);) names.push_back(r.level.name);
  return names;
}

struct TailCase {
  const char* name;
  std::string (*held)();     // map.txt before the save
  std::string line_end;      // what the save puts before its record
  bool damaged;              // whether the save says the last record was damaged
  std::int64_t number;       // the number the new record gets, the records before it counted
  friend void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }
};

class AppendAfterTail : public Append, public ::testing::WithParamInterface<TailCase> {};

// Whatever the file ends with, a level record goes after it so that a reader finds it, every
// byte that was there stays, and a cut-off last record is reported.
TEST_P(AppendAfterTail, TheNewRecordIsReadable) {
  const TailCase& c = GetParam();
  const std::string held = c.held();
  write_file("map.txt", held);
  StorageReason reason;
  RecordAppendNotes notes;
  ASSERT_TRUE(append_level_record("map.txt", record_named("new"), reason, notes)) << reason;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), held + c.line_end + record_named("new")));
  EXPECT_EQ(notes.tail_damaged, c.damaged);
  EXPECT_EQ(notes.number, c.number);
  // After a damaged record the new record's head (its line end, then the name line) follows
  // a line end, so that it starts with an empty line: a reader that resumes after a damaged
  // record finds it there. After a whole one the reader reads it.
  if (c.damaged) {
    const std::string before = held + c.line_end;
    EXPECT_EQ(before.back(), '\n');
  } else {
    const std::vector<std::string> names = readable_names(file_bytes("map.txt"));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "new");
  }
}

std::string whole() { return record_named("old"); }
INSTANTIATE_TEST_SUITE_P(
    Append, AppendAfterTail,
    ::testing::Values(
        TailCase{"EmptyFile", [] { return std::string(); }, "", false, 1},
        TailCase{"OnlyAnEmptyLine", [] { return std::string("\r\n"); }, "", false, 1},
        TailCase{"AWholeRecord", whole, "", false, 2},
        TailCase{"ManyRecordsBeyondTheWindow",
                 [] {
                   std::string many;
                   for (int i = 0; i < 20; ++i) many += record_named("r" + std::to_string(i));
                   return many;
                 },
                 "", false, 21},
        TailCase{"ALineEndAfterTheTerrain", [] { return whole() + "\r\n"; }, "", false, 2},
        TailCase{"CutInTheTerrainLine", [] { return whole().substr(0, whole().size() - 2999); },
                 "\r\n", true, 2},
        TailCase{"CutAfterAValueOfTheTerrain", [] { return whole().substr(0, whole().size() - 2); },
                 "\r\n", true, 2},
        TailCase{"CutInATankLine", [] { return whole().substr(0, 35); }, "\r\n", true, 2},
        TailCase{"CutAfterATankLine", [] { return whole().substr(0, 7 + 17); }, "", true, 2},
        TailCase{"CutInTheName", [] { return std::string("\r\nol"); }, "\r\n", true, 2},
        TailCase{"HalfALineEnd", [] { return whole().substr(0, 40); }, "\n", true, 2},
        TailCase{"TextByHand", [] { return whole() + " notes by hand"; }, "\r\n", true, 2},
        TailCase{"ALongLineWithoutLineEnd",
                 [] { return whole() + "\r\n" + std::string(kTailWindow + 10, 'x'); }, "\r\n",
                 true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A record that does not read back as it was written is taken back, and the save says why.
TEST_F(Append, ARecordThatDoesNotReadBackIsTakenBack) {
  for (const char* held : {"", "\r\nkept"}) {
    write_file("map.txt", held);
    for (std::size_t at : {std::size_t{0}, std::size_t{3000}, record_named("lost").size() - 1}) {
      use_faults(FileFaults{.damage_at = at});
      StorageReason reason;
      RecordAppendNotes notes;
      EXPECT_FALSE(append_level_record("map.txt", record_named("lost"), reason, notes));
      EXPECT_EQ(storage_text(reason), "写入 map.txt 的记录读回时与写入的不同");
      EXPECT_EQ(file_bytes("map.txt"), held) << at;
    }
  }
}

// Bytes that are in the file as written but that a reader does not find as the file's last
// record give the save no number: they are taken back too.
TEST_F(Append, BytesThatReadAsNoRecordAreTakenBack) {
  write_file("map.txt", "\r\nkept");
  StorageReason reason;
  RecordAppendNotes notes;
  EXPECT_FALSE(append_level_record("map.txt", "\r\nno record", reason, notes));
  EXPECT_EQ(storage_text(reason), "写入 map.txt 的记录读回时与写入的不同");
  EXPECT_EQ(file_bytes("map.txt"), "\r\nkept");
}

}  // namespace
