// The playability check on a table of levels, one benchmark each: an empty field, an open
// field with a handful of walls, and the costly ones: every cell brick with all twelve tanks
// (every brick breaks and every place is reached by every tank), a brick and steel maze that
// opens a little at a time, and a field of brick rows one cell apart that every tank clears
// shell by shell. It must stay well under 50 ms for any level.
#include <benchmark/benchmark.h>

#include "game/reach.h"
#include "level/level_data.h"

namespace {

using namespace game;

tank at(int row, int col, int life = 3, int dir = 0) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

void all_tanks(LevelData& lv) {
  lv.play1 = at(36, 20, 5);
  lv.play2 = at(36, 54, 5);
  for (int i = 0; i < kEnemies; ++i) lv.enemy[i] = at(3 + 3 * (i % 2), 4 + 7 * i, 3, i % 4);
  lv.jidi[0] = base{38, 30, 1};
  lv.jidi[1] = base{38, 44, 1};
  lv.jidi[2] = base{1, 37, 1};
}

LevelData empty_field() {
  LevelData lv;
  all_tanks(lv);
  return lv;
}

LevelData some_walls() {
  LevelData lv;
  for (int c = 0; c < kCols; ++c) {
    lv.map_down[18][c] = c % 9 == 0 ? kSteel : kBrick;
    lv.map_down[24][c] = c % 5 == 0 ? kEmpty : kRiver;
  }
  for (int r = 8; r < 16; ++r) lv.map_down[r][30] = kForest;
  all_tanks(lv);
  return lv;
}

LevelData all_brick() {
  LevelData lv;
  for (auto& row : lv.map_down)
    for (auto& cell : row) cell = kBrick;
  all_tanks(lv);
  return lv;
}

// Walls of brick every fourth row, each with steel posts, and a steel spine down the middle with
// one gap, so that the tanks open the field one wall at a time from either side.
LevelData maze() {
  LevelData lv;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (r % 4 == 0) lv.map_down[r][c] = c % 6 == 0 ? kSteel : kBrick;
      if (c == 37 && r != 20) lv.map_down[r][c] = kSteel;
      if ((r + c) % 7 == 0 && r % 4 == 2) lv.map_down[r][c] = kRiver;
    }
  all_tanks(lv);
  return lv;
}

// Brick rows with an empty row between each: every row breaks in pieces of three.
LevelData brick_rows() {
  LevelData lv;
  for (int r = 0; r < kRows; r += 2)
    for (int c = 0; c < kCols; ++c) lv.map_down[r][c] = kBrick;
  all_tanks(lv);
  return lv;
}

void run(benchmark::State& state, const LevelData& lv) {
  int warnings = 0;
  for (auto _ : state) {
    const ReachReport r = reach_check(lv);
    warnings = r.warnings();
    benchmark::DoNotOptimize(r);
  }
  state.counters["warnings"] = warnings;
}

void BM_ReachEmptyField(benchmark::State& state) { run(state, empty_field()); }
BENCHMARK(BM_ReachEmptyField)->Unit(benchmark::kMicrosecond);

void BM_ReachSomeWalls(benchmark::State& state) { run(state, some_walls()); }
BENCHMARK(BM_ReachSomeWalls)->Unit(benchmark::kMicrosecond);

void BM_ReachAllBrick(benchmark::State& state) { run(state, all_brick()); }
BENCHMARK(BM_ReachAllBrick)->Unit(benchmark::kMicrosecond);

void BM_ReachMaze(benchmark::State& state) { run(state, maze()); }
BENCHMARK(BM_ReachMaze)->Unit(benchmark::kMicrosecond);

void BM_ReachBrickRows(benchmark::State& state) { run(state, brick_rows()); }
BENCHMARK(BM_ReachBrickRows)->Unit(benchmark::kMicrosecond);

}  // namespace
