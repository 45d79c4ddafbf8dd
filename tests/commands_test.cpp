// The editor commands: cursor moves, module steps, placing under the rules, erasing, the
// finish key. Each case sets up a level, types key bytes one per call of key_bianji, and
// states exactly what must differ from the level as it was before the keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/level.h"

namespace {

// All of the level state, to compare whole levels.
struct Level {
  // The records are later compared byte by byte, so fields that no command is meant to touch, the
  // spares included, count as part of the level.
  tank p1, p2, en[kEnemies];
  base bases[kBases];
  // down holds the terrain and mid the units. Both are indexed row first, and x is the row and y
  // the column, so the cell at the cursor is down[x][y].
  std::int32_t down[kRows][kCols], mid[kRows][kCols];
  std::int32_t x, y, module, finished;

  // Copies the globals by value, so a snapshot stays as it was while later keys change the level.
  // The run method takes one before the keys and one after.
  static Level now() {
    Level l;
    l.p1 = play1;
    l.p2 = play2;
    // The byte counts come from the snapshot's own arrays, so these must keep the dimensions and
    // element types of the globals they copy.
    std::memcpy(l.en, enemy, sizeof l.en);
    std::memcpy(l.bases, jidi, sizeof l.bases);
    std::memcpy(l.down, map_down, sizeof l.down);
    std::memcpy(l.mid, map_mid, sizeof l.mid);
    l.x = gb_x, l.y = gb_y, l.module = mod, l.finished = quit;
    return l;
  }
};

std::string show(const tank& t) {
  std::ostringstream o;
  o << "{x " << t.x << " y " << t.y << " live " << t.live << " life " << t.life << " dir "
    << t.dir << " spares " << t.spare1 << t.spare2 << t.spare3 << "}";
  return o.str();
}

std::string show(const base& b) {
  std::ostringstream o;
  o << "{x " << b.x << " y " << b.y << " live " << b.live << "}";
  return o.str();
}

// Names every part that differs, with both values.
std::string differences(const Level& got, const Level& want) {
  // Stays empty when the levels are equal, so a test can compare the result with "" and get the
  // full list of differences as its failure message.
  std::ostringstream o;
  auto tank_diff = [&](const char* name, const tank& g, const tank& w) {
    if (std::memcmp(&g, &w, sizeof g) != 0) o << name << " " << show(g) << " want " << show(w) << "; ";
  };
  tank_diff("play1", got.p1, want.p1);
  tank_diff("play2", got.p2, want.p2);
  for (int i = 0; i < kEnemies; ++i)
    tank_diff(("enemy " + std::to_string(i)).c_str(), got.en[i], want.en[i]);
  for (int i = 0; i < kBases; ++i)
    if (std::memcmp(&got.bases[i], &want.bases[i], sizeof(base)) != 0)
      o << "base " << i << " " << show(got.bases[i]) << " want " << show(want.bases[i]) << "; ";
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (got.down[r][c] != want.down[r][c])
        o << "terrain (" << r << "," << c << ") " << got.down[r][c] << " want " << want.down[r][c] << "; ";
      if (got.mid[r][c] != want.mid[r][c])
        o << "unit (" << r << "," << c << ") " << got.mid[r][c] << " want " << want.mid[r][c] << "; ";
    }
  if (got.x != want.x || got.y != want.y)
    o << "cursor (" << got.x << "," << got.y << ") want (" << want.x << "," << want.y << "); ";
  if (got.module != want.module) o << "mod " << got.module << " want " << want.module << "; ";
  if (got.finished != want.finished) o << "quit " << got.finished << " want " << want.finished << "; ";
  return o.str();
}

// The facing source: hands out the chosen values and counts the calls.
std::vector<int> rand_values;
// Doubles as the index of the next value to hand out, so it must be reset together with
// rand_values.
int rand_calls = 0;
// A call past the end of the list returns 0 and is still counted, so a draw too many shows up in
// the count instead of reading outside the vector.
int chosen_rand() {
  const int v = rand_calls < static_cast<int>(rand_values.size()) ? rand_values[rand_calls] : 0;
  ++rand_calls;
  return v;
}

// Mirrors what placing a player must write: live 1, life 5, facing 0, spares 0. Tables use it both
// to set up a level and to state the expected result, as they do live_enemy, which has life 3 and
// a chosen facing.
tank live_player(int x, int y) { return tank{x, y, 1, 5, 0, 0, 0, 0}; }
tank live_enemy(int x, int y, int dir) { return tank{x, y, 1, 3, dir, 0, 0, 0}; }

// Writes the cursor and module straight into the globals, so a case can start anywhere, even on
// cells where placing is refused, without typing its way there.
void at(int x, int y, int module = 0) {
  gb_x = x;
  gb_y = y;
  mod = module;
}

// The last two members have defaults, so a table row may leave them out. Such a row still demands
// that the facing source is not called at all.
struct CommandCase {
  const char* name;
  std::function<void()> given;      // the level before the keys (the unit layer is rebuilt after)
  // An arrow key is two bytes, E0 and a letter, and so takes two calls. The length comes from
  // strlen, so a zero byte can't be part of the keys.
  const char* keys;                 // one byte per call of key_bianji
  // Edits the expected snapshot, not the live level. An effect left out here makes the case fail,
  // and so does one listed that doesn't happen.
  std::function<void(Level&)> change;  // what must differ afterwards; nothing else may
  std::vector<int> rand = {};       // values the facing source hands out
  int calls = 0;                    // how often it must have been asked
};

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    level_reset_for_test();
    rand_values.clear();
    rand_calls = 0;
    bianji_rand = chosen_rand;
  }
  // Puts the real source back, because bianji_rand is a global that would otherwise still point at
  // chosen_rand in tests that run later.
  void TearDown() override { bianji_rand = facing_rand; }

  void run(const CommandCase& c) {
    // The framework calls SetUp once per test, but a test runs a whole table, so each case resets
    // again to keep the level of the one before out of it.
    SetUp();
    // Must follow SetUp, which clears the list.
    rand_values = c.rand;
    c.given();
    // The given step writes only records and terrain. Terrain placing looks at the unit layer, so
    // without this rebuild a tank or base just set up would not block it.
    gengxin_bianji();
    // Taken after the rebuild, so its effects don't count as changes made by the keys. No case
    // alters mid in the expected level, so the commands themselves must leave the unit layer
    // alone.
    Level want = Level::now();
    c.change(want);
    con::ScriptedConsole console;
    console.type(c.keys);
    for (std::size_t i = 0; i < std::strlen(c.keys); ++i) key_bianji();
    EXPECT_EQ(differences(Level::now(), want), "") << c.name;
    // Catches a refused placement that still drew a facing, which the level comparison alone would
    // miss.
    EXPECT_EQ(rand_calls, c.calls) << c.name;
  }
};

void nothing(Level&) {}

// Cursor, module and finish key.
const CommandCase kKeys[] = {
    {"w at row 0", [] { at(0, 5); }, "w", nothing},
    {"w moves up", [] { at(5, 5); }, "w", [](Level& l) { l.x = 4; }},
    {"W moves up", [] { at(5, 5); }, "W", [](Level& l) { l.x = 4; }},
    {"s at row 39", [] { at(39, 5); }, "s", nothing},
    {"s at row 38", [] { at(38, 5); }, "s", [](Level& l) { l.x = 39; }},
    {"S moves down", [] { at(0, 0); }, "SS", [](Level& l) { l.x = 2; }},
    {"a at column 0", [] { at(5, 0); }, "a", nothing},
    {"A moves left", [] { at(5, 5); }, "A", [](Level& l) { l.y = 4; }},
    {"d at column 74", [] { at(5, 74); }, "d", nothing},
    {"d at column 73", [] { at(5, 73); }, "d", [](Level& l) { l.y = 74; }},
    {"D moves right", [] { at(5, 5); }, "Dd", [](Level& l) { l.y = 7; }},
    {"K wraps module 0 to 10", [] { at(5, 5, 0); }, "K", [](Level& l) { l.module = 10; }},
    {"K steps module 5 to 4", [] { at(5, 5, 5); }, "K", [](Level& l) { l.module = 4; }},
    {"M wraps module 10 to 0", [] { at(5, 5, 10); }, "M", [](Level& l) { l.module = 0; }},
    {"M steps module 5 to 6", [] { at(5, 5, 5); }, "M", [](Level& l) { l.module = 6; }},
    {"right arrow steps forward and erases nothing",
     [] {
       at(5, 5, 3);
       map_down[5][5] = kRiver;
     },
     "\xE0M", [](Level& l) { l.module = 4; }},
    {"left arrow erases, then steps back",
     [] {
       // K both erases and steps back: one press clears the forest and wraps module 0 to 10.
       at(5, 5, 0);
       map_down[5][5] = kForest;
     },
     "\xE0K", [](Level& l) {
       l.down[5][5] = kEmpty;
       l.module = 10;
     }},
    {"up and down arrows, P, m and others do nothing",
     [] {
       // Steel under the cursor and a module in mid-range make a stray erase or step visible, as
       // either would change the level.
       at(5, 5, 5);
       map_down[5][5] = kSteel;
     },
     "\xE0H\xE0PPmqx \r\x1b", nothing},
    {"p finishes and changes nothing else", [] { at(7, 8, 9); }, "p",
     [](Level& l) { l.finished = 1; }},
    {"no key waiting changes nothing", [] { at(7, 8, 9); }, "", nothing},
};

TEST_F(Commands, KeysMoveStepAndFinish) {
  for (const CommandCase& c : kKeys) run(c);
}

// Terrain modules and their one test: the unit layer at the cursor.
const CommandCase kTerrain[] = {
    {"steel", [] { at(3, 4, 1); }, "j", [](Level& l) { l.down[3][4] = kSteel; }},
    {"brick with J", [] { at(3, 4, 2); }, "J", [](Level& l) { l.down[3][4] = kBrick; }},
    {"river is code 4", [] { at(3, 4, 3); }, "j", [](Level& l) { l.down[3][4] = kRiver; }},
    {"forest is code 5", [] { at(3, 4, 4); }, "j", [](Level& l) { l.down[3][4] = kForest; }},
    {"empty removes brick",
     [] {
       // Module 0 places kEmpty. The brick has to be there first, or a refusal would look the same
       // as a success.
       at(0, 0, 0);
       map_down[0][0] = kBrick;
     },
     "j", [](Level& l) { l.down[0][0] = kEmpty; }},
    {"over terrain at the far corner",
     [] {
       at(39, 74, 1);
       map_down[39][74] = kForest;
     },
     "j", [](Level& l) { l.down[39][74] = kSteel; }},
    {"refused on a tank body",
     [] {
       // (11, 9) touches the centre (10, 10) only diagonally, so this checks the corners of the
       // body as well as the centre.
       play1 = live_player(10, 10);
       at(11, 9, 1);
     },
     "j", nothing},
    {"refused on a player barrel",
     [] {
       // A player faces 0, which puts the barrel two rows above the centre: 10 - 2 = 8.
       play2 = live_player(10, 10);
       at(8, 10, 2);
     },
     "j", nothing},
    {"refused on an enemy barrel",
     [] {
       // Facing 3 puts the barrel two columns to the right, at 10 + 2 = 12.
       enemy[0] = live_enemy(10, 10, 3);
       at(10, 12, 4);
     },
     "j", nothing},
    {"refused on a base marker, terrain under it kept",
     [] {
       jidi[1] = base{20, 20, 1};
       map_down[20][20] = kForest;
       at(20, 20, 0);
     },
     "j", nothing},
    {"next to a tank is allowed",
     [] {
       // The cell two to the right holds a barrel only for facing 3. This tank faces 0, so the
       // cell is free.
       play1 = live_player(10, 10);
       at(10, 12, 1);
     },
     "j", [](Level& l) { l.down[10][12] = kSteel; }},
};

TEST_F(Commands, TerrainGoesOnlyWhereNoUnitIs) {
  for (const CommandCase& c : kTerrain) run(c);
}

// Captures by value because the returned function is called after x and y have gone out of scope.
auto placed_play1(int x, int y) {
  return [=](Level& l) { l.p1 = live_player(x, y); };
}

// Player tanks: the range, one of each, the spacing.
const CommandCase kPlayers[] = {
    {"top-left corner of the range", [] { at(2, 1, 5); }, "j", placed_play1(2, 1)},
    {"top-right corner", [] { at(2, 73, 5); }, "j", placed_play1(2, 73)},
    {"bottom-left corner", [] { at(38, 1, 5); }, "j", placed_play1(38, 1)},
    {"bottom-right corner", [] { at(38, 73, 5); }, "j", placed_play1(38, 73)},
    {"row 1 refused", [] { at(1, 10, 5); }, "j", nothing},
    {"row 39 refused", [] { at(39, 10, 5); }, "j", nothing},
    {"column 0 refused", [] { at(10, 0, 5); }, "j", nothing},
    {"column 74 refused", [] { at(10, 74, 5); }, "j", nothing},
    {"keeps old fields but replaces them",
     [] {
       // A live flag of 0 makes the record free for placing. Life 9 and facing 3 must not survive:
       // the new tank has life 5 and facing 0.
       play1 = tank{30, 30, 0, 9, 3, 0, 0, 0};
       at(10, 10, 5);
     },
     "j", placed_play1(10, 10)},
    {"a live tank is never moved",
     [] {
       play1 = live_player(10, 10);
       at(30, 40, 5);
     },
     "j", nothing},
    {"player 2 on its own", [] { at(20, 30, 6); }, "j",
     [](Level& l) { l.p2 = live_player(20, 30); }},
    {"player 2 refused at distance 16 from player 1",
     [] {
       // The distance is squared: (16 - 20)² + (30 - 30)² = 16 is still too near. One column
       // further, in the next case, it is 16 + 1 = 17 and the tank is placed.
       play1 = live_player(20, 30);
       at(16, 30, 6);
     },
     "j", nothing},
    {"player 2 placed at distance 17 from player 1",
     [] {
       play1 = live_player(20, 30);
       at(16, 31, 6);
     },
     "j", [](Level& l) { l.p2 = live_player(16, 31); }},
    {"over an enemy's centre",
     [] {
       enemy[0] = live_enemy(10, 10, 0);
       at(10, 10, 5);
     },
     "j", placed_play1(10, 10)},
};

TEST_F(Commands, PlayerTanksInRangeOnceAndApart) {
  for (const CommandCase& c : kPlayers) run(c);
}

TEST_F(Commands, PlayerSpacingFromALivePlayerTwo) {
  // Squared distances from (20, 30), in order: 16, 16, 17, 18, 13, 0, 17, 25. Those above 16 are
  // placed.
  struct Spot {
    int x, y;
    bool placed;
  } spots[] = {{24, 30, false}, {20, 26, false}, {24, 31, true}, {23, 33, true},
               {22, 33, false}, {20, 30, false}, {16, 29, true}, {20, 35, true}};
  for (const Spot& s : spots) {
    CommandCase c{"spacing",
                  [=] {
                    play2 = live_player(20, 30);
                    at(s.x, s.y, 5);
                  },
                  "j",
                  [=](Level& l) {
                    if (s.placed) l.p1 = live_player(s.x, s.y);
                  }};
    // All spots share one case name, so the trace is what tells which of them failed.
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    run(c);
  }
}

TEST_F(Commands, AnErasedPlayerTwoTakesNoRoom) {
  run({"erased player 2 leaves its old place free",
       [] {
         // The distance here is 0, so the placement succeeds only if the spacing test looks at the
         // live flag first.
         play2 = tank{20, 30, 0, 5, 0, 0, 0, 0};
         at(20, 30, 5);
       },
       "j", placed_play1(20, 30)});
}

// Enemy tanks: range, lowest free slot, one facing drawn per placed enemy and only then.
const CommandCase kEnemies10[] = {
    {"facing 0", [] { at(10, 10, 7); }, "j", [](Level& l) { l.en[0] = live_enemy(10, 10, 0); },
     {0}, 1},
    {"facing 1", [] { at(10, 10, 7); }, "j", [](Level& l) { l.en[0] = live_enemy(10, 10, 1); },
     {1}, 1},
    {"facing 2", [] { at(10, 10, 7); }, "j", [](Level& l) { l.en[0] = live_enemy(10, 10, 2); },
     {2}, 1},
    {"facing 3", [] { at(10, 10, 7); }, "j", [](Level& l) { l.en[0] = live_enemy(10, 10, 3); },
     {3}, 1},
    {"41 gives facing 1", [] { at(10, 10, 7); }, "j",
     [](Level& l) { l.en[0] = live_enemy(10, 10, 1); }, {41}, 1},
    {"102 gives facing 2", [] { at(10, 10, 7); }, "j",
     [](Level& l) { l.en[0] = live_enemy(10, 10, 2); }, {102}, 1},
    {"row 1 takes no slot and draws nothing", [] { at(1, 10, 7); }, "j", nothing, {}, 0},
    {"row 39", [] { at(39, 10, 7); }, "j", nothing, {}, 0},
    {"column 0", [] { at(10, 0, 7); }, "j", nothing, {}, 0},
    {"column 74", [] { at(10, 74, 7); }, "j", nothing, {}, 0},
    {"row 38 may face off the grid", [] { at(38, 73, 7); }, "j",
     [](Level& l) { l.en[0] = live_enemy(38, 73, 0); }, {0}, 1},
    {"on another enemy's centre and on player 1's",
     [] {
       play1 = live_player(10, 10);
       enemy[0] = live_enemy(20, 20, 1);
       at(20, 20, 7);
     },
     "jwwwwwwwwwwj",
     [](Level& l) {
       // Slot 0 is taken, so the two placements get slots 1 and 2, with the facings 3 and 2 in the
       // order drawn. Ten w keys between them bring row 20 to row 10.
       l.en[1] = live_enemy(20, 20, 3);
       l.en[2] = live_enemy(10, 20, 2);
       l.x = 10;
     },
     {3, 2}, 2},
    {"ten placements fill slots 0 to 9 and an eleventh does nothing", [] { at(5, 5, 7); },
     "jdjdjdjdjdjdjdjdjdjdj",
     [](Level& l) {
       // Ten d keys move the cursor from column 5 to 15. The eleventh j finds no free slot and
       // must draw nothing, so the last of the eleven values stays unused.
       for (int i = 0; i < kEnemies; ++i) l.en[i] = live_enemy(5, 5 + i, i % 4);
       l.y = 15;
     },
     {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}, 10},
    {"the lowest free slot is refilled",
     [] {
       for (int i = 0; i < kEnemies; ++i) enemy[i] = live_enemy(5, 5 + i, 0);
       enemy[3].live = 0;
       enemy[7].live = 0;
       at(30, 30, 7);
     },
     "j", [](Level& l) { l.en[3] = live_enemy(30, 30, 2); }, {2}, 1},
    // Only a live flag of 0 is a free slot: a record read with another value keeps its slot.
    {"a slot whose live flag is neither 0 nor 1 is not free",
     [] {
       enemy[0] = live_enemy(5, 5, 0);
       enemy[0].live = 2;
       at(30, 30, 7);
     },
     "j", [](Level& l) { l.en[1] = live_enemy(30, 30, 2); }, {2}, 1},
};

TEST_F(Commands, EnemiesFillTheLowestFreeSlot) {
  for (const CommandCase& c : kEnemies10) run(c);
}

// The facings of a fresh process are the same on every build: the first four values of the
// generator give 1, 3, 2, 0, and a reset starts the sequence again.
TEST(FacingRand, TheSameSequenceOnEveryBuild) {
  // The generator keeps its state between calls, so the sequence is predictable only from a reset.
  facing_rand_reset();
  for (int want : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(facing_rand(), want);
  facing_rand_reset();
  EXPECT_EQ(facing_rand(), 41);
  for (int i = 0; i < 100000; ++i) {
    // A negative value would give a negative remainder by 4, which is no facing.
    const int v = facing_rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 0x7FFF);
  }
  facing_rand_reset();
}

// Bases: no range and no test but their own live flag.
const CommandCase kBasesPlaced[] = {
    {"base 0 at (0,0)", [] { at(0, 0, 8); }, "j", [](Level& l) { l.bases[0] = base{0, 0, 1}; }},
    {"base 1 at (39,74)", [] { at(39, 74, 9); }, "j",
     [](Level& l) { l.bases[1] = base{39, 74, 1}; }},
    {"enemy base on a tank cell is still placed",
     [] {
       // Modules 8, 9 and 10 place bases 0, 1 and 2, so module 10 goes to jidi[2].
       play1 = live_player(10, 10);
       at(10, 10, 10);
     },
     "j", [](Level& l) { l.bases[2] = base{10, 10, 1}; }},
    {"a live base is not placed again",
     [] {
       jidi[0] = base{3, 3, 1};
       at(30, 30, 8);
     },
     "j", nothing},
};

TEST_F(Commands, BasesGoAnywhereOnce) {
  for (const CommandCase& c : kBasesPlaced) run(c);
}

// Erasing: only centres select, all of them, then the terrain at the cursor.
const CommandCase kErase[] = {
    {"terrain without a unit", [] {
       at(4, 4);
       map_down[4][4] = kSteel;
     },
     "k", [](Level& l) { l.down[4][4] = kEmpty; }},
    {"a footprint cell other than the centre leaves the tank",
     [] {
       play1 = live_player(10, 10);
       at(9, 11);
     },
     "k", nothing},
    {"player 1 and two enemies on one centre",
     [] {
       // Enemy 7 is one column off and player 2 far away. Both must survive, while every unit
       // centred on the cursor goes in one press.
       play1 = live_player(10, 10);
       enemy[2] = live_enemy(10, 10, 1);
       enemy[6] = live_enemy(10, 10, 2);
       enemy[7] = live_enemy(10, 11, 2);
       play2 = live_player(30, 30);
       at(10, 10, 7);
     },
     "k",
     [](Level& l) {
       // Only the live flags drop to 0. Place, life and facing stay in the records, and the
       // comparison would report a change to them.
       l.p1.live = 0;
       l.en[2].live = 0;
       l.en[6].live = 0;
     }},
    {"a base on forest goes with the forest",
     [] {
       jidi[2] = base{15, 16, 1};
       map_down[15][16] = kForest;
       at(15, 16);
     },
     "K",
     [](Level& l) {
       l.bases[2].live = 0;
       l.down[15][16] = kEmpty;
       l.module = 10;
     }},
    {"left arrow on a tank's centre",
     [] {
       play2 = live_player(20, 20);
       at(20, 20, 6);
     },
     "\xE0K",
     [](Level& l) {
       l.p2.live = 0;
       l.module = 5;
     }},
    {"erasing does not depend on the module and keeps the other fields",
     [] {
       enemy[0] = live_enemy(10, 10, 3);
       at(10, 10, 2);
     },
     "k", [](Level& l) { l.en[0].live = 0; }},
};

TEST_F(Commands, EraseClearsCentresAndTerrain) {
  for (const CommandCase& c : kErase) run(c);
}

// The rebuild of the same frame settles what placing allowed: covered bases leave the level.
TEST_F(Commands, OverlapsAreSettledByTheFramesRebuild) {
  struct FrameCase {
    const char* name;
    std::function<void()> given;
    // Each case starts from a reset level, so a base it never mentions is expected to be 0.
    int base0, base1, base2;  // live flags after the frame
  } cases[] = {
      {"base 0 on a tank's footprint",
       [] {
         play1 = live_player(10, 10);
         at(9, 9, 8);
       },
       0, 0, 0},
      {"base 1 on live base 0",
       [] {
         // Of two bases on one cell the higher index stays. The next case places them in the
         // opposite order with the same result, so the order of placing doesn't matter.
         jidi[0] = base{6, 6, 1};
         at(6, 6, 9);
       },
       0, 1, 0},
      {"base 0 on live base 1",
       [] {
         jidi[1] = base{6, 6, 1};
         at(6, 6, 8);
       },
       0, 1, 0},
      {"a player tank over a base",
       [] {
         // The tank's centre is one row below the base, so its body covers the base although the
         // centres differ.
         jidi[2] = base{12, 12, 1};
         at(13, 12, 5);
       },
       0, 0, 0},
  };
  // The checks after the loop read the level the last case leaves behind, so the case with base 2
  // at (12, 12) must stay last.
  for (const auto& c : cases) {
    SetUp();
    c.given();
    gengxin_bianji();
    con::ScriptedConsole console;
    console.type("j");
    key_bianji();
    // The second rebuild is the one under test: the key only sets records, and covered bases lose
    // their live flag here.
    gengxin_bianji();
    EXPECT_EQ(jidi[0].live, c.base0) << c.name;
    EXPECT_EQ(jidi[1].live, c.base1) << c.name;
    EXPECT_EQ(jidi[2].live, c.base2) << c.name;
  }
  // The covered base keeps the place it was put.
  EXPECT_EQ(jidi[2].x, 12);
  EXPECT_EQ(jidi[2].y, 12);
}

}  // namespace
