// The cost of one game step with a full field: 12 tanks (both players and ten enemies) and all
// 12 shells in flight, on a step on which the enemies move and draw; the same with no shell in
// flight (each enemy looks along its line for a player and draws to fire); and the copy of the
// game value each iteration starts from, to take away from both.
#include <benchmark/benchmark.h>

#include "game/sim.h"
#include "level/level_data.h"

namespace {

using namespace game;

tank at(int row, int col, int life, int dir) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

// Ten enemies across the top facing down, both players at the bottom facing up, brick and
// river between; the next step is step 4, on which the enemies move.
Game full_field(bool shells) {
  LevelData level;
  level.play1 = at(34, 20, 5, 0);
  level.play2 = at(34, 54, 5, 0);
  for (int i = 0; i < kEnemies; ++i) level.enemy[i] = at(6, 4 + 7 * i, 3, i % 4);
  level.jidi[0] = base{38, 30, 1};
  level.jidi[1] = base{38, 44, 1};
  level.jidi[2] = base{1, 37, 1};
  for (int c = 0; c < kCols; ++c) {
    level.map_down[18][c] = c % 9 == 0 ? kSteel : kBrick;
    level.map_down[24][c] = c % 5 == 0 ? kEmpty : kRiver;
  }
  Game g = game_start(level);
  g.step = 3;
  if (shells) {
    // One shell of each tank, flying along rows and columns with room for a step.
    for (int slot = 0; slot < kTanks; ++slot)
      g.shells[slot] = Shell{12 + slot % 6, 10 + 5 * slot, slot % 2 ? kLeft : kRight, true};
    g.shells[0] = Shell{28, 20, kUp, true};
    g.shells[1] = Shell{28, 54, kUp, true};
  }
  return g;
}

void run_steps(benchmark::State& state, bool shells) {
  const Game start = full_field(shells);
  Game g;
  for (auto _ : state) {
    g = start;
    game_step(g, StepInput{});
    benchmark::DoNotOptimize(g);
  }
  state.counters["tanks"] = kPlayers + enemies_left(g);
}

void BM_GameStep12Tanks12Shells(benchmark::State& state) { run_steps(state, true); }
BENCHMARK(BM_GameStep12Tanks12Shells);

void BM_GameStep12TanksNoShells(benchmark::State& state) { run_steps(state, false); }
BENCHMARK(BM_GameStep12TanksNoShells);

void BM_GameCopyOnly(benchmark::State& state) {
  const Game start = full_field(true);
  Game g;
  for (auto _ : state) {
    g = start;
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_GameCopyOnly);

}  // namespace
