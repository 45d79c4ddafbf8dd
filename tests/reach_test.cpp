// The playability search on levels built here: what it says of walled-in players, enemy bases
// out of reach, brick that can be shot through, river, forest, player bases no enemy can hit and
// boxed-in enemies; and its answer beside the game's own steps where a play can show it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/reach.h"
#include "game/sim.h"
#include "level/level_data.h"

namespace {

using namespace game;

tank at(int row, int col, int life = 3, int dir = 0) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

void fill(LevelData& lv, int top, int left, int bottom, int right, std::int32_t code) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) lv.map_down[r][c] = code;
}

// The outline of a rectangle.
void ring(LevelData& lv, int top, int left, int bottom, int right, std::int32_t code) {
  fill(lv, top, left, top, right, code);
  fill(lv, bottom, left, bottom, right, code);
  fill(lv, top, left, bottom, left, code);
  fill(lv, top, right, bottom, right, code);
}

// 1p low in the middle, an enemy high on the left, the enemy base high on the right, 1p's base
// at the bottom: every one of them in reach of the other side on the open field.
LevelData open_field() {
  LevelData lv;
  lv.play1 = at(30, 37, 5);
  lv.enemy[0] = at(5, 10);
  lv.jidi[0] = base{38, 37, 1};
  lv.jidi[2] = base{3, 60, 1};
  return lv;
}

// 1p shut in a box of `code` (its inside rows 27 to 33, columns 33 to 41).
LevelData boxed_player(std::int32_t code) {
  LevelData lv = open_field();
  ring(lv, 26, 32, 34, 42, code);
  return lv;
}

// The enemy base in a pocket of steel open only at the bottom, behind `front`.
LevelData pocket_base(std::int32_t front) {
  LevelData lv = open_field();
  ring(lv, 1, 57, 6, 63, kSteel);
  fill(lv, 6, 58, 6, 62, front);
  return lv;
}

// Steel but for a corridor across (rows 13 to 15, columns 40 to 70) with 1p and an enemy in it,
// a channel of river one cell wide up from it at column 60, and the enemy base in a pocket above
// the channel behind two rows of brick. Only from (14, 60) does a shell fly up the channel: it
// breaks the first row, and the next flies on through the gap to break the second.
LevelData base_behind_two_rows() {
  LevelData lv;
  fill(lv, 0, 0, kRows - 1, kCols - 1, kSteel);
  fill(lv, 13, 40, 15, 70, kEmpty);
  fill(lv, 8, 60, 12, 60, kRiver);
  fill(lv, 6, 58, 7, 62, kBrick);
  fill(lv, 2, 58, 5, 62, kEmpty);
  lv.jidi[2] = base{3, 60, 1};
  lv.play1 = at(14, 45, 5);
  lv.enemy[0] = at(14, 68, 3, 2);
  return lv;
}

// Enemy 0 in a box of `code` that holds its body and its barrel below it and no more (the
// level starts with no terrain under either); a second enemy in the open when `other`.
LevelData boxed_enemy(std::int32_t code, bool other) {
  LevelData lv = open_field();
  lv.jidi[2] = base{};
  ring(lv, 3, 8, 8, 12, code);
  lv.map_down[7][9] = lv.map_down[7][11] = code;
  if (other) lv.enemy[1] = at(10, 50);
  return lv;
}

// Only 1p and the enemy base: the base stands where only a shell along row 5 from its left
// reaches it, and 1p starts in a box of `code`.
LevelData base_away(std::int32_t code) {
  LevelData lv;
  lv.play1 = at(30, 10, 5);
  ring(lv, 26, 6, 34, 14, code);
  lv.jidi[2] = base{5, 70, 1};
  ring(lv, 0, 66, 10, 74, kSteel);
  lv.map_down[5][66] = kEmpty;
  return lv;
}

// Steel everywhere but two corridors: 1p's, upright (rows 8 to 20, columns 30 to 32), which a
// brick at (9, 30) keeps it from leaving and from shooting out of, and the enemy's, across (rows
// 8 to 10, columns 20 to 29), from which the enemy's shell along row 9 breaks that brick. Once
// it is gone, 1p can stand at row 9 and shoot along it into the enemy's corridor.
LevelData enemy_opens_the_way() {
  LevelData lv;
  fill(lv, 0, 0, kRows - 1, kCols - 1, kSteel);
  fill(lv, 8, 30, 20, 32, kEmpty);
  lv.map_down[9][30] = kBrick;
  fill(lv, 8, 20, 10, 28, kEmpty);
  fill(lv, 8, 29, 9, 29, kEmpty);
  lv.play1 = at(15, 31, 5);
  lv.enemy[0] = at(9, 22, 3, 3);
  return lv;
}

std::vector<ReachFinding> found(const LevelData& lv) {
  const ReachReport r = reach_check(lv);
  return {r.findings, r.findings + r.count};
}

ReachFinding f(Finding what, int unit, int row, int col) { return {what, unit, row, col}; }

}  // namespace

namespace game {
void PrintTo(const ReachFinding& f, std::ostream* os) {
  *os << "{" << static_cast<int>(f.what) << ", " << f.unit << ", " << f.row << "," << f.col << "}";
}
}  // namespace game

namespace {

struct Case {
  const char* what;
  LevelData level;
  std::vector<ReachFinding> want;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ReachCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReachCases, FindsWhatTheRulesAllow) {
  EXPECT_EQ(found(GetParam().level), GetParam().want) << GetParam().what;
}

LevelData with(LevelData lv, auto&& change) {
  change(lv);
  return lv;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ReachCases,
    ::testing::Values(
        Case{"open field", open_field(), {}},
        Case{"no player tank", with(open_field(), [](LevelData& lv) { lv.play1.live = 0; }),
             {f(Finding::no_player, 0, 0, 0)}},
        Case{"a player without lives", with(open_field(), [](LevelData& lv) { lv.play1.life = 0; }),
             {f(Finding::no_player, 0, 0, 0)}},
        Case{"a free drive: nothing to hit", with(LevelData{}, [](LevelData& lv) { lv.play1 = at(20, 20, 5); }), {}},
        // Walled in by steel, 1p hits nothing; what follows from it is not said again.
        Case{"walled-in player", boxed_player(kSteel), {f(Finding::player_no_target, 0, 30, 37)}},
        Case{"the other player still plays", with(boxed_player(kSteel), [](LevelData& lv) { lv.play2 = at(15, 37, 5); }),
             {f(Finding::player_no_target, 0, 30, 37)}},
        Case{"brick can be shot through", boxed_player(kBrick), {}},
        // 1p cannot leave the river, but hits the enemy across it; the base is out of its lines.
        Case{"river stops the tank, not its shells", boxed_player(kRiver), {f(Finding::enemy_base_unhittable, 2, 3, 60)}},
        Case{"forest lets the tank out", boxed_player(kForest), {}},
        Case{"enemy base behind steel", pocket_base(kSteel), {f(Finding::enemy_base_unhittable, 2, 3, 60)}},
        Case{"enemy base behind brick", pocket_base(kBrick), {}},
        Case{"enemy base behind a river moat", pocket_base(kRiver), {}},
        Case{"enemy base behind forest", pocket_base(kForest), {}},
        Case{"enemy base behind two rows of brick", base_behind_two_rows(), {}},
        // Out of the brick box 1p drives to row 5 and hits the base; out of steel it cannot.
        Case{"the base needs a drive through broken brick", base_away(kBrick), {}},
        Case{"the base out of a steel box's reach", base_away(kSteel), {f(Finding::player_no_target, 0, 30, 10)}},
        Case{"an enemy opens the way", enemy_opens_the_way(), {}},
        Case{"player base no enemy can hit",
             with(open_field(),
                  [](LevelData& lv) {
                    lv.jidi[1] = base{20, 70, 1};
                    ring(lv, 18, 68, 22, 72, kSteel);
                  }),
             {f(Finding::player_base_safe, 1, 20, 70)}},
        Case{"a player base with no enemies is not named",
             with(open_field(),
                  [](LevelData& lv) {
                    lv.enemy[0].live = 0;
                    ring(lv, 36, 35, 39, 39, kSteel);
                  }),
             {}},
        // Enemy 0 in a box of steel: it never moves, nothing hits it and it hits nothing; with
        // nothing else to hit, that is 1p's warning.
        Case{"boxed-in enemy, the only one", boxed_enemy(kSteel, false),
             {f(Finding::player_no_target, 0, 30, 37), f(Finding::enemy_stuck, 2, 5, 10),
              f(Finding::player_base_safe, 0, 38, 37)}},
        Case{"boxed-in enemy beside one in the open", boxed_enemy(kSteel, true),
             {f(Finding::enemy_stuck, 2, 5, 10), f(Finding::enemy_unhittable, 2, 5, 10)}},
        Case{"an enemy boxed in brick shoots its way out", boxed_enemy(kBrick, true), {}},
        // In a river moat it cannot move, but shells cross the river.
        Case{"enemy in a river moat", boxed_enemy(kRiver, true), {f(Finding::enemy_stuck, 2, 5, 10)}},
        Case{"an unhittable enemy with the enemy base to win by",
             with(boxed_enemy(kSteel, true), [](LevelData& lv) { lv.jidi[2] = base{3, 60, 1}; }),
             {f(Finding::enemy_stuck, 2, 5, 10)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// A level the editor could not make still gives an answer: tanks on top of each other and on a
// base, terrain codes the format does not know.
TEST(Reach, OddLevelsStillAnswer) {
  LevelData lv = open_field();
  lv.enemy[1] = at(30, 37);
  lv.jidi[1] = base{30, 37, 1};
  fill(lv, 10, 0, 10, kCols - 1, 3);
  EXPECT_EQ(found(lv), std::vector<ReachFinding>{});
  const ReachReport r = reach_check(boxed_enemy(kSteel, true));
  EXPECT_EQ(r.warnings(), 2);
}


// Random levels played with random keys: nothing the search calls impossible happens in a play.
// An enemy it finds stuck never moves, a player base it finds safe is never destroyed, an enemy
// base no player can hit stands, an enemy no player can hit is never destroyed, and where no
// player can hit anything every enemy and the enemy base stay whole.
TEST(Reach, NoPlayDoesWhatItCallsImpossible) {
  std::uint32_t seed = 12345;
  auto rnd = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  int findings = 0, decided = 0;
  for (int level_no = 0; level_no < 300; ++level_no) {
    LevelData lv;
    const int density = 20 + rnd(50);
    for (auto& row : lv.map_down)
      for (auto& cell : row) {
        static constexpr std::int32_t kCodes[] = {kSteel, kBrick, kBrick, kRiver, kForest};
        cell = rnd(100) < density ? kCodes[rnd(5)] : kEmpty;
      }
    lv.play1 = at(2 + rnd(37), 1 + rnd(73), 1 + rnd(5));
    if (rnd(2)) lv.play2 = at(2 + rnd(37), 1 + rnd(73), 1 + rnd(5));
    for (int i = 0, n = rnd(5); i < n; ++i) lv.enemy[i] = at(2 + rnd(37), 1 + rnd(73), 1 + rnd(3), rnd(4));
    for (int i = 0; i < kBases; ++i)
      if (rnd(2)) lv.jidi[i] = base{rnd(kRows), rnd(kCols), 1};
    const std::vector<ReachFinding> report = found(lv);
    findings += static_cast<int>(report.size());
    auto has = [&](Finding what, int unit) {
      for (const ReachFinding& f : report)
        if (f.what == what && f.unit == unit) return true;
      return false;
    };
    bool nobody_hits = true;
    Game g = game_start(lv);
    for (int p = 0; p < kPlayers; ++p) nobody_hits = nobody_hits && (!g.tanks[p].alive || has(Finding::player_no_target, p));
    const Game start = g;
    StepInput in;
    for (int step = 0; step < 3000 && g.outcome == Outcome::running; ++step) {
      for (int p = 0; p < kPlayers; ++p) {
        if (rnd(8) == 0) in.player[p].dir = rnd(5) - 1;
        in.player[p].fire = rnd(3) == 0;
      }
      game_step(g, in);
      for (int slot = kPlayers; slot < kTanks; ++slot) {
        if (!has(Finding::enemy_stuck, slot) || !g.tanks[slot].alive) continue;
        ASSERT_TRUE(g.tanks[slot].row == start.tanks[slot].row && g.tanks[slot].col == start.tanks[slot].col)
            << "level " << level_no << ": enemy " << slot << " moved";
      }
    }
    decided += g.outcome != Outcome::running;
    for (int i = 0; i < kPlayers; ++i)
      EXPECT_FALSE(has(Finding::player_base_safe, i) && g.bases[i].present && !g.bases[i].alive)
          << "level " << level_no << ": base " << i;
    const bool enemy_base_lost = g.bases[2].present && !g.bases[2].alive;
    EXPECT_FALSE((nobody_hits || has(Finding::enemy_base_unhittable, 2)) && enemy_base_lost) << "level " << level_no;
    for (int slot = kPlayers; slot < kTanks; ++slot) {
      const bool destroyed = start.tanks[slot].alive && !g.tanks[slot].alive;
      EXPECT_FALSE((nobody_hits || has(Finding::enemy_unhittable, slot)) && destroyed)
          << "level " << level_no << ": enemy " << slot;
    }
  }
  // The levels are of every kind: some with findings, some plays decided.
  EXPECT_GT(findings, 50);
  EXPECT_GT(decided, 20);
}

}  // namespace
