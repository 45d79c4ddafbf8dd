// The game's step: the rules of moving, shooting and the end over the game value, in the fixed
// order the header gives. The tank's cells come from the placing rule book, with the barrel on
// the side the tank faces for players as well as enemies.
#include "game/sim.h"

#include <cstdio>

#include "level/level_data.h"
#include "level/rules.h"
#include "level/runtime_rand.h"
#include "storage/digest.h"

namespace game {

namespace {

// One cell in each direction, as the header gives it.
constexpr const int (&kDRow)[4] = kStepRow;
constexpr const int (&kDCol)[4] = kStepCol;

// The rule book takes level records, so a game tank is turned back into one for each question: x
// carries the row, y the column, and life stays 0 because nothing here reads it.
tank record_of(const Tank& t) {
  tank r{};
  r.x = t.row;
  r.y = t.col;
  r.dir = t.dir;
  r.live = t.alive ? 1 : 0;
  return r;
}

// Calls f(row, col) for every cell of the body that lies on the field; returns how many.
template <class F>
int for_each_body_cell(const Tank& t, F&& f) {
  int n = 0;
  rules::for_each_tank_cell(record_of(t), false, [&](int row, int col, bool barrel) {
    // The callback also gets the barrel cell, which takes no room, so it is neither counted nor
    // passed on.
    if (barrel) return;
    ++n;
    f(row, col);
  });
  return n;
}

// The barrel cell, on the field or not.
void barrel_cell(const Tank& t, std::int64_t& row, std::int64_t& col) {
  int drow = 0, dcol = 0;
  rules::barrel_offset(false, t.dir, drow, dcol);
  // Widened before the addition, so that a centre at the end of the 32-bit range cannot overflow;
  // the result may lie off the field, and callers test it with in_grid before indexing.
  row = static_cast<std::int64_t>(t.row) + drow;
  col = static_cast<std::int64_t>(t.col) + dcol;
}

// Clears the tank's marks from the body map. It works from the tank's current centre, so it must
// run before the tank moves. Only cells still holding this slot's mark are cleared: where two
// tanks overlap, the other's mark stays.
void lift(Game& g, int slot) {
  for_each_body_cell(g.tanks[slot], [&](int row, int col) {
    if (g.body[row][col] == slot + 1) g.body[row][col] = 0;
  });
}

// Marks the tank's cells with slot + 1, because 0 means no tank. It overwrites whatever mark is
// there, so try_step checks for room first.
void put(Game& g, int slot) {
  for_each_body_cell(g.tanks[slot], [&](int row, int col) { g.body[row][col] = static_cast<std::int8_t>(slot + 1); });
}

// A destroyed base no longer matches, so tanks and shells pass over its cell from then on.
int live_base_at(const Game& g, std::int64_t row, std::int64_t col) {
  for (int i = 0; i < kBases; ++i)
    if (g.bases[i].alive && g.bases[i].row == row && g.bases[i].col == col) return i;
  return -1;
}

// Steps the tank one cell the way it faces when the new body has room; true when it moved.
bool try_step(Game& g, int slot) {
  Tank& t = g.tanks[slot];
  // A record may put a centre anywhere in 32 bits; a centre off the field has no room anyway.
  const std::int64_t row = static_cast<std::int64_t>(t.row) + kDRow[t.dir];
  const std::int64_t col = static_cast<std::int64_t>(t.col) + kDCol[t.dir];
  // This test comes before the narrowing casts below, so they only see values that fit.
  if (!rules::in_grid(row, col)) return false;
  Tank moved = t;
  moved.row = static_cast<std::int32_t>(row);
  moved.col = static_cast<std::int32_t>(col);
  bool room = true;
  // The tank's own mark, slot + 1, does not block: the new body overlaps the old one, which is
  // still on the map at this point.
  const int cells = for_each_body_cell(moved, [&](int row, int col) {
    if (terrain_blocks_tank(g.terrain[row][col]) || live_base_at(g, row, col) >= 0 ||
        (g.body[row][col] != 0 && g.body[row][col] != slot + 1))
      room = false;
  });
  // Cells off the field are never visited and so cannot clear room; a count below nine is what
  // reveals a body hanging over the edge.
  if (!room || cells != 9) return false;
  // The order matters: lift needs the old centre and put the new one.
  lift(g, slot);
  t = moved;
  put(g, slot);
  return true;
}

Side shell_side(int slot) { return slot < kPlayers ? kPlayerSide : kEnemySide; }

// Takes a life from the tank unless the shell is from its own side. The caller has already stopped
// the shell, so a friendly hit still uses it up. The last life takes the body off the map while
// the tank still counts as alive, since record_of hands that flag to the rules.
void hit_tank(Game& g, int slot, Side by) {
  Tank& t = g.tanks[slot];
  if (t.side == by) return;
  if (--t.lives <= 0) {
    t.lives = 0;
    lift(g, slot);
    t.alive = false;
  }
}

// The shell of `slot` enters a cell: whatever is there acts on it. False when it stops there.
bool shell_enters(Game& g, int slot, std::int64_t row, std::int64_t col) {
  Shell& s = g.shells[slot];
  // A shell leaving the field keeps its last position, so a live shell's row and column are always
  // valid indexes, which game_step relies on.
  if (!rules::in_grid(row, col)) {
    s.live = false;
    return false;
  }
  s.row = static_cast<std::int32_t>(row);
  s.col = static_cast<std::int32_t>(col);
  // Other shells are looked for first, so two shells that meet spend themselves and spare whatever
  // stands in the cell. The side does not matter here: shells of allies also cancel each other.
  for (int o = 0; o < kTanks; ++o) {
    Shell& other = g.shells[o];
    if (o != slot && other.live && other.row == row && other.col == col) {
      other.live = false;
      s.live = false;
      return false;
    }
  }
  const Side side = shell_side(slot);
  if (const int occupant = g.body[row][col]; occupant != 0) {
    s.live = false;
    hit_tank(g, occupant - 1, side);
    return false;
  }
  if (const int b = live_base_at(g, row, col); b >= 0) {
    s.live = false;
    if (g.bases[b].side != side) g.bases[b].alive = false;
    return false;
  }
  const std::int32_t terrain = g.terrain[row][col];
  if (terrain == kSteel) {
    s.live = false;
    return false;
  }
  if (terrain == kBrick) {
    s.live = false;
    // The position and direction choose the cells: a shell flying right into (10, 7) clears brick
    // at (9, 7), (10, 7) and (11, 7). Nothing here needs to know which ones broke, so the callback
    // is empty.
    break_bricks(g.terrain, s.row, s.col, s.dir, [](int, int) {});
    return false;
  }
  return true;
}

// Launches the shell by letting it enter the barrel cell like any other cell, so a target right at
// the barrel is hit at once. The shell is made live first because shell_enters only ever clears
// that flag. It keeps its own copy of the direction, so a later turn of the tank does not bend its
// flight.
void fire(Game& g, int slot) {
  if (g.shells[slot].live) return;
  std::int64_t row = 0, col = 0;
  barrel_cell(g.tanks[slot], row, col);
  g.shells[slot].dir = g.tanks[slot].dir;
  g.shells[slot].live = true;
  shell_enters(g, slot, row, col);
}

// A player tank or a player base straight ahead of the barrel, with only empty cells, forest
// and river between.
bool target_ahead(const Game& g, const Tank& t) {
  std::int64_t row = 0, col = 0;
  barrel_cell(t, row, col);
  for (; rules::in_grid(row, col); row += kDRow[t.dir], col += kDCol[t.dir]) {
    // The first tank met settles the answer either way: another enemy in the line shields the
    // player behind it and holds fire. Shells in flight are not looked at.
    if (const int occupant = g.body[row][col]; occupant != 0) return occupant - 1 < kPlayers;
    if (const int b = live_base_at(g, row, col); b >= 0) return g.bases[b].side == kPlayerSide;
    if (terrain_stops_shell(g.terrain[row][col])) return false;
  }
  return false;
}

// The base that the line from (row, col) on in direction `dir` meets first, or -1 where a
// tank, steel, brick or the edge comes before any.
int base_ahead(const Game& g, std::int64_t row, std::int64_t col, int dir) {
  // A start off the field skips the loop and gives -1. The base returned may belong to either
  // side, so the caller compares its index.
  for (; rules::in_grid(row, col); row += kDRow[dir], col += kDCol[dir]) {
    if (g.body[row][col] != 0) return -1;
    if (const int b = live_base_at(g, row, col); b >= 0) return b;
    const std::int32_t terrain = g.terrain[row][col];
    if (terrain == kSteel || terrain == kBrick) return -1;
  }
  return -1;
}

void player_acts(Game& g, int slot, const PlayerInput& in) {
  Tank& t = g.tanks[slot];
  if (!t.alive) return;
  // Any value outside 0 to 3 counts as no direction, which also keeps t.dir a valid index into the
  // step tables.
  if (in.dir >= 0 && in.dir < 4) {
    if (in.dir != t.dir) {
      t.dir = in.dir;
      // Starting at 1 delays the first move: a turn on step 10 gives 1, step 11 gives 2, and step
      // 12 gives 3, which is odd and moves. From rest with the facing already right, the count
      // goes from 0 to 1 and the tank moves at once.
      t.held = 1;
    } else {
      // The count goes up even when the way is blocked, so the rhythm of moves does not depend on
      // obstacles.
      if (++t.held % 2 == 1) try_step(g, slot);
    }
  } else {
    t.held = 0;
  }
  // Firing comes after the turn or move, so the shell leaves from the new place and facing.
  if (in.fire) fire(g, slot);
}

void enemy_acts(Game& g, int slot) {
  Tank& t = g.tanks[slot];
  if (!t.alive) return;
  // The step number was raised before this call, so the first enemy move falls on step 4.
  if (g.step % kEnemyPeriod == 0) {
    // Each draw advances the one generator all enemies share, so adding, dropping or reordering a
    // draw changes everything after it. A blocked tank draws once and may get the same facing
    // again; a tank that moved draws once, and a second time only when the first draw asks for a
    // turn.
    if (!try_step(g, slot)) {
      t.dir = game_rand(g) % 4;
    } else if (game_rand(g) % 8 == 0) {
      t.dir = game_rand(g) % 4;
    }
  }
  if (g.shells[slot].live) return;
  // The draw is made only when no target is ahead, because the test stops at the first true part.
  if (target_ahead(g, t) || game_rand(g) % 16 == 0) fire(g, slot);
}

// Losses are tested first, so a step that removes both the last player and the last enemy is lost.
// The present flags tell a destroyed base from one the level never had, and had_enemies keeps a
// level without enemies from being won on its first step.
void decide(Game& g) {
  const bool players_left = g.tanks[0].alive || g.tanks[1].alive;
  const bool player_base_lost = (g.bases[0].present && !g.bases[0].alive) || (g.bases[1].present && !g.bases[1].alive);
  const bool enemy_base_lost = g.bases[2].present && !g.bases[2].alive;
  if (!players_left || player_base_lost) {
    g.outcome = Outcome::lost;
  } else if ((g.had_enemies && enemies_left(g) == 0) || enemy_base_lost) {
    g.outcome = Outcome::won;
  }
}

}  // namespace

EndReason game_end_reason(const Game& g) {
  if (g.outcome == Outcome::lost) {
    if (g.bases[0].present && !g.bases[0].alive) return EndReason::base1_lost;
    if (g.bases[1].present && !g.bases[1].alive) return EndReason::base2_lost;
    // With both player bases ruled out, this is the only other way decide records a loss.
    return EndReason::no_players;
  }
  if (g.outcome == Outcome::won)
    return g.bases[2].present && !g.bases[2].alive ? EndReason::enemy_base_lost : EndReason::enemies_gone;
  return EndReason::none;
}

bool game_base_threatened(const Game& g, int base) {
  if (base < 0 || base >= kPlayers || !g.bases[base].alive) return false;
  for (int slot = kPlayers; slot < kTanks; ++slot) {
    const Tank& t = g.tanks[slot];
    if (t.alive && t.dir >= 0 && t.dir < 4) {
      std::int64_t row = 0, col = 0;
      barrel_cell(t, row, col);
      if (base_ahead(g, row, col, t.dir) == base) return true;
    }
    // The shell is examined even when its tank is dead, because it flies on. Its line starts one
    // cell ahead, as its own cell has already been dealt with.
    const Shell& s = g.shells[slot];
    if (s.live && s.dir >= 0 && s.dir < 4 && base_ahead(g, s.row + kDRow[s.dir], s.col + kDCol[s.dir], s.dir) == base)
      return true;
  }
  return false;
}

int game_rand(Game& g) {
  return runtime_rand(g.rng);
}

Game game_start(const LevelData& level) {
  Game g;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) g.terrain[row][col] = level.map_down[row][col];

  // The level as the editor shows it: live tanks' cells (their barrels as the editor draws
  // them) without terrain, and each base only while nothing covers it.
  bool covered[kRows][kCols]{};
  // Runs for every tank before the bases are read, since they depend on covered. Players pass true
  // here to get the editor's barrel, unlike during play, where the barrel follows the facing.
  auto occupy = [&](const tank& t, bool player) {
    rules::for_each_tank_cell(t, player, [&](int row, int col, bool) {
      g.terrain[row][col] = kEmpty;
      covered[row][col] = true;
    });
  };
  occupy(level.play1, true);
  occupy(level.play2, true);
  for (const tank& e : level.enemy) occupy(e, false);
  for (int i = 0; i < kBases; ++i) {
    const base& b = level.jidi[i];
    Base& gb = g.bases[i];
    gb.side = i < 2 ? kPlayerSide : kEnemySide;
    gb.row = b.x;
    gb.col = b.y;
    // The position rule comes before covered is indexed, so a refused position is never used as an
    // index.
    bool on = b.live == 1 && rules::base_position_allowed(b.x, b.y) && !covered[b.x][b.y];
    // Of several live bases on one cell only the last stays: with bases 0 and 2 on the same cell,
    // base 0 is dropped.
    for (int j = i + 1; on && j < kBases; ++j)
      if (level.jidi[j].live == 1 && level.jidi[j].x == b.x && level.jidi[j].y == b.y) on = false;
    gb.present = gb.alive = on;
  }

  auto enter = [&](int slot, const tank& r, Side side, std::int32_t dir) {
    Tank& t = g.tanks[slot];
    t.row = r.x;
    t.col = r.y;
    t.dir = dir;
    t.lives = r.life;
    t.side = side;
    t.alive = r.live == 1 && r.life >= 1;
    if (t.alive) put(g, slot);
  };
  enter(0, level.play1, kPlayerSide, kUp);
  enter(1, level.play2, kPlayerSide, kUp);
  for (int i = 0; i < kEnemies; ++i) {
    const std::int32_t dir = level.enemy[i].dir;
    // Facings index the step tables unchecked during play, so a bad one is replaced here.
    enter(kPlayers + i, level.enemy[i], kEnemySide, dir >= 0 && dir < 4 ? dir : kDown);
    g.had_enemies = g.had_enemies || g.tanks[kPlayers + i].alive;
  }
  return g;
}

bool game_playable(const Game& g) { return g.tanks[0].alive || g.tanks[1].alive; }

// Reads what the level began with, not what is left, so the answer does not change as tanks or
// bases fall.
bool game_free_drive(const Game& g) { return !g.had_enemies && !g.bases[2].present; }

int enemies_left(const Game& g) {
  int n = 0;
  for (int i = kPlayers; i < kTanks; ++i) n += g.tanks[i].alive ? 1 : 0;
  return n;
}

void game_step(Game& g, const StepInput& in) {
  if (g.outcome != Outcome::running) return;
  ++g.step;
  for (int p = 0; p < kPlayers; ++p) player_acts(g, p, in.player[p]);
  for (int slot = kPlayers; slot < kTanks; ++slot) enemy_acts(g, slot);
  // shell_enters only checks a cell when a shell moves into it, so a tank that has just driven
  // onto a waiting shell must be caught here, before the shell flies on from under it. If this
  // removes the tank, its cells are free for the later shells in the loop.
  for (int slot = 0; slot < kTanks; ++slot) {
    Shell& s = g.shells[slot];
    if (s.live && g.body[s.row][s.col] != 0) {
      s.live = false;
      hit_tank(g, g.body[s.row][s.col] - 1, shell_side(slot));
    }
  }
  // Each shell moves one cell before any moves its second, so shells cannot jump past each other.
  // With slot 0 at column 5 flying right and slot 3 at column 6 flying left, slot 0 enters column
  // 6 while slot 3 is still there, and both go.
  for (int move = 0; move < kShellSpeed; ++move)
    for (int slot = 0; slot < kTanks; ++slot) {
      const Shell& s = g.shells[slot];
      if (s.live) shell_enters(g, slot, static_cast<std::int64_t>(s.row) + kDRow[s.dir], static_cast<std::int64_t>(s.col) + kDCol[s.dir]);
    }
  decide(g);
}

CellView game_cell(const Game& g, int row, int col) {
  CellView v;
  if (!rules::in_grid(row, col)) return v;
  const std::int32_t terrain = g.terrain[row][col];
  v.terrain = terrain;
  if (const int occupant = g.body[row][col]; occupant != 0) {
    // Returning here leaves the kind as terrain, so the forest does not give the tank away.
    if (terrain == kForest) return v;
    v.kind = CellKind::body;
    v.slot = occupant - 1;
    v.side = g.tanks[v.slot].side;
    v.dir = g.tanks[v.slot].dir;
    return v;
  }
  if (const int b = live_base_at(g, row, col); b >= 0) {
    v.kind = CellKind::base;
    v.slot = b;
    v.side = g.bases[b].side;
    return v;
  }
  for (int slot = 0; slot < kTanks; ++slot) {
    const Shell& s = g.shells[slot];
    if (s.live && s.row == row && s.col == col) {
      if (terrain == kForest) return v;
      v.kind = CellKind::shell;
      v.slot = slot;
      v.side = shell_side(slot);
      v.dir = s.dir;
      return v;
    }
  }
  if (terrain != kEmpty) return v;
  for (int slot = 0; slot < kTanks; ++slot) {
    const Tank& t = g.tanks[slot];
    if (!t.alive) continue;
    std::int64_t brow = 0, bcol = 0;
    barrel_cell(t, brow, bcol);
    if (brow == row && bcol == col) {
      v.kind = CellKind::barrel;
      v.slot = slot;
      v.side = t.side;
      v.dir = t.dir;
      return v;
    }
  }
  return v;
}

void game_cells(const Game& g, CellView (&cells)[kRows][kCols]) {
  // In game_cell's order for each cell: a body (hidden by forest), a base, a shell (hidden by
  // forest), a barrel on an empty cell; of several pieces of one kind the lowest slot.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      CellView& v = cells[row][col];
      v = CellView{};
      v.terrain = g.terrain[row][col];
      if (const int occupant = g.body[row][col]; occupant != 0 && v.terrain != kForest) {
        v.kind = CellKind::body;
        v.slot = occupant - 1;
        v.side = g.tanks[v.slot].side;
        v.dir = g.tanks[v.slot].dir;
      }
    }
  // Only a cell without a body is open to the pieces after it.
  auto open = [&g, &cells](std::int64_t row, std::int64_t col) -> CellView* {
    // The body map is asked as well as the kind, because a body hidden by forest left its cell
    // marked as terrain.
    if (!rules::in_grid(row, col) || g.body[row][col] != 0) return nullptr;
    CellView& v = cells[row][col];
    // A cell already taken is refused, so the order of the loops below is the order of priority.
    return v.kind == CellKind::terrain ? &v : nullptr;
  };
  for (int b = 0; b < kBases; ++b) {
    const Base& base = g.bases[b];
    if (!base.alive) continue;
    if (CellView* v = open(base.row, base.col)) {
      v->kind = CellKind::base;
      v->slot = b;
      v->side = base.side;
    }
  }
  for (int slot = 0; slot < kTanks; ++slot) {
    const Shell& s = g.shells[slot];
    if (!s.live) continue;
    CellView* v = open(s.row, s.col);
    if (v == nullptr || v->terrain == kForest) continue;
    v->kind = CellKind::shell;
    v->slot = slot;
    v->side = shell_side(slot);
    v->dir = s.dir;
  }
  for (int slot = 0; slot < kTanks; ++slot) {
    const Tank& t = g.tanks[slot];
    if (!t.alive) continue;
    std::int64_t brow = 0, bcol = 0;
    barrel_cell(t, brow, bcol);
    CellView* v = open(brow, bcol);
    if (v == nullptr || v->terrain != kEmpty) continue;
    v->kind = CellKind::barrel;
    v->slot = slot;
    v->side = t.side;
    v->dir = t.dir;
  }
}

std::uint64_t game_digest(const Game& g) {
  std::uint64_t h = kDigestStart;
  auto mix = [&](std::int64_t value) {
    // Feeds eight bytes, lowest first, so the result does not depend on the machine's byte order:
    // 258 goes in as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) h = digest_byte(h, static_cast<unsigned char>(value >> (8 * i)));
  };
  mix(g.step);
  mix(static_cast<int>(g.outcome));
  mix(g.rng);
  for (const Tank& t : g.tanks) {
    mix(t.alive);
    mix(t.row);
    mix(t.col);
    mix(t.dir);
    mix(t.lives);
    mix(t.held);
  }
  for (const Shell& s : g.shells) {
    mix(s.live);
    mix(s.row);
    mix(s.col);
    mix(s.dir);
  }
  // Only alive changes after the start; a base's place, side and present flag are left out, as is
  // the body map, which follows the tanks.
  for (const Base& b : g.bases) mix(b.alive);
  for (const auto& line : g.terrain)
    for (std::int32_t cell : line) mix(cell);
  return h;
}

std::string game_digest_text(const Game& g) {
  // Sixteen digits and the closing null; short values are padded, so 255 becomes 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(game_digest(g)));
  return text;
}

}  // namespace game
