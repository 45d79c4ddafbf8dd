// Damaged level files: each fault costs its own record only, and every other record reads with
// the number it was written with, whatever lines the fault lost or added. Four records, each
// with its own name and a steel cell at its own index, so that a record read shifted shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/storage_words.h"
#include "level_record.h"
#include "storage/level_reader.h"

namespace {

// The record at index i is named r(i+1) and has the value 1 at cell i of its terrain. The test
// below relies on this pairing when it looks up row 0, column number - 1, so the names and the
// cells must change together.
std::vector<Record> four() {
  std::vector<Record> records(4);
  for (int i = 0; i < 4; ++i) {
    records[i].name = "r" + std::to_string(i + 1);
    records[i].terrain = terrain_line({{i, 1}});
  }
  return records;
}

// Nothing is put between the records: a terrain line has no line end of its own, so the CR LF that
// opens the next record also ends it.
std::string bytes_of(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out += r.bytes();
  return out;
}

// The numbers in readable must stand in file order, since the results are compared with them
// position by position.
struct Damage {
  const char* what;
  std::string bytes;
  std::vector<int> readable;  // numbers of the records that must read, each as written
  int errors;
  int warnings;
};

TEST(LevelResync, EachDamageCostsItsOwnRecordAndTheOthersKeepTheirNumbers) {
  std::vector<Damage> table;
  auto add = [&](const char* what, std::vector<Record> r, std::vector<int> readable, int errors, int warnings = 0) {
    table.push_back({what, bytes_of(r), std::move(readable), errors, warnings});
  };
  {
    auto r = four();
    r[0].tanks.erase(r[0].tanks.begin() + 4);
    add("a tank line missing in record 1", r, {2, 3, 4}, 1);
  }
  {
    auto r = four();
    r[0].tanks.push_back(kZeroTank);
    add("a tank line extra in record 1", r, {2, 3, 4}, 1);
  }
  {
    auto r = four();
    r[1].bases.pop_back();
    add("a base line missing in record 2", r, {1, 3, 4}, 1);
  }
  {
    auto r = four();
    r[2].bases.push_back("1 2 3 4\r\n");
    add("a line extra in record 3", r, {1, 2, 4}, 1);
  }
  {
    auto r = four();
    r[0].terrain.clear();
    add("the terrain line missing in record 1", r, {2, 3, 4}, 1);
  }
  {
    auto r = four();
    r[0].terrain = r[0].terrain.substr(0, 3000);
    add("record 1's terrain line cut short", r, {2, 3, 4}, 1);
  }
  {
    auto r = four();
    r[1].tanks.resize(5);
    r[1].bases.clear();
    r[1].terrain.clear();
    add("record 2 cut at a line end, record 3 right after it", r, {1, 3, 4}, 1);
  }
  {
    auto r = four();
    r[1].tanks[0] = "0 0 0 0 5 99999999999 10 1\r\n";
    add("a value past 32 bits in record 2", r, {1, 3, 4}, 1);
  }
  {
    auto r = four();
    r[1].tanks[0] = "0 0 0 0 5 2147483647 2147483647 1\r\n";
    add("a live tank at the largest position in record 2", r, {1, 2, 3, 4}, 0, 1);
  }
  {
    auto r = four();
    r[0].tanks[0] = "0 x 0 0 0 0 0 0\r\n";
    r[2].tanks[11] = "0 0 0\r\n";
    add("a fault in records 1 and 3", r, {2, 4}, 2);
  }
  {
    auto r = four();
    r[1].tanks.erase(r[1].tanks.begin());
    r[2].tanks[0] = "0 0 x 0 0 0 0 0\r\n";
    add("record 3's first tank line broken, right after damaged record 2", r, {1, 4}, 2);
  }
  {
    auto r = four();
    r[1].tanks[0] = "0 0 x 0 0 0 0 0\r\n";
    r[2].tanks.clear();
    r[2].bases.clear();
    add("record 3 only a name and a terrain line, right after damaged record 2", r, {1, 4}, 2);
  }
  {
    auto r = four();
    r[2].tanks.pop_back();
    const std::string all = bytes_of(r);
    const std::string cut = all.substr(0, all.find("\r\nr4\r\n") + 4);
    table.push_back({"record 3 damaged, record 4 cut after its name", cut, {1, 2}, 2, 0});
    table.push_back({"record 3 damaged, record 4 cut after its name's line end", cut + "\r\n", {1, 2}, 2, 0});
  }
  {
    const std::string all = bytes_of(four());
    table.push_back({"a cut tail", all.substr(0, all.size() - 2500), {1, 2, 3}, 1, 0});
    table.push_back({"the tail cut in record 4's tank lines", all.substr(0, all.size() - 6100), {1, 2, 3}, 1, 0});
    table.push_back({"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + all, {1, 2, 3, 4}, 0, 1});
    table.push_back({"the first line missing", all.substr(2), {2, 3, 4}, 1, 0});
    table.push_back({"a lone CR at the end", all + "\r", {1, 2, 3, 4}, 0, 1});
  }

  for (const Damage& d : table) {
    for (std::size_t piece : {std::size_t{1} << 16, std::size_t{7}}) {
      const ReadAll all = read_all_levels(d.bytes);
      std::vector<Diagnostic> said;
      LevelReader reader(bytes_source(d.bytes, piece), [&](const Diagnostic& x) { said.push_back(x); });
      std::vector<ReadLevel> got;
      ReadLevel r;
      while (reader.next(r)) got.push_back(r);
      EXPECT_EQ(reader.errors(), d.errors) << d.what;
      EXPECT_EQ(reader.warnings(), d.warnings) << d.what;
      EXPECT_EQ(reader.records(), 4) << d.what;
      // Each fault is told once, in the order of the file.
      for (std::size_t i = 1; i < said.size(); ++i)
        EXPECT_TRUE(said[i - 1].line < said[i].line ||
                    (said[i - 1].line == said[i].line && said[i - 1].column < said[i].column))
            << d.what << ": " << said[i].line << ":" << said[i].column << " " << read_fault_text(said[i]);
      EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const Diagnostic& x) { return x.error; }), d.errors)
          << d.what;
      ASSERT_EQ(got.size(), d.readable.size()) << d.what;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const int number = d.readable[i];
        EXPECT_EQ(got[i].number, number) << d.what;
        EXPECT_EQ(got[i].level.name, "r" + std::to_string(number)) << d.what;
        EXPECT_EQ(got[i].level.map_down[0][number - 1], 1) << d.what << ": record " << number;
        // The line of its name, as the file has it.
        const std::size_t at = d.bytes.find("\r\nr" + std::to_string(number) + "\r\n");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(got[i].line, 2 + std::count(d.bytes.begin(), d.bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'))
            << d.what;
      }
      EXPECT_EQ(all.levels.size(), got.size()) << d.what;
    }
  }
}

// The ends of what the search for the next record takes after a damaged one: a terrain line
// cut down to one field row of values still ends the damaged record, and a name of the longest
// length read, with a tank line of the longest length, still starts the next one, its name
// kept whole.
TEST(LevelResync, TheNextRecordAtTheEndsOfWhatItsLinesMayBe) {
  Record damaged;
  damaged.name = "bad";
  damaged.tanks[0] = "0 x 0 0 0 0 0 0\r\n";
  damaged.terrain = terrain_line().substr(0, 2 * 75);  // 75 values
  Record next;
  next.name = std::string(LevelReader::kNameMax, 'n');
  std::string longest;  // eight values of eleven bytes: the longest a tank line may be
  for (int i = 0; i < 8; ++i) longest += (i > 0 ? " " : "") + std::to_string(INT32_MIN);
  ASSERT_EQ(longest.size(), 8u * 11 + 7);
  next.tanks[0] = longest + "\r\n";
  const std::string bytes = damaged.bytes() + next.bytes();
  for (std::size_t piece : {std::size_t{1} << 16, std::size_t{7}}) {
    LevelReader reader(bytes_source(bytes, piece), nullptr);
    std::vector<ReadLevel> got;
    ReadLevel r;
    while (reader.next(r)) got.push_back(r);
    EXPECT_EQ(reader.records(), 2) << piece;
    ASSERT_EQ(got.size(), 1u) << piece;
    EXPECT_EQ(got[0].number, 2);
    EXPECT_EQ(got[0].level.name, next.name);
    EXPECT_EQ(got[0].line, 19);
  }
}

}  // namespace
