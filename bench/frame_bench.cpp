// CPU time of one editor frame as the real program runs it: key handling, the unit layer
// rebuild, drawing into the console model, and the present, where the terminal presenter
// computes the bytes of the diff (they are counted and dropped instead of written).
#include <benchmark/benchmark.h>

#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/presenter.h"
#include "editor/additions.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/level.h"

namespace {

// A back end that never waits: keys come from a fixed cycle, presents go through the real
// presenter into a byte count.
class BenchBackend : public con::Backend {
 public:
  explicit BenchBackend(std::string keys) : keys_(std::move(keys)), presenter_(con::Charset::utf8, 200, 60) {}

  void present(const con::Screen& screen, bool hide_cursor) override {
    bytes_ += presenter_.frame(screen, hide_cursor).size();
    ++presents_;
  }
  bool key_waiting() override { return !keys_.empty(); }
  int read_key() override {
    const unsigned char key = static_cast<unsigned char>(keys_[next_]);
    next_ = (next_ + 1) % keys_.size();
    return key;
  }
  void wait_idle() override {}
  void pause(int) override {}
  bool read_line(std::string&) override { return false; }

  double bytes_per_present() const { return presents_ ? double(bytes_) / presents_ : 0; }

 private:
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
  gb_x = 15;
  gb_y = 36;
}

// One frame as the editor run has it, with the additions' hooks when they are installed.
void frame() {
  HideCursor();
  if (!(editor_hooks.take_key && editor_hooks.take_key())) key_bianji();
  gengxin_bianji();
  show_bianji();
  if (editor_hooks.frame_end) editor_hooks.frame_end();
}

// keys: the bytes handled one per frame, in a cycle.
void run_frames(benchmark::State& state, const char* keys) {
  BenchBackend backend(keys);
  con::set_backend(&backend);
  con::reset_model();
  busy_level();
  for (int i = 0; i < 4; ++i) frame();  // the first full paint is not what a step costs
  for (auto _ : state) frame();
  state.counters["bytes_per_frame"] = backend.bytes_per_present();
  con::set_backend(nullptr);
}

// The same with the editor additions on, as the program runs without --classic: the status
// line below the screen follows the cursor.
void run_frames_with_additions(benchmark::State& state, const char* keys) {
  additions_install();
  editor_hooks.run_start();
  run_frames(state, keys);
  editor_hooks = EditorHooks{};
}

// The cursor steps right and back: every frame changes two cells.
void BM_EditorFrameCursorStep(benchmark::State& state) { run_frames(state, "da"); }
BENCHMARK(BM_EditorFrameCursorStep);

// The cursor steps down and back up.
void BM_EditorFrameCursorStepDown(benchmark::State& state) { run_frames(state, "sw"); }
BENCHMARK(BM_EditorFrameCursorStepDown);

// A key that changes nothing: the whole frame is still computed and diffed.
void BM_EditorFrameNoChange(benchmark::State& state) { run_frames(state, "x"); }
BENCHMARK(BM_EditorFrameNoChange);

// Module forward each frame: the side panel's name and pointer change.
void BM_EditorFrameModuleStep(benchmark::State& state) { run_frames(state, "M"); }
BENCHMARK(BM_EditorFrameModuleStep);

void BM_EditorFrameCursorStepWithAdditions(benchmark::State& state) {
  run_frames_with_additions(state, "da");
}
BENCHMARK(BM_EditorFrameCursorStepWithAdditions);

void BM_EditorFrameCursorStepDownWithAdditions(benchmark::State& state) {
  run_frames_with_additions(state, "sw");
}
BENCHMARK(BM_EditorFrameCursorStepDownWithAdditions);

void BM_EditorFrameNoChangeWithAdditions(benchmark::State& state) {
  run_frames_with_additions(state, "x");
}
BENCHMARK(BM_EditorFrameNoChangeWithAdditions);

}  // namespace
