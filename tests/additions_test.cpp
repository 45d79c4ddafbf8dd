// The editor additions in whole editor runs on the scripted console: the level list on 'o', the
// recovery file after every change, the previous run's level; and that with none of them used
// every screen and every byte of map.txt is the classic program's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "additions_fixture.h"
#include "workbench/workbench.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/level.h"
#include "workbench/safekeeping.h"
#include "editor/save_dialog.h"
#include "workbench/status.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/recovery.h"

#include <chrono>
#include <optional>

namespace {

void set_state_folder(const std::string& folder) {
#ifdef _WIN32
  _putenv_s("LOCALAPPDATA", folder.c_str());
#else
  setenv("XDG_STATE_HOME", folder.c_str(), 1);
#endif
}

// Every test of this program that installs the additions keeps its recovery files in a folder
// of its own, never in the user's: this one unless the test picks another.
class StateFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("quarvelo-state-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
    set_state_folder(path_.string());
  }
  void TearDown() override {
    recovery_writer().flush();
    std::error_code e;
    std::filesystem::remove_all(path_, e);
  }
  std::filesystem::path path_;
};
::testing::Environment* const state_folder_environment = ::testing::AddGlobalTestEnvironment(new StateFolder);

class Additions : public ::testing::Test {
 protected:
  void SetUp() override {
    set_state_folder((dir_.path() / "state").string());
    level_reset_for_test();
    facing_rand_reset();
    fresh_workbench();
  }
  void TearDown() override {
    recovery_writer().flush();
    editor_hooks = EditorHooks{};
    bench_.reset();
    set_state_folder(static_cast<StateFolder*>(state_folder_environment)->path_.string());
  }

  // A workbench of its own for the editor runs that follow, as the program makes one.
  void fresh_workbench() {
    bench_.reset();
    bench_.emplace(WorkbenchOptions{});
    bench_->install();
  }

  // One editor run with these keys (ending in 'p'), then these answers.
  void run(const std::string& keys, std::vector<std::string> answers = {"2"}) {
    con::ScriptedConsole console;
    console.type(keys);
    for (std::string& a : answers) console.answer(a);
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      std::vector<std::string> lines;
      for (int r = 0; r < 44; ++r) lines.push_back(s.line(r));
      presents_.push_back(lines);
      if (at_dialog_ && s.line(43).rfind("1.保存", 0) == 0) std::exchange(at_dialog_, nullptr)();
    };
    bianji();
    EXPECT_EQ(console.keys_left(), 0u);
  }

  // The levels of map.txt, each as it reads back.
  static std::vector<LevelData> file_levels() {
    std::vector<LevelData> out;
    for (const ReadLevel& r : read_all_levels(file_bytes("map.txt")).levels) out.push_back(r.level);
    return out;
  }

  ScratchDir dir_;
  std::optional<Workbench> bench_;
  std::vector<std::vector<std::string>> presents_;
  std::function<void()> at_dialog_;  // once, when the save dialog's first prompt shows
};

// A recovery file of map.txt as a session that did not end leaves it: `session` names it, and
// no program holds its lock.
std::filesystem::path leave_orphan(const LevelData& level, const std::string& session) {
  const std::filesystem::path own = recovery_path("map.txt");
  const std::string stem = own.filename().string().substr(0, 16) + "-" + session;
  std::filesystem::create_directories(own.parent_path());
  LevelData named = level;
  named.name = "lost";
  std::string bytes;
  save_level(bytes, named);
  write_file(own.parent_path() / (stem + ".txt"), bytes);
  write_file(own.parent_path() / (stem + ".path"), std::filesystem::weakly_canonical(std::filesystem::absolute("map.txt")).string() + "\n");
  return own.parent_path() / (stem + ".txt");
}

// Three records, the second with terrain, live and stale tanks and a base.
std::vector<LevelData> three_levels() {
  std::vector<LevelData> levels(3);
  levels[0].name = "one";
  levels[1].name = "\xB9\xD8\xBF\xA8";  // 关卡
  levels[1].map_down[0][1] = kSteel;
  levels[1].map_down[20][30] = kForest;
  levels[1].play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
  levels[1].play2 = tank{30, 60, 0, 5, 0, 0, 0, 0};
  levels[1].enemy[3] = tank{20, 20, 1, 3, 2, 0, 0, 0};
  levels[1].jidi[2] = base{39, 74, 1};
  levels[2].name = "three";
  levels[2].map_down[5][5] = kBrick;
  std::string bytes;
  for (const LevelData& lv : levels) save_level(bytes, lv);
  write_file("map.txt", bytes);
  return levels;
}

bool same_records(const LevelData& a, const LevelData& b) {
  LevelData x = a, y = b;
  x.name = y.name = "";
  return x == y;
}

TEST_F(Additions, TheListOpensARecordAsStoredKeepingCursorAndModule) {
  const std::vector<LevelData> levels = three_levels();
  // Cursor one step right and the module on steel, then the list: down to the second record.
  run("d\xE0Mo" "sj" "p", {"1", "again"});
  const std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_TRUE(same_records(saved[3], levels[1]));
  // The name prompt started with the record's name, and "again" was typed after it.
  EXPECT_EQ(saved[3].name, "\xB9\xD8\xBF\xA8" "again");
  EXPECT_EQ(gb_x, 0);
  EXPECT_EQ(gb_y, 1);
  EXPECT_EQ(mod, 1);

  // The list was on the screen over the field, with the editor's rules and panel around it.
  bool listed = false;
  for (const auto& lines : presents_) {
    if (lines[2].find("打开关卡") == std::string::npos) continue;
    listed = true;
    EXPECT_EQ(lines[1].substr(0, 152), std::string(152, '#'));
    EXPECT_EQ(lines[3].substr(0, 1), "|");
    EXPECT_NE(lines[5].find("关卡"), std::string::npos);  // the second record's name, GBK shown
    EXPECT_NE(lines[5].find("|当前模块：钢"), std::string::npos);
    EXPECT_EQ(lines[42].substr(0, 152), std::string(152, '~'));
  }
  EXPECT_TRUE(listed);
  // The last frame is the editor's again, showing the opened level: the cursor where it was,
  // on the steel, and the forest.
  auto last = presents_.front();
  for (const auto& lines : presents_)
    if (lines[1].rfind(std::string(152, '#'), 0) == 0) last = lines;
  EXPECT_EQ(last[2].substr(0, 6), "|  ＋");
  EXPECT_NE(last[22].find("◎"), std::string::npos);
}

TEST_F(Additions, TheListRefusesARecordThatBreaksThePlacingRules) {
  // Record 2 has a live tank far off the field, record 3 a live base outside it; dead units'
  // stale fields may hold anything and record 1 opens.
  std::vector<LevelData> levels(3);
  levels[0].name = "fine";
  levels[0].enemy[0] = tank{INT32_MAX, INT32_MIN, 0, 3, 0, 0, 0, 0};
  levels[0].map_down[1][1] = kRiver;
  levels[1].name = "far";
  levels[1].play1 = tank{INT32_MAX, INT32_MAX, 1, 5, 0, 0, 0, 0};
  levels[2].name = "base";
  levels[2].jidi[1] = base{40, 3, 1};
  std::string bytes;
  for (const LevelData& lv : levels) save_level(bytes, lv);
  write_file("map.txt", bytes);
  // The records are the last entries of the list, after any level held from earlier runs.
  for (const char* down : {"ssssssssw", "ssssssss"}) {
    presents_.clear();
    run(std::string("o") + down + "j" "q" "p", {"2"});
    bool told = false;
    for (const auto& lines : presents_)
      for (const std::string& line : lines) told = told || line.find("无法打开") != std::string::npos;
    EXPECT_TRUE(told) << down;
    EXPECT_EQ(play1.live, 0) << down;  // the level stayed as it was
    EXPECT_EQ(jidi[1].live, 0) << down;
  }
  run("o" "ssssssssww" "j" "p", {"1", "again"});
  const std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_TRUE(same_records(saved.back(), levels[0]));  // stale fields written back unchanged
}

TEST_F(Additions, ClosingTheListChangesNothing) {
  three_levels();
  run("\xE0M\xE0Mjo" "ss" "q" "o\x1B" "p", {"1", "kept"});
  const std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 4u);
  LevelData want;
  want.map_down[0][0] = kBrick;  // what was placed before the list opened
  EXPECT_TRUE(same_records(saved[3], want));
}

TEST_F(Additions, ThePreviousRunAndTheRecoveredLevelsAreOfferedFirst) {
  three_levels();
  // Two sessions that did not end, each with a level of its own.
  LevelData older, newer;
  older.map_down[3][3] = kRiver;
  newer.map_down[4][4] = kForest;
  const auto older_file = leave_orphan(older, "101-1-0");
  const auto newer_file = leave_orphan(newer, "102-1-0");
  std::filesystem::last_write_time(older_file, std::filesystem::last_write_time(newer_file) - std::chrono::hours(1));
  // A run that places steel and throws the level away.
  run("\xE0Mjdj" "p", {"2"});
  // The next run: the previous run's level and both recovered ones head the list, the newest
  // recovered first, each with the time of its last change.
  run("o" "j" "p", {"1", "back"});
  std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 4u);
  LevelData thrown;
  thrown.map_down[0][0] = thrown.map_down[0][1] = kSteel;
  EXPECT_TRUE(same_records(saved[3], thrown));
  bool all = false;
  for (const auto& lines : presents_)
    all = all || (lines[4].rfind("|→     -  （上次编辑的关卡）", 0) == 0 &&
                  lines[5].find("（恢复的关卡 ") != std::string::npos && lines[5].find("  1  ") != std::string::npos &&
                  lines[6].find("（恢复的关卡 ") != std::string::npos && lines[7].find("one") != std::string::npos);
  EXPECT_TRUE(all);
  // Nothing recovered was opened: both files are still there.
  EXPECT_TRUE(std::filesystem::exists(older_file));
  EXPECT_TRUE(std::filesystem::exists(newer_file));
  // Opening the newer one: it goes into this session's file, and its own file goes; thrown
  // away when the dialog asks.
  run("o" "s" "j" "p" "y", {"2"});
  EXPECT_FALSE(std::filesystem::exists(newer_file));
  EXPECT_TRUE(std::filesystem::exists(older_file));
  LevelData now;
  level_capture(now);
  EXPECT_TRUE(same_records(now, newer));
}

TEST_F(Additions, ARunFindingRecoveredLevelsSaysSoFirst) {
  LevelData lost;
  lost.map_down[1][1] = kBrick;
  leave_orphan(lost, "7-1-0");
  // The first frame is drawn before any key comes, as a user sees it.
  PacedUser user;
  user.turns = {"p"};
  user.answer("2");
  bianji();
  bool said = false;
  for (const auto& lines : user.seen)
    said = said || (lines[43].find("上次编辑未正常结束，关卡最后修改于 ") != std::string::npos &&
                    lines[43].find("：o 或 quarvelo edit --recover") != std::string::npos);
  EXPECT_TRUE(said);
}

// What a session writes and when it goes: its own file while it runs, for every change; gone
// once its dialog has ended, whatever the answer. A file whose session still holds its lock is
// never taken for a crash's.
TEST_F(Additions, EveryChangeGoesToTheSessionsRecoveryFileUntilTheDialogEnds) {
  LevelData now;
  std::optional<LevelData> kept;
  bool others_see_it = true;
  at_dialog_ = [&] {
    const auto bytes = file_bytes(recovery_path("map.txt"));
    LevelReader reader(bytes_source(bytes), nullptr);
    ReadLevel r;
    if (reader.next(r)) kept = r.level;
    level_capture(now);
    // The session runs: its file is not offered as recovered, even to itself.
    others_see_it = !recovery_orphans("map.txt").empty();
  };
  // Steel placed twice (a change, then one that changes nothing), the cursor moved, an enemy.
  run("\xE0Mj" "j" "sssd" "\xE0M\xE0M\xE0M\xE0M\xE0M\xE0Mj" "p", {"2"});
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(same_records(*kept, now));
  EXPECT_EQ(kept->enemy[0].live, 1);
  EXPECT_EQ(kept->map_down[0][0], kSteel);
  EXPECT_FALSE(others_see_it);
  // The dialog ended: nothing of the session is left, and the next run finds nothing.
  EXPECT_FALSE(std::filesystem::exists(recovery_path("map.txt")));
  EXPECT_TRUE(std::filesystem::is_empty(recovery_path("map.txt").parent_path()));
  run("p");
  EXPECT_EQ(bench_->safekeeping().recovered_level(), nullptr);
}

TEST_F(Additions, ChangesAreCountedNotKeys) {
  const std::uint64_t before = recovery_writer().levels_offered();
  run("sdsdwa" "x" "\xE0M" "p");  // moves, a key of no meaning, a module step
  EXPECT_EQ(recovery_writer().levels_offered(), before);
  run("\xE0Mj" "dj" "p");
  EXPECT_EQ(recovery_writer().levels_offered(), before + 2);
  recovery_writer().flush();
  EXPECT_GE(recovery_writer().files_written(), 1u);  // two quick offers may be one write
}

// A signal that ends the program writes the change no frame has handed over yet; once the
// safekeeping is gone, an ending has nothing of it left to run.
TEST_F(Additions, AnEndingKeepsTheLastChangeWhileTheSafekeepingLasts) {
  Safekeeping keeping("map.txt");
  keeping.run_start();
  map_down[2][2] = kSteel;
  con::run_ending_hook(true);
  const auto bytes = file_bytes(recovery_path("map.txt"));
  LevelReader reader(bytes_source(bytes), nullptr);
  ReadLevel r;
  ASSERT_TRUE(reader.next(r));
  EXPECT_EQ(r.level.map_down[2][2], kSteel);
  keeping.dialog_end();

  {
    Safekeeping gone("map.txt");
    gone.run_start();
  }
  const std::uint64_t offered = recovery_writer().levels_offered();
  map_down[3][3] = kRiver;
  con::run_ending_hook(true);
  EXPECT_EQ(recovery_writer().levels_offered(), offered);
}

// A recovery folder that cannot be made: the editor goes on as ever, nothing on its screen.
TEST_F(Additions, AFailingRecoveryFileDisturbsNothing) {
  run("\xE0Mjsj" "p", {"2"});
  recovery_writer().flush();
  EXPECT_FALSE(recovery_writer().last_failed());
  const auto with_recovery = presents_;
  presents_.clear();
  write_file(dir_.path() / "not-a-folder", "x");
  set_state_folder((dir_.path() / "not-a-folder").string());
  level_reset_for_test();
  fresh_workbench();
  run("\xE0Mjsj" "p", {"2"});
  recovery_writer().flush();
  EXPECT_TRUE(recovery_writer().last_failed());
  EXPECT_EQ(presents_, with_recovery);
}

// Keys the classic editor knows, with the additions installed and without: the same screens
// at every present and the same bytes in map.txt.
TEST_F(Additions, WithoutUsingThemEveryScreenAndByteIsTheClassicOnes) {
  const std::string keys = "\xE0Mjdd\xE0M\xE0M\xE0M\xE0Mjssss\xE0M\xE0Mj\xE0Kk" + std::string(30, 'd') +
                           "\xE0M\xE0M\xE0M\xE0M\xE0Mjww\xE0Mj" + "KKMp";
  run(keys, {"1", "lv"});
  const auto added = presents_;
  const std::string added_file = file_bytes("map.txt");
  presents_.clear();
  editor_hooks = EditorHooks{};
  level_reset_for_test();
  facing_rand_reset();
  std::filesystem::remove("map.txt");
  run(keys, {"1", "lv"});
  const auto& classic = presents_;
  // The status line below an editor frame is the one thing the additions add.
  ASSERT_EQ(classic.size(), added.size());
  for (std::size_t i = 0; i < classic.size(); ++i) {
    for (int r = 0; r < 44; ++r) {
      if (r == kStatusLine && classic[i][1].starts_with("####") && classic[i][r].empty()) continue;
      ASSERT_EQ(added[i][r], classic[i][r]) << "present " << i << " line " << r;
    }
  }
  EXPECT_EQ(file_bytes("map.txt"), added_file);
}

}  // namespace
