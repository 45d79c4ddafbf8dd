// Replays: the play's keys, the text format both ways and its faults by line and column, and a
// recorded play of a level of our own whose outcome, end step and final state are pinned.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/replay.h"
#include "game/sim.h"
#include "level/level_data.h"
#include "workbench/play.h"

namespace {

using namespace game;

TEST(PlayKey, EachKeyOfThePlay) {
  struct Case {
    int key;
    bool arrow;
    std::optional<Action> action;
  };
  const Case cases[] = {
      {'w', false, Action::p1_up},      {'A', false, Action::p1_left},   {'s', false, Action::p1_down},
      {'d', false, Action::p1_right},   {'j', false, Action::p1_fire},   {'J', false, Action::p1_fire},
      {'H', true, Action::p2_up},       {'P', true, Action::p2_down},    {'K', true, Action::p2_left},
      {'M', true, Action::p2_right},    {0x0D, false, Action::p2_fire},  {'0', false, Action::p2_fire},
      {' ', false, Action::pause},      {0x1B, false, Action::end},      {'q', false, Action::end},
      {'Q', false, Action::end},        {'H', false, std::nullopt},      {'w', true, std::nullopt},
      {'k', false, std::nullopt},       {'1', false, std::nullopt},      {'G', true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(play_key(c.key, c.arrow), c.action) << c.key << " arrow " << c.arrow;

  StepInput in;
  apply_action(in, *play_key('a'));
  apply_action(in, *play_key('j'));
  apply_action(in, *play_key('M', true));
  apply_action(in, Action::pause);
  EXPECT_EQ(in.player[0], (PlayerInput{kLeft, true}));
  EXPECT_EQ(in.player[1], (PlayerInput{kRight, false}));
}

TEST(ReplayText, RoundTrip) {
  const std::string text =
      "quarvelo-replay 1\n"
      "1 1p-up\n"
      "1 1p-fire\n"
      "1 2p-down\n"
      "3 2p-fire\n"
      "3 2p-left\n"
      "9 1p-right\n"
      "12 end\n";
  Replay r;
  ReplayError e;
  ASSERT_TRUE(replay_parse(text, r, e)) << e.line << ":" << e.column << " " << replay_fault_text(e);
  EXPECT_EQ(r.end_step, 12);
  ASSERT_EQ(r.entries.size(), 6u);
  EXPECT_EQ(r.entries[4], (ReplayEntry{3, Action::p2_left}));
  EXPECT_EQ(replay_text(r), text);

  // What the reader lets pass that the writer never writes.
  Replay loose;
  ASSERT_TRUE(replay_parse("quarvelo-replay 1\r\n# a comment\r\n\r\n2\t 1p-left \r\n5 end", loose, e)) << replay_fault_text(e);
  EXPECT_EQ(loose.entries, (std::vector<ReplayEntry>{{2, Action::p1_left}}));
  EXPECT_EQ(loose.end_step, 5);

  // A recorder's inputs, step by step, back the same.
  Replay rec;
  StepInput a;
  a.player[0] = {kDown, true};
  a.player[1] = {kNoDir, true};
  replay_record(rec, 4, a);
  replay_record(rec, 5, StepInput{});
  rec.end_step = 5;
  Replay back;
  ASSERT_TRUE(replay_parse(replay_text(rec), back, e));
  EXPECT_EQ(back, rec);
  EXPECT_EQ(replay_text(rec), "quarvelo-replay 1\n4 1p-down\n4 1p-fire\n4 2p-fire\n5 end\n");
}

// Version 2 says the level it was recorded on; a recording cut off before its end line plays to
// its last input. Version 1 is read as it always was, and written for a replay without a level.
TEST(ReplayText, Version2SaysItsLevel) {
  Replay r;
  r.level = ReplayLevel{"levels dir/map.txt", 3, "第三关 x", 0x0123456789abcdefull};
  r.entries = {{2, Action::p1_up}, {2, Action::p2_fire}, {7, Action::p1_left}};
  r.end_step = 9;
  const std::string text = replay_text(r);
  EXPECT_EQ(text,
            "quarvelo-replay 2\n"
            "level-file levels dir/map.txt\n"
            "level-record 3\n"
            "level-name 第三关 x\n"
            "level-digest 0123456789abcdef\n"
            "2 1p-up\n2 2p-fire\n7 1p-left\n9 end\n");
  EXPECT_EQ(replay_head(r) + replay_entry_lines(r, 0) + replay_end_line(9), text);
  EXPECT_EQ(replay_entry_lines(r, 2), "7 1p-left\n");
  Replay back;
  ReplayError e;
  ASSERT_TRUE(replay_parse(text, back, e)) << e.line << ":" << e.column << " " << replay_fault_text(e);
  EXPECT_EQ(back, r);

  // In any order, with comments between; cut off after its last input.
  ASSERT_TRUE(replay_parse("quarvelo-replay 2\r\nlevel-digest FFFFFFFFFFFFFFFF\r\n# x\r\nlevel-name \r\n"
                           "level-record 12\r\nlevel-file m\r\n4 1p-fire\r\n6 2p-up\r\n",
                           back, e))
      << replay_fault_text(e);
  ASSERT_TRUE(back.level);
  EXPECT_EQ(*back.level, (ReplayLevel{"m", 12, "", 0xFFFFFFFFFFFFFFFFull}));
  EXPECT_TRUE(back.cut_off);
  EXPECT_EQ(back.end_step, 6);
  EXPECT_EQ(back.entries.size(), 2u);

  // Version 1, without a level, both ways.
  Replay old;
  old.entries = {{1, Action::p1_down}};
  old.end_step = 3;
  EXPECT_EQ(replay_text(old), "quarvelo-replay 1\n1 1p-down\n3 end\n");
  ASSERT_TRUE(replay_parse(replay_text(old), back, e));
  EXPECT_EQ(back, old);
  EXPECT_FALSE(back.level);

  EXPECT_EQ(replay_digest_text(replay_digest("")), "cbf29ce484222325");  // FNV-1a's start
  EXPECT_EQ(replay_digest_text(replay_digest("a")), "af63dc4c8601ec8c");
}

TEST(ReplayText, FaultsByLineAndColumn) {
  struct Case {
    const char* text;
    std::int64_t line, column;
    const char* message;
  };
  const Case cases[] = {
      {"", 1, 1, "不是回放文件：第一行应为 “quarvelo-replay 2”"},
      {"quarvelo-replay\n1 end\n", 1, 1, "不是回放文件：第一行应为 “quarvelo-replay 2”"},
      {"quarvelo-replay 3\n1 end\n", 1, 17, "不支持的回放版本：3"},
      // Version 1 knows no level lines.
      {"quarvelo-replay 1\nlevel-record 3\n1 end\n", 2, 1, "应为步数（非负整数）"},
      {"quarvelo-replay 1\nx 1p-up\n", 2, 1, "应为步数（非负整数）"},
      {"quarvelo-replay 1\n-1 1p-up\n", 2, 1, "应为步数（非负整数）"},
      {"quarvelo-replay 1\n3x 1p-up\n", 2, 2, "步数后应为空格"},
      {"quarvelo-replay 1\n2147483648 end\n", 2, 1, "步数太大（最大 2147483647）"},
      {"quarvelo-replay 1\n3\n", 2, 2, "步数后缺少输入"},
      {"quarvelo-replay 1\n3  1p-jump\n", 2, 4, "未知的输入：1p-jump"},
      {"quarvelo-replay 1\n3 pause\n", 2, 3, "未知的输入：pause"},
      {"quarvelo-replay 1\n3 1p-up x\n", 2, 9, "输入后有多余的内容"},
      {"quarvelo-replay 1\n0 1p-up\n", 2, 1, "输入的步数从 1 开始"},
      {"quarvelo-replay 1\n5 1p-up\n4 1p-up\n", 3, 1, "步数小于上一行的 5"},
      {"quarvelo-replay 1\n5 1p-up\n4 end\n", 3, 1, "步数小于上一行的 5"},
      {"quarvelo-replay 1\n5 2p-fire\n5 1p-up\n5 2p-fire\n", 4, 3, "同一步中重复的输入"},
      {"quarvelo-replay 1\n5 2p-up\n5 1p-up\n5 2p-left\n", 4, 3, "同一步中 2p 已有方向"},
      {"quarvelo-replay 1\n5 end\n6 1p-up\n", 3, 1, "end 之后还有输入"},
      {"quarvelo-replay 1\n5 1p-up\n", 3, 1, "回放缺少最后的 “步数 end” 行"},
      // Version 2: the level's four lines, each once, before the first input.
      {"quarvelo-replay 2\nlevel-file a\nlevel-record 1\nlevel-name n\n1 end\n", 5, 1, "输入之前缺少 level-digest 行"},
      {"quarvelo-replay 2\nlevel-file a\nlevel-record 1\nlevel-name n\n", 5, 1, "输入之前缺少 level-digest 行"},
      {"quarvelo-replay 2\nlevel-file a\nlevel-file b\n", 3, 1, "重复的 level-file 行"},
      {"quarvelo-replay 2\nlevel-record 0\n", 2, 14, "level-record 应为关卡的序号（正整数）"},
      {"quarvelo-replay 2\nlevel-record 3x\n", 2, 14, "level-record 应为关卡的序号（正整数）"},
      {"quarvelo-replay 2\nlevel-digest 12345\n", 2, 14, "level-digest 应为 16 位十六进制数"},
      {"quarvelo-replay 2\nlevel-digest 0123456789abcdeg\n", 2, 14, "level-digest 应为 16 位十六进制数"},
      {"quarvelo-replay 2\nlevel-file a\x1b[2Jb\n", 2, 13, "level-file 中不能有控制字节"},
      {"quarvelo-replay 2\nlevel-name \tx\n", 2, 12, "level-name 中不能有控制字节"},
      {"quarvelo-replay 2\nlevel-size 3\n", 2, 1,
       "应为步数（非负整数）或关卡行（level-file、level-record、level-name、level-digest）"},
  };
  for (const Case& c : cases) {
    Replay r;
    ReplayError e;
    EXPECT_FALSE(replay_parse(c.text, r, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
    EXPECT_EQ(replay_fault_text(e), c.message) << c.text;
  }
}

tank at(int row, int col, int life, int dir = 0) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

// A level of our own: both players at the bottom with their bases, a brick wall across the
// middle with a steel gate, a river and a forest, three enemies and the enemy base at the top.
LevelData battle_level() {
  LevelData l;
  l.play1 = at(34, 20, 5);
  l.play2 = at(34, 54, 5);
  l.enemy[0] = at(6, 10, 3, kDown);
  l.enemy[1] = at(6, 37, 3, kLeft);
  l.enemy[2] = at(6, 64, 3, kDown);
  l.jidi[0] = base{38, 30, 1};
  l.jidi[1] = base{38, 44, 1};
  l.jidi[2] = base{1, 37, 1};
  for (int c = 0; c < kCols; ++c) l.map_down[18][c] = c >= 34 && c <= 40 ? kSteel : kBrick;
  for (int c = 5; c < 30; ++c) l.map_down[24][c] = kRiver;
  for (int r = 26; r < 30; ++r)
    for (int c = 45; c < 60; ++c) l.map_down[r][c] = kForest;
  return l;
}

// The players' inputs for a step: 1p walks up and fires, 2p sweeps left and right and fires,
// each in a rhythm of its own.
StepInput scripted(std::int64_t step) {
  StepInput in;
  in.player[0].dir = step % 30 < 24 ? kUp : (step / 30) % 2 ? kLeft : kRight;
  in.player[0].fire = step % 3 == 0;
  in.player[1].dir = step % 40 < 8 ? kUp : (step / 40) % 2 ? kRight : kLeft;
  in.player[1].fire = step % 2 == 0;
  return in;
}

TEST(ReplayRun, ARecordedPlayEndsTheSameWithItsStatePinned) {
  // The play as it was recorded, step by step, until it is decided.
  Game live = game_start(battle_level());
  ASSERT_TRUE(game_playable(live));
  Replay rec;
  while (live.outcome == Outcome::running && live.step < 6000) {
    const StepInput in = scripted(live.step + 1);
    replay_record(rec, static_cast<std::int32_t>(live.step + 1), in);
    game_step(live, in);
  }
  rec.end_step = static_cast<std::int32_t>(live.step);

  // Pinned: a change to any rule or to the order of the draws shows here.
  EXPECT_EQ(live.outcome, Outcome::won);
  EXPECT_EQ(live.step, 416);
  EXPECT_EQ(game_digest_text(live), "aee6d71e27d5ee12");
  EXPECT_EQ(play_summary_text(live), "1p 4 命，2p 3 命，敌人 1");
  EXPECT_EQ(play_summary_text(game_start(LevelData{})), "1p 无，2p 无，敌人 0");
  EXPECT_FALSE(live.bases[2].alive);
  EXPECT_TRUE(live.bases[0].alive && live.bases[1].alive);

  // Its text, read back and run afresh: the same end.
  Replay back;
  ReplayError e;
  ASSERT_TRUE(replay_parse(replay_text(rec), back, e)) << e.line << ":" << e.column << " " << replay_fault_text(e);
  Game again = game_start(battle_level());
  const ReplayResult result = replay_run(again, back);
  EXPECT_EQ(result.outcome, live.outcome);
  EXPECT_EQ(result.end_step, live.step);
  EXPECT_EQ(result.digest, game_digest(live));
}

TEST(ReplayRun, StopsAtItsEndOrAtTheDecision) {
  Replay r;
  ReplayError e;
  ASSERT_TRUE(replay_parse("quarvelo-replay 1\n1 1p-up\n2 1p-up\n3 1p-up\n30 end\n", r, e));
  LevelData l;
  l.play1 = at(20, 20, 5);  // a free drive: only the end stops it
  Game g = game_start(l);
  ReplayResult result = replay_run(g, r);
  EXPECT_EQ(result.outcome, Outcome::running);
  EXPECT_EQ(result.end_step, 30);
  EXPECT_EQ(g.tanks[0].row, 18);  // stepped at steps 1 and 3

  // An enemy base straight above: decided long before the replay's end.
  l.jidi[2] = base{5, 20, 1};
  ASSERT_TRUE(replay_parse("quarvelo-replay 1\n1 1p-fire\n1000 end\n", r, e));
  g = game_start(l);
  result = replay_run(g, r);
  EXPECT_EQ(result.outcome, Outcome::won);
  EXPECT_EQ(result.end_step, 7);  // the shell from row 18: rows 16, 14, …, 6, then 5
}

}  // namespace
