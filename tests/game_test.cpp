// The game's rules on the simulation alone: a level built here, steps with the inputs of each,
// and the state read back (tanks, shells, terrain, bases, the outcome, the generator, the cells
// as a renderer sees them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sim.h"
#include "level/level_data.h"

namespace {

using namespace game;

tank at(int row, int col, int life, int dir = 0) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

// 1p alone in an empty field at row 20, column 20, facing up: its body rows 19..21, its barrel
// at (18, 20). Nothing else, so nothing draws from the generator.
LevelData lone_player() {
  LevelData level;
  level.play1 = at(20, 20, 5);
  return level;
}

StepInput held(int player, int dir, bool fire = false) {
  StepInput in;
  in.player[player].dir = dir;
  in.player[player].fire = fire;
  return in;
}

StepInput firing(int player) { return held(player, kNoDir, true); }

void run(Game& g, int steps, const StepInput& in = {}) {
  for (int i = 0; i < steps; ++i) game_step(g, in);
}

void put_shell(Game& g, int slot, int row, int col, int dir) { g.shells[slot] = Shell{row, col, dir, true}; }

TEST(GameStart, TheLevelAsTheEditorShowsIt) {
  LevelData level = lone_player();
  for (auto& row : level.map_down)
    for (auto& cell : row) cell = kBrick;
  level.enemy[3] = at(10, 40, 3, 2);
  level.enemy[4] = at(30, 60, 3, 9);  // a facing outside 0..3
  level.enemy[5] = at(30, 10, 0, 1);  // no life left
  level.jidi[0] = base{20, 21, 1};    // under 1p's body
  level.jidi[1] = base{5, 5, 1};
  level.jidi[2] = base{5, 5, 1};  // on base 1's cell: base 1 is off the level
  const Game g = game_start(level);
  EXPECT_EQ(g.terrain[18][20], kEmpty);  // the player's barrel, drawn above
  EXPECT_EQ(g.terrain[19][19], kEmpty);
  EXPECT_EQ(g.terrain[17][20], kBrick);
  EXPECT_EQ(g.terrain[10][38], kEmpty);  // enemy 3's barrel on its left
  EXPECT_EQ(g.tanks[0].dir, kUp);
  EXPECT_TRUE(g.tanks[0].alive);
  EXPECT_FALSE(g.tanks[1].alive);
  EXPECT_EQ(g.tanks[kPlayers + 3].dir, kLeft);
  EXPECT_EQ(g.tanks[kPlayers + 4].dir, kDown);
  EXPECT_FALSE(g.tanks[kPlayers + 5].alive);
  EXPECT_EQ(g.tanks[kPlayers + 3].side, kEnemySide);
  EXPECT_FALSE(g.bases[0].present);
  EXPECT_FALSE(g.bases[1].present);
  EXPECT_TRUE(g.bases[2].alive);
  EXPECT_TRUE(game_playable(g));
  EXPECT_EQ(enemies_left(g), 2);
  EXPECT_FALSE(game_playable(game_start(LevelData{})));
}

TEST(GameRand, TheRuntimesSequenceFromOne) {
  Game g = game_start(lone_player());
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(game_rand(g));
  EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(GameMove, PlayersTurnAtOnceAndStepEveryOtherStepWhileHeld) {
  Game g = game_start(lone_player());
  run(g, 6, held(0, kUp));  // facing up already: steps 1, 3, 5
  EXPECT_EQ(g.tanks[0].row, 17);
  game_step(g, held(0, kLeft));  // turns, no step
  EXPECT_EQ(g.tanks[0].dir, kLeft);
  EXPECT_EQ(g.tanks[0].col, 20);
  run(g, 4, held(0, kLeft));  // counts 2..5: steps on 3 and 5
  EXPECT_EQ(g.tanks[0].col, 18);
  game_step(g, {});
  game_step(g, held(0, kLeft));  // a fresh press of the facing steps at once
  EXPECT_EQ(g.tanks[0].col, 17);
  game_step(g, held(0, kLeft));
  EXPECT_EQ(g.tanks[0].col, 17);
}

// A step up of 1p at (20, 20) against what lies in a cell of the new body.
struct StepCase {
  const char* name;
  int terrain;        // at (18, 21), beside the barrel
  bool base = false;  // a base there instead
  bool tank = false;  // 2p's body there instead
  bool moves = false;
};

class GameStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(GameStep, AgainstWhatIsAhead) {
  const StepCase& c = GetParam();
  LevelData level = lone_player();
  level.map_down[18][21] = c.terrain;
  if (c.base) level.jidi[1] = base{18, 21, 1};
  if (c.tank) level.play2 = at(17, 22, 5);
  Game g = game_start(level);
  game_step(g, held(0, kUp));
  EXPECT_EQ(g.tanks[0].row, c.moves ? 19 : 20);
}

INSTANTIATE_TEST_SUITE_P(Rules, GameStep,
                         ::testing::Values(StepCase{"empty", kEmpty, false, false, true},
                                           StepCase{"forest", kForest, false, false, true},
                                           StepCase{"steel", kSteel},
                                           StepCase{"brick", kBrick},
                                           StepCase{"river", kRiver},
                                           StepCase{"base", kEmpty, true},
                                           StepCase{"tank", kEmpty, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameStep, TheFieldsEdgeStopsTheBodyNotTheBarrel) {
  LevelData level;
  level.play1 = at(2, 1, 5);
  Game g = game_start(level);
  game_step(g, held(0, kUp));
  EXPECT_EQ(g.tanks[0].row, 1);  // its barrel is past the edge now
  game_step(g, held(0, kUp));
  game_step(g, held(0, kUp));
  EXPECT_EQ(g.tanks[0].row, 1);
  game_step(g, held(0, kLeft));
  run(g, 4, held(0, kLeft));
  EXPECT_EQ(g.tanks[0].col, 1);
  game_step(g, held(0, kUp, true));  // turns and fires: the shell ends at the edge at once
  EXPECT_FALSE(g.shells[0].live);

  // A record's tank far off the field (the reader warns of it) plays but never finds room.
  level.play2 = at(INT32_MAX, INT32_MIN, 5);
  g = game_start(level);
  run(g, 3, held(1, kDown, true));
  EXPECT_EQ(g.tanks[1].row, INT32_MAX);
  EXPECT_FALSE(g.shells[1].live);
}

// 1p fires up from (20, 20): the shell starts at row 18 and is at row 16 after that step, then
// enters rows 15 and 14 in the next; the terrain is at row 14, bricks on either side of it.
struct ShellCase {
  const char* name;
  int terrain;
  bool passes;
  int left_after, mid_after, right_after;  // columns 19, 20, 21 of row 14 after
};

class GameShell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(GameShell, AgainstTerrain) {
  const ShellCase& c = GetParam();
  LevelData level = lone_player();
  level.map_down[14][18] = kBrick;
  level.map_down[14][19] = kBrick;
  level.map_down[14][20] = c.terrain;
  level.map_down[14][21] = kBrick;
  level.map_down[14][22] = kBrick;
  Game g = game_start(level);
  game_step(g, firing(0));
  ASSERT_TRUE(g.shells[0].live);
  EXPECT_EQ(g.shells[0].row, 16);
  game_step(g, {});
  EXPECT_EQ(g.shells[0].live, c.passes);
  if (c.passes) {
    EXPECT_EQ(g.shells[0].row, 14);
  }
  EXPECT_EQ(g.terrain[14][19], c.left_after);
  EXPECT_EQ(g.terrain[14][20], c.mid_after);
  EXPECT_EQ(g.terrain[14][21], c.right_after);
  EXPECT_EQ(g.terrain[14][18], kBrick);  // three across, no more
  EXPECT_EQ(g.terrain[14][22], kBrick);
}

INSTANTIATE_TEST_SUITE_P(Rules, GameShell,
                         ::testing::Values(ShellCase{"empty", kEmpty, true, kBrick, kEmpty, kBrick},
                                           ShellCase{"steel", kSteel, false, kBrick, kSteel, kBrick},
                                           ShellCase{"brick", kBrick, false, kEmpty, kEmpty, kEmpty},
                                           ShellCase{"river", kRiver, true, kBrick, kRiver, kBrick},
                                           ShellCase{"forest", kForest, true, kBrick, kForest, kBrick}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameShell, BrickBreaksAcrossASidewaysFlightAndSteelBesideStays) {
  LevelData level = lone_player();
  level.map_down[19][15] = kSteel;
  level.map_down[20][15] = kBrick;
  level.map_down[21][15] = kBrick;
  level.map_down[22][15] = kBrick;
  Game g = game_start(level);
  game_step(g, held(0, kLeft, true));  // turns, then fires left from (20, 18)
  run(g, 2);
  EXPECT_FALSE(g.shells[0].live);
  EXPECT_EQ(g.terrain[19][15], kSteel);
  EXPECT_EQ(g.terrain[20][15], kEmpty);
  EXPECT_EQ(g.terrain[21][15], kEmpty);
  EXPECT_EQ(g.terrain[22][15], kBrick);
}

TEST(GameShell, OneInFlightPerTankAndTheEdgeEndsIt) {
  Game g = game_start(lone_player());
  game_step(g, firing(0));
  run(g, 8, firing(0));  // still the first shell: rows 16, 14, …, 0
  ASSERT_TRUE(g.shells[0].live);
  EXPECT_EQ(g.shells[0].row, 0);
  game_step(g, {});
  EXPECT_FALSE(g.shells[0].live);
  game_step(g, firing(0));
  EXPECT_EQ(g.shells[0].row, 16);
}

TEST(GameShell, ShellsThatMeetAreBothGone) {
  // Head on across a cell boundary, and across each other's path.
  LevelData level = lone_player();
  level.play2 = at(30, 60, 5);
  Game g = game_start(level);
  put_shell(g, 0, 10, 10, kUp);
  put_shell(g, 1, 9, 10, kDown);
  game_step(g, {});
  EXPECT_FALSE(g.shells[0].live);
  EXPECT_FALSE(g.shells[1].live);

  put_shell(g, 0, 10, 30, kRight);  // reaches (10, 32) in the second move
  put_shell(g, 1, 8, 32, kDown);    // reaches it in its second move, after shell 0
  game_step(g, {});
  EXPECT_FALSE(g.shells[0].live);
  EXPECT_FALSE(g.shells[1].live);

  put_shell(g, 0, 10, 50, kRight);  // passes (10, 51) a step before shell 1 comes to it
  put_shell(g, 1, 7, 51, kDown);
  game_step(g, {});
  EXPECT_TRUE(g.shells[0].live);
  EXPECT_TRUE(g.shells[1].live);
}

// A shell that flies into a tank or a base, by whose it is.
struct HitCase {
  const char* name;
  int shooter;  // slot
  bool at_base;
  int target;   // tank slot, or base index
  bool harms;
};

class GameHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(GameHit, StopsAndHarmsOnlyTheOtherSide) {
  const HitCase& c = GetParam();
  LevelData level;
  level.play1 = at(20, 10, 5);
  level.play2 = at(20, 40, 5);
  level.enemy[0] = at(5, 60, 3, kUp);
  level.jidi[0] = base{30, 10, 1};
  level.jidi[2] = base{30, 40, 1};
  Game g = game_start(level);
  const int row = c.at_base ? 30 : g.tanks[c.target].row;
  const int col = c.at_base ? g.bases[c.target].col : g.tanks[c.target].col;
  put_shell(g, c.shooter, row - 4, col, kDown);  // enters the tank's body or the base on the second step
  game_step(g, {});
  game_step(g, {});
  EXPECT_FALSE(g.shells[c.shooter].live);
  if (c.at_base) {
    EXPECT_EQ(g.bases[c.target].alive, !c.harms);
  } else {
    EXPECT_EQ(g.tanks[c.target].lives, c.target < kPlayers ? (c.harms ? 4 : 5) : (c.harms ? 2 : 3));
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, GameHit,
                         ::testing::Values(HitCase{"player_on_enemy", 0, false, kPlayers, true},
                                           HitCase{"player_on_other_player", 0, false, 1, false},
                                           HitCase{"enemy_on_player", kPlayers, false, 1, true},
                                           HitCase{"player_on_own_base", 1, true, 0, false},
                                           HitCase{"enemy_on_player_base", kPlayers, true, 0, true},
                                           HitCase{"enemy_on_own_base", kPlayers, true, 2, false},
                                           HitCase{"player_on_enemy_base", 0, true, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameHit, ATankSteppingOntoAShellIsHit) {
  LevelData level = lone_player();
  level.enemy[0] = at(5, 60, 3, kUp);
  Game g = game_start(level);
  put_shell(g, kPlayers, 18, 21, kRight);  // would fly right, away from 1p
  game_step(g, held(0, kUp));
  EXPECT_EQ(g.tanks[0].row, 19);
  EXPECT_FALSE(g.shells[kPlayers].live);
  EXPECT_EQ(g.tanks[0].lives, 4);
}

TEST(GameHit, LivesRunOutAndTheTankIsGone) {
  LevelData level = lone_player();
  level.play2 = at(20, 60, 1);
  level.enemy[0] = at(5, 40, 3, kUp);
  Game g = game_start(level);
  put_shell(g, kPlayers, 17, 60, kDown);
  game_step(g, {});
  EXPECT_FALSE(g.tanks[1].alive);
  EXPECT_EQ(g.tanks[1].lives, 0);
  EXPECT_EQ(game_cell(g, 20, 60).kind, CellKind::terrain);  // its body is off the field
  put_shell(g, kPlayers, 17, 60, kDown);  // passes where it stood
  game_step(g, {});
  EXPECT_TRUE(g.shells[kPlayers].live);
  EXPECT_EQ(g.outcome, Outcome::running);  // 1p is left
}

// Each way to win and to lose, and the levels that never end by themselves.
struct EndCase {
  const char* name;
  bool two_players, enemy_tank, enemy_base, player_base;
  int shooter, row, col;  // a shell placed flying down, two rows above what it ends
  Outcome outcome;
  EndReason reason;
  int player_base_index = 1;
};

class GameEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(GameEnd, DecidedAfterTheStep) {
  const EndCase& c = GetParam();
  LevelData level;
  level.play1 = at(20, 10, 1);
  if (c.two_players) level.play2 = at(20, 30, 1);
  if (c.enemy_tank) level.enemy[9] = at(10, 50, 1, kUp);
  if (c.enemy_base) level.jidi[2] = base{30, 50, 1};
  if (c.player_base) level.jidi[c.player_base_index] = base{30, 70, 1};
  Game g = game_start(level);
  if (c.shooter >= 0) put_shell(g, c.shooter, c.row - 2, c.col, kDown);
  game_step(g, {});
  EXPECT_EQ(g.outcome, c.outcome);
  EXPECT_EQ(game_end_reason(g), c.reason);
  EXPECT_EQ(game_free_drive(g), !c.enemy_tank && !c.enemy_base);
  if (c.outcome != Outcome::running) {
    const Game decided = g;
    game_step(g, held(0, kUp, true));  // a decided game stands still
    EXPECT_EQ(game_digest(g), game_digest(decided));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GameEnd,
    ::testing::Values(
        EndCase{"won_last_enemy_gone", true, true, false, false, 0, 9, 50, Outcome::won, EndReason::enemies_gone},
        EndCase{"won_enemy_base_destroyed", true, true, true, false, 1, 30, 50, Outcome::won, EndReason::enemy_base_lost},
        EndCase{"lost_every_player_gone", false, true, false, false, kPlayers + 9, 19, 10, Outcome::lost,
                EndReason::no_players},
        EndCase{"one_player_left_plays_on", true, true, false, false, kPlayers + 9, 19, 10, Outcome::running,
                EndReason::none},
        EndCase{"lost_2p_base_destroyed", true, true, false, true, kPlayers + 9, 30, 70, Outcome::lost,
                EndReason::base2_lost},
        EndCase{"lost_1p_base_destroyed", true, true, false, true, kPlayers + 9, 30, 70, Outcome::lost,
                EndReason::base1_lost, 0},
        EndCase{"a_base_alone_must_be_destroyed", true, false, true, false, -1, 0, 0, Outcome::running, EndReason::none},
        EndCase{"free_drive", true, false, false, true, -1, 0, 0, Outcome::running, EndReason::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameEnd, LosingTheSameStepAsWinningIsLosing) {
  LevelData level = lone_player();
  level.enemy[0] = at(5, 40, 3, kUp);
  level.jidi[0] = base{30, 10, 1};
  level.jidi[2] = base{30, 50, 1};
  Game g = game_start(level);
  put_shell(g, 0, 28, 50, kDown);
  put_shell(g, kPlayers, 28, 10, kDown);
  game_step(g, {});
  EXPECT_FALSE(g.bases[2].alive);
  EXPECT_FALSE(g.bases[0].alive);
  EXPECT_EQ(g.outcome, Outcome::lost);
  EXPECT_EQ(game_end_reason(g), EndReason::base1_lost);
}

// A player base is under attack while an enemy has it in its sights: a tank facing it or a
// shell flying at it, with nothing that stops a shell between; not through brick, not by a
// player's shell, not once it is gone.
TEST(GameBase, UnderAttackWhileAnEnemyHasItInSight) {
  LevelData level = lone_player();
  level.jidi[0] = base{30, 50, 1};
  level.enemy[0] = at(10, 50, 3, kDown);  // barrel at (12, 50), the base straight below
  level.enemy[1] = at(30, 70, 3, kUp);
  Game g = game_start(level);
  EXPECT_TRUE(game_base_threatened(g, 0));
  EXPECT_FALSE(game_base_threatened(g, 1));  // not on the level
  g.terrain[20][50] = kRiver;
  EXPECT_TRUE(game_base_threatened(g, 0));  // shells cross a river
  g.terrain[20][50] = kBrick;
  EXPECT_FALSE(game_base_threatened(g, 0));
  g.tanks[kPlayers].dir = kLeft;
  g.terrain[20][50] = kEmpty;
  EXPECT_FALSE(game_base_threatened(g, 0));
  put_shell(g, kPlayers + 1, 30, 60, kLeft);  // enemy 1's shell flying left at it
  EXPECT_TRUE(game_base_threatened(g, 0));
  g.shells[kPlayers + 1].dir = kRight;
  EXPECT_FALSE(game_base_threatened(g, 0));
  put_shell(g, 0, 30, 60, kLeft);  // 1p's own shell
  EXPECT_FALSE(game_base_threatened(g, 0));
  put_shell(g, kPlayers + 1, 30, 60, kLeft);
  g.bases[0].alive = false;
  EXPECT_FALSE(game_base_threatened(g, 0));
}

TEST(GameEnemies, DrawInAFixedOrderByRule) {
  // Alone in the open facing left, no player ahead: a fire draw each step, a turn draw after
  // each of its steps (steps 4 and 8); the 10th draw (24464, % 16 == 0) fires, at step 8.
  LevelData level = lone_player();
  level.enemy[0] = at(5, 60, 3, kLeft);
  Game g = game_start(level);
  run(g, 7);
  EXPECT_EQ(g.tanks[kPlayers].col, 59);
  EXPECT_FALSE(g.shells[kPlayers].live);
  game_step(g, {});
  EXPECT_EQ(g.tanks[kPlayers].col, 58);
  EXPECT_EQ(g.tanks[kPlayers].dir, kLeft);
  EXPECT_TRUE(g.shells[kPlayers].live);
  EXPECT_EQ(g.shells[kPlayers].col, 54);  // from its barrel at column 56, two cells
}

TEST(GameEnemies, ABlockedEnemyTurnsToADraw) {
  // Steel on its left: at step 4 it cannot step and turns to the 4th draw % 4 (26500: down).
  LevelData level = lone_player();
  level.enemy[0] = at(5, 60, 3, kLeft);
  level.map_down[4][58] = kSteel;  // in its new body (its barrel's cell is emptied at the start)
  Game g = game_start(level);
  run(g, 3);
  EXPECT_EQ(g.tanks[kPlayers].dir, kLeft);
  game_step(g, {});
  EXPECT_EQ(g.tanks[kPlayers].col, 60);
  EXPECT_EQ(g.tanks[kPlayers].dir, kDown);
}

TEST(GameEnemies, TakeTheirDrawsBySlot) {
  // Two enemies alike: the draws alternate 0, 1, 0, 1 …, so at step 4 slot 1 gets the 10th
  // draw and fires while slot 0 does not.
  LevelData level = lone_player();
  level.enemy[0] = at(5, 60, 3, kLeft);
  level.enemy[1] = at(12, 60, 3, kLeft);
  Game g = game_start(level);
  run(g, 4);
  EXPECT_FALSE(g.shells[kPlayers].live);
  EXPECT_TRUE(g.shells[kPlayers + 1].live);
}

TEST(GameEnemies, FireWithoutADrawAtAPlayerInSight) {
  // 1p below it, through river and forest: it fires at step 1 and the generator is untouched;
  // steel between them hides 1p, and it draws instead.
  for (const int between : {kRiver, kForest, kSteel}) {
    LevelData level = lone_player();
    level.enemy[0] = at(5, 20, 3, kDown);
    level.map_down[12][20] = between;
    level.map_down[13][20] = kForest;
    Game g = game_start(level);
    game_step(g, {});
    EXPECT_EQ(g.shells[kPlayers].live, between != kSteel) << between;
    EXPECT_EQ(g.rng, between != kSteel ? 1u : 214013u + 2531011u) << between;
  }
  // A player base in sight too.
  LevelData level = lone_player();
  level.enemy[0] = at(5, 50, 3, kDown);
  level.jidi[1] = base{30, 50, 1};
  Game g = game_start(level);
  game_step(g, {});
  EXPECT_TRUE(g.shells[kPlayers].live);
}

TEST(GameCell, WhatARendererDraws) {
  LevelData level = lone_player();
  level.play2 = at(20, 40, 5);
  level.enemy[2] = at(10, 60, 3, kRight);
  level.jidi[2] = base{30, 30, 1};
  level.map_down[20][18] = kRiver;   // where 1p's barrel turns to
  level.map_down[18][41] = kForest;  // where 2p's body goes
  level.map_down[16][20] = kForest;  // where 1p's shell flies through
  Game g = game_start(level);
  StepInput in = held(0, kLeft);  // 1p turns left, its barrel onto the river
  in.player[1].dir = kUp;         // 2p steps up, into the forest
  game_step(g, in);

  EXPECT_EQ(game_cell(g, 20, 20), (CellView{CellKind::body, kEmpty, 0, kPlayerSide, kLeft}));
  EXPECT_EQ(game_cell(g, 20, 18), (CellView{CellKind::terrain, kRiver, 0, kPlayerSide, 0}));
  EXPECT_EQ(game_cell(g, 18, 20), CellView{});  // the old barrel cell
  EXPECT_EQ(game_cell(g, 19, 41), (CellView{CellKind::body, kEmpty, 1, kPlayerSide, kUp}));
  EXPECT_EQ(game_cell(g, 18, 41), (CellView{CellKind::terrain, kForest, 0, kPlayerSide, 0}));
  EXPECT_EQ(game_cell(g, 17, 40), (CellView{CellKind::barrel, kEmpty, 1, kPlayerSide, kUp}));
  EXPECT_EQ(game_cell(g, 10, 61), (CellView{CellKind::body, kEmpty, kPlayers + 2, kEnemySide, kRight}));
  EXPECT_EQ(game_cell(g, 10, 62), (CellView{CellKind::barrel, kEmpty, kPlayers + 2, kEnemySide, kRight}));
  EXPECT_EQ(game_cell(g, 30, 30), (CellView{CellKind::base, kEmpty, 2, kEnemySide, 0}));

  game_step(g, held(0, kUp, true));  // turns up and fires: the shell at (16, 20), in forest
  ASSERT_TRUE(g.shells[0].live);
  EXPECT_EQ(game_cell(g, 16, 20), (CellView{CellKind::terrain, kForest, 0, kPlayerSide, 0}));
  game_step(g, {});
  EXPECT_EQ(game_cell(g, 14, 20), (CellView{CellKind::shell, kEmpty, 0, kPlayerSide, kUp}));
}

// The whole field at once shows every cell as game_cell does, through games of every piece:
// bodies in forest, shells over forest, river and bases, barrels against terrain and the edge.
TEST(GameCell, TheWholeFieldAtOnceAsCellByCell) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    LevelData level;
    level.play1 = at(30, 10, 5);
    level.play2 = at(30, 60, 5, kRight);
    for (int i = 0; i < kEnemies; ++i) level.enemy[i] = at(3 + (i % 3) * 8, 5 + i * 7, 3, i % 4);
    level.jidi[0] = base{38, 20, 1};
    level.jidi[1] = base{38, 50, 1};
    level.jidi[2] = base{1, 37, 1};
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        static const int kinds[] = {kEmpty, kEmpty, kSteel, kBrick, kRiver, kForest, kForest};
        level.map_down[r][c] = kinds[(r * 7 + c * 3 + static_cast<int>(seed) * (r / 5)) % 7];
      }
    Game g = game_start(level);
    unsigned draw = seed;
    CellView whole[kRows][kCols];
    int shells_seen = 0;
    for (int step = 0; step < 300 && g.outcome == Outcome::running; ++step) {
      draw = draw * 1103515245u + 12345u;
      StepInput in = held(0, static_cast<int>(draw >> 16) % 4, (draw >> 20) % 2 == 0);
      in.player[1].dir = static_cast<int>(draw >> 22) % 4;
      in.player[1].fire = (draw >> 26) % 3 == 0;
      game_step(g, in);
      for (const Shell& s : g.shells) shells_seen += s.live;
      game_cells(g, whole);
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
          ASSERT_EQ(whole[r][c], game_cell(g, r, c)) << "seed " << seed << " step " << step << " cell " << r << "," << c;
    }
    EXPECT_GT(shells_seen, 50);
  }
}

TEST(GameDigest, FollowsEveryChange) {
  const Game start = game_start(lone_player());
  Game g = start;
  EXPECT_EQ(game_digest(g), game_digest(start));
  g.terrain[0][0] = kBrick;
  EXPECT_NE(game_digest(g), game_digest(start));
  g = start;
  game_step(g, {});
  EXPECT_NE(game_digest(g), game_digest(start));
  EXPECT_EQ(game_digest_text(start).size(), 16u);
}

}  // namespace
