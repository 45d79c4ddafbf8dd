// Presents per key and the cost of a play's step, as the real program runs them: a back end
// with a virtual clock that hands over the next key only when the program waits for one (as a
// user typing does), and presents through the terminal presenter into a byte count.
//   BM_EditorPresentsPerKey/mode:M  keys of the editor one at a time, as the classic program (0)
//                                   and with the additions (1): presents and frames per key
//   BM_PlayOverEditor/steps:N       t over the editor, N steps of the game, then Esc
//   BM_PlayOnItsOwnScreen/steps:N   the play command's screen, N steps, then Esc
// The play benchmarks run once each (one iteration): under callgrind, the difference between
// two step counts divided by the difference of steps gives the instructions of one step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/presenter.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "level/level_data.h"
#include "workbench/play.h"
#include "workbench/workbench.h"

namespace {

// Keys given one at a time, at waits; the clock jumps to a wake asked for.
class PacedBackend : public con::Backend {
 public:
  void present(const con::Screen& screen, bool hide_cursor) override {
    bytes_ += static_cast<long long>(presenter_.frame(screen, hide_cursor).size());
    ++presents_;
  }
  bool key_waiting() override { return !ready_.empty(); }
  int read_key() override {
    const unsigned char key = static_cast<unsigned char>(ready_.front());
    ready_.erase(0, 1);
    return key;
  }
  // Waiting with no wake: the user types the next key (an arrow's two bytes at once).
  void wait_idle() override {
    ++waits_;
    if (!ready_.empty() || pending_.empty()) return;
    const std::size_t n = static_cast<unsigned char>(pending_[0]) == 0xE0 && pending_.size() > 1 ? 2 : 1;
    ready_ = pending_.substr(0, n);
    pending_.erase(0, n);
  }
  void wait_idle_for(int ms) override {
    ++waits_;
    now_ += ms;
  }
  std::int64_t clock_ms() const override { return now_; }
  void pause(int) override {}
  bool read_line(std::string&) override { return false; }

  void keys(std::string k) { pending_ += k; }
  void type_now(std::string k) { ready_ += k; }
  std::size_t keys_left() const { return pending_.size() + ready_.size(); }
  std::int64_t now() const { return now_; }
  long long presents() const { return presents_; }
  long long bytes() const { return bytes_; }
  void reset_counts() { presents_ = bytes_ = 0; }

 private:
  std::string pending_, ready_;
  std::int64_t now_ = 0;
  con::Presenter presenter_{con::Charset::utf8, 200, 60};
  long long presents_ = 0, bytes_ = 0, waits_ = 0;
};

// A level that plays on and on: the two players and three enemies each walled in with steel,
// the enemies turning and firing at the walls.
void walled_level() {
  level_reset_for_test();
  auto wall = [](int top, int left, int bottom, int right) {
    for (int c = left; c <= right; ++c) map_down[top][c] = map_down[bottom][c] = kSteel;
    for (int r = top; r <= bottom; ++r) map_down[r][left] = map_down[r][right] = kSteel;
  };
  play1 = tank{34, 20, 1, 5, 0, 0, 0, 0};
  play2 = tank{34, 54, 1, 5, 0, 0, 0, 0};
  wall(31, 16, 37, 24);
  wall(31, 50, 37, 58);
  for (int i = 0; i < 3; ++i) {
    enemy[i] = tank{6, 10 + 27 * i, 1, 3, i, 0, 0, 0};
    wall(1, 3 + 27 * i, 11, 17 + 27 * i);
  }
}

void BM_EditorPresentsPerKey(benchmark::State& state) {
  PacedBackend backend;
  con::set_backend(&backend);
  EditorAdditions* const classic = editor_additions;
  std::optional<Workbench> bench;
  if (state.range(0) == 1) {
    bench.emplace(WorkbenchOptions{});
    bench->install();
  } else {
    editor_additions = nullptr;
  }
  // Cursor steps, placing, erasing and the module's arrows: keys every editor knows.
  const std::string cycle = "ddsj\xE0Mjaawk\xE0K";
  int keys_per_cycle = 0;
  for (std::size_t i = 0; i < cycle.size(); ++i, ++keys_per_cycle)
    if (static_cast<unsigned char>(cycle[i]) == 0xE0) ++i;
  long long keys = 0, frames = 0, presents = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    con::reset_model();
    level_reset_for_test();
    facing_rand_reset();
    mod = gb_x = gb_y = 0;
    if (editor_additions) editor_additions->run_start();
    // The first frame, which paints the whole screen, is not what a key costs.
    editor_frame();
    for (int i = 0; i < 20; ++i) backend.keys(cycle);
    backend.reset_counts();
    state.ResumeTiming();
    while (backend.keys_left() > 0 || con::input_held()) {
      editor_frame();
      ++frames;
    }
    keys += 20 * keys_per_cycle;
    presents += backend.presents();
    bytes += backend.bytes();
    state.PauseTiming();
    // The frame that reads nothing more: the last key's picture goes out in the classic program.
    if (editor_additions) editor_additions->run_end();
    state.ResumeTiming();
  }
  state.counters["presents_per_key"] = double(presents) / double(keys);
  state.counters["frames_per_key"] = double(frames) / double(keys);
  state.counters["bytes_per_key"] = double(bytes) / double(keys);
  editor_additions = classic;
  con::set_backend(nullptr);
}
BENCHMARK(BM_EditorPresentsPerKey)->ArgName("mode")->DenseRange(0, 1)->Iterations(50);

// What the steps of a play cost, the Esc that ends it aside.
void steps_counters(benchmark::State& state, const PacedBackend& backend, std::int64_t start_ms) {
  const double steps = double(state.range(0));
  state.counters["presents_per_step"] = double(backend.presents()) / steps;
  state.counters["bytes_per_step"] = double(backend.bytes()) / steps;
  state.counters["ms_played"] = double(backend.now() - start_ms);
}

void BM_PlayOverEditor(benchmark::State& state) {
  PacedBackend backend;
  con::set_backend(&backend);
  EditorAdditions* const classic = editor_additions;
  for (auto _ : state) {
    con::reset_model();
    walled_level();
    std::optional<Workbench> bench;
    bench.emplace(WorkbenchOptions{});
    bench->install();
    editor_additions->run_start();
    editor_frame();
    backend.type_now("t");
    // A level with a notice takes t once more.
    while (!bench->any_mode_open()) {
      editor_frame();
      if (!bench->any_mode_open()) backend.type_now("t");
    }
    backend.reset_counts();
    const std::int64_t start = backend.now();
    const std::int64_t end = start + state.range(0) * 50;
    while (backend.now() < end) editor_frame();
    steps_counters(state, backend, start);
    backend.type_now("\x1b");
    while (bench->any_mode_open()) editor_frame();
    editor_additions->run_end();
  }
  editor_additions = classic;
  con::set_backend(nullptr);
}
BENCHMARK(BM_PlayOverEditor)->ArgName("steps")->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The play command's screen: the keys go in from the back end's waits, Esc once the steps
// are played.
class StepsThenEsc : public PacedBackend {
 public:
  std::int64_t end_ms = 0;
  void wait_idle_for(int ms) override {
    PacedBackend::wait_idle_for(ms);
    if (now() >= end_ms && keys_left() == 0) type_now("\x1b");
  }
};

void BM_PlayOnItsOwnScreen(benchmark::State& state) {
  StepsThenEsc backend;
  con::set_backend(&backend);
  for (auto _ : state) {
    con::reset_model();
    walled_level();
    LevelData level;
    level_capture(level);
    backend.end_ms = backend.now() + state.range(0) * 50;
    const std::int64_t start = backend.now();
    backend.reset_counts();
    PlayOptions options;
    play_screen(level, options);
    steps_counters(state, backend, start);
  }
  con::set_backend(nullptr);
}
BENCHMARK(BM_PlayOnItsOwnScreen)->ArgName("steps")->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
