// The unit layer rebuild: which cells each record set-up marks, which terrain goes, which
// bases stay on the level, and that a second rebuild changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "level/level.h"

namespace {

// One expected cell of the unit layer. Lists of these are applied in order, so where two name the
// same cell the position in the list decides which code is expected.
struct Mark {
  int row, col, code;
};

// The nine body cells of a tank centred at (x, y).
std::vector<Mark> body(int x, int y, int code) {
  // x counts rows and y columns: body(10, 20, 7) covers rows 9 to 11 and columns 19 to 21. The
  // barrel is not included; cases add it as a mark of its own.
  std::vector<Mark> cells;
  for (int r = x - 1; r <= x + 1; ++r)
    for (int c = y - 1; c <= y + 1; ++c) cells.push_back({r, c, code});
  return cells;
}

// Appends b after a, so b's codes win where the two overlap. A bare braced list cannot be an
// operand, which is why the cases spell out std::vector<Mark> for a single barrel cell.
std::vector<Mark> operator+(std::vector<Mark> a, const std::vector<Mark>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

tank live_tank(int x, int y, int dir) { return tank{x, y, 1, 5, dir, 0, 0, 0}; }
base live_base(int x, int y) { return base{x, y, 1}; }

struct RebuildCase {
  const char* name;
  std::function<void()> given;  // records set up on a field of brick everywhere
  std::vector<Mark> marks;      // the unit layer afterwards; later marks win, the rest is 0
  // The live flag wanted for each base after the rebuild: 0 both for a base never placed and for
  // one that was covered.
  int base_live[kBases];
};

// Every cell not marked holds 0; terrain goes exactly under the tank codes.
void expect_layers(const RebuildCase& c) {
  // Starts at 0 throughout. Marks are written without a range check, so a case must list only
  // cells inside the grid.
  std::int32_t want[kRows][kCols] = {};
  for (const Mark& m : c.marks) want[m.row][m.col] = m.code;
  // Mismatches are gathered into one string, so a failing case gives a single message naming each
  // wrong cell.
  std::ostringstream wrong;
  for (int r = 0; r < kRows; ++r)
    for (int col = 0; col < kCols; ++col) {
      const bool tank_cell = want[r][col] == kTankCell || want[r][col] == kEnemyBody;
      const int terrain = tank_cell ? kEmpty : kBrick;
      if (map_mid[r][col] != want[r][col] || map_down[r][col] != terrain)
        wrong << " (" << r << "," << col << "): unit " << map_mid[r][col] << " want "
              << want[r][col] << ", terrain " << map_down[r][col] << " want " << terrain << ";";
    }
  EXPECT_EQ(wrong.str(), "") << c.name;
  for (int i = 0; i < kBases; ++i) EXPECT_EQ(jidi[i].live, c.base_live[i]) << c.name << " base " << i;
}

// With brick everywhere, a cell whose terrain was removed, or wrongly kept, shows up in the
// comparison.
void brick_field() {
  for (auto& row : map_down)
    for (auto& cell : row) cell = kBrick;
}

// In the marks, 1 is a player's body or any barrel, 7 an enemy's body, and 39 plus its index a
// base. A barrel lies two cells from the centre: an enemy at (10,20) has it at (12,20) for dir 0,
// (8,20) for 1, (10,18) for 2 and (10,22) for 3.
const RebuildCase kCases[] = {
    {"empty level", [] {}, {}, {0, 0, 0}},
    {"player 1 at (10,20)", [] { play1 = live_tank(10, 20, 0); },
     body(10, 20, 1) + std::vector<Mark>{{8, 20, 1}}, {0, 0, 0}},
    {"player barrel ignores dir", [] { play1 = live_tank(10, 20, 2); },
     body(10, 20, 1) + std::vector<Mark>{{8, 20, 1}}, {0, 0, 0}},
    {"player 2 alone", [] { play2 = live_tank(30, 50, 0); },
     body(30, 50, 1) + std::vector<Mark>{{28, 50, 1}}, {0, 0, 0}},
    {"enemy facing down", [] { enemy[0] = live_tank(10, 20, 0); },
     body(10, 20, 7) + std::vector<Mark>{{12, 20, 1}}, {0, 0, 0}},
    {"enemy facing up", [] { enemy[4] = live_tank(10, 20, 1); },
     body(10, 20, 7) + std::vector<Mark>{{8, 20, 1}}, {0, 0, 0}},
    {"enemy facing left", [] { enemy[9] = live_tank(10, 20, 2); },
     body(10, 20, 7) + std::vector<Mark>{{10, 18, 1}}, {0, 0, 0}},
    {"enemy facing right", [] { enemy[0] = live_tank(10, 20, 3); },
     body(10, 20, 7) + std::vector<Mark>{{10, 22, 1}}, {0, 0, 0}},
    {"enemy with no facing has no barrel", [] { enemy[0] = live_tank(10, 20, 7); },
     body(10, 20, 7), {0, 0, 0}},
    {"players at the corners of the range",
     [] {
       play1 = live_tank(2, 1, 0);
       play2 = live_tank(38, 73, 0);
     },
     body(2, 1, 1) + std::vector<Mark>{{0, 1, 1}} + body(38, 73, 1) +
         std::vector<Mark>{{36, 73, 1}},
     {0, 0, 0}},
    // Barrels past the bottom, left and right edges are no cells: nothing is written for
    // them, in particular not on the neighbouring rows' end cells.
    {"enemy barrels outside the grid",
     [] {
       // These barrels would fall at (40,20), (10,-1) and (20,75). Unchecked, the last two would
       // land on (9,74) and (21,0).
       enemy[0] = live_tank(38, 20, 0);
       enemy[1] = live_tank(10, 1, 2);
       enemy[2] = live_tank(20, 73, 3);
     },
     body(38, 20, 7) + body(10, 1, 7) + body(20, 73, 7), {0, 0, 0}},
    {"base on a tank's barrel and another on its body",
     [] {
       // Tank cells win over bases: both bases lose their live flag and the cells keep the tank's
       // code.
       jidi[0] = live_base(8, 20);
       jidi[2] = live_base(11, 21);
       play1 = live_tank(10, 20, 0);
     },
     body(10, 20, 1) + std::vector<Mark>{{8, 20, 1}}, {0, 0, 0}},
    {"bases 0 and 1 on one cell",
     [] {
       // The base with the higher index takes a shared cell, and the other is switched off.
       jidi[0] = live_base(5, 5);
       jidi[1] = live_base(5, 5);
     },
     {{5, 5, 40}}, {0, 1, 0}},
    {"all three bases on one cell",
     [] {
       jidi[0] = live_base(0, 0);
       jidi[1] = live_base(0, 0);
       jidi[2] = live_base(0, 0);
     },
     {{0, 0, 41}}, {0, 0, 1}},
    {"bases apart keep their markers and the brick under them",
     [] {
       jidi[0] = live_base(0, 0);
       jidi[1] = live_base(39, 74);
       jidi[2] = live_base(20, 37);
     },
     {{0, 0, 39}, {39, 74, 40}, {20, 37, 41}}, {1, 1, 1}},
    {"a base whose live is 0 stays off", [] { jidi[1] = base{5, 5, 0}; }, {}, {0, 0, 0}},
    {"later enemy body over earlier barrel",
     [] {
       // Enemies are laid down in slot order: enemy 1's body covers rows 12 to 14, so (12,20) ends
       // as 7, not as enemy 0's barrel.
       enemy[0] = live_tank(10, 20, 0);
       enemy[1] = live_tank(13, 20, 0);
     },
     body(10, 20, 7) + std::vector<Mark>{{12, 20, 1}} + body(13, 20, 7) +
         std::vector<Mark>{{15, 20, 1}},
     {0, 0, 0}},
    {"later enemy barrel over earlier body",
     [] {
       // Each barrel points into the other's body. (12,20) becomes 7 under enemy 1's body, then
       // enemy 1's barrel turns (11,20) from 7 into 1.
       enemy[0] = live_tank(10, 20, 0);
       enemy[1] = live_tank(13, 20, 1);
     },
     body(10, 20, 7) + std::vector<Mark>{{12, 20, 1}} + body(13, 20, 7) +
         std::vector<Mark>{{11, 20, 1}},
     {0, 0, 0}},
    {"enemy body over player 1",
     [] {
       // The bodies share (10,21) and (11,21), which end as 7 because enemies come after the
       // players.
       play1 = live_tank(10, 20, 0);
       enemy[3] = live_tank(11, 22, 3);
     },
     body(10, 20, 1) + std::vector<Mark>{{8, 20, 1}} + body(11, 22, 7) +
         std::vector<Mark>{{11, 24, 1}},
     {0, 0, 0}},
    {"stale records with live 0 add nothing",
     [] {
       // Position and life are still filled in, so live alone must decide whether a tank is drawn.
       play1 = tank{10, 20, 0, 5, 0, 0, 0, 0};
       play2 = tank{20, 30, 0, 5, 0, 0, 0, 0};
       enemy[2] = tank{15, 15, 0, 3, 1, 0, 0, 0};
     },
     {}, {0, 0, 0}},
};

TEST(Rebuild, RecordSetUpsGiveTheirCellsAndFlags) {
  for (const RebuildCase& c : kCases) {
    // Records and layers are globals, so each case has to clear what the one before it left.
    level_reset_for_test();
    brick_field();
    c.given();
    // Copied after the set-up and before the rebuild, so a difference can only come from the
    // rebuild.
    const tank p1 = play1, p2 = play2;
    gengxin_bianji();
    expect_layers(c);
    // Only the bases' live flags change among the records.
    EXPECT_EQ(std::memcmp(&p1, &play1, sizeof p1), 0) << c.name;
    EXPECT_EQ(std::memcmp(&p2, &play2, sizeof p2), 0) << c.name;
    // A second rebuild with nothing changed in between changes nothing.
    gengxin_bianji();
    // The second run starts from terrain already cleared and bases already switched off; neither
    // may come back.
    expect_layers(c);
  }
}

// The unit layer is computed afresh from the records, but terrain is only ever removed, so erasing
// a tank does not restore what it stood on.
TEST(Rebuild, TerrainUnderATankStaysGoneAfterTheTankIsErased) {
  level_reset_for_test();
  for (auto& row : map_down)
    for (auto& cell : row) cell = kSteel;
  enemy[0] = live_tank(10, 20, 3);
  gengxin_bianji();
  enemy[0].live = 0;
  gengxin_bianji();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      EXPECT_EQ(map_mid[r][c], 0);
      // The nine body cells plus the barrel at (10,22), since the enemy faces right.
      const bool footprint = (r >= 9 && r <= 11 && c >= 19 && c <= 21) || (r == 10 && c == 22);
      EXPECT_EQ(map_down[r][c], footprint ? kEmpty : kSteel) << r << "," << c;
    }
}

TEST(Rebuild, ChangesNothingButTheLayersAndBaseFlags) {
  level_reset_for_test();
  enemy[5] = live_tank(38, 73, 0);  // barrel below the grid
  enemy[6] = live_tank(2, 73, 3);   // barrel right of the grid
  // Not live, but with a position, to show that the coordinates of an absent base are kept.
  jidi[2] = base{7, 8, 0};
  gb_x = 39;
  gb_y = 74;
  mod = 10;
  tank before[kEnemies];
  // Whole records are compared byte by byte, so a change to any field of any enemy is caught.
  std::memcpy(before, enemy, sizeof before);
  gengxin_bianji();
  EXPECT_EQ(std::memcmp(before, enemy, sizeof before), 0);
  EXPECT_EQ(jidi[2].x, 7);
  EXPECT_EQ(jidi[2].y, 8);
  EXPECT_EQ(gb_x, 39);
  EXPECT_EQ(gb_y, 74);
  EXPECT_EQ(mod, 10);
  EXPECT_EQ(quit, 0);
}

}  // namespace
