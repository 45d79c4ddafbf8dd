// The playability check in the program's words: each finding's sentence and diagnostic line,
// the notice t gives before it plays a level with a warning, and the mark of the editor's level
// list.
#include "level_setup.h"
#include "workbench/playable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "console/screen.h"
#include "level/layout.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "state_folder.h"

namespace {

using game::Finding;
using game::ReachFinding;

TEST(PlayableWords, EachFindingNamesItsUnitAndCell) {
  struct Case {
    ReachFinding finding;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{Finding::no_player, 0, 0, 0}, "没有玩家坦克，无法游戏"},
      {{Finding::player_no_target, 1, 30, 37}, "2p (30,37) 到不了任何能打到敌人或敌基地的位置"},
      {{Finding::enemy_base_unhittable, 2, 3, 60}, "敌基地 (3,60) 没有玩家坦克能打到"},
      {{Finding::enemy_stuck, 2, 5, 10}, "敌人 1 (5,10) 被围住了，永远无法移动"},
      {{Finding::enemy_unhittable, 11, 38, 73}, "敌人 10 (38,73) 没有玩家坦克能打到，敌基地也打不到：这一关无法取胜"},
      {{Finding::player_base_safe, 0, 39, 0}, "1p基地 (39,0) 没有敌人能打到：这一关不会因它被毁而失败"},
  };
  for (const Case& c : cases) EXPECT_EQ(finding_text(c.finding), c.text);
  EXPECT_EQ(finding_diagnostic("map.txt", 19, {Finding::enemy_stuck, 3, 5, 10}),
            "map.txt:19:1: 警告：敌人 2 (5,10) 被围住了，永远无法移动");
  EXPECT_EQ(finding_diagnostic("a b.txt", 2, {Finding::player_base_safe, 1, 20, 70}),
            "a b.txt:2:1: 注意：2p基地 (20,70) 没有敌人能打到：这一关不会因它被毁而失败");
}

TEST(PlayableWords, TheMarkIsForWarningsNotNotes) {
  game::ReachReport r;
  EXPECT_EQ(playable_mark(r), "");
  r.findings[r.count++] = {Finding::player_base_safe, 0, 38, 37};
  EXPECT_EQ(playable_mark(r), "");
  r.findings[r.count++] = {Finding::enemy_stuck, 2, 5, 10};
  EXPECT_EQ(playable_mark(r), "有警告");
}

// A level that breaks the placing rules is judged by nothing: it is not opened or played.
TEST(PlayableWords, NoReportForALevelThePlacingRulesRefuse) {
  LevelData lv;
  lv.play1 = tank{0, 0, 1, 5, 0, 0, 0, 0};
  EXPECT_EQ(playable_report(lv).count, 0);
  lv.play1.x = 20;
  lv.play1.y = 20;
  lv.enemy[0] = tank{5, 10, 1, 3, 0, 0, 0, 0};
  EXPECT_EQ(playable_report(lv).count, 0);
}

// 1p walled in by steel with an enemy outside: t says why it cannot win, and plays on the t
// after; once the level changes, the next t says it again.
TEST(PlayNotice, TheFirstTSaysTheWarningTheSecondPlays) {
  AdditionsInstalled added;
  con::ScriptedConsole console;
  editor_additions->run_start();
  play1 = tank{30, 37, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{5, 10, 1, 3, 0, 0, 0, 0};
  steel_ring(26, 32, 34, 42);
  auto status = [] { return con::screen().line(layout::kStatusLine); };
  const std::string notice = "再按 t 仍然试玩：1p (30,37) 到不了任何能打到敌人或敌基地的位置";

  press(console, "t");
  EXPECT_FALSE(bench().any_mode_open());
  EXPECT_NE(status().find(notice), std::string::npos) << status();
  press(console, "d");  // the cursor moves; the level stays the same
  press(console, "t");
  ASSERT_TRUE(bench().any_mode_open());
  EXPECT_TRUE(bench().top()->owns_frames());
  press(console, "\x1b");
  EXPECT_FALSE(bench().any_mode_open());
  press(console, "t");  // still the level the notice was for
  EXPECT_TRUE(bench().any_mode_open());
  press(console, "\x1b");

  // A second enemy boxed in: another level, and the notice again, with the count of the rest.
  enemy[1] = tank{5, 40, 1, 3, 0, 0, 0, 0};
  for (int c = 38; c <= 42; ++c) map_down[3][c] = map_down[7][c] = kSteel;
  for (int r = 3; r <= 7; ++r) map_down[r][38] = map_down[r][42] = kSteel;
  map_down[7][39] = map_down[7][41] = kSteel;
  press(console, "t");
  EXPECT_FALSE(bench().any_mode_open());
  EXPECT_NE(status().find(notice + "（另有 1 条警告）"), std::string::npos) << status();

  // Out of a box of brick, 1p can hit the enemy: t plays at once.
  enemy[1].live = 0;
  for (int c = 33; c <= 41; ++c) map_down[26][c] = kBrick;
  press(console, "t");
  EXPECT_TRUE(bench().any_mode_open());
  press(console, "\x1b");
}


// The editor's list marks the records with a warning, as quarvelo list does.
TEST(PlayableList, TheEditorsListMarksLevelsWithWarnings) {
  ScratchDir dir;
  StateFolder state(dir.path() / "state");
  Record good;
  good.name = "good";
  good.tanks[0] = "0 0 0 0 5 30 37 1\r\n";  // 1p
  good.tanks[2] = "0 0 0 0 3 5 10 1\r\n";   // an enemy
  Record empty;
  empty.name = "empty";
  write_file("map.txt", good.bytes() + empty.bytes());
  {
    AdditionsInstalled added(WorkbenchOptions{"map.txt", true, ColourMode::never, {}});
    con::ScriptedConsole console;
    editor_additions->run_start();
    press(console, "o");
    int rows = 0;
    for (int r = 0; r < layout::kFullRows; ++r) {
      const std::string line = con::screen().line(r);
      if (line.find("     1  good") != std::string::npos) {
        ++rows;
        EXPECT_EQ(line.find("有警告"), std::string::npos) << line;
      }
      if (line.find("     2  empty") != std::string::npos) {
        ++rows;
        EXPECT_NE(line.find("有警告"), std::string::npos) << line;
      }
    }
    EXPECT_EQ(rows, 2);
  }
}

}  // namespace
