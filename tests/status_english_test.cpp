// The status line in English: every reason a key can meet, as the line shows it at 80 columns
// (the small picture's line, 79 columns) and below the full editor screen (164); a long reason
// beside a long level name; and a whole program run where the reason of a refused key is read
// in English off the screen.
#include "level_setup.h"
#include "in_english.h"
#include "workbench/status.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "catalog/catalog.h"
#include "console/screen.h"
#include "level/layout.h"
#include "shell/program.h"
#include "scratch_dir.h"
#include "state_folder.h"
#include "storage/recovery.h"
#include "workbench/level_recovery.h"
#include "workbench/playable.h"
#include "workbench/reasons.h"

namespace {

struct Reason {
  const char* name;
  std::function<void()> setup;  // the level and the cursor; the layers are rebuilt after it
  std::string key;
  std::string cell;     // what the line names under the cursor afterwards
  std::string message;  // the reason, in English
};

const std::vector<Reason>& reasons() {
  static const std::vector<Reason> cases = {
      {"terrain on a player's body", [] { player1(10, 10); at(9, 10, 1); }, "j", "1p body", "A tank stands here: cannot lay terrain"},
      {"terrain on a base", [] { base_at(1, 5, 5); at(5, 5, 3); }, "j", "2p HQ", "A base stands here: cannot lay terrain"},
      {"steel on steel", [] { map_down[3][3] = kSteel; at(3, 3, 1); }, "j", "steel", "This is steel already"},
      {"empty on empty", [] { at(0, 0, 0); }, "j", "empty", "This is empty already"},
      {"1p in row 1", [] { at(1, 5, 5); }, "j", "empty", "Tank centre: rows 2-38, columns 1-73"},
      {"2p already placed", [] { player2(10, 10); at(30, 40, 6); }, "j", "empty", "Already placed: 2p"},
      {"1p four rows from 2p", [] { player2(20, 30); at(24, 30, 5); }, "j", "empty", "Too close to 2p"},
      {"an eleventh enemy",
       [] {
         for (int i = 0; i < kEnemies; ++i) enemy_at(i, 5, 5 + 4 * i, 1);
         at(30, 40, 7);
       },
       "j", "empty", "Enemy tanks full (10/10)"},
      {"the enemy base already placed", [] { base_at(2, 0, 0); at(5, 5, 10); }, "j", "empty",
       "Already placed: enemy HQ"},
      {"a base under a tank", [] { player1(10, 10); at(10, 11, 9); }, "j", "1p body", "No room for 2p HQ under a tank"},
      {"a base under a higher base", [] { base_at(2, 5, 5); at(5, 5, 8); }, "j", "enemy HQ",
       "No room for 1p HQ: enemy HQ is here"},
      {"k beside a tank's centre", [] { player1(10, 10); at(11, 11, 0); }, "k", "1p body", "Press k on the tank's centre"},
      {"k on an enemy's barrel", [] { enemy_at(3, 10, 10, 3); at(10, 12, 4); }, "k", "enemy 4 barrel",
       "Press k on the tank's centre"},
      {"k on nothing", [] { at(5, 5, 0); }, "k", "empty", "Nothing here to erase"},
      {"up at the top", [] { at(0, 5, 0); }, "w", "empty", "Already at the top row"},
      {"down at the bottom", [] { at(39, 5, 0); }, "S", "empty", "Already at the bottom row"},
      {"left at the left edge", [] { at(5, 0, 0); }, "a", "empty", "Already at the leftmost column"},
      {"right at the right edge", [] { at(5, 74, 0); }, "D", "empty", "Already at the rightmost column"},
      {"the up arrow at the top edge", [] { at(0, 5, 0); }, "\xE0H", "empty", "Already at the top row"},
      {"capital P", [] { at(5, 5, 0); }, "P", "empty", "To finish, press lowercase p"},
      {"a letter that is no key", [] { at(5, 5, 0); }, "z", "empty", "Key z does nothing"},
      {"Enter", [] { at(5, 5, 0); }, "\r", "empty", "This key does nothing"},
      {"K erases 1p and the forest it leaves", [] { player1(10, 10); at(10, 10, 3); }, "K", "empty", "Erased 1p"},
      {"a tank placed over a base", [] { base_at(2, 11, 10); at(10, 10, 5); }, "j", "1p centre",
       "Covered, so removed: enemy HQ"},
  };
  return cases;
}

// The line at each width, for each reason: the position, what lies under the cursor, the
// reason, and at the end the hint; at 164 columns the counts too.
TEST(StatusLineInEnglish, EachReasonAt80AndAt176Columns) {
  InEnglish english;
  for (const Reason& c : reasons()) {
    SCOPED_TRACE(c.name);
    for (const bool small : {true, false}) {
      SCOPED_TRACE(small ? "80 x 24" : "176 columns");
      AdditionsInstalled additions;
      con::ScriptedConsole console;
      if (small) {
        console.cols = 80;
        console.rows = 24;
      }
      editor_additions->run_start();
      c.setup();
      gengxin_bianji();
      press(console, c.key);
      EXPECT_EQ(bench().status().message(), c.message);
      // The line as the screen shows it: the small picture's last line, or the line below the
      // editor screen.
      std::string line;
      for (int r = 0; r < con::Screen::kRows; ++r)
        if (con::screen().line(r).find("?=help") != std::string::npos) line = con::screen().line(r);
      std::string pos = std::to_string(gb_x) + "," + std::to_string(gb_y);
      pos.resize(5, ' ');
      EXPECT_TRUE(line.starts_with(pos + "  " + c.cell + "  " + c.message + "  ")) << line;
      EXPECT_TRUE(line.ends_with("  ?=help")) << line;
      EXPECT_EQ(con::text_width(line), small ? 79 : kStatusWidth) << line;
      if (!small) {
        EXPECT_NE(line.find("  enemies "), std::string::npos) << line;
      }
    }
  }
}

// One line in full, at both widths: the counts stand right of the message while both fit.
TEST(StatusLineInEnglish, TheWholeLineWithItsCounts) {
  InEnglish english;
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  player2(20, 30);
  base_at(0, 39, 0);
  at(24, 30, 5);
  gengxin_bianji();
  press(console, "j");
  const std::string head = "24,30  empty  Too close to 2p";
  const std::string counts = "-- 2p  enemies 0/10  bases 1b -- --  ?=help";
  EXPECT_EQ(bench().status().text(kStatusWidth), head + std::string(kStatusWidth - head.size() - counts.size(), ' ') + counts);
  EXPECT_EQ(bench().status().text(79), head + std::string(79 - head.size() - counts.size(), ' ') + counts);
}

// A long level name with a long reason at 80 columns: the name yields, the reason stays whole;
// a notice longer than the line's room is cut at a character's edge, and the hint stays.
TEST(StatusLineInEnglish, ALongNameYieldsToTheReasonAndALongNoticeIsCut) {
  InEnglish english;
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  StatusLine& status = bench().status();
  status.set_label("A very long level name indeed #12345");
  at(1, 5, 5);
  press(console, "j");
  const std::string reason = "Tank centre: rows 2-38, columns 1-73";
  EXPECT_EQ(status.text(79), "1,5    empty  " + reason + std::string(79 - 14 - reason.size() - 8, ' ') + "  ?=help");
  EXPECT_NE(status.text(kStatusWidth).find("#12345  " + reason), std::string::npos) << status.text(kStatusWidth);

  const std::string notice = trf("上次编辑未正常结束，关卡最后修改于 {1}：o 或 quarvelo edit --recover", {"01-05 04:37"});
  EXPECT_EQ(notice, "An edit ended abruptly, changed 01-05 04:37: o or quarvelo edit --recover");
  status.say(notice);
  // 79 columns: the position (7), "empty" and its blanks (7), and the hint (8) leave 57.
  EXPECT_EQ(status.text(79), "1,5    empty  " + notice.substr(0, 57) + "  ?=help");
  EXPECT_NE(status.text(kStatusWidth).find(notice + "  "), std::string::npos);
}

// The whole program in English: into the editor, a tank centre refused in row 1 and a step
// against the top edge, at 80 x 24 and at the full size, read off the screen when it waits.
TEST(StatusLineInEnglish, AWholeRunShowsTheReasonsInEnglish) {
  InEnglish english;
  for (const bool small : {true, false}) {
    SCOPED_TRACE(small ? "80 x 24" : "176 columns");
    AdditionsInstalled additions;
    PacedUser user;
    if (small) {
      user.cols = 80;
      user.rows = 24;
    }
    user.type("sj");
    user.turns = {"s5j", "w", "w", "p"};
    user.answer("2");
    user.end_input();
    EXPECT_THROW(run_program(), con::ScriptDry);
    auto status_line = [&](std::size_t turn) {
      for (const std::string& line : user.seen.at(turn))
        if (line.find("?=help") != std::string::npos) return line;
      return std::string();
    };
    EXPECT_TRUE(status_line(1).starts_with("1,0    empty  Tank centre: rows 2-38, columns 1-73  "))
        << status_line(1);
    EXPECT_TRUE(status_line(2).starts_with("0,0    empty  ")) << status_line(2);
    EXPECT_EQ(status_line(2).find("Already"), std::string::npos) << status_line(2);
    EXPECT_TRUE(status_line(3).starts_with("0,0    empty  Already at the top row  ")) << status_line(3);
    EXPECT_EQ(con::text_width(status_line(3)), small ? 79 : kStatusWidth);
  }
}

// The playability check's findings in English, each kind, as the status line's notice and the
// check command's diagnostic lines say them.
TEST(FindingsInEnglish, EachFindingAsASentenceAndAsADiagnostic) {
  InEnglish english;
  using game::Finding;
  const struct {
    game::ReachFinding f;
    const char* text;
  } cases[] = {
      {{Finding::no_player, 0, 0, 0}, "No player tank: the level cannot be played"},
      {{Finding::player_no_target, 1, 30, 37}, "2p (30,37) can reach no cell with an enemy or the enemy base in its line of fire"},
      {{Finding::enemy_base_unhittable, 2, 5, 5}, "enemy HQ (5,5) is out of every player tank's reach"},
      {{Finding::enemy_stuck, game::kPlayers + 9, 3, 4}, "enemy 10 (3,4) is walled in and can never move"},
      {{Finding::enemy_unhittable, game::kPlayers, 3, 4},
       "enemy 1 (3,4) and the enemy base are out of every player's reach: no way to win"},
      {{Finding::player_base_safe, 0, 39, 0}, "1p HQ (39,0) is out of every enemy's reach: the level cannot be lost by it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(finding_text(c.f), c.text);
    EXPECT_EQ(finding_diagnostic("map.txt", 12, c.f),
              std::string("map.txt:12:1: ") + (c.f.note() ? "note: " : "warning: ") + c.text);
  }
  game::ReachReport report;
  report.count = 1;
  report.findings[0] = cases[1].f;
  EXPECT_EQ(playable_mark(report), "warning");
}

// t on a level with warnings says the first in English, and how many more: "1 more warning",
// "2 more warnings".
TEST(FindingsInEnglish, TheNoticeBeforeAPlayCountsTheRest) {
  InEnglish english;
  AdditionsInstalled added;
  con::ScriptedConsole console;
  editor_additions->run_start();
  play1 = tank{30, 37, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{5, 10, 1, 3, 0, 0, 0, 0};
  steel_ring(26, 32, 34, 42);
  const std::string first = "t again plays: 1p (30,37) can reach no cell with an enemy or the enemy base in its line of fire";
  press(console, "t");
  EXPECT_EQ(bench().status().message(), first);
  // More enemies boxed in: other levels, one and then two more warnings.
  const std::string more[] = {" (1 more warning)", " (2 more warnings)"};
  for (int i = 0; i < 2; ++i) {
    const int col = 40 + 12 * i;
    enemy[1 + i] = tank{5, col, 1, 3, 0, 0, 0, 0};
    for (int c = col - 2; c <= col + 2; ++c) map_down[3][c] = map_down[7][c] = kSteel;
    for (int r = 3; r <= 7; ++r) map_down[r][col - 2] = map_down[r][col + 2] = kSteel;
    map_down[7][col - 1] = map_down[7][col + 1] = kSteel;
    press(console, "t");
    EXPECT_EQ(bench().status().message(), first + more[i]);
  }
}

// The notice of a run on a recovered level that `edit --recover` opened, in English.
TEST(RecoveryNoticeInEnglish, TheOpenedLevelAndItsNumber) {
  InEnglish english;
  const std::int64_t changed = 1767225600;  // a moment with a known date
  const std::string when = recovery_time_text(changed).substr(5);
  const struct {
    RecoveryOpened opened;
    std::string notice;
  } cases[] = {
      {{1, 1, changed}, "Opened recovered level of " + when},
      {{2, 3, changed}, "Opened recovered level 2 of 3, changed " + when},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    // A state folder of its own: the run on a recovered level keeps its file for a later run.
    ScratchDir dir;
    StateFolder state(std::filesystem::current_path() / "state");
    LevelRecovery recovery("map.txt");
    recovery.opened_recovered(c.opened);
    recovery.run_start();
    EXPECT_EQ(recovery.notice(), c.notice);
    recovery.dialog_end();
  }
}

}  // namespace
