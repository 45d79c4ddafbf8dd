// The status line: every refusal of the editor's placing rules with its message, the reason
// shown being the very answer the editor command acted on, and whole editor runs with the
// additions on, where the editor screen's 43 lines stay as without them and the line below
// holds the status.
#include "level_setup.h"
#include "workbench/status.h"
#include "workbench/help.h"
#include "workbench/reasons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "console/screen.h"
#include "storage/level_copy.h"
#include "workbench/tools.h"
#include "shell/program.h"

namespace {

const std::string kRange = "坦克中心须在第 2-38 行、第 1-73 列";
const std::string kTerrainOnly = "（只用于地形：空、钢、砖、河、林）";

struct Refusal {
  const char* name;
  std::function<void()> setup;  // the level and the cursor; the layers are rebuilt after it
  std::string before;           // keys pressed first, to set up the tools
  std::string key;              // the refused key
  std::string message;
  bool moves = false;           // the key still moves the cursor (a brush that cannot paint)
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> cases = {
      {"terrain on a player's body", [] { player1(10, 10); at(9, 10, 1); }, "", "j", "这里有坦克，不能放地形"},
      {"terrain on a player's barrel", [] { player1(10, 10); at(8, 10, 0); }, "", "J", "这里有坦克，不能放地形"},
      {"terrain on an enemy's barrel", [] { enemy_at(0, 10, 10, 0); at(12, 10, 2); }, "", "j", "这里有坦克，不能放地形"},
      {"terrain on a base", [] { base_at(1, 5, 5); at(5, 5, 3); }, "", "j", "这里有基地，不能放地形"},
      {"steel on steel", [] { map_down[3][3] = kSteel; at(3, 3, 1); }, "", "j", "这里已经是钢"},
      {"river on river", [] { map_down[3][3] = kRiver; at(3, 3, 3); }, "", "j", "这里已经是河"},
      {"empty on empty", [] { at(0, 0, 0); }, "", "j", "这里已经是空地"},
      {"1p in row 1", [] { at(1, 5, 5); }, "", "j", kRange},
      {"1p in row 39", [] { at(39, 5, 5); }, "", "j", kRange},
      {"1p in column 0", [] { at(5, 0, 5); }, "", "j", kRange},
      {"2p in column 74", [] { at(5, 74, 6); }, "", "j", kRange},
      {"1p already placed", [] { player1(10, 10); at(30, 40, 5); }, "", "j", "1p 已放置"},
      {"2p already placed", [] { player2(10, 10); at(30, 40, 6); }, "", "j", "2p 已放置"},
      {"1p already placed, out of range too", [] { player1(10, 10); at(0, 0, 5); }, "", "j", "1p 已放置"},
      {"1p four rows from 2p", [] { player2(20, 30); at(24, 30, 5); }, "", "j", "离 2p 太近"},
      {"1p on 2p's centre", [] { player2(20, 30); at(20, 30, 5); }, "", "j", "离 2p 太近"},
      {"2p at 13 from 1p", [] { player1(20, 30); at(22, 33, 6); }, "", "j", "离 1p 太近"},
      {"an eleventh enemy",
       [] {
         for (int i = 0; i < kEnemies; ++i) enemy_at(i, 5, 5 + 4 * i, 1);
         at(30, 40, 7);
       },
       "", "j", "敌方坦克已满（10/10）"},
      {"an eleventh enemy out of range",
       [] {
         for (int i = 0; i < kEnemies; ++i) enemy_at(i, 5, 5 + 4 * i, 1);
         at(0, 0, 7);
       },
       "", "j", "敌方坦克已满（10/10）"},
      {"an enemy in row 39", [] { at(39, 10, 7); }, "", "j", kRange},
      {"1p's base already placed", [] { base_at(0, 0, 0); at(5, 5, 8); }, "", "j", "1p基地 已放置"},
      {"2p's base already placed", [] { base_at(1, 0, 0); at(5, 5, 9); }, "", "j", "2p基地 已放置"},
      {"the enemy base already placed", [] { base_at(2, 0, 0); at(5, 5, 10); }, "", "j", "敌基地 已放置"},
      {"a base under a tank", [] { player1(10, 10); at(10, 11, 9); }, "", "j", "这里有坦克，2p基地 放不上"},
      {"a base under a higher base", [] { base_at(2, 5, 5); at(5, 5, 8); }, "", "j", "这里已有敌基地，1p基地 放不上"},
      {"k beside a tank's centre", [] { player1(10, 10); at(11, 11, 0); }, "", "k", "请在坦克中心按 k"},
      {"k on an enemy's barrel", [] { enemy_at(3, 10, 10, 3); at(10, 12, 4); }, "", "k", "请在坦克中心按 k"},
      {"k on nothing", [] { at(5, 5, 0); }, "", "k", "这里没有可删除的东西"},
      {"k where an erased tank stood", [] { play1 = tank{10, 10, 0, 5, 0, 0, 0, 0}; at(10, 10, 0); }, "", "k",
       "这里没有可删除的东西"},
      {"up at the top", [] { at(0, 5, 0); }, "", "w", "光标已在最上一行"},
      {"down at the bottom", [] { at(39, 5, 0); }, "", "S", "光标已在最下一行"},
      {"left at the left edge", [] { at(5, 0, 0); }, "", "a", "光标已在最左一列"},
      {"right at the right edge", [] { at(5, 74, 0); }, "", "D", "光标已在最右一列"},
      {"capital P", [] { at(5, 5, 0); }, "", "P", "完成请按小写 p"},
      {"the up arrow at the top edge", [] { at(0, 5, 0); }, "", "\xE0H", "光标已在最上一行"},
      {"the down arrow at the bottom edge", [] { at(39, 5, 0); }, "", "\xE0P", "光标已在最下一行"},
      {"capital H", [] { at(5, 5, 0); }, "", "H", "按键 H 没有作用"},
      {"a letter that is no key", [] { at(5, 5, 0); }, "", "z", "按键 z 没有作用"},
      {"Enter", [] { at(5, 5, 0); }, "", "\r", "此键没有作用"},
      {"Esc with nothing marked", [] { at(5, 5, 0); }, "", "\x1B", "此键没有作用"},
      {"the brush with a tank module", [] { at(5, 5, 5); }, "", "b", "画笔" + kTerrainOnly},
      {"a fill with the enemy module", [] { at(5, 5, 7); }, "", "f", "填充" + kTerrainOnly},
      {"a rectangle after stepping to a tank module", [] { at(5, 5, 4); }, "v\xE0M", "j",
       "矩形" + kTerrainOnly + "；v 或 Esc 取消选框"},
      {"a rectangle marked with a base module", [] { at(5, 5, 8); }, "vdd", "j",
       "矩形" + kTerrainOnly + "；v 或 Esc 取消选框"},
      {"a copy with nothing marked", [] { at(5, 5, 0); }, "", "y", "先按 v 标记矩形的一角，光标移到对角后按 y 复制"},
      {"a cut with nothing marked", [] { at(5, 5, 2); }, "", "x", "先按 v 标记矩形的一角，光标移到对角后按 x 剪切"},
      {"a paste with nothing copied",
       [] {
         std::filesystem::remove(level_copy_path());
         at(5, 5, 1);
       },
       "", "g", "还没有复制的内容：先用 v 标记矩形，再按 y 复制或 x 剪切"},
      {"a rectangle all under a tank", [] { player1(10, 10); at(9, 9, 1); }, "vddss", "j",
       "矩形内都是坦克或基地，不能放地形"},
      {"a rectangle that holds the terrain already",
       [] {
         map_down[5][5] = map_down[5][6] = kBrick;
         at(5, 5, 2);
       },
       "vd", "j", "矩形内已经都是砖"},
      {"a fill on a tank", [] { player1(10, 10); at(10, 10, 1); }, "", "f", "这里有坦克，不能填充"},
      {"a fill on a base", [] { base_at(0, 3, 3); at(3, 3, 1); }, "", "f", "这里有基地，不能填充"},
      {"a fill with the terrain already there", [] { at(3, 3, 0); }, "", "f", "这里已经是空地"},
      {"the brush onto a tank", [] { player1(10, 10); at(10, 7, 1); }, "bd", "d", "这里有坦克，不能放地形", true},
      {"the brush against the edge", [] { at(0, 5, 1); }, "b", "w", "光标已在最上一行"},
  };
  return cases;
}

TEST(StatusLine, EveryRefusalHasItsMessageAndChangesNothing) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.name);
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    editor_additions->run_start();
    c.setup();
    gengxin_bianji();
    press(console, c.before);
    const Seen before = Seen::now();
    press(console, c.key);
    EXPECT_EQ(bench().status().message(), c.message);
    if (c.moves) {
      EXPECT_EQ(map_down[gb_x][gb_y], kEmpty);
    } else {
      EXPECT_TRUE(Seen::now() == before) << "the refused key changed the level";
    }
  }
}

TEST(StatusLine, ARectangleRefusedForItsModuleKeepsItsCorner) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  at(5, 5, 4);
  press(console, "v\xE0Mj");
  EXPECT_TRUE(bench().tools().marked());
  EXPECT_EQ(bench().tools().state().mark_row, 5);
  EXPECT_EQ(bench().tools().state().mark_col, 5);
  EXPECT_EQ(mod, 5);
}

// Keys that do what they ask leave no message, or say what else they did.
TEST(StatusLine, KeysThatActSayNothingOrWhatElseHappened) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string key;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"steel on brick", [] { map_down[3][3] = kBrick; at(3, 3, 1); }, "j", ""},
      {"1p at 17 from 2p", [] { player2(20, 30); at(24, 31, 5); }, "j", ""},
      {"k at a tank's centre", [] { player1(10, 10); at(10, 10, 0); }, "k", ""},
      {"k on forest", [] { map_down[2][2] = kForest; at(2, 2, 0); }, "k", ""},
      {"an arrow's prefix before k erases as k does, and says what went",
       [] { map_down[2][2] = kForest; at(2, 2, 0); }, "\xE0k", "已删除林"},
      {"the left arrow beside a tank's centre steps the module", [] { player1(10, 10); at(11, 11, 3); }, "\xE0K", ""},
      {"a move", [] { at(5, 5, 0); }, "s", ""},
      {"a base placed over a lower base", [] { base_at(0, 5, 5); at(5, 5, 9); }, "j", "1p基地 被覆盖，已移除"},
      {"a tank placed over a base", [] { base_at(2, 11, 10); at(10, 10, 5); }, "j", "敌基地 被覆盖，已移除"},
      {"a tank placed over two bases names the first",
       [] {
         base_at(1, 11, 11);
         base_at(0, 9, 9);
         at(10, 10, 5);
       },
       "j", "1p基地 被覆盖，已移除"},
      {"a fill", [] { at(3, 3, 1); }, "f", "已填充 3000 格"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    editor_additions->run_start();
    c.setup();
    gengxin_bianji();
    const Seen before = Seen::now();
    press(console, c.key);
    EXPECT_EQ(bench().status().message(), c.message);
    EXPECT_FALSE(Seen::now() == before) << "the key changed nothing";
  }
}

// Whatever an addition says, the line keeps its width: a long message is cut between glyphs.
TEST(StatusLine, ALongMessageIsCutAndTheLineKeepsItsWidth) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;  // a run starts on a console
  editor_additions->run_start();
  std::string text;
  for (int i = 0; i < 30; ++i) text += "撤销abc";  // 210 columns
  bench().status().say(text);
  // After the position ("0,0" in five columns and two blanks) and what is under the cursor
  // ("空地" and two blanks), and before "  ?=帮助" (eight), the message has width - 21 columns:
  // whole "撤销abc" (7 columns) and then as much as fits, never half a glyph; the counts give
  // way to it.
  const struct {
    int width;
    int units;
    const char* rest;
  } cases[] = {{kStatusWidth, 20, "撤"}, {120, 14, ""}, {80, 8, "撤"}, {79, 8, "撤"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string line = bench().status().text(c.width);
    EXPECT_EQ(con::text_width(line), c.width);
    EXPECT_TRUE(line.ends_with("  ?=帮助"));
    const std::string cut = text.substr(0, static_cast<std::size_t>(c.units) * 9) + c.rest;
    EXPECT_TRUE(line.starts_with("0,0    空地  " + cut)) << line;
    EXPECT_EQ(con::text_width(cut), 7 * c.units + (*c.rest != 0 ? 2 : 0)) << line;
  }
}

// A message longer than the line keeps is cut where a character ends: 100 glyphs of three
// bytes each are kept as the 85 whole ones that fit 256 bytes, and the line shows whole glyphs.
TEST(StatusLine, AMessageLongerThanItsBufferIsCutBetweenCharacters) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  std::string text;
  for (int i = 0; i < 100; ++i) text += "撤";
  bench().status().say(text);
  EXPECT_EQ(bench().status().message(), text.substr(0, 85 * 3));
  EXPECT_EQ(con::text_width(bench().status().text()), kStatusWidth);
}

// At the ends of what fits at 80 columns: the label stays while the line with it fits exactly,
// and so do the counts after the message. The position takes 7 columns, the name of what lies
// under the cursor and its two blanks 6 ("空地"), "  ?=帮助" 8, the label and its two blanks 11
// and the counts and theirs 31. An enemy whose live flag is neither 0 nor 1 is not counted.
TEST(StatusLine, TheLabelAndTheCountsStayWhileTheyFitExactly) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  enemy_at(0, 10, 10, 0);
  enemy_at(1, 20, 20, 0);
  enemy[1].live = 2;
  StatusLine& status = bench().status();
  const std::string head = "0,0    空地  ";
  status.set_label("关卡一 #2");
  status.say(std::string(48, 'x'));
  EXPECT_TRUE(status.text(80).starts_with(head + "关卡一 #2  " + std::string(48, 'x'))) << status.text(80);
  status.say(std::string(49, 'x'));
  EXPECT_TRUE(status.text(80).starts_with(head + std::string(49, 'x') + " ")) << status.text(80);
  status.set_label("");
  status.say(std::string(28, 'x'));
  EXPECT_EQ(status.text(80), head + std::string(28, 'x') + "  -- --  敌 1/10  基地 -- -- --  ?=帮助");
  status.say(std::string(29, 'x'));
  EXPECT_EQ(status.text(80), head + std::string(29, 'x') + std::string(30, ' ') + "  ?=帮助");
  for (const std::string& line : {status.text(80)}) EXPECT_EQ(con::text_width(line), 80);
}

// The status line's reason is the editor command's own answer, worded: in a whole program run
// through a refusal of every kind the keys can meet, at each wait the line shows the words of
// the answer the last command acted on, and that answer refused exactly the keys the level did
// not change for.
class AnswerWatcher : public PacedUser {
 public:
  std::vector<rules::Answer> answers;
  void wait_idle() override {
    answers.push_back(bianji_answer);
    PacedUser::wait_idle();
  }
};

TEST(StatusLineRun, TheReasonShownIsTheAnswerTheCommandActedOn) {
  AdditionsInstalled additions;
  AnswerWatcher user;
  user.type("sj");
  // Into the editor; then: down, up, up at the top (refused), steel, steel again (there
  // already), 1p's module at row 0 (out of range), to (2,1) and 1p placed, 1p again (placed
  // already), 2p's module beside it (too close), k beside 1p's centre, on to the enemy base's
  // module and a base on 1p's body, k on nothing, left to the edge and once more, and finish.
  user.turns = {"s", "w", "w", "1j", "j", "5j", "ssd", "j", "j", "6dj", "k", "MMMM", "j", "ddddk", "aaaaaa", "a", "p"};
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  using rules::Why;
  // What the user sees when the program waits before turn i: the answer to turn i - 1.
  const std::vector<std::pair<std::size_t, Why>> refused = {
      {3, Why::at_top},           {5, Why::terrain_there},     {6, Why::centre_off_range},
      {9, Why::player_placed},    {10, Why::players_too_close}, {11, Why::erase_off_centre},
      {13, Why::base_under_tank}, {14, Why::erase_nothing},    {16, Why::at_left},
  };
  for (const auto& [turn, why] : refused) {
    SCOPED_TRACE(turn);
    ASSERT_LT(turn, user.answers.size());
    const rules::Answer& a = user.answers[turn];
    EXPECT_EQ(static_cast<int>(a.why), static_cast<int>(why));
    const std::string& line = user.seen.at(turn)[kStatusLine];
    EXPECT_NE(line.find("  " + refusal_text(a) + "  "), std::string::npos) << line;
  }
  // And the keys that acted say no reason: the answer they acted on changed the level.
  for (std::size_t turn : {1u, 2u, 4u, 7u, 8u, 15u}) {
    SCOPED_TRACE(turn);
    EXPECT_TRUE(user.answers.at(turn).changes());
  }
}

// A whole program run twice on the same keys, without and with the additions, typed one at a
// time: the picture the program shows each time it waits for the next key, and every picture
// presented.
struct PresentedRun {
  std::vector<std::vector<std::string>> waited, presented;
};
PresentedRun presented_run(const std::string& keys, bool with_additions) {
  level_reset_for_test();
  facing_rand_reset();
  std::optional<Workbench> bench;
  if (with_additions) {
    bench.emplace(WorkbenchOptions{});
    bench->install();
  }
  PacedUser user;
  user.keep_presents = true;
  user.turns = one_key_a_turn(keys);
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  editor_additions = nullptr;
  return {user.seen, user.presented};
}

TEST(StatusLineRun, TheEditorScreenIsUnchangedAndTheStatusLineIsBelowIt) {
  // Into the editor; steel; a refused step up; player 1 at (3,2) and a second one refused; an
  // enemy; base 1 under the enemy; k beside a centre; then finished without saving.
  const std::string keys = std::string("sj") + "\xE0M" + "j" + "w" + "dsj" + "\xE0M\xE0M\xE0M\xE0M" +
                           "sssdj" + "j" + "\xE0M\xE0M" + "ssssssdddddj" + "\xE0M\xE0M\xE0M" + "j" +
                           "dk" + "p";
  const PresentedRun classic_run = presented_run(keys, false);
  const PresentedRun added_run = presented_run(keys, true);
  const auto& classic = classic_run.waited;
  const auto& added = added_run.waited;
  ASSERT_EQ(classic.size(), added.size());
  int editor_frames = 0;
  for (std::size_t i = 0; i < classic.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i));
    for (int r = 0; r < PacedUser::kLines; ++r) {
      if (r == kStatusLine && classic[i][1].starts_with("####") && classic[i][r].empty()) continue;
      ASSERT_EQ(added[i][r], classic[i][r]) << "line " << r;
    }
    if (!classic[i][1].starts_with("####") || !classic[i][kStatusLine].empty()) continue;
    ++editor_frames;
    // Every editor picture has the status line, written at its full width.
    const std::string& status = added[i][kStatusLine];
    EXPECT_TRUE(status.find(',') != std::string::npos && status.find(',') < 3) << status;
    EXPECT_EQ(con::text_width(status), kStatusWidth) << status;
  }
  // One wait before each key typed in the editor, its last key p too (the menu's s and j
  // aside).
  EXPECT_EQ(editor_frames, static_cast<int>(one_key_a_turn(keys).size()) - 2);

  // The picture at the choice prompt: the dialog on line 43 as without the additions, with no
  // trace of the status line.
  bool prompt_seen = false;
  for (const auto& lines : added_run.presented)
    if (lines[kStatusLine] == "1.保存  2.不保存") {
      prompt_seen = true;
      EXPECT_EQ(lines[kStatusLine + 1], "请选择[ ]");
    }
  EXPECT_TRUE(prompt_seen);
}

// The status line after typical keys, as the user sees it when the program waits.
TEST(StatusLineRun, ShowsTheCursorThePlacedUnitsAndWhyAKeyDidNothing) {
  AdditionsInstalled additions;
  PacedUser user;
  user.type("sj");
  user.turns = {"d", "s", "\xE0M\xE0M\xE0M\xE0M\xE0M\xE0M\xE0M", "ssj", "j", "\xE0M", "ddddddj",
                "\xE0M", "aaaaaj", "ww", "w", "w", "p"};
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  // The keys to the menu were typed ahead, so the first wait is the editor's first picture;
  // then one wait after each turn.
  auto status_before_turn = [&](std::size_t turn) { return user.seen.at(turn)[kStatusLine]; };
  auto has = [](const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
  };
  EXPECT_EQ(status_before_turn(0),
            "0,0    空地" + std::string(116, ' ') + "-- --  敌 0/10  基地 -- -- --  ?=帮助");
  EXPECT_TRUE(status_before_turn(1).starts_with("0,1  "));
  EXPECT_TRUE(status_before_turn(2).starts_with("1,1  "));
  // The enemy module, two rows down, placed: one enemy.
  EXPECT_TRUE(status_before_turn(4).starts_with("3,1  "));
  EXPECT_TRUE(has(status_before_turn(4), "-- --  敌 1/10"));
  // j again on the same centre: another enemy goes on.
  EXPECT_TRUE(has(status_before_turn(5), "敌 2/10"));
  // 1p's base placed six columns on.
  EXPECT_TRUE(has(status_before_turn(7), "基地 1b -- --"));
  // 2p's base placed on an enemy's body: it does not appear, and the line says why.
  EXPECT_TRUE(has(status_before_turn(9), "  这里有坦克，2p基地 放不上  ")) << status_before_turn(9);
  EXPECT_TRUE(has(status_before_turn(9), "基地 1b -- --"));
  // Up to row 1, up to row 0 (no message), and up once more: refused.
  EXPECT_TRUE(status_before_turn(10).starts_with("1,2  "));
  EXPECT_TRUE(status_before_turn(11).starts_with("0,2  "));
  EXPECT_FALSE(has(status_before_turn(11), "光标"));
  EXPECT_TRUE(has(status_before_turn(12), "  光标已在最上一行  "));
  for (std::size_t turn = 0; turn < 13; ++turn)
    EXPECT_EQ(con::text_width(status_before_turn(turn)), kStatusWidth) << turn;
}

TEST(StatusLineRun, TheHelpShowsOverTheFieldUntilTheNextKeyWhichDoesNothingElse) {
  AdditionsInstalled additions;
  PacedUser user;
  user.type("sj");
  user.turns = {"d", "?", "d", "?", "\xE0M", "p"};
  user.answer("2");
  user.end_input();
  EXPECT_THROW(run_program(), con::ScriptDry);
  const auto& before_help = user.seen.at(1);  // after d
  const auto& help = user.seen.at(2);
  const auto& after_d = user.seen.at(3);
  const auto& after_arrow = user.seen.at(5);
  const std::vector<std::string> text = help_lines();
  const int lines = static_cast<int>(text.size());
  for (int i = 0; i < lines; ++i) {
    // The help stands over field cells 10 and on, from line 3.
    const std::string& line = help.at(3 + i);
    EXPECT_EQ(line.substr(0, 21), before_help.at(3 + i).substr(0, 21)) << i;
    EXPECT_EQ(line.substr(21, text[i].size()), text[i]) << i;
    EXPECT_EQ(con::text_width(text[i]), con::text_width(text[0])) << i;
  }
  EXPECT_LE(21 + con::text_width(text[0]), 151);  // inside the field's right border
  for (const char* key : {"w a s d", "右/左方向键", "j ", "k ", "p ", "u ", "Ctrl-R", "o ", "b ", "v ",
                          "v 或 Esc", "f ", "? ", "m ", "0-9 ", "Home/End "}) {
    bool found = false;
    for (int i = 0; i < lines; ++i) found = found || text[i].find(std::string("| ") + key) == 0;
    EXPECT_TRUE(found) << key;
  }
  // The key that closed the help did nothing else: the picture is the one before the help,
  // the cursor still at column 1 and the module still 0.
  for (int r = 0; r < kStatusLine; ++r) {
    EXPECT_EQ(after_d.at(r), before_help.at(r)) << r;
    EXPECT_EQ(after_arrow.at(r), before_help.at(r)) << r;
  }
  EXPECT_EQ(mod, 0);
  EXPECT_EQ(gb_y, 1);
}

}  // namespace

namespace {

// Woken without a key (a resize, a signal), the frame goes on; the key typed after that is the
// next frame's, and the additions see it first. If the editor commands' own poll waited again,
// they would read `u` themselves and nothing would be undone.
TEST(AdditionsPolls, AKeyAfterAWakeWithoutOneReachesTheAdditions) {
  AdditionsInstalled additions;
  PacedUser user;
  user.turns = {"\xE0Mj", "", "u", "p"};
  user.answer("2");
  bianji();
  EXPECT_EQ(map_down[0][0], kEmpty) << "the steel placed is undone";
  EXPECT_EQ(user.keys_left(), 0u);
}

}  // namespace
