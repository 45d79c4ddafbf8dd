// The recovery file's cost: on the editor's thread per change (the compare after the frame's
// rebuild, the copy, the hand-over to the writer thread), the writer's time for one copy on the
// disk (temporary file, fsync, rename, fsync of the folder), and editor frames per second with
// the recovery file on and off (and with every addition) while every frame changes the level. The files go to a folder
// under the working directory, so run it on the disk to be measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/presenter.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "level/level_data.h"
#include "storage/recovery.h"
#include "workbench/frame_change.h"
#include "workbench/level_recovery.h"
#include "workbench/workbench.h"

namespace {

// The state folder for the run, removed at the end (after the writer, made later, has ended).
struct StateFolder {
  std::filesystem::path path = std::filesystem::current_path() / "quarvelo-recovery-bench";
  StateFolder() {
    std::filesystem::create_directories(path);
    setenv("XDG_STATE_HOME", path.c_str(), 1);
  }
  ~StateFolder() {
    std::error_code e;
    std::filesystem::remove_all(path, e);
  }
};
StateFolder& state_folder() {
  static StateFolder folder;
  recovery_writer();
  return folder;
}

// Keys from a fixed cycle; presents through the real presenter into a byte count.
class BenchBackend : public con::Backend {
 public:
  explicit BenchBackend(std::string keys) : keys_(std::move(keys)), presenter_(con::Charset::utf8, 200, 60) {}
  void present(const con::Screen& screen, bool hide_cursor) override { presenter_.frame(screen, hide_cursor); }
  bool key_waiting() override { return true; }
  int read_key() override {
    const unsigned char key = static_cast<unsigned char>(keys_[next_]);
    next_ = (next_ + 1) % keys_.size();
    return key;
  }
  void wait_idle() override {}
  void pause(int) override {}
  bool read_line(std::string&) override { return false; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  con::Presenter presenter_;
};

void busy_level() {
  level_reset_for_test();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) map_down[r][c] = (r / 3 + c / 7) % 5 == 3 ? kRiver : (r / 3 + c / 7) % 5;
  play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
  for (int i = 0; i < kEnemies; ++i) enemy[i] = tank{20 + (i % 2) * 10, 5 + i * 7, 1, 3, i % 4, 0, 0, 0};
  gb_x = 0;
  gb_y = 0;
  mod = 1;  // steel
}

// One editor frame as the editor run makes it, additions included.
void frame() { editor_frame(); }

LevelWatch watch;

// The recovery file alone joined to the frames, as the additions join it: its steps for an
// input read and a frame's end, nothing at the run's start and end.
class RecoveryAlone final : public EditorAdditions {
 public:
  explicit RecoveryAlone(Workbench& bench) : bench_(bench) {}
  void run_start() override {}
  bool offer_input() override {
    if (con::kbhit()) bench_.recovery().input_read();
    return false;
  }
  void frame_end() override { bench_.recovery().frame_end(watch.take()); }
  void run_end() override {}
  void dialog_end() override {}

 private:
  Workbench& bench_;
};

enum class Joined { nothing, recovery, all_additions };

// Steel placed and erased in turn: every frame changes the level.
void run_frames(benchmark::State& state, Joined joined) {
  state_folder();
  BenchBackend backend("jk");
  con::set_backend(&backend);
  con::reset_model();
  busy_level();
  editor_additions = nullptr;
  Workbench bench{WorkbenchOptions{}};
  std::optional<RecoveryAlone> recovery_alone;
  if (joined == Joined::recovery) {
    recovery_alone.emplace(bench);
    editor_additions = &*recovery_alone;
  } else if (joined == Joined::all_additions) {
    bench.install();
  }
  if (editor_additions) editor_additions->run_start();
  bench.recovery().run_start();
  for (int i = 0; i < 4; ++i) frame();
  const std::uint64_t written = recovery_writer().files_written();
  for (auto _ : state) frame();
  recovery_writer().flush();
  state.SetItemsProcessed(state.iterations());
  state.counters["files_written"] = static_cast<double>(recovery_writer().files_written() - written);
  if (editor_additions) editor_additions->run_end();
  editor_additions = nullptr;
  con::set_backend(nullptr);
}

void BM_FramesRecoveryOff(benchmark::State& state) { run_frames(state, Joined::nothing); }
BENCHMARK(BM_FramesRecoveryOff)->UseRealTime();

void BM_FramesRecoveryOn(benchmark::State& state) { run_frames(state, Joined::recovery); }
BENCHMARK(BM_FramesRecoveryOn)->UseRealTime();

// Every addition joined (undo, the status line, the tools, the list, the recovery file).
void BM_FramesAllAdditions(benchmark::State& state) { run_frames(state, Joined::all_additions); }
BENCHMARK(BM_FramesAllAdditions)->UseRealTime();

// What a change costs the editor's thread: found, copied and handed over.
void BM_ChangeOnTheEditorThread(benchmark::State& state) {
  state_folder();
  busy_level();
  LevelRecovery recovery{"map.txt"};
  recovery.run_start();
  for (auto _ : state) {
    map_down[39][74] ^= 1;
    recovery.input_read();
    recovery.frame_end(watch.take());
  }
  recovery_writer().flush();
}
BENCHMARK(BM_ChangeOnTheEditorThread);

// A handled key that changed nothing: only the compare.
void BM_UnchangedKeyOnTheEditorThread(benchmark::State& state) {
  state_folder();
  busy_level();
  LevelRecovery recovery{"map.txt"};
  recovery.run_start();
  for (auto _ : state) {
    recovery.input_read();
    recovery.frame_end(watch.take());
  }
}
BENCHMARK(BM_UnchangedKeyOnTheEditorThread);

// One copy written to the disk, from the hand-over to the renamed file.
void BM_WriteOneCopy(benchmark::State& state) {
  state_folder();
  busy_level();
  LevelData level;
  level.name = "bench";
  level_capture(level);
  for (auto _ : state) {
    level.map_down[0][0] ^= 1;
    recovery_writer().offer("map.txt", level);
    recovery_writer().flush();
  }
  if (recovery_writer().last_failed()) state.SkipWithError("the recovery file could not be written");
}
BENCHMARK(BM_WriteOneCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
