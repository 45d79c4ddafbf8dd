// The undo history's costs: the memory each kind of change keeps (as the history counts it and
// as the heap grows), and the time of one undo and of one redo, to set beside one editor frame
// (frame_bench: about 15 µs, and its WithAdditions and UndoAndRedo frames).
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "workbench/frame_change.h"
#include "workbench/history.h"
#include "workbench/workbench.h"

namespace {

// Bytes in use on the heap, where the C library tells it; -1 elsewhere.
long long heap_in_use() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return static_cast<long long>(mallinfo2().uordblks);
#else
  return -1;
#endif
}

// The workbench installed for the run.
Workbench& installed() { return dynamic_cast<Workbench&>(*editor_additions); }

// An editor run with the additions on, its frames driven one key at a time (no drawing: the
// drawing does not touch the history, and frame_bench measures it).
class Run {
 public:
  explicit Run(void (*given)() = [] {}) : classic_(editor_additions) {
    level_reset_for_test();
    facing_rand_reset();
    given();
    bench_.install();
    editor_additions->run_start();
  }
  ~Run() {
    editor_additions->run_end();
    editor_additions = classic_;
  }
  void key(char k) {
    console_.type(std::string(1, k));
    HideCursor();
    if (!editor_additions->offer_input()) key_bianji();
    gengxin_bianji();
    editor_additions->frame_end();
  }

 private:
  EditorAdditions* classic_;
  Workbench bench_{WorkbenchOptions{}};
  con::ScriptedConsole console_;
};

void at(int x, int y, int module) {
  gb_x = x;
  gb_y = y;
  mod = module;
}

void brick_everywhere() {
  for (auto& row : map_down)
    for (auto& cell : row) cell = kBrick;
}

// Steel on every cell of an empty field, one placement a frame.
void BM_MemoryTerrainPlacement(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    mod = 1;
    const long long heap = heap_in_use();
    const int n = kRows * kCols;
    for (int i = 0; i < n; ++i) {
      gb_x = i / kCols;
      gb_y = i % kCols;
      run.key('j');
    }
    state.counters["changes"] = double(installed().history().undo_count());
    state.counters["held_bytes_per_change"] = double(installed().history().bytes()) / n;
    state.counters["heap_bytes_per_change"] = double(heap_in_use() - heap) / n;
  }
}
BENCHMARK(BM_MemoryTerrainPlacement)->Iterations(1);

// Player 1 placed (measured) and erased again, on an empty field or over brick everywhere (its
// ten cells emptied by the rebuild, each time at a new place).
void tank_placements(benchmark::State& state, bool over_terrain) {
  for (auto _ : state) {
    Run run(over_terrain ? brick_everywhere : [] {});
    const long long heap = heap_in_use();
    std::size_t placed_bytes = 0;
    int placements = 0;
    for (int row = 2; row <= 38; row += 4)
      for (int col = 1; col <= 73; col += 3) {
        at(row, col, 5);
        const std::size_t before = installed().history().bytes();
        run.key('j');
        placed_bytes += installed().history().bytes() - before;
        ++placements;
        run.key('k');
      }
    state.counters["placements"] = placements;
    state.counters["changes"] = double(installed().history().undo_count());
    state.counters["held_bytes_per_placement"] = double(placed_bytes) / placements;
    state.counters["held_bytes_per_change"] = double(installed().history().bytes()) / installed().history().undo_count();
    state.counters["heap_bytes_per_change"] = double(heap_in_use() - heap) / installed().history().undo_count();
  }
}
void BM_MemoryTankPlacement(benchmark::State& state) { tank_placements(state, false); }
BENCHMARK(BM_MemoryTankPlacement)->Iterations(1);
void BM_MemoryTankPlacementOverTerrain(benchmark::State& state) { tank_placements(state, true); }
BENCHMARK(BM_MemoryTankPlacementOverTerrain)->Iterations(1);

// Cursor moves: no change, nothing kept.
void BM_MemoryCursorMove(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    at(20, 20, 1);
    const long long heap = heap_in_use();
    for (int i = 0; i < 10000; ++i) run.key("dsaw"[i % 4]);
    state.counters["changes"] = double(installed().history().undo_count());
    state.counters["held_bytes"] = double(installed().history().bytes());
    state.counters["heap_bytes"] = double(heap_in_use() - heap);
  }
}
BENCHMARK(BM_MemoryCursorMove)->Iterations(1);

// A history of `n` changes made by `make(i)` (one change each); then undos (or redos) one per
// iteration, all of it done again out of the timing when the end is reached.
template <typename Make>
void time_steps(benchmark::State& state, bool redo, void (*given)(), int n, Make make) {
  Run run(given);
  for (int i = 0; i < n; ++i) make(run, i);
  if (installed().history().undo_count() != static_cast<std::size_t>(n)) {
    state.SkipWithError("the history did not get one change per step");
    return;
  }
  state.counters["held_bytes_per_change"] = double(installed().history().bytes()) / n;
  if (redo)
    while (installed().history().undo()) {}
  for (auto _ : state) {
    if (!(redo ? installed().history().redo() : installed().history().undo())) {
      state.PauseTiming();
      while (redo ? installed().history().undo() : installed().history().redo()) {}
      state.ResumeTiming();
    }
  }
  // The frame after an undo or a redo rebuilds the unit layer; its comparison is part of
  // frame_bench's UndoAndRedo frame.
}

void place_steel(Run& run, int i) {
  at(i / kCols % kRows, i % kCols, 1 + i / (kRows * kCols) % 4);
  run.key('j');
}

void place_and_erase_tank(Run& run, int i) {
  const int spot = i / 2 % 250;
  at(2 + spot / 25 * 4, 1 + spot % 25 * 3, 5);
  run.key(i % 2 ? 'k' : 'j');
}

void BM_UndoTerrain(benchmark::State& state) { time_steps(state, false, [] {}, 10000, place_steel); }
BENCHMARK(BM_UndoTerrain);
void BM_RedoTerrain(benchmark::State& state) { time_steps(state, true, [] {}, 10000, place_steel); }
BENCHMARK(BM_RedoTerrain);
// Placements over brick (ten cells each) and erases by turns.
void BM_UndoTankOverTerrain(benchmark::State& state) {
  time_steps(state, false, brick_everywhere, 500, place_and_erase_tank);
}
BENCHMARK(BM_UndoTankOverTerrain);
void BM_RedoTankOverTerrain(benchmark::State& state) {
  time_steps(state, true, brick_everywhere, 500, place_and_erase_tank);
}
BENCHMARK(BM_RedoTankOverTerrain);

// The largest change there is: every record field and every cell different (a whole other
// level opened), made through the history's own notice.
void replace_everything(Run&, int i) {
  const std::int32_t v = i % 2 ? kSteel : kForest;
  for (auto& row : map_down)
    for (auto& cell : row) cell = v;
  for (tank* t : {&play1, &play2}) *t = tank{v, v, 0, v, v, v, v, v};
  for (tank& e : enemy) e = tank{v, v, 0, v, v, v, v, v};
  for (base& b : jidi) b = base{v, v, 0};
  installed().history().input_read();
  gengxin_bianji();
  installed().history().frame_end(FrameChange{true, true, ~std::uint64_t{0}});
}
void BM_UndoWholeLevel(benchmark::State& state) { time_steps(state, false, [] {}, 200, replace_everything); }
BENCHMARK(BM_UndoWholeLevel);
void BM_RedoWholeLevel(benchmark::State& state) { time_steps(state, true, [] {}, 200, replace_everything); }
BENCHMARK(BM_RedoWholeLevel);

// What the history adds to a frame that read a key and changed nothing (a cursor step): the
// comparison of the level with the state before the frame, on a level with something
// everywhere.
void BM_CompareAfterKey(benchmark::State& state) {
  Run run([] {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) map_down[r][c] = (r + c) % 3 ? kForest : kEmpty;
    play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
    for (int i = 0; i < kEnemies; ++i) enemy[i] = tank{20, 5 + 7 * i, 1, 3, i % 4, 0, 0, 0};
  });
  for (auto _ : state) {
    installed().history().input_read();
    installed().history().frame_end(FrameChange{true, true, ~std::uint64_t{0}});
  }
  state.counters["changes"] = double(installed().history().undo_count());
}
BENCHMARK(BM_CompareAfterKey);

}  // namespace
