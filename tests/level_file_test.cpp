// The level record writer: golden records built by hand from the layout of map.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/save_dialog.h"
#include "level/level.h"
#include "level_record.h"
#include "storage/level_file.h"

namespace {

std::string saved(const char* name = "lv") {
  std::string out;
  save_map(out, name);
  return out;
}

class LevelFile : public ::testing::Test {
 protected:
  void SetUp() override { level_reset_for_test(); }
};

TEST_F(LevelFile, EmptyLevel) {
  const std::string out = saved();
  EXPECT_EQ(out, Record{}.bytes());
  EXPECT_EQ(out.size() - out.rfind("\r\n") - 2, 6000u);  // the terrain line alone
}

TEST_F(LevelFile, TankLinesPutTheSparesFirst) {
  play1 = tank{3, 10, 1, 5, 0, 0, 0, 0};
  play2 = tank{4, 11, 1, 5, 2, 61, 62, 63};  // every field distinct, to show the order
  enemy[0] = tank{5, 20, 1, 3, 3, 0, 0, 0};
  enemy[9] = tank{38, 73, 1, 3, 1, 0, 0, 0};
  Record r;
  r.tanks[0] = "0 0 0 0 5 3 10 1\r\n";
  r.tanks[1] = "63 61 62 2 5 4 11 1\r\n";
  r.tanks[2] = "0 0 0 3 3 5 20 1\r\n";
  r.tanks[11] = "0 0 0 1 3 38 73 1\r\n";
  EXPECT_EQ(saved(), r.bytes());
}

TEST_F(LevelFile, BasesAndTerrainInGridOrder) {
  jidi[0] = base{7, 9, 1};
  jidi[2] = base{39, 74, 0};
  map_down[0][1] = kSteel;
  map_down[1][0] = kRiver;
  map_down[39][74] = kForest;
  Record r;
  r.bases[0] = "7 9 1\r\n";
  r.bases[2] = "39 74 0\r\n";
  r.terrain = terrain_line({{1, 1}, {75, 4}, {2999, 5}});
  const std::string out = saved();
  EXPECT_EQ(out, r.bytes());
  EXPECT_EQ(r.terrain.substr(0, 6), " 0 1 0");
  EXPECT_EQ(out.back(), '5');  // no blank or line end after the last value
}

// What an erase (live cleared) and a reset leave behind is written as it stands.
TEST_F(LevelFile, StaleFieldsAfterEraseAndReset) {
  play1 = tank{10, 20, 1, 5, 0, 0, 0, 0};
  enemy[2] = tank{5, 20, 1, 3, 2, 0, 0, 0};
  jidi[1] = base{7, 9, 1};
  play1.live = 0;  // erased
  enemy[2].live = 0;
  jidi[1].live = 0;
  Record erased;
  erased.tanks[0] = "0 0 0 0 5 10 20 0\r\n";
  erased.tanks[4] = "0 0 0 2 3 5 20 0\r\n";
  erased.bases[1] = "7 9 0\r\n";
  EXPECT_EQ(saved(), erased.bytes());

  origin();
  Record reset;
  reset.tanks[0] = "0 0 0 0 5 10 20 0\r\n";  // a player keeps its place and life
  reset.tanks[4] = "0 0 0 0 3 0 0 0\r\n";    // an enemy slot keeps only its life
  EXPECT_EQ(saved(), reset.bytes());
}

TEST_F(LevelFile, NameBytesAreWrittenUnchangedAndRecordsFollowEachOther) {
  const std::string gbk = "\xB9\xD8\xBF\xA8\xD2\xBB";  // 关卡一
  std::string out;
  save_map(out, gbk);
  save_map(out, "b");
  Record first;
  first.name = gbk;
  Record second;
  second.name = "b";
  EXPECT_EQ(out, first.bytes() + second.bytes());
}

}  // namespace
