// The playability search: one work list of places reached and one of brick broken, worked off
// until neither grows, then the cells each side's shells can enter from the places its tanks
// reach. The places a tank can drive between form areas, shared by every tank that starts in
// one; each place joins an area once, each brick breaks once and each cell is flown through
// once each way, so a level costs the same small bound whatever it holds.
#include "game/reach.h"

#include <memory>
#include <vector>

#include "level/level_data.h"
#include "level/rules.h"

namespace game {

namespace {

// Centres whose whole body lies on the field: the places a tank can be.
constexpr int kFirstRow = 1, kLastRow = kRows - 2, kFirstCol = 1, kLastCol = kCols - 2;
bool centre_on_field(int row, int col) {
  return row >= kFirstRow && row <= kLastRow && col >= kFirstCol && col <= kLastCol;
}

// The barrel cell's offset from the centre, facing `dir`.
void barrel(int dir, int& drow, int& dcol) { rules::barrel_offset(false, dir, drow, dcol); }

// Who fires: each player alone, and the enemies together.
enum Shooter : int { kShot1p = 0, kShot2p = 1, kShotEnemies = 2, kShooters = 3 };

class Search {
 public:
  explicit Search(const LevelData& level) : g_(game_start(level)) {
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        blocks_[row][col] = terrain_blocks_tank(g_.terrain[row][col]);
        stops_[row][col] = terrain_stops_shell(g_.terrain[row][col]);
        brick_[row][col] = g_.terrain[row][col] == kBrick;
      }
    for (const Base& b : g_.bases)
      if (b.alive) {
        blocks_[b.row][b.col] = stops_[b.row][b.col] = true;
        brick_[b.row][b.col] = false;
      }
    // Room for a body: three free cells across in each of the three rows.
    bool across[kRows][kCols] = {};
    for (int row = 0; row < kRows; ++row)
      for (int col = kFirstCol; col <= kLastCol; ++col)
        across[row][col] = !(blocks_[row][col - 1] | blocks_[row][col] | blocks_[row][col + 1]);
    for (int row = kFirstRow; row <= kLastRow; ++row)
      for (int col = kFirstCol; col <= kLastCol; ++col)
        room_[row][col] = across[row - 1][col] & across[row][col] & across[row + 1][col];
    visits_.reserve(kRows * kCols);
    for (int slot = 0; slot < kTanks; ++slot) {
      const Tank& t = g_.tanks[slot];
      // A tank the placing rules would refuse has no place here (the level cannot be opened).
      if (!t.alive || !centre_on_field(t.row, t.col)) continue;
      start_[slot] = true;
      if (area_[t.row][t.col] != 0) continue;
      parent_.push_back(static_cast<std::int16_t>(parent_.size() + 1));
      visit(static_cast<int>(parent_.size()), t.row, t.col);
    }
  }

  // Reaches and breaks until nothing changes, then tells each place which tanks reach it.
  void run() {
    for (;;) {
      if (next_visit_ < visits_.size()) {
        const Cell v = visits_[next_visit_++];
        for (int d = 0; d < 4; ++d) {
          const int row = v.row + kStepRow[d], col = v.col + kStepCol[d];
          if (centre_on_field(row, col) && room_[row][col]) visit(area_[v.row][v.col], row, col);
        }
      } else if (next_opened_ < opened_.size()) {
        const Cell c = opened_[next_opened_++];
        opened(c.row, c.col);
      } else {
        break;
      }
    }
    unsigned tanks_of[kTanks + 1] = {};  // by area
    for (int slot = 0; slot < kTanks; ++slot)
      if (start_[slot]) tanks_of[root(area_[g_.tanks[slot].row][g_.tanks[slot].col])] |= 1u << slot;
    for (int row = kFirstRow; row <= kLastRow; ++row)
      for (int col = kFirstCol; col <= kLastCol; ++col)
        if (area_[row][col] != 0) {
          const unsigned who = tanks_of[root(area_[row][col])];
          reached_[row][col] = static_cast<std::uint16_t>(who);
          shooters_[row + kPad][col + kPad] = static_cast<std::uint8_t>((who & 1u ? 1u << kShot1p : 0u) | (who & 2u ? 1u << kShot2p : 0u) |
                                                          (who >> kPlayers ? 1u << kShotEnemies : 0u));
        }
  }

  ReachReport report() {
    for (int d = 0; d < 4; ++d) shoot_lines(d);
    find_hits();
    ReachReport r;
    auto add = [&](Finding what, int unit, int row, int col) { r.findings[r.count++] = {what, unit, row, col}; };
    const Base& enemy_base = g_.bases[2];
    auto hits_enemy_base = [&](int who) {
      return enemy_base.present && (shot_[enemy_base.row][enemy_base.col] & (1u << who)) != 0;
    };
    bool player_hits = false;  // some player can hit something
    bool base_hit = false;
    const bool targets = game_playable(g_) && !game_free_drive(g_);
    if (!game_playable(g_)) add(Finding::no_player, 0, 0, 0);
    if (targets) {
      bool hits[kPlayers] = {};
      for (int p = 0; p < kPlayers; ++p) {
        if (!g_.tanks[p].alive) continue;
        hits[p] = hits_enemy_base(p);
        for (int slot = kPlayers; slot < kTanks; ++slot) hits[p] = hits[p] || (hit_by_[slot] & (1u << p)) != 0;
        player_hits = player_hits || hits[p];
      }
      for (int p = 0; p < kPlayers; ++p)
        if (g_.tanks[p].alive && !hits[p]) add(Finding::player_no_target, p, g_.tanks[p].row, g_.tanks[p].col);
      base_hit = hits_enemy_base(kShot1p) || hits_enemy_base(kShot2p);
      if (player_hits && enemy_base.present && !base_hit)
        add(Finding::enemy_base_unhittable, 2, enemy_base.row, enemy_base.col);
    }
    for (int slot = kPlayers; slot < kTanks; ++slot) {
      const Tank& t = g_.tanks[slot];
      if (!start_[slot]) continue;
      if (stuck(slot)) add(Finding::enemy_stuck, slot, t.row, t.col);
      if (targets && player_hits && !base_hit && hit_by_[slot] == 0) add(Finding::enemy_unhittable, slot, t.row, t.col);
    }
    if (g_.had_enemies)
      for (int i = 0; i < kPlayers; ++i) {
        const Base& b = g_.bases[i];
        if (b.present && (shot_[b.row][b.col] & (1u << kShotEnemies)) == 0) add(Finding::player_base_safe, i, b.row, b.col);
      }
    return r;
  }

 private:
  struct Cell {
    std::uint8_t row, col;
  };

  bool has_room(int row, int col) const {
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = col - 1; c <= col + 1; ++c)
        if (blocks_[r][c]) return false;
    return true;
  }

  // The tank reaches no place but its start: none of the four beside it.
  bool stuck(int slot) const {
    const Tank& t = g_.tanks[slot];
    for (int d = 0; d < 4; ++d) {
      const int r = t.row + kStepRow[d], c = t.col + kStepCol[d];
      if (centre_on_field(r, c) && (reached_[r][c] & (1u << slot))) return false;
    }
    return true;
  }

  // The area that stands for `area`: the ones that met are one.
  int root(int area) {
    while (parent_[static_cast<std::size_t>(area - 1)] != area) {
      const int up = parent_[static_cast<std::size_t>(area - 1)];
      parent_[static_cast<std::size_t>(area - 1)] = parent_[static_cast<std::size_t>(up - 1)];
      area = up;
    }
    return area;
  }

  // A tank of `area` can drive to the centre (row, col). The first time, the tank fires from
  // there every way: the shells of any tank break the same brick.
  void visit(int area, int row, int col) {
    if (const int there = area_[row][col]; there != 0) {
      if (there == area) return;
      const int a = root(area), b = root(there);
      if (a != b) parent_[static_cast<std::size_t>(a - 1)] = static_cast<std::int16_t>(b);
      return;
    }
    area_[row][col] = static_cast<std::int16_t>(area);
    visits_.push_back({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)});
    for (int d = 0; d < 4; ++d) {
      int drow = 0, dcol = 0;
      barrel(d, drow, dcol);
      fly(row + drow, col + dcol, d);
    }
  }

  // A shell entering (row, col) flying `dir`: on until something stops it; brick breaks. Where
  // a shell has flown the same way before, the rest of the way is known: it stopped at what is
  // still there, or at brick that broke, and the shell flew on when it did (see opened).
  void fly(int row, int col, int dir) {
    for (; rules::in_grid(row, col); row += kStepRow[dir], col += kStepCol[dir]) {
      if (flown_[dir][row][col]) return;
      flown_[dir][row][col] = true;
      if (!stops_[row][col]) continue;
      if (brick_[row][col])
        break_bricks(g_.terrain, row, col, dir, [&](int r, int c) {
          blocks_[r][c] = stops_[r][c] = brick_[r][c] = false;
          opened_.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c)});
        });
      return;
    }
  }

  // Brick at (row, col) is gone: the places around it may have room now, and the shells that
  // stopped there fly on.
  void opened(int row, int col) {
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = col - 1; c <= col + 1; ++c) {
        if (!centre_on_field(r, c) || room_[r][c] || !has_room(r, c)) continue;
        room_[r][c] = true;
        for (int d = 0; d < 4; ++d) {
          const int nr = r + kStepRow[d], nc = c + kStepCol[d];
          if (centre_on_field(nr, nc) && area_[nr][nc] != 0) visit(area_[nr][nc], r, c);
        }
      }
    for (int d = 0; d < 4; ++d)
      if (flown_[d][row][col]) fly(row + kStepRow[d], col + kStepCol[d], d);
  }

  // Marks every cell that a shell of each shooter can enter flying `dir` from a place one of its
  // tanks reaches, a line at a time: a shell starts at each barrel cell of such a place and
  // flies on to what stops it.
  void shoot_lines(int dir) {
    int drow = 0, dcol = 0;
    barrel(dir, drow, dcol);
    const int step_row = kStepRow[dir], step_col = kStepCol[dir];
    const bool vertical = dcol == 0;
    const int lines = vertical ? kCols : kRows;
    const int length = vertical ? kRows : kCols;
    for (int line = 0; line < lines; ++line) {
      // The line's first cell the way the shells fly.
      int row = vertical ? (step_row > 0 ? 0 : kRows - 1) : line;
      int col = vertical ? line : (step_col > 0 ? 0 : kCols - 1);
      unsigned flying = 0;  // a bit a shooter
      for (int k = 0; k < length; ++k, row += step_row, col += step_col) {
        flying |= shooters_[row - drow + kPad][col - dcol + kPad];
        if (flying == 0) continue;
        shot_[row][col] = static_cast<std::uint8_t>(shot_[row][col] | flying);
        if (stops_[row][col]) flying = 0;
      }
    }
  }

  // Which players' shells (1 1p, 2 2p) can enter a body cell of each tank at some place it
  // reaches.
  void find_hits() {
    constexpr unsigned kPlayersShots = (1u << kShot1p) | (1u << kShot2p);
    std::uint8_t across[kRows][kCols] = {};  // players' shells in the cell or beside it in its row
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        unsigned by = shot_[row][col];
        if (col > 0) by |= shot_[row][col - 1];
        if (col < kCols - 1) by |= shot_[row][col + 1];
        across[row][col] = static_cast<std::uint8_t>(by & kPlayersShots);
      }
    for (int row = kFirstRow; row <= kLastRow; ++row)
      for (int col = kFirstCol; col <= kLastCol; ++col) {
        const unsigned who = reached_[row][col];
        if (who == 0) continue;
        const unsigned by = across[row - 1][col] | across[row][col] | across[row + 1][col];
        if (by == 0) continue;
        for (int slot = 0; slot < kTanks; ++slot)
          if (who & (1u << slot)) hit_by_[slot] |= by;
      }
  }

  Game g_;
  bool blocks_[kRows][kCols]{};             // a tank's body may not take the cell
  bool stops_[kRows][kCols]{};              // a shell stops in the cell
  bool brick_[kRows][kCols]{};              // and breaks it
  bool room_[kRows][kCols]{};               // a centre whose body has room on the field as it is now
  std::int16_t area_[kRows][kCols]{};       // the area of a centre a tank can drive to, from 1
  std::vector<std::int16_t> parent_;        // each area's, itself for the one that stands for it
  bool start_[kTanks]{};                    // the tank is on the field
  std::vector<Cell> visits_;                // every place reached, in the order reached
  std::size_t next_visit_ = 0;              // the first whose neighbours are still to be looked at
  std::vector<Cell> opened_;                // every brick broken, in the order broken
  std::size_t next_opened_ = 0;
  bool flown_[4][kRows][kCols]{};           // a shell has entered the cell flying that way
  // Once the search is done:
  std::uint16_t reached_[kRows][kCols]{};   // the tanks that reach the centre, a bit a slot
  // The shooters that have a tank reaching the centre, a bit each; a margin of kPad cells of
  // nothing all round, so that a barrel's centre can be looked up from any cell.
  static constexpr int kPad = 2;
  std::uint8_t shooters_[kRows + 2 * kPad][kCols + 2 * kPad]{};
  std::uint8_t shot_[kRows][kCols]{};       // the shooters whose shells can enter the cell, a bit each
  unsigned hit_by_[kTanks]{};               // the players whose shells can hit the tank
};

static_assert(kTanks <= 16, "a place's tanks are bits of 16");

}  // namespace

int ReachReport::warnings() const {
  int n = 0;
  for (int i = 0; i < count; ++i) n += findings[i].note() ? 0 : 1;
  return n;
}

ReachReport reach_check(const LevelData& level) {
  // About 70 KB of grids: kept off the stack of whoever calls.
  auto search = std::make_unique<Search>(level);
  search->run();
  return search->report();
}

}  // namespace game
