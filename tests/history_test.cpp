// Undo and redo: editor frames run through the additions' steps as the editor run calls them,
// one key byte per frame, over levels set up by hand; then whole programs on the scripted
// console, compared by their map.txt bytes.
#include "workbench/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "level/level_data.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "workbench/workbench.h"

namespace {

const std::string kRight = "\xE0M";  // next module
const std::string kLeft = "\xE0K";   // erase, then the module before
const std::string kUndo = "u";
const std::string kRedo = "\x12";

// Every part of the level state that undo gives back, the unit layer included.
struct State {
  LevelData level;
  std::int32_t mid[kRows][kCols];

  static State now() {
    State s;
    level_capture(s.level);
    std::memcpy(s.mid, map_mid, sizeof s.mid);
    return s;
  }
};

std::string show(const tank& t) {
  std::ostringstream o;
  o << "{" << t.x << " " << t.y << " live " << t.live << " life " << t.life << " dir " << t.dir
    << " " << t.spare1 << t.spare2 << t.spare3 << "}";
  return o.str();
}

// Names every part that differs, "" when none does.
std::string differences(const State& got, const State& want) {
  std::ostringstream o;
  const tank* g[2 + kEnemies] = {&got.level.play1, &got.level.play2};
  const tank* w[2 + kEnemies] = {&want.level.play1, &want.level.play2};
  for (int i = 0; i < kEnemies; ++i) g[2 + i] = &got.level.enemy[i], w[2 + i] = &want.level.enemy[i];
  for (int i = 0; i < 2 + kEnemies; ++i)
    if (!(*g[i] == *w[i])) o << "tank " << i << " " << show(*g[i]) << " want " << show(*w[i]) << "; ";
  for (int i = 0; i < kBases; ++i) {
    const base& gb = got.level.jidi[i];
    const base& wb = want.level.jidi[i];
    if (!(gb == wb))
      o << "base " << i << " {" << gb.x << " " << gb.y << " " << gb.live << "} want {" << wb.x << " "
        << wb.y << " " << wb.live << "}; ";
  }
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (got.level.map_down[r][c] != want.level.map_down[r][c])
        o << "terrain (" << r << "," << c << ") " << got.level.map_down[r][c] << " want "
          << want.level.map_down[r][c] << "; ";
      if (got.mid[r][c] != want.mid[r][c])
        o << "unit (" << r << "," << c << ") " << got.mid[r][c] << " want " << want.mid[r][c] << "; ";
    }
  return o.str();
}

// What `o` opens: stands for the level list, which replaces the level state while a key is
// handled. Set by the tests that open it.
LevelData opened_level;
// The workbench's additions, with `o` taken first as the stand-in for the level list.
class WithOpen final : public EditorAdditions {
 public:
  explicit WithOpen(Workbench& bench) : bench_(bench) {}
  void run_start() override { bench_.run_start(); }
  bool offer_input() override {
    con::Input in;
    if (con::peek_input(in) && in.kind == con::Input::key && in.code == 'o') {
      con::take_input();
      // As the dispatcher does for every input, before the list replaces the level.
      bench_.input_read();
      level_restore(opened_level);
      return true;
    }
    return bench_.offer_input();
  }
  void frame_end() override { bench_.frame_end(); }
  void run_end() override { bench_.run_end(); }
  void dialog_end() override { bench_.dialog_end(); }

 private:
  Workbench& bench_;
};

void at(int x, int y, int module) {
  gb_x = x;
  gb_y = y;
  mod = module;
}

class UndoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_additions_ = editor_additions;
    bench_.emplace(WorkbenchOptions{});
    bench_->install();
    with_open_.emplace(*bench_);
    editor_additions = &*with_open_;
    start([] {});
  }
  void TearDown() override {
    editor_additions->run_end();
    editor_additions = saved_additions_;
  }

  // A run that starts on the level `given` sets up.
  void start(const std::function<void()>& given) {
    level_reset_for_test();
    facing_rand_reset();
    given();
    editor_additions->run_start();
  }

  // One frame as the editor run has it.
  void frame() { editor_frame(); }

  // One frame per byte.
  void keys(const std::string& bytes) {
    for (char b : bytes) {
      console_.type(std::string(1, b));
      frame();
    }
  }

  con::ScriptedConsole console_;
  EditorAdditions* saved_additions_ = nullptr;
  std::optional<Workbench> bench_;
  std::optional<WithOpen> with_open_;
};

struct ChangeCase {
  const char* name;
  std::function<void()> given;  // the level, cursor and module before the key
  std::string key;              // the bytes that make the change
  std::size_t max_bytes;        // what the change may take in the history
};

const ChangeCase kChanges[] = {
    {"terrain placed", [] { at(2, 2, 1); }, "j", 16},
    {"terrain over terrain", [] { map_down[2][2] = kSteel; at(2, 2, 2); }, "j", 16},
    {"player 1 over terrain, emptied by the rebuild",
     [] {
       for (int r = 0; r < 10; ++r)
         for (int c = 0; c < kCols; ++c) map_down[r][c] = (r + c) % 2 ? kBrick : kRiver;
       at(4, 4, 5);
     },
     "j", 100},
    {"an enemy over a base takes it off; its slot held stale fields",
     [] {
       jidi[0] = base{6, 6, 1};
       enemy[0] = tank{30, 30, 0, 3, 2, 0, 0, 0};
       enemy[1] = tank{20, 20, 1, 3, 0, 0, 0, 0};
       at(7, 6, 7);
     },
     "j", 64},
    {"the enemy's base on forest over player 1's base takes it off",
     [] {
       map_down[12][12] = kForest;
       jidi[0] = base{12, 12, 1};
       jidi[2] = base{1, 1, 0};
       at(12, 12, 10);
     },
     "j", 32},
    {"player 2 erased", [] { play2 = tank{10, 10, 1, 5, 0, 0, 0, 0}; at(10, 10, 0); }, "k", 16},
    {"a base and the terrain under it erased",
     [] {
       map_down[10][20] = kForest;
       jidi[1] = base{10, 20, 1};
       at(10, 20, 3);
     },
     "k", 24},
    {"the left arrow erases", [] { map_down[1][1] = kSteel; at(1, 1, 4); }, kLeft, 16},
    {"a level opened, with terrain under its tank and a covered base",
     [] {
       map_down[0][0] = kSteel;
       play1 = tank{20, 20, 1, 5, 0, 0, 0, 0};
       at(3, 3, 0);
       opened_level = LevelData{};
       for (auto& row : opened_level.map_down)
         for (auto& cell : row) cell = kBrick;
       opened_level.play2 = tank{5, 5, 1, 5, 0, 0, 0, 0};
       opened_level.enemy[4] = tank{9, 9, 0, 3, 1, 0, 0, 0};
       opened_level.jidi[2] = base{4, 5, 1};
       opened_level.jidi[0] = base{30, 30, 1};
     },
     "o", 2 * 4 * 3105 + 8},
};

// Each change is one step back with `u`: exactly the state before, every field, cell and
// stale field; the cursor where the change was made; and Ctrl-R makes it again.
TEST_F(UndoRun, EachChangeIsUndoneAndRedoneWhole) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.name);
    editor_additions->run_end();
    start(c.given);
    const State before = State::now();
    keys(c.key);
    const State after = State::now();
    const int row = gb_x, col = gb_y;
    ASSERT_NE(differences(after, before), "") << "the key changed nothing";
    EXPECT_EQ(bench_->history().undo_count(), 1u);
    EXPECT_GT(bench_->history().bytes(), 0u);
    EXPECT_LE(bench_->history().bytes(), c.max_bytes);

    keys("sdw");  // the cursor away from the change
    keys(kUndo);
    EXPECT_EQ(differences(State::now(), before), "");
    EXPECT_EQ(gb_x, row);
    EXPECT_EQ(gb_y, col);
    EXPECT_EQ(bench_->history().last_event(), HistoryEvent::undone);
    EXPECT_EQ(bench_->history().redo_count(), 1u);

    keys("as");
    keys(kRedo);
    EXPECT_EQ(differences(State::now(), after), "");
    EXPECT_EQ(gb_x, row);
    EXPECT_EQ(gb_y, col);
    EXPECT_EQ(bench_->history().last_event(), HistoryEvent::redone);

    keys(kUndo);
    EXPECT_EQ(differences(State::now(), before), "");
  }
}

struct NoChangeCase {
  const char* name;
  std::function<void()> given;
  std::string keys;
};

const NoChangeCase kNoChanges[] = {
    {"cursor moves", [] { at(5, 5, 1); }, "wasdWASD"},
    {"module steps", [] { at(5, 5, 1); }, kRight + kRight + "M"},
    {"an idle key", [] { at(5, 5, 1); }, "x"},
    {"player 1 a second time", [] { play1 = tank{10, 10, 1, 5, 0, 0, 0, 0}; at(30, 30, 5); }, "j"},
    {"player 2 too close to player 1", [] { play1 = tank{10, 10, 1, 5, 0, 0, 0, 0}; at(10, 14, 6); }, "j"},
    {"an eleventh enemy",
     [] {
       for (int i = 0; i < kEnemies; ++i) enemy[i] = tank{5 + 3 * i, 5, 1, 3, 0, 0, 0, 0};
       at(30, 40, 7);
     },
     "j"},
    {"terrain on a tank's cell", [] { play1 = tank{10, 10, 1, 5, 0, 0, 0, 0}; at(10, 11, 1); }, "j"},
    {"k off a tank's centre", [] { play1 = tank{10, 10, 1, 5, 0, 0, 0, 0}; at(10, 11, 0); }, "k"},
    {"the same terrain again", [] { map_down[3][3] = kRiver; at(3, 3, 3); }, "j"},
};

// Keys that leave the level as it was are no change and cost nothing.
TEST_F(UndoRun, KeysThatChangeNothingAreNoChange) {
  for (const NoChangeCase& c : kNoChanges) {
    SCOPED_TRACE(c.name);
    editor_additions->run_end();
    start(c.given);
    const State before = State::now();
    keys(c.keys);
    EXPECT_EQ(differences(State::now(), before), "");
    EXPECT_EQ(bench_->history().undo_count(), 0u);
    EXPECT_EQ(bench_->history().bytes(), 0u);
    EXPECT_FALSE(bench_->history().frame_changed_level());
  }
}

// An undone enemy gives its facing back to the level, not to the generator: the next enemy
// draws the next value.
TEST_F(UndoRun, TheFacingGeneratorIsNotWoundBack) {
  at(10, 10, 7);
  keys("j");
  EXPECT_EQ(enemy[0].dir, 41 % 4);
  keys(kUndo);
  EXPECT_EQ(enemy[0].live, 0);
  keys("j");
  EXPECT_EQ(enemy[0].dir, 18467 % 4);
  keys(kUndo + kRedo);
  EXPECT_EQ(enemy[0].dir, 18467 % 4);
  keys("dddddj");
  EXPECT_EQ(enemy[1].dir, 6334 % 4);
}

TEST_F(UndoRun, ANewChangeAfterAnUndoDropsTheRedoList) {
  at(5, 5, 1);
  keys("j" + std::string("d") + "j" + "d" + "j");  // steel at (5,5), (5,6), (5,7)
  keys(kUndo + kUndo);
  EXPECT_EQ(bench_->history().redo_count(), 2u);
  keys("sj");  // steel at (6,6)
  EXPECT_EQ(bench_->history().redo_count(), 0u);
  keys(kRedo);
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::nothing_to_redo);
  EXPECT_EQ(map_down[5][6], kEmpty);
  EXPECT_EQ(map_down[6][6], kSteel);
  keys(kUndo + kUndo);
  EXPECT_EQ(map_down[6][6], kEmpty);
  EXPECT_EQ(map_down[5][5], kEmpty);
  keys(kUndo);
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::nothing_to_undo);
}

// With nothing to undo or redo the keys change nothing, not even the cursor, and reach no
// editor command.
TEST_F(UndoRun, NothingToUndoOrRedo) {
  at(7, 8, 2);
  const State before = State::now();
  keys(kUndo);
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::nothing_to_undo);
  EXPECT_STREQ(history_event_text(bench_->history().last_event()), "没有可撤销的修改");
  keys(kRedo);
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::nothing_to_redo);
  EXPECT_STREQ(history_event_text(bench_->history().last_event()), "没有可重做的修改");
  EXPECT_EQ(differences(State::now(), before), "");
  EXPECT_EQ(gb_x, 7);
  EXPECT_EQ(gb_y, 8);
  EXPECT_EQ(mod, 2);
  keys("j" + kUndo);
  EXPECT_STREQ(history_event_text(bench_->history().last_event()), "已撤销");
  keys(kRedo);
  EXPECT_STREQ(history_event_text(bench_->history().last_event()), "已重做");
  keys("d");
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::none);
}

// The byte after an arrow's prefix is the arrow's code byte, handled by the editor commands
// whatever it is: never an undo.
TEST_F(UndoRun, TheCodeByteOfAnArrowIsNeverTaken) {
  at(5, 5, 1);
  keys("j");
  keys("\xE0u");
  EXPECT_EQ(map_down[5][5], kSteel);
  EXPECT_EQ(bench_->history().undo_count(), 1u);
  keys(kUndo);
  EXPECT_EQ(map_down[5][5], kEmpty);
}

// A level put into the state before the run, with terrain under a live tank and a base flag
// the rebuild corrects: what the rebuild writes back is where the run starts, and the first
// key's change, typed before the first frame, is that key's alone.
TEST_F(UndoRun, WhatTheFirstRebuildWritesBackIsNoChange) {
  editor_additions->run_end();
  start([] {
    map_down[5][5] = kBrick;
    map_down[20][20] = kSteel;
    play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
    jidi[1] = base{0, 0, 0};
    jidi[2] = base{5, 4, 1};
    at(20, 20, 0);
  });
  EXPECT_EQ(map_down[5][5], kEmpty);
  EXPECT_EQ(jidi[2].live, 0);
  const State settled = State::now();
  keys("k");
  EXPECT_EQ(map_down[20][20], kEmpty);
  keys(kUndo);
  EXPECT_EQ(differences(State::now(), settled), "");
  EXPECT_EQ(bench_->history().redo_count(), 1u);
  keys(kUndo);
  EXPECT_EQ(bench_->history().last_event(), HistoryEvent::nothing_to_undo);
}

// The 10 000 latest changes are kept: the oldest beyond them can no longer be undone.
TEST_F(UndoRun, TenThousandChangesAreKept) {
  at(0, 0, 2);
  keys("j");  // brick at (0,0): the change that will be dropped first
  keys("s" + kRight + kRight + kRight + kRight + kRight + kRight + kRight + kRight + kRight + kRight);  // steel
  std::string toggles;
  for (int i = 0; i < 10005; ++i) toggles += i % 2 ? "k" : "j";  // steel at (1,0), erased, ...
  keys(toggles);
  EXPECT_EQ(map_down[1][0], kSteel);
  EXPECT_EQ(bench_->history().undo_count(), kHistoryDepth);
  // A change here takes a run of one cell and its bookkeeping.
  EXPECT_LE(bench_->history().bytes(), kHistoryDepth * 16);

  for (std::size_t i = 0; i < kHistoryDepth; ++i) ASSERT_TRUE(bench_->history().undo());
  EXPECT_FALSE(bench_->history().undo());
  // Six changes were dropped: the brick and five toggles, after which (1,0) held steel.
  EXPECT_EQ(map_down[0][0], kBrick);
  EXPECT_EQ(map_down[1][0], kSteel);
  for (std::size_t i = 0; i < kHistoryDepth; ++i) ASSERT_TRUE(bench_->history().redo());
  EXPECT_EQ(map_down[1][0], kSteel);
  keys("k");
  EXPECT_EQ(bench_->history().undo_count(), kHistoryDepth);
  EXPECT_EQ(map_down[1][0], kEmpty);
  keys(kUndo);
  EXPECT_EQ(map_down[1][0], kSteel);
}

// Random keys, undos and redos against a model that keeps every state of the level: after
// each frame the level is the model's current state, whatever the keys did.
TEST_F(UndoRun, RandomEditsAgainstEveryStateKept) {
  const std::vector<std::string> moves = {"w", "a", "s", "d", "j", "j", "j", "k", kRight, kRight, kLeft,
                                          kUndo, kUndo, kRedo, "o"};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    editor_additions->run_end();
    start([] { at(20, 37, 0); });
    opened_level = LevelData{};
    opened_level.map_down[21][37] = kForest;
    opened_level.enemy[0] = tank{20, 37, 1, 3, 2, 0, 0, 0};
    std::mt19937 random(seed);
    std::vector<State> states = {State::now()};
    std::size_t current = 0;
    for (int step = 0; step < 3000; ++step) {
      const std::string& key = moves[random() % moves.size()];
      keys(key);
      const State now = State::now();
      if (key == kUndo) {
        if (current > 0) --current;
      } else if (key == kRedo) {
        if (current + 1 < states.size()) ++current;
      } else if (differences(now, states[current]) != "") {
        states.resize(current + 1);
        states.push_back(now);
        ++current;
      }
      ASSERT_EQ(differences(now, states[current]), "") << "step " << step << " key " << key;
      ASSERT_EQ(bench_->history().undo_count(), current);
      ASSERT_EQ(bench_->history().redo_count(), states.size() - 1 - current);
    }
  }
}

// Whole programs on the scripted console with the additions on: the menu, the editor, the save
// dialog, and the map.txt bytes they leave.
class UndoInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override { saved_additions_ = editor_additions; }
  void TearDown() override { editor_additions = saved_additions_; }

  // The map.txt that one program run leaves: the menu into the editor, the editor keys, p,
  // saved under the name lv, then the menu's quit.
  static std::string saved_after(const std::string& editor_keys) {
    ScratchDir dir;
    level_reset_for_test();
    facing_rand_reset();
    Workbench bench{WorkbenchOptions{}};
    bench.install();
    con::ScriptedConsole console;
    console.type("sj" + editor_keys + "p" + "sj");
    console.answer("1");
    console.answer("lv");
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(console.keys_left(), 0u);
    return file_bytes("map.txt");
  }

  EditorAdditions* saved_additions_ = nullptr;
};

// Steel at (1,2), then an enemy at (2,2) whose body empties that cell: two placements.
const std::string kMoves = kRight + "sdd" + kRight + kRight + kRight + kRight + kRight + kRight + "s";
const std::string kPlaceBoth = kRight + "sdd" + "j" + kRight + kRight + kRight + kRight + kRight + kRight + "s" + "j";

TEST_F(UndoInTheProgram, PlacePlaceUndoUndoSavesTheLevelBeforeThem) {
  const std::string without = saved_after(kMoves);
  const std::string undone = saved_after(kPlaceBoth + "uu");
  EXPECT_TRUE(same_bytes(undone, without));
  EXPECT_TRUE(same_bytes(without, Record{}.bytes()));
}

TEST_F(UndoInTheProgram, ThenCtrlRTwiceBringsBothPlacementsBack) {
  const std::string placed = saved_after(kPlaceBoth);
  const std::string redone = saved_after(kPlaceBoth + "uu" + kRedo + kRedo);
  EXPECT_TRUE(same_bytes(redone, placed));
  // The enemy, with the first facing of the generator (41 % 4), and no steel: its body took
  // the cell.
  Record both;
  both.tanks[2] = "0 0 0 1 3 2 2 1\r\n";
  EXPECT_TRUE(same_bytes(placed, both.bytes()));
}

}  // namespace
