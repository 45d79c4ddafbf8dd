// The rule book's answers as a table: each edit at each kind of cell, with the values the answer
// carries; and the editor commands deciding by that answer: they keep it, and they change the
// level exactly when it says the edit changes it.
#include "level_setup.h"
#include "level/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/level.h"

namespace {

using rules::Answer;
using rules::Edit;
using rules::Step;
using rules::Why;


// Fields not passed here keep the defaults of Answer, and the tests compare whole answers, so a
// row also demands that nothing else was filled in.
Answer answer(Edit edit, Why why, int module = 0) {
  Answer a;
  a.edit = edit;
  a.why = why;
  a.module = module;
  return a;
}
// Takes the answer by value and hands back the altered copy, so a table row can set its extra
// fields inside one expression.
Answer with(Answer a, std::function<void(Answer&)> set) {
  set(a);
  return a;
}

// What is on the level, to see whether a command changed it: a record off the level counts by
// its live flag only.
struct Snapshot {
  tank p1, p2, en[kEnemies];
  base bases[kBases];
  // The cursor counts as part of the level here, so a step that moves it is a change and a step
  // stopped at an edge is none.
  std::int32_t down[kRows][kCols], x, y;
  static Snapshot now() {
    Snapshot s;
    // Clears the padding as well as the fields, because operator== compares raw bytes; it has to
    // come before the fields are filled in.
    std::memset(&s, 0, sizeof s);
    s.p1 = play1, s.p2 = play2;
    std::memcpy(s.en, enemy, sizeof s.en);
    std::memcpy(s.bases, jidi, sizeof s.bases);
    std::memcpy(s.down, map_down, sizeof s.down);
    s.x = gb_x, s.y = gb_y;
    // A base that is not live loses its position but keeps its flag. A base written at 10,11 and
    // then taken off by the rebuild becomes 0,0 again, equal to one that was never placed.
    for (base& b : s.bases)
      if (b.live != 1) b = base{0, 0, b.live};
    return s;
  }
  bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// One row serves both tests: the first asks the rules directly, the second types the key, and both
// expect the same answer. The setup is stored as a function because it has to run afresh after
// each reset.
struct Case {
  const char* name;
  std::function<void()> setup;  // the level; the unit layer is rebuilt after it
  int row, col;
  char key;      // the editor command: j places `module`, k erases, w a s d step
  int module;
  Answer want;
};

const std::vector<Case>& cases() {
  const auto place = [](Why why, int module) { return answer(Edit::place, why, module); };
  // Rows that break two rules at once fix which reason wins: a player placed already and a full
  // set of enemies are both reported ahead of a centre out of range.
  static const std::vector<Case> table = {
      {"steel on empty ground", [] {}, 3, 3, 'j', 1, place(Why::none, 1)},
      {"steel on brick", [] { map_down[3][3] = kBrick; }, 3, 3, 'j', 1, place(Why::none, 1)},
      {"steel on steel", [] { map_down[3][3] = kSteel; }, 3, 3, 'j', 1,
       with(place(Why::terrain_there, 1), [](Answer& a) { a.terrain = kSteel; })},
      {"empty ground on empty ground", [] {}, 0, 0, 'j', 0, place(Why::terrain_there, 0)},
      {"terrain on a player's barrel", [] { player1(10, 10); }, 8, 10, 'j', 2, place(Why::terrain_on_tank, 2)},
      {"terrain on an enemy's body", [] { enemy_at(0, 10, 10, 0); }, 11, 11, 'j', 4, place(Why::terrain_on_tank, 4)},
      {"terrain on a base", [] { base_at(1, 5, 5); }, 5, 5, 'j', 3, place(Why::terrain_on_base, 3)},
      {"1p at the lowest row", [] {}, 2, 1, 'j', 5, with(place(Why::none, 5), [](Answer& a) { a.other = 1; })},
      {"1p a row too high", [] {}, 1, 5, 'j', 5,
       with(place(Why::centre_off_range, 5), [](Answer& a) { a.other = 1; })},
      {"2p a column too far right", [] {}, 5, 74, 'j', 6,
       with(place(Why::centre_off_range, 6), [](Answer& a) { a.unit = 1; })},
      {"1p placed already, and out of range too", [] { player1(10, 10); }, 0, 0, 'j', 5,
       with(place(Why::player_placed, 5), [](Answer& a) { a.other = 1; })},
      {"1p four rows from 2p", [] { player2(20, 30); }, 24, 30, 'j', 5, with(place(Why::players_too_close, 5), [](Answer& a) {
         // For 1p, other is 1 even when the placing is allowed, so it is expected in every row
         // with module 5.
         a.other = 1;
         // From 20,30 to 24,30 is 4 rows and 0 columns: 16 + 0 = 16, still too close. The row at
         // 24,31 gives 16 + 1 = 17 and is allowed, so the two hold the limit from both sides.
         a.distance_squared = 16;
       })},
      {"2p at 13 from 1p", [] { player1(20, 30); }, 22, 33, 'j', 6, with(place(Why::players_too_close, 6), [](Answer& a) {
         a.unit = 1;
         // 2 rows and 3 columns apart: 4 + 9 = 13.
         a.distance_squared = 13;
       })},
      {"1p at 17 from 2p", [] { player2(20, 30); }, 24, 31, 'j', 5, with(place(Why::none, 5), [](Answer& a) { a.other = 1; })},
      {"an eleventh enemy, out of range too",
       [] {
         // Columns 5, 9, 13 and so on keep the tanks clear of each other while using up every
         // slot.
         for (int i = 0; i < kEnemies; ++i) enemy_at(i, 5, 5 + 4 * i, 1);
       },
       0, 0, 'j', 7, with(place(Why::enemies_full, 7), [](Answer& a) { a.count = kEnemies; })},
      {"an enemy in row 39", [] {}, 39, 10, 'j', 7, place(Why::centre_off_range, 7)},
      {"an enemy on another's centre", [] { enemy_at(0, 10, 10, 0); }, 10, 10, 'j', 7, place(Why::none, 7)},
      {"the enemy base placed already", [] { base_at(2, 0, 0); }, 5, 5, 'j', 10,
       with(place(Why::base_placed, 10), [](Answer& a) { a.unit = 2; })},
      {"2p's base under a tank", [] { player1(10, 10); }, 10, 11, 'j', 9,
       with(place(Why::base_under_tank, 9), [](Answer& a) { a.unit = 1; })},
      {"1p's base under the enemy base", [] { base_at(2, 5, 5); }, 5, 5, 'j', 8,
       with(place(Why::base_under_base, 8), [](Answer& a) { a.other = 2; })},
      {"the enemy base over 1p's", [] { base_at(0, 5, 5); }, 5, 5, 'j', 10,
       with(place(Why::none, 10), [](Answer& a) { a.unit = 2; })},
      {"k at a tank's centre", [] { player1(10, 10); }, 10, 10, 'k', 0,
       with(answer(Edit::erase, Why::none), [](Answer& a) { a.erased = rules::kErased1p; })},
      {"k at 2p and an enemy centred together", [] { player2(10, 10); enemy_at(4, 10, 10, 2); }, 10, 10, 'k', 0,
       with(answer(Edit::erase, Why::none), [](Answer& a) { a.erased = rules::kErased2p | rules::kErasedEnemy; })},
      {"k at a base on forest",
       [] {
         map_down[5][5] = kForest;
         base_at(1, 5, 5);
       },
       5, 5, 'k', 0, with(answer(Edit::erase, Why::none), [](Answer& a) {
         // The base's bit is shifted by its index, 1 here, and joined with the terrain bit: one
         // erase takes both the base and the forest under it.
         a.erased = (rules::kErasedBase << 1) | rules::kErasedTerrain;
         a.terrain = kForest;
       })},
      {"k on a code that is no terrain", [] { map_down[5][5] = 3; }, 5, 5, 'k', 0, answer(Edit::erase, Why::none)},
      {"k beside a tank's centre", [] { player1(10, 10); }, 11, 11, 'k', 0, answer(Edit::erase, Why::erase_off_centre)},
      {"k on an enemy's barrel", [] { enemy_at(3, 10, 10, 3); }, 10, 12, 'k', 0, answer(Edit::erase, Why::erase_off_centre)},
      {"k where an erased tank stood", [] { play1 = tank{10, 10, 0, 5, 0, 0, 0, 0}; }, 10, 10, 'k', 0,
       answer(Edit::erase, Why::erase_nothing)},
      {"up from row 1", [] {}, 1, 5, 'w', 0, answer(Edit::move, Why::none)},
      {"up at the top", [] {}, 0, 5, 'w', 0, answer(Edit::move, Why::at_top)},
      {"down at the bottom", [] {}, 39, 5, 's', 0, answer(Edit::move, Why::at_bottom)},
      {"left at the left edge", [] {}, 5, 0, 'a', 0, answer(Edit::move, Why::at_left)},
      {"right at the right edge", [] {}, 5, 74, 'd', 0, answer(Edit::move, Why::at_right)},
      {"right from column 73", [] {}, 5, 73, 'd', 0, answer(Edit::move, Why::none)},
  };
  return table;
}

// Turns the key into the matching question to the rules, without going through the editor. Any key
// not listed counts as a step right, so a new command needs its own case here.
Answer ask(const Case& c) {
  switch (c.key) {
    case 'j': return rules::placing(c.module, c.row, c.col);
    case 'k': return rules::erasing(c.row, c.col);
    case 'w': return rules::moving(c.row, c.col, Step::up);
    case 's': return rules::moving(c.row, c.col, Step::down);
    case 'a': return rules::moving(c.row, c.col, Step::left);
    default: return rules::moving(c.row, c.col, Step::right);
  }
}

// Enums are shown as their numbers. A field added to Answer belongs here too, or a mismatch in it
// alone would print two identical texts.
std::string describe(const Answer& a) {
  return "edit " + std::to_string(static_cast<int>(a.edit)) + " why " + std::to_string(static_cast<int>(a.why)) +
         " module " + std::to_string(a.module) + " unit " + std::to_string(a.unit) + " other " +
         std::to_string(a.other) + " terrain " + std::to_string(a.terrain) + " d2 " +
         std::to_string(a.distance_squared) + " count " + std::to_string(a.count) + " erased " +
         std::to_string(a.erased);
}

// The order matters: the reset drops what the previous case left, the setup writes its records,
// and the rebuild brings the unit layer into line with them before anything is asked.
void start(const Case& c) {
  level_reset_for_test();
  c.setup();
  gengxin_bianji();
  gb_x = c.row;
  gb_y = c.col;
  mod = c.module;
}

TEST(RuleBook, EachEditHasItsAnswer) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    start(c);
    const Answer a = ask(c);
    EXPECT_TRUE(a == c.want) << describe(a) << "\nwant " << describe(c.want);
  }
  // The level is global state, so the last case must not leak into tests that run later in the
  // same process.
  level_reset_for_test();
}

// The command acts on the answer it asked for, and keeps that very answer: the level changes
// exactly when the answer says so (a base that cannot stay is written and taken off again by
// the rebuild, as the commands always have).
TEST(RuleBook, TheEditorCommandsDecideByTheAnswerAndKeepIt) {
  con::ScriptedConsole console;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    start(c);
    // Emptied first, so that an answer left by the previous case cannot pass for this one's.
    bianji_answer = Answer{};
    const Snapshot before = Snapshot::now();
    console.type(std::string(1, c.key));
    key_bianji();
    // The second snapshot must wait for this rebuild, since it is what takes off a base that
    // cannot stay.
    gengxin_bianji();
    EXPECT_TRUE(bianji_answer == c.want) << describe(bianji_answer);
    EXPECT_EQ(Snapshot::now() == before, !c.want.changes()) << describe(bianji_answer);
    // Here the command wrote a base that the rebuild then removed. The snapshots agree, so only
    // the record's position can show that the command acted.
    if (c.want.acts() && !c.want.changes()) {
      const base& b = jidi[c.want.unit];
      // Row and column are packed into one number, 10,11 as 1011; columns end at 74, so two cells
      // never share a value.
      EXPECT_EQ(b.x * 100 + b.y, c.row * 100 + c.col) << "the base's record was not written";
    }
  }
  level_reset_for_test();
}

}  // namespace
