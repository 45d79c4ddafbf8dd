// The editor additions in whole editor runs on the scripted console: the level list on 'o', the
// recovery file after every change, the previous run's level; and that with none of them used
// every screen and every byte of map.txt is the classic program's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/additions.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/level.h"
#include "editor/safekeeping.h"
#include "editor/save_dialog.h"
#include "editor/status.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/recovery.h"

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
    save_dialog_reset_for_test();
    safekeeping_reset_for_test();
    facing_rand_reset();
    additions_install();
  }
  void TearDown() override {
    recovery_writer().flush();
    editor_hooks = EditorHooks{};
    set_state_folder(static_cast<StateFolder*>(state_folder_environment)->path_.string());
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
  std::vector<std::vector<std::string>> presents_;
};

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
  EXPECT_EQ(saved[3].name, "again");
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

TEST_F(Additions, ThePreviousRunAndTheRecoveredLevelAreOfferedFirst) {
  three_levels();
  // A run that places steel and throws the level away.
  run("\xE0Mjdj" "p", {"2"});
  // The next run: both the previous run's level and the recovered one head the list.
  run("o" "j" "p", {"1", "back"});
  std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 4u);
  LevelData thrown;
  thrown.map_down[0][0] = thrown.map_down[0][1] = kSteel;
  EXPECT_TRUE(same_records(saved[3], thrown));
  bool both = false;
  for (const auto& lines : presents_)
    both = both || (lines[4].rfind("|→     -  （上次编辑的关卡）", 0) == 0 &&
                    lines[5].find("恢复的关卡") != std::string::npos && lines[6].find("one") != std::string::npos);
  EXPECT_TRUE(both);
}

TEST_F(Additions, EveryChangeGoesToTheRecoveryFileAndNothingElseDoes) {
  // Steel placed twice (a change, then one that changes nothing), the cursor moved, an enemy.
  run("\xE0Mj" "j" "sssd" "\xE0M\xE0M\xE0M\xE0M\xE0M\xE0Mj" "p", {"2"});
  recovery_writer().flush();
  EXPECT_FALSE(recovery_writer().last_failed());
  const std::optional<LevelData> kept = recovery_load("map.txt");
  ASSERT_TRUE(kept.has_value());
  LevelData now;
  level_capture(now);
  EXPECT_TRUE(same_records(*kept, now));
  EXPECT_EQ(kept->enemy[0].live, 1);
  EXPECT_EQ(kept->map_down[0][0], kSteel);
  // The path of map.txt is kept beside the record.
  const auto beside = recovery_path("map.txt").replace_extension(".path");
  EXPECT_EQ(file_bytes(beside), (std::filesystem::canonical(dir_.path()) / "map.txt").string() + "\n");
  // The next run finds it as the recovered level.
  run("p");
  ASSERT_NE(recovered_level(), nullptr);
  EXPECT_TRUE(same_records(*recovered_level(), now));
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
  safekeeping_reset_for_test();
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
