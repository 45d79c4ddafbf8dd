// Copy, cut and paste: what a copy holds, a paste under the placing rules (a table of what it
// leaves out), the keys frame by frame with their undo steps, the copy kept in the state folder
// for a level opened from the list and for a later run, its text read back when damaged, and
// the paste's outline on the screen of a whole run, full size and small.
#include "level_setup.h"
#include "workbench/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "console/screen.h"
#include "level/layout.h"
#include "level/rules.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "state_folder.h"
#include "shell/program.h"
#include "storage/level_copy.h"
#include "storage/recovery.h"
#include "workbench/history.h"
#include "workbench/status.h"

namespace {

const std::string kRange = "坦克中心须在第 2-38 行、第 1-73 列";

tank player(int row, int col) { return tank{row, col, 1, 5, 0, 0, 0, 0}; }
tank foe(int row, int col, int dir = 1) { return tank{row, col, 1, 3, dir, 0, 0, 0}; }

// Every test here keeps its copy in a state folder of its own, and works in a folder of its own.
class Clip : public ::testing::Test {
 protected:
  void SetUp() override { level_reset_for_test(); }

  ScratchDir dir_;
  StateFolder state_{dir_.path() / "state"};
};

// The part of the level that a copy of rows 10 to 14 by columns 20 to 27 sees: 1p centred in
// it, 2p centred just outside with its body reaching in, an enemy in it facing left, the enemy
// base on brick in it, player 1's base outside; river in a corner, forest just outside.
void scene() {
  play1 = player(12, 21);
  play2 = player(12, 29);  // body at columns 28 to 30
  enemy[3] = foe(11, 25, 2);
  jidi[2] = base{14, 27, 1};
  jidi[0] = base{9, 20, 1};
  map_down[14][27] = kBrick;
  map_down[10][20] = kRiver;
  map_down[10][19] = kForest;
  gengxin_bianji();
}

TEST_F(Clip, ACopyHoldsTheTerrainAndTheUnitsCentredInIt) {
  scene();
  // From either pair of corners, the same copy.
  const LevelCopy copy = clipboard_take(14, 27, 10, 20);
  EXPECT_EQ(clipboard_take(10, 20, 14, 27), copy);
  EXPECT_EQ(copy.rows, 5);
  EXPECT_EQ(copy.cols, 8);
  EXPECT_EQ(copy.play1, (tank{2, 1, 1, 5, 0, 0, 0, 0}));
  EXPECT_EQ(copy.play2.live, 0);  // its centre is outside
  EXPECT_EQ(copy.enemy[0], (tank{1, 5, 1, 3, 2, 0, 0, 0}));  // the first slot, facing as it did
  for (int i = 1; i < kEnemies; ++i) EXPECT_EQ(copy.enemy[i].live, 0) << i;
  EXPECT_EQ(copy.jidi[2], (base{4, 7, 1}));
  EXPECT_EQ(copy.jidi[0].live, 0);
  EXPECT_EQ(copy.terrain[0][0], kRiver);
  EXPECT_EQ(copy.terrain[4][7], kBrick);  // under the base
  EXPECT_EQ(copy.terrain[0][1], kEmpty);
  // Nothing beyond the copy's size.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (r >= 5 || c >= 8) {
        EXPECT_EQ(copy.terrain[r][c], kEmpty) << r << "," << c;
      }
}

// Each case: the level before, the copy (taken from a level of its own), where it goes, and
// what the paste says it placed and left out.
struct PasteCase {
  const char* name;
  std::function<void()> source;  // the level the copy is taken from
  int rows0, cols0, rows1, cols1;
  std::function<void()> target;  // the level pasted into
  int row, col;
  int units;
  std::vector<std::pair<std::string, int>> skipped;
  bool clipped = false;
  std::vector<std::string> covered = {};
};

TEST_F(Clip, APasteLeavesOutWhatThePlacingRulesRefuse) {
  const PasteCase cases[] = {
      {"1p twice", [] { play1 = player(5, 5); }, 4, 4, 6, 6, [] { play1 = player(30, 30); }, 10, 10, 0,
       {{"1p 已放置", 1}}},
      {"2p twice", [] { play2 = player(5, 5); }, 4, 4, 6, 6, [] { play2 = player(30, 30); }, 10, 10, 0,
       {{"2p 已放置", 1}}},
      {"an eleventh enemy", [] { enemy[0] = foe(5, 5); }, 4, 4, 6, 6,
       [] {
         for (int i = 0; i < kEnemies; ++i) enemy[i] = foe(30, 3 + 6 * i);
       },
       10, 10, 0, {{"敌方坦克已满（10/10）", 1}}},
      {"three enemies onto nine",
       [] {
         enemy[0] = foe(5, 5);
         enemy[4] = foe(5, 9);
         enemy[9] = foe(5, 13);
       },
       4, 4, 6, 14,
       [] {
         for (int i = 0; i < 9; ++i) enemy[i] = foe(30, 3 + 6 * i);
       },
       10, 10, 1, {{"敌方坦克已满（10/10）", 2}}},
      {"a second base of a kind", [] { jidi[1] = base{5, 5, 1}; }, 5, 5, 5, 5, [] { jidi[1] = base{30, 30, 1}; },
       10, 10, 0, {{"2p基地 已放置", 1}}},
      {"too close to the other player", [] { play1 = player(5, 5); }, 4, 4, 6, 6,
       [] { play2 = player(13, 11); }, 10, 10, 0, {{"离 2p 太近", 1}}},
      {"just far enough", [] { play2 = player(5, 5); }, 4, 4, 6, 6, [] { play1 = player(15, 12); }, 10, 10, 1, {}},
      {"a base where a tank stands", [] { jidi[0] = base{5, 5, 1}; }, 5, 5, 5, 5, [] { enemy[2] = foe(11, 11); },
       10, 10, 0, {{"这里有坦克，1p基地 放不上", 1}}},
      {"a base where a later base stands", [] { jidi[0] = base{5, 5, 1}; }, 5, 5, 5, 5,
       [] { jidi[2] = base{10, 10, 1}; }, 10, 10, 0, {{"这里已有敌基地，1p基地 放不上", 1}}},
      {"a base over an earlier one takes it off", [] { jidi[2] = base{5, 5, 1}; }, 5, 5, 5, 5,
       [] { jidi[0] = base{10, 10, 1}; }, 10, 10, 1, {}, false, {"1p基地"}},
      {"a tank over a base takes it off", [] { enemy[0] = foe(5, 5); }, 4, 4, 6, 6,
       [] { jidi[1] = base{10, 11, 1}; }, 10, 10, 1, {}, false, {"2p基地"}},
      {"off the field: the tank's centre in the last row",
       [] {
         enemy[0] = foe(5, 5);
         jidi[2] = base{5, 7, 1};
       },
       4, 4, 6, 8, [] {}, 38, 71, 1, {{kRange, 1}}, true},
      {"off the field: the base too", [] { jidi[2] = base{6, 8, 1}; }, 4, 4, 6, 8, [] {}, 38, 71, 0,
       {{"敌基地 在场地外", 1}}, true},
      {"everything at once",
       [] {
         play1 = player(5, 5);
         play2 = player(5, 12);
         enemy[0] = foe(10, 5);
         jidi[0] = base{10, 12, 1};
         jidi[2] = base{12, 8, 1};
       },
       3, 3, 12, 13,
       [] {
         play1 = player(30, 30);
         play2 = player(30, 50);
         for (int i = 0; i < kEnemies; ++i) enemy[i] = foe(36, 3 + 6 * i);
         jidi[0] = base{0, 0, 1};
       },
       20, 20, 1, {{"1p 已放置", 1}, {"2p 已放置", 1}, {"敌方坦克已满（10/10）", 1}, {"1p基地 已放置", 1}}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    level_reset_for_test();
    c.source();
    gengxin_bianji();
    const LevelCopy copy = clipboard_take(c.rows0, c.cols0, c.rows1, c.cols1);
    level_reset_for_test();
    c.target();
    gengxin_bianji();
    const LevelData before = [] {
      LevelData d;
      level_capture(d);
      return d;
    }();
    const PasteReport report = clipboard_put(copy, c.row, c.col);
    EXPECT_EQ(report.units, c.units);
    EXPECT_EQ(report.skipped, c.skipped);
    EXPECT_EQ(report.clipped, c.clipped);
    EXPECT_EQ(report.covered, c.covered);
    // What was on the level and is not covered stays; what the report says it placed is there.
    int live_after = play1.live + play2.live, live_before = before.play1.live + before.play2.live;
    for (int i = 0; i < kEnemies; ++i) live_after += enemy[i].live, live_before += before.enemy[i].live;
    for (int i = 0; i < kBases; ++i) live_after += jidi[i].live, live_before += before.jidi[i].live;
    EXPECT_EQ(live_after, live_before + c.units - static_cast<int>(c.covered.size()));
    // Every tank on the level stands where a tank may, the players apart: the rule book agrees.
    EXPECT_TRUE(play1.live != 1 || play2.live != 1 || rules::players_apart(play1.x, play1.y, play2.x, play2.y));
  }
}

// The paste puts the copy's terrain where no unit stands, its units where the rules allow, and
// what falls off the field is cut off; the rest of the level is untouched.
TEST_F(Clip, APasteReplacesTheTerrainOfItsRectangleAndIsCutAtTheEdge) {
  scene();
  const LevelCopy copy = clipboard_take(10, 20, 14, 27);
  level_reset_for_test();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) map_down[r][c] = kSteel;
  jidi[1] = base{30, 67, 1};  // a base under the paste keeps its cell and its steel
  gengxin_bianji();
  const PasteReport report = clipboard_put(copy, 30, 60);
  EXPECT_EQ(report.units, 3);
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_FALSE(report.clipped);
  EXPECT_EQ(map_down[30][60], kRiver);
  EXPECT_EQ(map_down[30][61], kEmpty);
  EXPECT_EQ(map_down[30][67], kSteel);  // under the base that was there
  EXPECT_EQ(map_down[30][66], kEmpty);
  EXPECT_EQ(jidi[1].live, 1);
  EXPECT_EQ(map_down[34][67], kBrick);  // under the pasted enemy base
  EXPECT_EQ(jidi[2], (base{34, 67, 1}));
  EXPECT_EQ(play1.x, 32);
  EXPECT_EQ(play1.y, 61);
  EXPECT_EQ(enemy[0], (tank{31, 65, 1, 3, 2, 0, 0, 0}));
  EXPECT_EQ(map_down[29][60], kSteel);  // just outside, all four sides
  EXPECT_EQ(map_down[35][60], kSteel);
  EXPECT_EQ(map_down[30][59], kSteel);
  EXPECT_EQ(map_down[30][68], kSteel);

  // At the bottom right corner: the cells on the field come, those beyond are cut off.
  level_reset_for_test();
  const PasteReport cut = clipboard_put(copy, 37, 70);
  EXPECT_TRUE(cut.clipped);
  EXPECT_EQ(map_down[37][70], kRiver);
  EXPECT_EQ(play1.live, 0);  // its centre would be at row 39
  EXPECT_EQ(enemy[0].live, 0);  // column 75
  EXPECT_EQ(jidi[2].live, 0);
  EXPECT_EQ(cut.skipped, (std::vector<std::pair<std::string, int>>{{kRange, 2}, {"敌基地 在场地外", 1}}));
}

TEST_F(Clip, CopyAndPasteKeysAreOneUndoStepEachAndCopyingIsNone) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  scene();
  editor_additions->run_start();
  LevelData original;
  level_capture(original);
  at(10, 20, 7);  // the enemy module: the rectangle copies whatever the module
  press(console, "vssssddddddd");
  EXPECT_EQ(gb_x, 14);
  EXPECT_EQ(gb_y, 27);
  press(console, "y");
  EXPECT_FALSE(additions.bench.any_mode_open());
  EXPECT_EQ(bench().status().message(), "已复制 5 行 8 列，单位 3 个：g 粘贴");
  EXPECT_EQ(bench().history().undo_count(), 0u);
  LevelData now;
  level_capture(now);
  EXPECT_EQ(now, original);
  ASSERT_TRUE(bench().clipboard().copy().has_value());
  EXPECT_EQ(*bench().clipboard().copy(), clipboard_take(10, 20, 14, 27));

  // g shows, g puts: one change, which u takes back whole and Ctrl-R makes again.
  at(30, 50, 7);
  press(console, "g");
  EXPECT_TRUE(additions.bench.any_mode_open());
  EXPECT_NE(bench().status().text().find("粘贴 5x8"), std::string::npos);
  EXPECT_EQ(bench().history().undo_count(), 0u);
  press(console, "g");
  EXPECT_FALSE(additions.bench.any_mode_open());
  EXPECT_EQ(bench().status().message(), "已粘贴 5 行 8 列，单位 1 个；跳过 2 个：1p 已放置，敌基地 已放置");
  EXPECT_EQ(bench().history().undo_count(), 1u);
  EXPECT_EQ(map_down[30][50], kRiver);
  EXPECT_EQ(enemy[0], (tank{31, 55, 1, 3, 2, 0, 0, 0}));
  LevelData pasted;
  level_capture(pasted);
  std::int32_t pasted_units[kRows][kCols];
  std::memcpy(pasted_units, map_mid, sizeof map_mid);
  press(console, "u");
  level_capture(now);
  EXPECT_EQ(now, original);
  press(console, "\x12");
  level_capture(now);
  EXPECT_EQ(now, pasted);

  // x: copies and erases, one change both ways.
  at(10, 20, 1);
  press(console, "vssssdddddddx");
  EXPECT_EQ(bench().status().message(), "已剪切 5 行 8 列，单位 3 个：g 粘贴");
  EXPECT_EQ(bench().history().undo_count(), 2u);
  EXPECT_EQ(play1.live, 0);
  EXPECT_EQ(enemy[3].live, 0);
  EXPECT_EQ(jidi[2].live, 0);
  EXPECT_EQ(play2.live, 1);  // centred outside
  EXPECT_EQ(jidi[0].live, 1);
  EXPECT_EQ(map_down[10][20], kEmpty);
  EXPECT_EQ(map_down[14][27], kEmpty);
  EXPECT_EQ(map_down[10][19], kForest);
  LevelData cut;
  level_capture(cut);
  press(console, "u");
  level_capture(now);
  EXPECT_EQ(now, pasted);
  press(console, "\x12");
  level_capture(now);
  EXPECT_EQ(now, cut);
  // What was cut pastes back where it was: the same field (the enemy in another slot).
  at(10, 20, 1);
  press(console, "gg");
  level_capture(now);
  EXPECT_EQ(std::memcmp(now.map_down, pasted.map_down, sizeof now.map_down), 0);
  EXPECT_EQ(std::memcmp(map_mid, pasted_units, sizeof map_mid), 0);
}

TEST_F(Clip, EscOrVLetThePasteBeAndGTakesTheMarksPlace) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(0, 0, 1);
  press(console, "jvdsy");  // steel at 0,0; a copy of 2 by 2
  EXPECT_FALSE(additions.bench.any_mode_open());
  at(20, 20, 1);
  LevelData before, now;
  level_capture(before);
  // Esc: nothing put, the cursor moved meanwhile stays where it went.
  press(console, "gdd\x1B");
  EXPECT_FALSE(additions.bench.any_mode_open());
  EXPECT_EQ(bench().status().message(), "已取消粘贴");
  EXPECT_EQ(bench().status().text().find("粘贴 2x2"), std::string::npos);
  level_capture(now);
  EXPECT_EQ(now, before);
  EXPECT_EQ(gb_y, 22);
  // v: the outline goes and a corner is marked instead.
  press(console, "gv");
  EXPECT_TRUE(bench().tools().marked());
  EXPECT_FALSE(bench().tools().state().pasting);
  // g while marked: the mark goes and the outline shows; then it puts.
  press(console, "g");
  EXPECT_FALSE(bench().tools().marked());
  EXPECT_TRUE(bench().tools().state().pasting);
  press(console, "g");
  EXPECT_EQ(map_down[20][22], kSteel);
  EXPECT_FALSE(additions.bench.any_mode_open());
  // The copy stays for the next paste.
  at(30, 30, 1);
  press(console, "gg");
  EXPECT_EQ(map_down[30][30], kSteel);
  // In the bottom right corner the outline stays open where the copy runs off the field, and
  // the paste says that it was cut there.
  at(0, 0, 0);
  press(console, "vssddy");  // 3 by 3, the steel in its corner
  at(38, 73, 0);
  press(console, "g");
  EXPECT_EQ(con::screen().line(layout::kFieldTop + 38).substr(147, 7), "＋..|");
  EXPECT_EQ(con::screen().line(layout::kFieldTop + 39).substr(147, 5), "..  |");
  press(console, "g");
  EXPECT_EQ(bench().status().message(), "已粘贴 3 行 3 列，场地外的部分已截去");
  EXPECT_EQ(map_down[38][73], kSteel);
}

// The copy in the state folder: the level opened from the list takes it, and so does a later
// run of the program (a workbench of its own, with nothing copied yet in memory).
TEST_F(Clip, TheCopyPastesIntoALevelOpenedWithOAndIntoTheNextRun) {
  Record r1;
  r1.name = "r1";
  r1.terrain = terrain_line({{0, kBrick}});  // brick at 0,0
  {
    std::ofstream out("map.txt", std::ios::binary);
    out << r1.bytes();
  }
  {
    AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, {}});
    con::ScriptedConsole console;
    editor_additions->run_start();
    enemy[0] = foe(6, 6, 3);
    map_down[5][8] = kForest;
    gengxin_bianji();
    at(5, 5, 0);
    press(console, "vssdddy");
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "state" / "quarvelo" / "copy.txt"));
    press(console, "o\r");  // the only record
    EXPECT_EQ(map_down[0][0], kBrick);
    EXPECT_EQ(enemy[0].live, 0);
    at(20, 40, 0);
    press(console, "gg");
    EXPECT_EQ(enemy[0], (tank{21, 41, 1, 3, 3, 0, 0, 0}));
    EXPECT_EQ(map_down[20][43], kForest);
    EXPECT_EQ(map_down[0][0], kBrick);
    EXPECT_NE(bench().status().text().find("r1 #1"), std::string::npos);
  }
  // The next run: nothing in memory, the file's copy.
  AdditionsInstalled next;
  con::ScriptedConsole console;
  editor_additions->run_start();
  EXPECT_FALSE(bench().clipboard().copy().has_value());
  at(30, 10, 1);
  press(console, "gg");
  EXPECT_EQ(enemy[0], (tank{31, 11, 1, 3, 3, 0, 0, 0}));
  EXPECT_EQ(map_down[30][13], kForest);
  EXPECT_EQ(bench().status().message(), "已粘贴 3 行 4 列，单位 1 个");
}

TEST_F(Clip, AMissingOrDamagedFileIsSaidAndACopyOfTheRunStandsFirst) {
  const std::filesystem::path file = dir_.path() / "state" / "quarvelo" / "copy.txt";
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(5, 5, 1);
  press(console, "g");
  EXPECT_EQ(bench().status().message(), "还没有复制的内容：先用 v 标记矩形，再按 y 复制或 x 剪切");
  EXPECT_FALSE(additions.bench.any_mode_open());
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out << "not a copy\n";
  }
  press(console, "g");
  EXPECT_EQ(bench().status().message(), "保存的复制内容已损坏，无法粘贴：请重新复制");
  // Put right meanwhile, it is read.
  {
    std::ofstream out(file, std::ios::binary);
    out << "quarvelo-copy 1 1 2\n";
  }
  press(console, "g");
  EXPECT_TRUE(additions.bench.any_mode_open());
  press(console, "\x1B");
  // A copy of this run stands before what the file says later.
  press(console, "jvy");
  {
    std::ofstream out(file, std::ios::binary);
    out << "quarvelo-copy 1 3 3\n";
  }
  at(10, 10, 0);
  press(console, "gg");
  EXPECT_EQ(map_down[10][10], kSteel);
  EXPECT_EQ(bench().status().message(), "已粘贴 1 行 1 列");
}

// A state folder that cannot be made: the copy still pastes in this run, and the user is told.
TEST_F(Clip, ACopyThatCannotBeKeptStillPastesForTheRun) {
  {
    std::ofstream out(dir_.path() / "state", std::ios::binary);  // a file where the folder would go
  }
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(5, 5, 2);
  press(console, "jvy");
  EXPECT_EQ(bench().status().message(), "已复制 1 行 1 列：g 粘贴（未能存入状态文件夹，只在本次运行中有效）");
  at(6, 6, 0);
  press(console, "gg");
  EXPECT_EQ(map_down[6][6], kBrick);
}

// The clean-up of the state folder that every editor run starts with takes away the temporary
// file a killed writer of the copy left, but not one whose writer is at work: the writer holds
// copy.lock meanwhile, and lets it go once the copy is in place.
TEST_F(Clip, AnEditorRunsCleanUpLeavesTheCopyBeingWritten) {
  LevelCopy copy;
  copy.rows = 2;
  copy.cols = 3;
  ASSERT_TRUE(level_copy_store(copy));
  const std::filesystem::path lock = level_copy_path().parent_path() / "copy.lock";
  EXPECT_FALSE(recovery_detail::lock_held(lock));
  const std::filesystem::path temporary = level_copy_path().string() + ".12345.tmp";
  { std::ofstream out(temporary, std::ios::binary); }
  ASSERT_TRUE(recovery_detail::hold_lock(lock));  // as the writer holds it
  recovery_clean_temporaries();
  EXPECT_TRUE(std::filesystem::exists(temporary));
  recovery_detail::release_lock(lock);
  recovery_clean_temporaries();
  EXPECT_FALSE(std::filesystem::exists(temporary));
  CopyLoad found = CopyLoad::none;
  EXPECT_EQ(level_copy_load(found), copy);
}

TEST_F(Clip, TheTextReadsBackAndDamageIsDroppedPieceByPiece) {
  scene();
  const LevelCopy copy = clipboard_take(10, 20, 14, 27);
  const std::string text = level_copy_text(copy);
  EXPECT_TRUE(text.starts_with("quarvelo-copy 1 5 8\n0 0 0 0 5 2 1 1\n"));
  ASSERT_TRUE(level_copy_parse(text).has_value());
  EXPECT_EQ(*level_copy_parse(text), copy);
  // CR LF line ends read as LF.
  std::string crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(level_copy_parse(crlf), copy);

  // The lines of the text, to damage one at a time.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 17u);
  auto joined = [](const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
  };
  struct Damage {
    const char* name;
    std::function<void(std::vector<std::string>&)> damage;
    std::function<void(LevelCopy&)> expect;  // what the copy read loses; null: no copy at all
  };
  const Damage cases[] = {
      {"no header", [](auto& ls) { ls[0] = "quarvelo-copy"; }, nullptr},
      {"another format", [](auto& ls) { ls[0] = "quarvelo-replay 1 5 8"; }, nullptr},
      {"a later version", [](auto& ls) { ls[0] = "quarvelo-copy 15 8"; }, nullptr},
      {"a size too large", [](auto& ls) { ls[0] = "quarvelo-copy 1 41 8"; }, nullptr},
      {"a size of nothing", [](auto& ls) { ls[0] = "quarvelo-copy 1 0 8"; }, nullptr},
      {"a size of letters", [](auto& ls) { ls[0] = "quarvelo-copy 1 five 8"; }, nullptr},
      {"1p's line cut short", [](auto& ls) { ls[1] = "0 0 0 0 5 2"; }, [](LevelCopy& c) { c.play1 = tank{}; }},
      {"1p outside the copy", [](auto& ls) { ls[1] = "0 0 0 0 5 5 1 1"; }, [](LevelCopy& c) { c.play1 = tank{}; }},
      {"an enemy with letters", [](auto& ls) { ls[3] = "0 0 0 2 3 1 x 1"; }, [](LevelCopy& c) { c.enemy[0] = tank{}; }},
      {"an enemy facing nowhere", [](auto& ls) { ls[3] = "7 7 7 9 99 1 5 1"; },
       [](LevelCopy& c) { c.enemy[0].dir = 0; }},
      {"an enemy in a later slot moves up", [](auto& ls) { std::swap(ls[3], ls[10]); }, [](LevelCopy&) {}},
      {"a base with a value too large", [](auto& ls) { ls[15] = "4 99999999999 1"; },
       [](LevelCopy& c) { c.jidi[2] = base{}; }},
      {"an unknown terrain code", [](auto& ls) { ls[16].replace(0, 2, " 3"); },
       [](LevelCopy& c) { c.terrain[0][0] = kEmpty; }},
      {"the terrain line cut off", [](auto& ls) { ls[16].resize(ls[16].size() - 4); },
       [](LevelCopy& c) { c.terrain[4][6] = c.terrain[4][7] = kEmpty; }},
      {"no terrain line",
       [](auto& ls) { ls.pop_back(); },
       [](LevelCopy& c) { std::memset(c.terrain, 0, sizeof c.terrain); }},
      {"nothing but the header",
       [](auto& ls) { ls.resize(1); },
       [](LevelCopy& c) {
         const int rows = c.rows, cols = c.cols;
         c = LevelCopy{};
         c.rows = rows;
         c.cols = cols;
       }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    std::vector<std::string> damaged = lines;
    d.damage(damaged);
    const std::optional<LevelCopy> read = level_copy_parse(joined(damaged));
    if (!d.expect) {
      EXPECT_FALSE(read.has_value());
      continue;
    }
    ASSERT_TRUE(read.has_value());
    LevelCopy want = copy;
    d.expect(want);
    EXPECT_EQ(*read, want);
  }
  EXPECT_FALSE(level_copy_parse("").has_value());
}

// The outline of the paste, over the field of a whole run on the scripted console, on the
// editor screen and in the small picture of an 80 x 24 window: it follows the cursor, keeps
// to the empty cells, and goes once the copy is put.
TEST(ClipRun, TheOutlineShowsAtEverySize) {
  for (auto [cols, rows] : {std::pair{176, 44}, std::pair{80, 24}}) {
    const bool small = cols < 176;
    SCOPED_TRACE(small ? "small" : "full");
    ScratchDir dir;
    StateFolder state(dir.path() / "state");
    {
      AdditionsInstalled additions;
      PacedUser user;
      user.cols = cols;
      user.rows = rows;
      user.type("sj");
      user.turns = {"\xE0Mj", "vdds", "y", "ssssddddddd", "g", "d", "g", "p"};
      user.answer("2");
      user.end_input();
      EXPECT_THROW(run_program(), con::ScriptDry);
      // Field row `row` as the screen shows it, from its left border to its right one.
      auto field_row = [&](std::size_t wait, int row) {
        const std::string& line = user.seen.at(wait).at(static_cast<std::size_t>((small ? 4 : layout::kFieldTop) + row));
        return line.substr(0, line.find('|', 1) + 1);
      };
      auto expected = [&](const std::string& cells) {
        return "|" + cells + std::string(static_cast<std::size_t>((small ? 75 : 150) - con::text_width(cells)), ' ') + "|";
      };
      const std::string cursor = small ? "+" : "＋";
      const std::string dot = small ? "." : "..";
      const std::string steel = small ? "#" : "■";
      auto blank = [&](int n) { return std::string(static_cast<std::size_t>(n * (small ? 1 : 2)), ' '); };
      auto dots = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += dot;
        return s;
      };
      // After the copy and the moves: no outline yet.
      EXPECT_EQ(field_row(4, 5), expected(blank(9) + cursor));
      EXPECT_EQ(field_row(4, 6), expected(""));
      // g: rows 5 and 6 by columns 9 to 11, the cursor in its top-left corner.
      EXPECT_EQ(field_row(5, 5), expected(blank(9) + cursor + dots(2)));
      EXPECT_EQ(field_row(5, 6), expected(blank(9) + dots(3)));
      EXPECT_EQ(field_row(5, 7), expected(""));
      EXPECT_EQ(field_row(5, 0), expected(steel));
      bool said = false;
      // The size, on the status line: among the counts where they fit, in the message always.
      for (const std::string& line : user.seen.at(5))
        said = said || line.find(small ? "粘贴 2 行 3 列，左上角在光标处" : "粘贴 2x3") != std::string::npos;
      EXPECT_TRUE(said);
      // One column right, the outline follows.
      EXPECT_EQ(field_row(6, 5), expected(blank(10) + cursor + dots(2)));
      EXPECT_EQ(field_row(6, 6), expected(blank(10) + dots(3)));
      // Put: the steel at its corner, under the cursor, shows once the cursor leaves; no outline.
      EXPECT_EQ(field_row(7, 5), expected(blank(10) + cursor));
      EXPECT_EQ(field_row(7, 6), expected(""));
      EXPECT_EQ(map_down[5][10], kSteel);
    }
  }
}

}  // namespace
