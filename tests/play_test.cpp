// The playtest over the editor on the scripted console: keys typed at given times of the
// virtual clock, the screens it presents, and the editor as it was once the play ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "in_english.h"
#include "additions_fixture.h"
#include "catalog/catalog.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "level/layout.h"
#include "level/level_data.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/menu_hooks.h"
#include "shell/menu_play.h"
#include "storage/recovery.h"
#include "workbench/history.h"
#include "workbench/play.h"

namespace {

constexpr char kEsc[] = "\x1b";

struct Play : ::testing::Test {
  void SetUp() override {
    console.on_present = [this](const con::Screen& s, std::int64_t now) {
      last.clear();
      for (int r = 0; r < 46; ++r) last.push_back(s.line(r));
      ++presents;
      present_times.push_back(now);
    };
  }
  // Frames until `done`, or fails after too many.
  void frames_until(const std::function<bool()>& done, int most = 20000) {
    for (int i = 0; i < most; ++i) {
      if (done()) return;
      editor_frame();
    }
    FAIL() << "no end after " << most << " frames";
  }
  // Frames until every key typed was read and no mode is open.
  void frames_to_end() {
    frames_until([this] { return console.keys_left() == 0 && !con::input_held() && !added.bench.any_mode_open(); });
  }
  std::string status() const { return last.at(layout::kStatusLine); }
  std::string field_line(int row) const { return last.at(layout::kFieldTop + row); }

  AdditionsInstalled added;
  con::ScriptedConsole console;
  std::vector<std::string> last;
  std::vector<std::int64_t> present_times;
  int presents = 0;
};

// 1p low on the field facing up with an enemy of one life straight ahead, some terrain.
void duel_level() {
  play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{26, 10, 1, 1, 2, 0, 0, 0};  // facing left, away from 1p
  map_down[5][5] = kBrick;
  map_down[10][40] = kSteel;
  map_down[30][40] = kForest;
}

TEST_F(Play, TThenEscGivesBackTheEditorAsItWas) {
  play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  play2 = tank{30, 60, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
  map_down[20][10] = kBrick;
  map_down[21][10] = kBrick;
  // Some editing first, so that there is a history and a recovery file to keep.
  press(console, "ddj");
  mod = 3;
  press(console, "sj");
  // The frame of the last key put its status line on the screen, which names the river now
  // under the cursor.
  const Seen before = Seen::now();
  const std::size_t undo_before = bench().history().undo_count();
  const std::uint64_t offered_before = recovery_writer().levels_offered();
  const std::vector<std::string> screen_before = last;
  LevelData level_before;
  level_capture(level_before);

  console.type("t");
  console.type_at(300, "w");
  console.type_at(400, "j");
  console.type_at(500, "\xE0K");  // 2p turns left
  console.type_at(600, "0");
  console.type_at(700, "a");
  console.type_at(2000, "ku");  // keys the editor would take, and one it would undo with
  console.type_at(2525, kEsc);
  std::vector<std::string> during;
  frames_until([&] {
    if (console.now_ms() >= 1000 && during.empty()) during = last;
    return console.now_ms() >= 2525 && console.keys_left() == 0 && !added.bench.any_mode_open();
  });
  ASSERT_FALSE(during.empty());
  // It played: the line of the play in place of the status line, and 1p's shell has broken
  // the bricks in front of it.
  EXPECT_NE(during.at(layout::kStatusLine).find("1p 5 命  2p 5 命  敌人 1"), std::string::npos)
      << during.at(layout::kStatusLine);
  EXPECT_NE(during.at(layout::kFieldTop + 20).substr(1 + 2 * 10, 2), "田");
  // Beside the field the play's keys, not the editor's panel; the title says it is a play.
  EXPECT_NE(during.at(0).find("--试玩--"), std::string::npos) << during.at(0);
  for (int r = 0; r < layout::kFieldTop + 6; ++r) {
    const std::string& line = during.at(r);
    for (const char* editor : {"切换模块", "控制光标", "画点:j", "去点:k", "完成:p", "当前模块"})
      EXPECT_EQ(line.find(editor), std::string::npos) << line;
  }
  EXPECT_NE(during.at(layout::kFieldTop).find("|1p：w a s d 移动"), std::string::npos) << during.at(layout::kFieldTop);
  EXPECT_NE(during.at(layout::kFieldTop + 5).find("|Esc 或 q 结束"), std::string::npos);
  // The frame of the Esc that closed the play draws the editor again, exactly as before.
  ASSERT_EQ(last.size(), screen_before.size());
  for (std::size_t r = 0; r < last.size(); ++r) EXPECT_EQ(last[r], screen_before[r]) << "row " << r;
  EXPECT_TRUE(Seen::now() == before);
  LevelData level_after;
  level_capture(level_after);
  EXPECT_EQ(level_after, level_before);
  EXPECT_EQ(bench().history().undo_count(), undo_before);
  EXPECT_EQ(recovery_writer().levels_offered(), offered_before);
}

TEST_F(Play, ALevelWithoutALivePlayerIsRefused) {
  enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
  play1 = tank{30, 10, 0, 5, 0, 0, 0, 0};  // placed once, deleted since
  console.type("w");
  editor_frame();
  const Seen before = Seen::now();
  press(console, "t");
  EXPECT_FALSE(added.bench.any_mode_open());
  const std::string line = con::screen().line(layout::kStatusLine);
  EXPECT_NE(line.find("没有玩家坦克，无法试玩"), std::string::npos) << line;
  EXPECT_TRUE(Seen::now() == before);
}

TEST_F(Play, ADecidedPlayWaitsForAKeyWithoutAClock) {
  duel_level();
  console.type("t");
  console.type_at(100, "j");
  console.type_at(60000, " ");  // long after: the banner waits for it
  frames_until([&] { return console.keys_left() == 0 && !added.bench.any_mode_open(); });
  EXPECT_EQ(console.now_ms(), 60000);
  int after_win = 0;
  for (std::int64_t t : present_times) after_win += t > 200 + kBannerQuietMs && t < 60000;
  EXPECT_EQ(after_win, 0);  // no step and no wake while the banner waited, once its hint showed
  EXPECT_EQ(Seen::now().finished, 0);
}

// The banner takes no key for its first 0.7 s, and then only Space, Enter or Esc: a player
// still firing with j, or typing on, neither closes it nor reaches the editor.
TEST_F(Play, TheBannerTakesNoKeyAtFirstAndThenOnlyItsOwn) {
  duel_level();
  console.type("w");
  editor_frame();
  const Seen before = Seen::now();
  console.type("t");
  console.type_at(100, "j");          // wins on the step after it
  console.type_at(150, "jjj");        // still firing as the banner shows
  console.type_at(700, " ");          // within its first 0.7 s: dropped
  console.type_at(2000, "jkdsx\xE0M");  // after it: none of these closes it
  std::vector<std::string> quiet, open;
  frames_until([&] {
    if (console.now_ms() >= 400 && console.now_ms() < 800 && quiet.empty()) quiet = last;
    if (console.now_ms() >= 2000 && open.empty()) open = last;
    return console.keys_left() == 0 && !con::input_held();
  });
  EXPECT_TRUE(added.bench.any_mode_open());  // the banner stands
  auto shows = [](const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shows(quiet, "胜利：敌人全部被消灭"));
  EXPECT_FALSE(shows(quiet, "空格或 Esc 返回"));  // no key taken yet, none offered
  EXPECT_TRUE(shows(open, "空格或 Esc 返回"));
  console.type_at(3000, " ");
  frames_until([&] { return console.keys_left() == 0 && !added.bench.any_mode_open(); });
  EXPECT_TRUE(Seen::now() == before);  // no enemy placed, no cursor moved
}

// The banner's lines and the field's: kept from every present of the run.
TEST_F(Play, TheBannerSaysWhoWonAndTheTime) {
  duel_level();
  std::vector<std::vector<std::string>> screens;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    std::vector<std::string> lines;
    for (int r = 0; r < 46; ++r) lines.push_back(s.line(r));
    screens.push_back(lines);
  };
  console.type("t");
  console.type_at(100, "j");
  console.type_at(5000, "\x1b");
  frames_to_end();
  bool won = false;
  for (const auto& lines : screens) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    if (all.find("胜利！") != std::string::npos && all.find("胜利：敌人全部被消灭") != std::string::npos &&
        all.find("用时 0.1 秒") != std::string::npos && all.find("空格或 Esc 返回") != std::string::npos)
      won = true;
  }
  EXPECT_TRUE(won);

  // Lost: 1p of one life with an enemy facing it.
  level_reset_for_test();
  play1 = tank{30, 10, 1, 1, 0, 0, 0, 0};
  enemy[0] = tank{20, 10, 1, 3, 0, 0, 0, 0};  // facing down, 1p straight ahead
  screens.clear();
  console.type("t");
  console.type_at(console.now_ms() + 5000, " ");
  frames_to_end();
  bool lost = false;
  for (const auto& lines : screens) {
    for (const std::string& l : lines)
      if (l.find("失败：没有玩家坦克了") != std::string::npos) lost = true;
  }
  EXPECT_TRUE(lost);
}

TEST_F(Play, SpacePausesTheClockAndWaitsForAKey) {
  duel_level();
  enemy[0].life = 3;
  console.type("t");
  console.type_at(225, " ");          // paused after 4 steps
  console.type_at(100000, " ");       // resumed much later
  console.type_at(100000 + 525, kEsc);  // 10 more steps
  std::string paused_line, play_line;
  int presents_paused = 0;
  frames_until([&] {
    if (console.now_ms() >= 225 && console.now_ms() < 100000) {
      paused_line = status();
      ++presents_paused;
    }
    if (added.bench.any_mode_open()) play_line = status();
    return console.keys_left() == 0 && !added.bench.any_mode_open();
  });
  EXPECT_NE(paused_line.find("时间 0.2 秒"), std::string::npos) << paused_line;
  EXPECT_NE(paused_line.find("暂停中"), std::string::npos) << paused_line;
  // Paused, the program waited once for the next key: the clock jumped to it.
  EXPECT_LE(presents_paused, 4);
  EXPECT_NE(play_line.find("时间 0.7 秒"), std::string::npos) << play_line;
}

// Over the editor too, the play stops by itself while the window is too small and after a
// stop, until a key: 1p, in an enemy's sights, is lost only after that key.
TEST_F(Play, PausesByItselfOverTheEditorWhileTooSmallOrStopped) {
  for (const bool stop : {false, true}) {
    level_reset_for_test();
    play1 = tank{30, 10, 1, 1, 0, 0, 0, 0};
    enemy[0] = tank{20, 10, 1, 3, 0, 0, 0, 0};  // facing down at 1p of one life
    const std::int64_t start = console.now_ms();
    last.clear();
    console.type("t");
    if (!stop) console.type_at(start + 5000, "w");  // while too small: nothing
    console.type_at(start + 40000, "x");  // the first key after the break: the play goes on
    bool broke = false, back = false;
    std::int64_t lost_at = -1;
    frames_until([&] {
      const std::int64_t now = console.now_ms() - start;
      if (!broke && now >= 60) {
        broke = true;
        if (stop) {
          console.stop_for(30000);
        } else {
          console.resize(60, 20);
        }
      } else if (!stop && broke && !back && now >= 5000) {
        back = true;
        console.resize(176, 44);
      }
      for (const std::string& l : last)
        if (broke && lost_at < 0 && l.find("失败：没有玩家坦克了") != std::string::npos) lost_at = now;
      return lost_at >= 0;
    });
    EXPECT_GE(lost_at, 40000) << (stop ? "stopped" : "too small");
    console.type_at(console.now_ms() + 1000, " ");
    frames_to_end();
  }
}

TEST_F(Play, TheSmallPictureFollowsThePlayers) {
  console.resize(80, 24);
  play1 = tank{36, 10, 1, 5, 0, 0, 0, 0};
  enemy[0] = tank{3, 60, 1, 3, 3, 0, 0, 0};
  gb_x = 0;  // the editor's picture shows the top rows
  console.type("t");
  console.type_at(500, kEsc);
  std::vector<std::string> during;
  frames_until([&] {
    if (console.now_ms() >= 200 && during.empty()) during = last;
    return console.keys_left() == 0 && !added.bench.any_mode_open();
  });
  bool tank_seen = false;
  for (const std::string& line : during)
    if (line.find("|         111") != std::string::npos) tank_seen = true;  // 1p's body, columns 9 to 11
  EXPECT_TRUE(tank_seen);
  bool state_whole = false;
  for (const std::string& line : during) {
    EXPECT_LE(con::text_width(line), 80);
    // The editor's keys give way to the play's, in the picture's head.
    EXPECT_EQ(line.find("j 放置"), std::string::npos) << line;
    EXPECT_EQ(line.find("当前模块"), std::string::npos) << line;
    if (line.find("敌人 1") != std::string::npos && line.find("基地 1p 无 2p 无 敌 无") != std::string::npos &&
        line.find("未保存的关卡") != std::string::npos)
      state_whole = true;
  }
  EXPECT_EQ(during.at(0).rfind("--试玩--  wasd j  方向键 0  空格 暂停  Esc 结束", 0), 0u) << during.at(0);
  EXPECT_TRUE(state_whole);  // the line below the field fits the window, the bases and the level too
}

}  // namespace

namespace {

LevelData battle_level() {
  LevelData level;
  level.play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  level.play2 = tank{30, 60, 1, 5, 0, 0, 0, 0};
  level.enemy[0] = tank{5, 10, 1, 3, 0, 0, 0, 0};
  level.enemy[1] = tank{5, 60, 1, 3, 2, 0, 0, 0};
  for (int c = 0; c < kCols; ++c) level.map_down[18][c] = c % 3 == 0 ? kSteel : kBrick;
  return level;
}

TEST(PlayScreen, ARecordedPlayReplaysOnTheScreenAndFastToTheSameEnd) {
  const LevelData level = battle_level();
  game::Replay recorded;
  PlayResult played;
  {
    con::ScriptedConsole console;
    const char* keys[] = {"w", "j", "d", "\xE0H", "0", "w", "j", "a", "j", "\xE0M", "w", "j"};
    std::int64_t at = 100;
    for (const char* k : keys) console.type_at(at += 170, k);
    console.type_at(4000, "\x1b");
    PlayOptions options;
    options.record = &recorded;
    played = play_screen(level, options);
    EXPECT_EQ(console.keys_left(), 0u);
  }
  EXPECT_TRUE(played.left);
  EXPECT_EQ(played.game.step, 79);  // Esc at 4000 ms, before the step due then
  EXPECT_EQ(recorded.end_step, 79);
  EXPECT_GE(recorded.entries.size(), 10u);

  game::Game fast = game::game_start(level);
  game::replay_run(fast, recorded);
  EXPECT_EQ(game::game_digest(fast), game::game_digest(played.game));

  con::ScriptedConsole console;
  console.type_at(100000, " ");  // leaves the banner at the replay's end
  PlayOptions options;
  options.replay = &recorded;
  const PlayResult again = play_screen(level, options);
  EXPECT_EQ(game::game_digest(again.game), game::game_digest(played.game));
  EXPECT_EQ(again.game.step, 79);
  EXPECT_FALSE(again.left);
}

TEST(PlayScreen, ALostLevelOffersEnterToPlayAgainAndEscToLeave) {
  LevelData level;
  level.play1 = tank{30, 10, 1, 1, 0, 0, 0, 0};
  level.enemy[0] = tank{20, 10, 1, 3, 0, 0, 0, 0};  // facing down at 1p of one life
  PlayOptions options;
  options.lost = PlayNext::retry_or_leave;
  struct Case {
    const char* keys;
    bool retry, left;
  } cases[] = {{"x\r", true, false}, {"x\x1b", false, true}, {"xq", false, true}, {"x ", false, true}};
  for (const Case& c : cases) {
    con::ScriptedConsole console;
    console.clock_limit_ms = 60000;
    std::string screen;
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      for (int r = 0; r < 46; ++r) screen += s.line(r) + "\n";
    };
    console.type_at(20000, c.keys);  // x: any other key does not leave this banner
    const PlayResult r = play_screen(level, options);
    EXPECT_EQ(r.game.outcome, game::Outcome::lost);
    EXPECT_EQ(r.retry, c.retry) << c.keys;
    EXPECT_EQ(r.left, c.left) << c.keys;
    EXPECT_NE(screen.find("Enter 再试一次，空格或 Esc 离开"), std::string::npos);
  }
}

}  // namespace

namespace {

// The console's timed wake on the virtual clock: keys first, then the tick at its deadline;
// without a deadline, and for kbhit, a wait is as long as nothing happens.
TEST(Wake, PeekInputReportsTheTickAtItsDeadline) {
  con::ScriptedConsole console;
  auto settled = [] {
    con::present();
    con::present();
  };
  console.type_at(30, "a");
  con::wake_at(50);
  settled();
  con::Input in;
  ASSERT_TRUE(con::peek_input(in));
  EXPECT_EQ(in.kind, con::Input::key);
  EXPECT_EQ(in.code, 'a');
  EXPECT_EQ(console.now_ms(), 30);
  con::take_input();
  settled();
  ASSERT_TRUE(con::peek_input(in));
  EXPECT_EQ(in.kind, con::Input::tick);
  EXPECT_EQ(con::now_ms(), 50);
  con::take_input();
  settled();
  EXPECT_THROW(con::peek_input(in), con::ScriptDry);  // the tick was taken: no deadline now

  con::wake_at(20);  // passed already
  settled();
  EXPECT_THROW(con::kbhit(), con::ScriptDry);  // waits for a key, not spinning on the wake
  ASSERT_TRUE(con::peek_input(in));
  EXPECT_EQ(in.kind, con::Input::tick);
  con::take_input();
  con::wake_at(500);
  con::wake_cancel();
  settled();
  EXPECT_THROW(con::peek_input(in), con::ScriptDry);
  EXPECT_EQ(console.now_ms(), 50);
}

}  // namespace

namespace {

con::KeyEvent stroke(con::KeyEvent::Action action, int code, bool arrow = false) {
  con::KeyEvent e;
  e.action = action;
  e.code = code;
  e.arrow = arrow;
  return e;
}

// The steps of a record in which `action` counts.
std::vector<std::int32_t> steps_with(const game::Replay& r, game::Action action) {
  std::vector<std::int32_t> steps;
  for (const game::ReplayEntry& e : r.entries)
    if (e.action == action) steps.push_back(e.step);
  return steps;
}

}  // namespace

// Where the terminal reports releases, a direction is held from its press to its release, for
// both players at once: the tanks move on without repeats and stop when the key goes up.
TEST(PlayScreen, KeyEventsHoldADirectionFromPressToRelease) {
  LevelData level;
  level.play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  level.play2 = tank{30, 60, 1, 5, 0, 0, 0, 0};  // no enemy: a free drive that only Esc ends
  con::ScriptedConsole console;
  using E = con::KeyEvent;
  console.stroke_at(110, stroke(E::press, 'w'));
  console.stroke_at(160, stroke(E::repeat, 'w'));  // a repeat changes nothing
  console.type_at(210, "\xE0H");                 // 2p's up, pressed in the plain form
  console.stroke_at(610, stroke(E::release, 'H', true));
  console.stroke_at(700, stroke(E::press, 'j'));   // fire on the press only
  console.stroke_at(750, stroke(E::repeat, 'j'));
  console.stroke_at(1110, stroke(E::release, 'w'));
  console.stroke_at(3000, stroke(E::press, 0x1B));
  game::Replay recorded;
  PlayOptions options;
  options.record = &recorded;
  const PlayResult r = play_screen(level, options);
  EXPECT_TRUE(r.left);
  EXPECT_EQ(console.keys_left(), 0u);
  // Asked for on entering the play and given back on leaving it.
  EXPECT_FALSE(console.key_events_on());
  EXPECT_EQ(console.key_events_switches(), 2);

  const std::vector<std::int32_t> up1 = steps_with(recorded, game::Action::p1_up);
  const std::vector<std::int32_t> up2 = steps_with(recorded, game::Action::p2_up);
  ASSERT_EQ(up1.size(), 20u);  // 110 ms to 1110 ms: twenty steps, one after the other
  EXPECT_EQ(up1.back() - up1.front(), 19);
  ASSERT_EQ(up2.size(), 8u);  // 210 ms to 610 ms
  EXPECT_EQ(up2.back() - up2.front(), 7);
  EXPECT_GT(up2.front(), up1.front());
  EXPECT_LT(up2.back(), up1.back());  // both held at once
  EXPECT_EQ(steps_with(recorded, game::Action::p1_fire).size(), 1u);
  EXPECT_EQ(r.game.tanks[0].row, 30 - 10);  // a cell every second step held, then still
  EXPECT_EQ(r.game.tanks[1].row, 30 - 4);
}

// Without key events the same keys give one step per press or repeat, as before.
TEST(PlayScreen, WithoutKeyEventsEachPressOrRepeatCountsForOneStep) {
  LevelData level;
  level.play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
  con::ScriptedConsole console;
  for (int at : {110, 160, 210}) console.type_at(at, "w");
  console.type_at(2000, "\x1b");
  game::Replay recorded;
  PlayOptions options;
  options.record = &recorded;
  const PlayResult r = play_screen(level, options);
  EXPECT_EQ(steps_with(recorded, game::Action::p1_up).size(), 3u);
  EXPECT_TRUE(r.left);
}

namespace {

// The menu's play reads each level of the file when its turn comes: a level changed in the file
// while the one before it is played is played as the file holds it then.
TEST(MenuPlay, EachLevelIsReadFromTheFileWhenItsTurnComes) {
  ScratchDir dir;
  // Won by one shot: 1p right below the enemy base, facing it.
  Record one;
  one.name = "one";
  one.tanks[0] = "0 0 0 0 5 20 10 1\r\n";
  one.bases[2] = "17 10 1\r\n";
  Record two = one;
  two.name = "two";
  Record two_with_2p = two;
  two_with_2p.tanks[1] = "0 0 0 0 5 30 60 1\r\n";
  write_file("map.txt", one.bytes() + two.bytes());
  menu_play_install("map.txt", ColourMode::never);
  con::ScriptedConsole console;
  console.clock_limit_ms = 60000;
  bool changed = false, next_offered = false, two_players = false;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    std::string screen;
    for (int r = 0; r < 46; ++r) screen += s.line(r) + "\n";
    next_offered = next_offered || screen.find("空格进入下一关") != std::string::npos;
    two_players = two_players || screen.find("2p 5 命") != std::string::npos;
    if (!changed && screen.find("胜利！") != std::string::npos) {
      write_file("map.txt", one.bytes() + two_with_2p.bytes());
      changed = true;
    }
  };
  console.type_at(500, "j");
  console.type_at(3000, " ");
  console.type_at(4000, "j");
  console.type_at(7000, " ");
  EXPECT_TRUE(menu_additions->start_game());
  menu_additions = nullptr;
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(next_offered);
  EXPECT_TRUE(two_players) << "the second level was not played as the file held it then";
}

// 1p of one life with an enemy facing it: lost within a few steps unless the clock stops.
LevelData losing_level() {
  LevelData level;
  level.play1 = tank{30, 10, 1, 1, 0, 0, 0, 0};
  level.enemy[0] = tank{20, 10, 1, 3, 0, 0, 0, 0};  // facing down at 1p
  return level;
}

}  // namespace

// The play pauses by itself while the window is too small and when the program comes back from
// a stop (Ctrl-Z), until the first key after: no step is played unseen, so the game is lost at
// the same step as without the break, but only after that key.
TEST(PlayScreen, PausesByItselfWhileTooSmallOrStopped) {
  const LevelData level = losing_level();
  std::int64_t baseline_step = 0;
  {
    con::ScriptedConsole console;
    console.type_at(5000, "\x1b");
    baseline_step = play_screen(level, PlayOptions{}).game.step;
  }
  struct Case {
    const char* name;
    bool stop;  // else the window goes too small, then large again
  } cases[] = {{"too small", false}, {"stopped", true}};
  for (const Case& c : cases) {
    con::ScriptedConsole console;
    bool broke = false, back = false;
    std::int64_t lost_at = -1;
    std::string held_line;
    console.on_present = [&](const con::Screen& s, std::int64_t now) {
      if (!broke && now >= 60) {
        broke = true;
        if (c.stop) {
          console.stop_for(30000);
        } else {
          console.resize(60, 20);
        }
      }
      if (!c.stop && broke && !back && now >= 5000) {
        back = true;
        console.resize(176, 44);
      }
      for (int r = 0; r < 46; ++r) {
        if (lost_at < 0 && s.line(r).find("失败：没有玩家坦克了") != std::string::npos) lost_at = now;
        if (s.line(r).find("已暂停：按任意键继续") != std::string::npos) held_line = s.line(r);
      }
    };
    if (!c.stop) console.type_at(5000, "w");  // while too small: nothing
    console.type_at(40000, "x");      // the first key once the picture shows: it goes on
    console.type_at(60000, "\x1b");   // leaves the banner
    const PlayResult r = play_screen(level, PlayOptions{});
    EXPECT_EQ(r.game.outcome, game::Outcome::lost) << c.name;
    EXPECT_EQ(r.game.step, baseline_step) << c.name;
    EXPECT_GE(lost_at, 40000) << c.name;
    EXPECT_NE(held_line.find("已暂停"), std::string::npos) << c.name;
  }
}

namespace {

std::vector<std::string> lines_of(const con::Screen& s) {
  std::vector<std::string> lines;
  for (int r = 0; r < 46; ++r) lines.push_back(s.line(r));
  return lines;
}

}  // namespace

// The output position stays in the window at every present, whatever its size: one past the
// last row would scroll the terminal, and the next frame would draw the whole screen again.
TEST(PlayScreen, TheOutputStaysInTheWindow) {
  const int sizes[][2] = {{200, 60}, {176, 44}, {120, 40}, {80, 24}};
  for (const auto& size : sizes) {
    con::ScriptedConsole console;
    console.resize(size[0], size[1]);
    int presents = 0, outside = 0;
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      ++presents;
      outside += s.row() >= size[1];
    };
    console.type_at(500, "\x1b");
    play_screen(battle_level(), PlayOptions{});
    EXPECT_GT(presents, 5) << size[0] << "x" << size[1];
    EXPECT_EQ(outside, 0) << size[0] << "x" << size[1];
  }
}

// Without colours the enemies' bodies have a glyph of their own on the full picture; in
// colours all tanks keep the editor's, told apart by their colours.
TEST(PlayScreen, WithoutColoursEnemiesHaveABodyOfTheirOwn) {
  for (const bool colours : {false, true}) {
    con::ScriptedConsole console;
    console.colours = colours;
    std::vector<std::string> first;
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      if (first.empty() && s.line(0).find("--试玩--") != std::string::npos) first = lines_of(s);
    };
    console.type_at(100, "\x1b");
    PlayOptions options;
    options.colours = colours;
    play_screen(battle_level(), options);
    ASSERT_FALSE(first.empty());
    // 1p at row 30, column 10; enemy 0 at row 5, column 10: the body's middle row of each.
    const std::string player = first.at(layout::kFieldTop + 30);
    const std::string enemy = first.at(layout::kFieldTop + 5);
    EXPECT_NE(player.find("□□□"), std::string::npos) << player;
    EXPECT_NE(enemy.find(colours ? "□□□" : "敌敌敌"), std::string::npos) << enemy;
  }
}

// The line below the field says each base's state and the level; at 80 x 24, where the view
// follows the players, a player base under attack above the view is marked on its border.
TEST(PlayScreen, BasesAndTheLevelBelowTheFieldAndABaseUnderAttackMarked) {
  LevelData level;
  level.play1 = tank{36, 10, 1, 5, 0, 0, 0, 0};
  level.enemy[0] = tank{10, 40, 1, 3, 1, 0, 0, 0};  // facing up at 1p's base
  level.jidi[0] = base{3, 40, 1};
  level.jidi[2] = base{20, 70, 1};
  con::ScriptedConsole console;
  console.resize(80, 24);
  std::vector<std::string> first;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    if (first.empty() && s.line(0).find("--试玩--") != std::string::npos) first = lines_of(s);
  };
  console.type_at(40, "\x1b");
  PlayOptions options;
  options.level_number = 3;
  options.level_name = "battle";
  play_screen(level, options);
  ASSERT_FALSE(first.empty());
  const std::string& info = first.at(23);
  EXPECT_NE(info.find("基地 1p 受攻击 2p 无 敌 完好"), std::string::npos) << info;
  EXPECT_NE(info.find("第 3 关 battle"), std::string::npos) << info;
  // The top border (row 1), the base's column 40 on screen column 1 + 40.
  const std::string& border = first.at(1);
  ASSERT_GT(border.size(), 43u) << border;
  EXPECT_EQ(border.substr(40, 3), "!A!") << border;
}

namespace {

bool ascii(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The play in English, over the editor and on a screen of its own, at the full size and at
// 80 x 24: its title, keys, line below the field and banner are English, and every row the play
// writes words on (the field's glyphs aside) is ASCII.
TEST(PlayInEnglish, TheLineTheKeysAndTheBannerAtBothSizes) {
  InEnglish english;
  const struct {
    const char* what;
    bool over_editor;
    int cols, rows;
    std::vector<std::string> shown;  // texts on the screen at the first step
    std::vector<int> ascii_rows;     // rows of words only (negative: from the window's end)
  } cases[] = {
      {"t at the full size", true, 176, 44,
       {"--Play--", "|1p: w a s d move", "|    j fire", "|2p: arrows move", "|    Enter or 0 fire", "|Space: pause",
        "|Esc or q: end",
        "1p 5 lives  2p none  enemies 1  time 0.0 s  bases 1p none 2p none enemy none  Unsaved level    "
        "wasd j  arrows 0  Space pause  Esc end"},
       {layout::kStatusLine}},
      {"t at 80 x 24", true, 80, 24,
       {"--Play--  wasd j  arrows 0  Space pause  Esc end",
        "1p 5 lives 2p none foes 1 0.0s bases 1p none 2p none foe none Unsaved level"},
       {0}},
      {"the play's screen at the full size", false, 176, 44,
       {"--Play--", "1p: w a s d move", "Esc or q: end",
        "1p 5 lives  2p none  enemies 1  time 0.0 s  bases 1p none 2p none enemy none  Unsaved level    "
        "wasd j  arrows 0  Space pause  Esc end"},
       {0, layout::kStatusLine}},
      {"the play's screen at 80 x 24", false, 80, 24,
       {"--Play--  wasd j  arrows 0  Space pause  Esc end",
        "1p 5 lives 2p none foes 1 0.0s bases 1p none 2p none foe none Unsaved level"},
       {0, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    level_reset_for_test();
    con::ScriptedConsole console;
    console.resize(c.cols, c.rows);
    std::vector<std::string> first_step, banner;
    console.on_present = [&](const con::Screen& s, std::int64_t now) {
      std::vector<std::string> lines;
      for (int r = 0; r < c.rows; ++r) lines.push_back(s.line(r));
      if (now >= 50 && first_step.empty()) first_step = lines;
      if (now < 5000) banner = lines;  // the last picture before Esc: the banner with its hint
    };
    // 1p below an enemy of one life, which its first shell, at 0.1 s, destroys.
    LevelData level;
    level.play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
    level.enemy[0] = tank{26, 10, 1, 1, 2, 0, 0, 0};
    if (c.over_editor) console.type("t");
    console.type_at(100, "j");
    console.type_at(5000, "\x1b");
    if (c.over_editor) {
      AdditionsInstalled added;
      level_restore(level);
      editor_additions->run_start();
      do editor_frame();
      while (console.keys_left() > 0 || added.bench.any_mode_open());
      editor_additions->run_end();
    } else {
      play_screen(level, PlayOptions{});
    }
    ASSERT_FALSE(first_step.empty());
    std::string all, after;
    for (const std::string& l : first_step) all += l + "\n";
    for (const std::string& l : banner) after += l + "\n";
    for (const std::string& text : c.shown) EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    for (int r : c.ascii_rows) {
      const std::string& line = first_step.at(static_cast<std::size_t>(r));
      EXPECT_TRUE(ascii(line)) << "row " << r << ": " << line;
    }
    for (const char* text : {"Victory!", "Won: every enemy destroyed", "Time: 0.1 s", "Space or Esc: back"})
      EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after;
  }
}

// The replay's faults and the summary the play command prints, in English: whole sentences
// with their values in place.
TEST(PlayInEnglish, TheReplaysFaultsAndTheSummary) {
  InEnglish english;
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"quarvelo-replay 9\n", "unsupported replay version: 9"},
      {"quarvelo-replay 1\n5 1p-jump\n", "unknown input: 1p-jump"},
      {"quarvelo-replay 1\n5 1p-up\n3 1p-up\n", "step number below the line before's 5"},
      {"quarvelo-replay 1\n5 2p-up\n5 2p-left\n", "2p has a direction in this step already"},
      {"quarvelo-replay 2\nlevel-file a\nlevel-file b\n", "the level-file line twice"},
      {"level\n", "not a replay file: the first line should be \"quarvelo-replay 2\""},
  };
  for (const auto& c : cases) {
    game::Replay r;
    game::ReplayError e;
    ASSERT_FALSE(game::replay_parse(c.text, r, e)) << c.text;
    EXPECT_EQ(replay_fault_text(e), c.said) << c.text;
  }
  LevelData level;
  level.play1 = tank{30, 10, 1, 1, 0, 0, 0, 0};
  level.enemy[0] = tank{5, 40, 1, 3, 0, 0, 0, 0};
  EXPECT_EQ(play_summary_text(game::game_start(level)), "1p 1 life, 2p none, enemies 1");
}

}  // namespace
