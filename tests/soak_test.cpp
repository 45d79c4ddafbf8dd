// A short soak in every test run: 50 000 random keys through the editor in ten runs, most of
// them saved; every record must read back as the level on the screen (tests/soak.h). The
// benchmark bench/soak_bench.cpp runs the long one. On Windows the same soak goes through that
// platform's safe append.
#include <gtest/gtest.h>

#include <string>

#include "editor/save_dialog.h"
#include "soak.h"
#include "strict_read.h"
#include "storage/level_file.h"

namespace {

TEST(Soak, FiftyThousandRandomKeysSaveWhatWasOnTheScreen) {
  const SoakResult r = run_soak(10, 5000, 20261222);
  for (const std::string& f : r.faults) ADD_FAILURE() << f;
  EXPECT_EQ(r.runs, 10);
  EXPECT_GE(r.saves, 4);  // about three in four runs save
  EXPECT_GE(r.keys, 50000);
}

// The reader is the soak's judge: it must refuse what the layout does not allow.
TEST(Soak, ReaderRefusesBytesOutsideTheLayout) {
  level_reset_for_test();
  map_down[0][1] = kSteel;
  std::string good;
  save_map(good, "lv");
  auto with = [&](std::size_t at, std::size_t len, const std::string& text) {
    return std::string(good).replace(at, len, text);
  };
  const std::size_t tank_line = good.find("\r\n", 2) + 2;  // after the name line
  const std::string cases[] = {
      good.substr(0, good.size() - 1),            // the last terrain value cut off
      good + "\r\n",                              // a line end after the terrain line
      good.substr(2),                             // no line end before the name
      with(tank_line, 1, "00"),                   // a leading zero
      with(tank_line + 1, 1, "  "),               // two blanks between values
      with(tank_line + 15, 2, "\n"),              // LF alone
      with(tank_line, 1, "-0"),
      with(tank_line, 1, "2147483648"),
      good + good.substr(0, 100),                 // a torn second record
      with(2, 2, ""),                             // no name
  };
  std::vector<LevelData> records;
  std::string error;
  ASSERT_TRUE(strict_read(good + good, records, error)) << error;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "lv");
  EXPECT_EQ(records[1].map_down[0][1], kSteel);
  for (const std::string& bytes : cases) {
    records.clear();
    EXPECT_FALSE(strict_read(bytes, records, error)) << bytes.substr(0, 60);
  }
}

}  // namespace
