// CPU time of one editor frame as the real program runs it: key handling, the unit layer
// rebuild, drawing into the console model, the additions' frame steps, and the present, where
// the terminal presenter computes the bytes of the diff (they are counted and dropped instead
// of written). Each frame is measured (mode:) as the classic program runs it (0), with the
// additions on (1: the undo history's comparison after every frame that read a key, the
// status line) and with the additions in colours (2).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/presenter.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "workbench/colours.h"
#include "workbench/history.h"
#include "workbench/workbench.h"

namespace {

// A back end that never waits: keys come from a fixed cycle, presents go through the real
// presenter into a byte count.
class BenchBackend : public con::Backend {
 public:
  // `first` is read once, then `keys` over and over.
  explicit BenchBackend(std::string keys, std::string first = "")
      : first_(std::move(first)), keys_(std::move(keys)), presenter_(con::Charset::utf8, 200, 60) {}

  void present(const con::Screen& screen, bool hide_cursor) override {
    bytes_ += presenter_.frame(screen, hide_cursor).size();
    ++presents_;
  }
  bool key_waiting() override { return !keys_.empty(); }
  int read_key() override {
    if (!first_.empty()) {
      const unsigned char key = static_cast<unsigned char>(first_.front());
      first_.erase(0, 1);
      return key;
    }
    const unsigned char key = static_cast<unsigned char>(keys_[next_]);
    next_ = (next_ + 1) % keys_.size();
    return key;
  }
  void wait_idle() override {}
  void pause(int) override {}
  bool read_line(std::string&) override { return false; }

  double bytes_per_present() const { return presents_ ? double(bytes_) / presents_ : 0; }
  void reset_counts() { bytes_ = presents_ = 0; }

 private:
  std::string first_;
  std::string keys_;
  std::size_t next_ = 0;
  con::Presenter presenter_;
  long long bytes_ = 0;
  long long presents_ = 0;
};

// A busy level: terrain bands of every kind, both players, ten enemies and three bases.
void busy_level() {
  level_reset_for_test();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      static const int kinds[] = {kEmpty, kSteel, kBrick, kRiver, kForest};
      map_down[r][c] = kinds[(r / 3 + c / 7) % 5];
    }
  play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
  play2 = tank{5, 30, 1, 5, 0, 0, 0, 0};
  for (int i = 0; i < kEnemies; ++i) enemy[i] = tank{20 + (i % 2) * 10, 5 + i * 7, 1, 3, i % 4, 0, 0, 0};
  jidi[0] = base{39, 10, 1};
  jidi[1] = base{39, 40, 1};
  jidi[2] = base{0, 70, 1};
}

// One frame as an editor run has it.
void frame() { editor_frame(); }

// keys: the bytes handled one per frame, in a cycle, after the bytes of `first`; the cursor
// starts at (row, col). state.range(0): the mode (see the top).
void run_frames(benchmark::State& state, const char* keys, const char* first = "", int row = 15, int col = 36) {
  BenchBackend backend(keys, first);
  con::set_backend(&backend);
  con::reset_model();
  busy_level();
  gb_x = row;
  gb_y = col;
  EditorAdditions* const classic = editor_additions;
  const bool additions = state.range(0) >= 1;
  std::optional<Workbench> bench;
  if (additions) {
    WorkbenchOptions options;
    options.colours = state.range(0) == 2 ? ColourMode::always : ColourMode::never;
    bench.emplace(options);
    bench->install();
    editor_additions->run_start();
  }
  // The first full paint is not what a step costs.
  for (std::size_t i = 0; i < 4 + std::string(first).size(); ++i) frame();
  backend.reset_counts();
  for (auto _ : state) frame();
  state.counters["bytes_per_frame"] = backend.bytes_per_present();
  if (additions) {
    state.counters["changes_held"] = double(bench->history().undo_count() + bench->history().redo_count());
    editor_additions->run_end();
  }
  editor_additions = classic;
  con::set_backend(nullptr);
}

// The cursor steps right and back: every frame changes two cells.
void BM_EditorFrameCursorStep(benchmark::State& state) { run_frames(state, "da"); }
BENCHMARK(BM_EditorFrameCursorStep)->ArgName("mode")->DenseRange(0, 2);

// The same over steel: the cell the cursor leaves is drawn in steel's colour again.
void BM_EditorFrameCursorStepOverSteel(benchmark::State& state) { run_frames(state, "da", "", 15, 10); }
BENCHMARK(BM_EditorFrameCursorStepOverSteel)->ArgName("mode")->DenseRange(0, 2);

// The cursor steps down and back up.
void BM_EditorFrameCursorStepDown(benchmark::State& state) { run_frames(state, "sw"); }
BENCHMARK(BM_EditorFrameCursorStepDown)->ArgName("mode")->DenseRange(0, 2);

// A key that changes nothing: the whole frame is still computed and diffed.
void BM_EditorFrameNoChange(benchmark::State& state) { run_frames(state, "x"); }
BENCHMARK(BM_EditorFrameNoChange)->ArgName("mode")->DenseRange(0, 2);

// Module forward each frame: the side panel's name and pointer change.
void BM_EditorFrameModuleStep(benchmark::State& state) { run_frames(state, "M"); }
BENCHMARK(BM_EditorFrameModuleStep)->ArgName("mode")->DenseRange(0, 2);

// Steel (the module stepped to it first) placed under the cursor and taken back, frame after
// frame: a change recorded (the redo list dropped), then an undo.
void BM_EditorFramePlaceAndUndo(benchmark::State& state) { run_frames(state, "ju", "M"); }
BENCHMARK(BM_EditorFramePlaceAndUndo)->ArgName("mode")->DenseRange(1, 2);

// After one placement: undo and redo by turns, each a whole frame.
void BM_EditorFrameUndoAndRedo(benchmark::State& state) { run_frames(state, "u\x12", "Mj"); }
BENCHMARK(BM_EditorFrameUndoAndRedo)->ArgName("mode")->DenseRange(1, 2);

}  // namespace
