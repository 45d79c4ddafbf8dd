// The same edits give the same map.txt bytes on every platform: this test runs in the POSIX
// build and in the Windows build (under wine in CI) against the one golden file built here from
// the layout, so both builds write identical bytes (CR LF line ends, GBK names, records
// appended one after the other). The path is the whole program: menu keys, editor keys, the
// dialog's line input converted to GBK, the platform's safe append.
//
// Enemies are placed with the program's own facing generator, started as a fresh process has
// it: the first enemy faces 41 % 4 = 1 and the second 18467 % 4 = 3 on every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"

namespace {

constexpr const char* kRight = "\xE0M";  // the right arrow as the console gives it: next module

class SameEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    level_reset_for_test();
    bianji_rand = facing_rand;
    facing_rand_reset();
  }
  void TearDown() override { facing_rand_reset(); }
  ScratchDir dir;
  con::ScriptedConsole console;
};

TEST_F(SameEdits, EveryKindOfCellAndTwoChineseNames) {
  const std::string right = kRight;
  console.type("sj");                 // the menu: down to the editor, enter it
  console.type(right + "dj");         // steel at 0,1
  console.type(right + "sssj");       // brick at 3,1
  console.type(right + "ddj");        // river at 3,3...
  console.type(right + "dj");         // forest at 3,4
  console.type("ak");                 // ...and the river erased again
  console.type(right + "sssj");       // player 1 at 6,3
  console.type(right + "ddddddj");    // player 2 at 6,9
  console.type(right + "ssssj");      // an enemy at 10,9
  console.type("ddj");                // another at 10,11
  console.type(right + "aassssj");    // player 1's base at 14,9
  console.type(right + "dj");         // player 2's base at 14,10
  console.type(right + "dj");         // the enemy's base at 14,11
  console.type("p");
  console.type("j" + right + "jp");   // the editor again: steel at 0,0 only
  console.type("sj");                 // the menu: down to quit
  console.answer("1");
  console.answer("关卡一");
  console.answer("1");
  console.answer("第2关");
  EXPECT_EQ(run_program(), 0);

  Record first;
  first.name = "\xB9\xD8\xBF\xA8\xD2\xBB";  // 关卡一 in GBK
  first.tanks[0] = "0 0 0 0 5 6 3 1\r\n";
  first.tanks[1] = "0 0 0 0 5 6 9 1\r\n";
  first.tanks[2] = "0 0 0 1 3 10 9 1\r\n";
  first.tanks[3] = "0 0 0 3 3 10 11 1\r\n";
  first.bases = {"14 9 1\r\n", "14 10 1\r\n", "14 11 1\r\n"};
  first.terrain = terrain_line({{1, 1}, {3 * 75 + 1, 2}, {3 * 75 + 4, 5}});
  // The second run starts from the reset level: the players keep place and life, the enemy
  // slots their life, and nothing is live.
  Record second;
  second.name = "\xB5\xDA\x32\xB9\xD8";  // 第2关 in GBK
  second.tanks[0] = "0 0 0 0 5 6 3 0\r\n";
  second.tanks[1] = "0 0 0 0 5 6 9 0\r\n";
  second.tanks[2] = "0 0 0 0 3 0 0 0\r\n";
  second.tanks[3] = "0 0 0 0 3 0 0 0\r\n";
  second.terrain = terrain_line({{0, 1}});
  const std::string want = first.bytes() + second.bytes();
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), want));
}

}  // namespace
