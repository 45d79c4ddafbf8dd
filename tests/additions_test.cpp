// The editor additions in whole editor runs on the scripted console: the level list on 'o', the
// recovery file after every change, the previous run's level; and that with none of them used
// every screen and every byte of map.txt is the classic program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <utility>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "faulting_file_ops.h"
#include "additions_fixture.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "shell/recover_command.h"
#include "storage/append.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"
#include "storage/recovery.h"
#include "workbench/level_recovery.h"
#include "workbench/status.h"
#include "workbench/workbench.h"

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
    editor_additions = nullptr;
    bench_.reset();
    set_state_folder(static_cast<StateFolder*>(state_folder_environment)->path_.string());
  }

  // A workbench of its own for the editor runs that follow, as the program makes one.
  void fresh_workbench() {
    bench_.reset();
    bench_.emplace(WorkbenchOptions{});
    bench_->install();
  }

  // One editor run with these keys (ending in 'p'), then these answers (and then the end of
  // the input, with `ends`).
  void run(const std::string& keys, std::vector<std::string> answers = {"2"}, bool ends = false) {
    con::ScriptedConsole console;
    console.type(keys);
    for (std::string& a : answers) console.answer(a);
    if (ends) console.end_input();
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      std::vector<std::string> lines;
      for (int r = 0; r < 44; ++r) lines.push_back(s.line(r));
      presents_.push_back(lines);
      for (int r = 43; r < 50; ++r) dialog_lines_.push_back(s.line(r));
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
  std::vector<std::string> dialog_lines_;  // lines 43 to 49 of every present
  // Whether a present showed `text` below the editor screen.
  bool dialog_showed(const std::string& text) const {
    return std::any_of(dialog_lines_.begin(), dialog_lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
};

// A recovery file of map.txt as a session that did not end leaves it: `session` names it, and
// no program holds its lock. `more` follows the path in its path file.
std::filesystem::path leave_orphan(const LevelData& level, const std::string& session, const std::string& more = "") {
  const std::filesystem::path own = recovery_path("map.txt");
  const std::string stem = own.filename().string().substr(0, 16) + "-" + session;
  std::filesystem::create_directories(own.parent_path());
  LevelData named = level;
  named.name = "lost";
  std::string bytes;
  save_level(bytes, named);
  write_file(own.parent_path() / (stem + ".txt"), bytes);
  write_file(own.parent_path() / (stem + ".path"),
             std::filesystem::weakly_canonical(std::filesystem::absolute("map.txt")).string() + "\n" + more);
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
  EXPECT_EQ(bench_->recovery().recovered_level(), nullptr);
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
// recovery is gone, an ending has nothing of it left to run.
TEST_F(Additions, AnEndingKeepsTheLastChangeWhileTheRecoveryLasts) {
  LevelRecovery recovery("map.txt");
  recovery.run_start();
  map_down[2][2] = kSteel;
  con::run_ending_hook(true);
  const auto bytes = file_bytes(recovery_path("map.txt"));
  LevelReader reader(bytes_source(bytes), nullptr);
  ReadLevel r;
  ASSERT_TRUE(reader.next(r));
  EXPECT_EQ(r.level.map_down[2][2], kSteel);
  recovery.dialog_end();

  {
    LevelRecovery gone("map.txt");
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

// A recovered level opened from the list: its recovery file stays until the level is saved or
// the user says to throw it away, and a file kept is offered again by the next run.
TEST_F(Additions, ARecoveredLevelsFileStaysUntilItIsSavedOrThrownAway) {
  struct Case {
    const char* how;
    std::string keys;  // after the finish key
    std::vector<std::string> answers;
    bool asked, stays;
  };
  const Case cases[] = {
      {"2, then y", "y", {"2"}, true, false},
      {"2, then another key", "n", {"2"}, true, true},
      {"2, then an arrow", "\xE0H", {"2"}, true, true},
      {"0, then Y", "Y", {"0"}, true, true},
      {"the input ends", "", {}, false, true},
      {"saved", "", {"1", "got"}, false, false},
  };
  LevelData lost;
  lost.map_down[1][1] = kBrick;
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.path() / "state");
    std::filesystem::remove("map.txt");
    fresh_workbench();
    dialog_lines_.clear();
    leave_orphan(lost, "7-1-0");
    // The list's first entry is the recovered level; one change on it.
    run("o" "j" "s" "\xE0M" "j" "p" + c.keys, c.answers, true);
    EXPECT_EQ(dialog_showed("不保存将丢弃恢复的关卡？按 y 丢弃，其他键保留"), c.asked) << c.how;
    const std::vector<RecoveredLevel> left = recovery_orphans("map.txt");
    ASSERT_EQ(left.size(), c.stays ? 1u : 0u) << c.how;
    if (!c.stays) {
      EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "state" / "quarvelo")) << c.how;
      continue;
    }
    // Kept as the user left it, the change included, and offered by the next run as kept.
    EXPECT_TRUE(left[0].kept) << c.how;
    EXPECT_EQ(left[0].level.map_down[1][1], kBrick) << c.how;
    EXPECT_EQ(left[0].level.map_down[1][0], kSteel) << c.how;
    // The first frame is drawn before any key comes, as a user sees it.
    PacedUser user;
    user.turns = {"p"};
    user.answer("2");
    bianji();
    EXPECT_EQ(bench_->recovery().recovered_levels().size(), 1u) << c.how;
    const std::string& notice = user.seen.front()[kStatusLine];
    EXPECT_NE(notice.find("有保留的恢复关卡，最后修改于 "), std::string::npos) << c.how << ": " << notice;
  }
}

// A recovered level that came from a record: the record stays its origin through the recovery
// file, on the status line and as the dialog's replace choice, and again once kept.
TEST_F(Additions, ARecoveredLevelKeepsTheRecordItCameFrom) {
  three_levels();
  LevelData edited;
  edited.map_down[9][9] = kRiver;
  // Record 2, named 关卡 (GBK B9D8 BFA8).
  leave_orphan(edited, "8-1-0", "record 2 b9d8bfa8\n");
  run("o" "j" "p" "n", {"2"});
  EXPECT_TRUE(dialog_showed("1.保存  2.不保存  3.替换 关卡 #2"));
  bool labelled = false;
  for (const auto& lines : presents_) labelled = labelled || lines[kStatusLine].find("关卡 #2") != std::string::npos;
  EXPECT_TRUE(labelled);
  // Kept by this session's writer, with the origin.
  std::vector<RecoveredLevel> left = recovery_orphans("map.txt");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].origin, (RecordOrigin{2, "\xB9\xD8\xBF\xA8"}));
  // Opened again (after the previous run's level in the list) and replacing record 2 under its
  // name.
  run("o" "s" "j" "p", {"3", ""});
  const std::vector<LevelData> saved = file_levels();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1].name, "\xB9\xD8\xBF\xA8");
  EXPECT_TRUE(same_records(saved[1], edited));
  EXPECT_TRUE(recovery_orphans("map.txt").empty());
}

// A save that fails offers to go back to the editor, by the number after the other choices: the
// level, the undo history and the recovery file are as the dialog found them, and the next
// finish key brings the dialog back.
TEST_F(Additions, AFailedSaveGoesBackToTheEditor) {
  struct Case {
    const char* level;
    std::string open;   // keys that open the level
    std::string first;  // the first prompt's choices
    std::string again;  // the choices after the failure
    std::string back;
  };
  const Case cases[] = {
      {"of its own", "", "1.保存  2.不保存", "1.保存  2.不保存  3.返回编辑", "3"},
      {"from record 3", "o" "ss" "j", "1.保存  2.不保存  3.替换 three #3",
       "1.保存  2.不保存  3.替换 three #3  4.返回编辑", "4"},
  };
  for (const Case& c : cases) {
    const std::vector<LevelData> levels = three_levels();
    const std::string file_before = file_bytes("map.txt");
    fresh_workbench();
    level_reset_for_test();
    dialog_lines_.clear();
    // Every save fails, as on a full disk.
    FileFaults full;
    full.fail_error = ENOSPC;
    full.fail_after = 0;
    use_faults(full);
    // Steel at (0,0); the failed save, back to the editor; steel at (0,1), then two takebacks
    // (the second of a change made before the dialog); finished again and left unsaved.
    con::ScriptedConsole console;
    console.type(c.open + "\xE0Mj" "p");
    console.type_at(1, "dj" "uu" "p");
    for (const std::string& a : {std::string("1"), std::string("lv"), c.back, std::string("2")}) console.answer(a);
    std::string first_prompt;
    std::optional<LevelData> kept;
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      for (int r = 43; r < 50; ++r) dialog_lines_.push_back(s.line(r));
      if (first_prompt.empty() && s.line(43).rfind("1.保存", 0) == 0) first_prompt = s.line(43);
      // The editor again, after the back choice: the recovery file holds the level as the
      // dialog found it.
      if (!kept && s.line(43).find("关卡还没有保存：p 再次保存") != std::string::npos) {
        recovery_writer().flush();
        const auto bytes = file_bytes(recovery_path("map.txt"));
        LevelReader reader(bytes_source(bytes), nullptr);
        ReadLevel r;
        if (reader.next(r)) kept = r.level;
      }
    };
    bianji();
    use_faults({});
    EXPECT_EQ(console.keys_left(), 0u) << c.level;
    EXPECT_EQ(console.answers_left(), 0u) << c.level;
    EXPECT_EQ(first_prompt, c.first) << c.level;
    EXPECT_TRUE(dialog_showed("保存失败：")) << c.level;
    EXPECT_TRUE(dialog_showed(c.again)) << c.level;
    ASSERT_TRUE(kept.has_value()) << c.level;
    EXPECT_EQ(kept->map_down[0][0], kSteel) << c.level;
    // Both takebacks: the history lasted through the dialog.
    EXPECT_EQ(map_down[0][0], kEmpty) << c.level;
    EXPECT_EQ(map_down[0][1], kEmpty) << c.level;
    EXPECT_EQ(map_down[5][5], c.open.empty() ? kEmpty : kBrick) << c.level;
    EXPECT_EQ(file_bytes("map.txt"), file_before) << c.level;
  }
}

// The level `edit --recover=N` opens: the status line says which it is, and the record it came
// from is its origin.
TEST_F(Additions, TheStatusLineSaysWhichRecoveredLevelWasOpened) {
  three_levels();
  LevelData a, b, c;
  a.map_down[1][1] = kSteel;
  b.map_down[2][2] = kBrick;
  c.map_down[3][3] = kRiver;
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(leave_orphan(a, "1-1-0"), now - std::chrono::hours(1));
  std::filesystem::last_write_time(leave_orphan(b, "2-1-0", "record 3 7468726565\n"), now - std::chrono::hours(2));
  std::filesystem::last_write_time(leave_orphan(c, "3-1-0"), now - std::chrono::hours(3));
  std::optional<RecoverChoice> opened;
  ASSERT_EQ(recover_command("map.txt", "2", false, true, opened), -1);
  ASSERT_TRUE(opened.has_value());
  WorkbenchOptions options;
  const RecoveryOpened which = recover_options("map.txt", *opened, options);
  bench_.reset();
  bench_.emplace(std::move(options));
  bench_->recovery().opened_recovered(which);
  bench_->install();
  level_restore(opened->level.level);
  PacedUser user;
  user.turns = {"p", "y"};
  user.answer("2");
  bianji_level("map.txt");
  const std::string& first = user.seen.front()[kStatusLine];
  EXPECT_NE(first.find("已打开第 2 个恢复的关卡（共 3 个），最后修改于 "), std::string::npos) << first;
  EXPECT_NE(first.find("；其余的：o 或 quarvelo edit --recover"), std::string::npos) << first;
  EXPECT_NE(first.find("three #3"), std::string::npos) << first;
  EXPECT_EQ(first.find("未正常结束"), std::string::npos) << first;
  EXPECT_EQ(map_down[2][2], kBrick);
  EXPECT_EQ(recovery_orphans("map.txt").size(), 2u);
}

// Keys the classic editor knows, typed one at a time, with the additions installed and without:
// the same screen each time the program waits for the next key, and the same bytes in map.txt.
TEST_F(Additions, WithoutUsingThemEveryScreenAndByteIsTheClassicOnes) {
  const std::string keys = "\xE0Mjdd\xE0M\xE0M\xE0M\xE0Mjssss\xE0M\xE0Mj\xE0Kk" + std::string(30, 'd') +
                           "\xE0M\xE0M\xE0M\xE0M\xE0Mjww\xE0Mj" + "KKMp";
  auto settled = [&keys] {
    PacedUser user;
    user.turns = one_key_a_turn(keys);
    user.answer("1");
    user.answer("lv");
    bianji();
    EXPECT_EQ(user.keys_left(), 0u);
    return user.seen;
  };
  const auto added = settled();
  const std::string added_file = file_bytes("map.txt");
  editor_additions = nullptr;
  level_reset_for_test();
  facing_rand_reset();
  std::filesystem::remove("map.txt");
  const auto classic = settled();
  // The status line below an editor frame is the one thing the additions add.
  ASSERT_EQ(classic.size(), added.size());
  ASSERT_GE(classic.size(), one_key_a_turn(keys).size());
  for (std::size_t i = 0; i < classic.size(); ++i) {
    for (int r = 0; r < 44; ++r) {
      if (r == kStatusLine && classic[i][1].starts_with("####") && classic[i][r].empty()) continue;
      ASSERT_EQ(added[i][r], classic[i][r]) << "wait " << i << " line " << r;
    }
  }
  EXPECT_EQ(file_bytes("map.txt"), added_file);
}

}  // namespace
