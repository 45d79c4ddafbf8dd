// The playability search: one work list of places reached and one of brick broken, worked off
// until neither grows, then the cells each side's shells can pass through from the places its
// tanks reach. Each place is reached once per tank and each brick breaks once, so a level costs
// the same small bound whatever it holds.
#include "game/reach.h"

#include <memory>
#include <vector>

#include "editor/rules.h"
#include "storage/level_data.h"

namespace game {

namespace {

// Centres whose whole body lies on the field: the places a tank can be.
bool centre_on_field(int row, int col) {
  return row >= 1 && row <= kRows - 2 && col >= 1 && col <= kCols - 2;
}

// The barrel cell's offset from the centre, facing `dir`.
void barrel(int dir, int& drow, int& dcol) { rules::barrel_offset(false, dir, drow, dcol); }

// Who fires: each player alone, and the enemies together.
enum Shooter : int { kShot1p = 0, kShot2p = 1, kShotEnemies = 2, kShooters = 3 };

class Search {
 public:
  explicit Search(const LevelData& level) : g_(game_start(level)) {
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) base_[row][col] = game_base_at(g_, row, col) >= 0;
    for (int row = 1; row <= kRows - 2; ++row)
      for (int col = 1; col <= kCols - 2; ++col) room_[row][col] = has_room(row, col);
    visits_.reserve(1024);
    for (int slot = 0; slot < kTanks; ++slot) {
      const Tank& t = g_.tanks[slot];
      // A tank the placing rules would refuse has no place here (the level cannot be opened).
      if (t.alive && centre_on_field(t.row, t.col)) visit(slot, t.row, t.col);
    }
  }

  // Reaches and breaks until nothing changes.
  void run() {
    for (;;) {
      if (next_visit_ < visits_.size()) {
        const Visit v = visits_[next_visit_++];
        for (int d = 0; d < 4; ++d) {
          const int row = v.row + kStepRow[d], col = v.col + kStepCol[d];
          if (centre_on_field(row, col) && room_[row][col]) visit(v.slot, row, col);
        }
      } else if (next_opened_ < opened_.size()) {
        const Cell c = opened_[next_opened_++];
        opened(c.row, c.col);
      } else {
        return;
      }
    }
  }

  ReachReport report() {
    for (int row = 1; row <= kRows - 2; ++row)
      for (int col = 1; col <= kCols - 2; ++col) {
        const unsigned who = reached_[row][col];
        if (who & 1u) shoot_lines(kShot1p, row, col);
        if (who & 2u) shoot_lines(kShot2p, row, col);
        if (who >> kPlayers) shoot_lines(kShotEnemies, row, col);
      }
    ReachReport r;
    auto add = [&](Finding what, int unit, int row, int col) { r.findings[r.count++] = {what, unit, row, col}; };
    const Base& enemy_base = g_.bases[2];
    const unsigned enemies = ((1u << kTanks) - 1) & ~((1u << kPlayers) - 1);
    bool player_hits = false;  // some player can hit something
    bool base_hit = false;
    const bool targets = game_playable(g_) && !game_free_drive(g_);
    if (!game_playable(g_)) add(Finding::no_player, 0, 0, 0);
    if (targets) {
      bool hits[kPlayers] = {};
      for (int p = 0; p < kPlayers; ++p) {
        if (!g_.tanks[p].alive) continue;
        hits[p] = (enemy_base.present && shot_[p][enemy_base.row][enemy_base.col]) || hits_any(p == 0 ? 1u : 2u, enemies);
        player_hits = player_hits || hits[p];
      }
      for (int p = 0; p < kPlayers; ++p)
        if (g_.tanks[p].alive && !hits[p]) add(Finding::player_no_target, p, g_.tanks[p].row, g_.tanks[p].col);
      base_hit = enemy_base.present &&
                 (shot_[kShot1p][enemy_base.row][enemy_base.col] || shot_[kShot2p][enemy_base.row][enemy_base.col]);
      if (player_hits && enemy_base.present && !base_hit) add(Finding::enemy_base_unhittable, 2, enemy_base.row, enemy_base.col);
    }
    for (int slot = kPlayers; slot < kTanks; ++slot) {
      const Tank& t = g_.tanks[slot];
      if (!t.alive || !centre_on_field(t.row, t.col)) continue;
      if (places_[slot] == 1) add(Finding::enemy_stuck, slot, t.row, t.col);
      if (targets && player_hits && !base_hit && !hits_any(3u, 1u << slot))
        add(Finding::enemy_unhittable, slot, t.row, t.col);
    }
    if (g_.had_enemies)
      for (int i = 0; i < kPlayers; ++i) {
        const Base& b = g_.bases[i];
        if (b.present && !shot_[kShotEnemies][b.row][b.col]) add(Finding::player_base_safe, i, b.row, b.col);
      }
    return r;
  }

 private:
  struct Visit {
    std::uint8_t slot, row, col;
  };
  struct Cell {
    std::uint8_t row, col;
  };

  bool has_room(int row, int col) const {
    for (int r = row - 1; r <= row + 1; ++r)
      for (int c = col - 1; c <= col + 1; ++c)
        if (terrain_blocks_tank(g_.terrain[r][c]) || base_[r][c]) return false;
    return true;
  }

  bool stops(int row, int col) const { return base_[row][col] || terrain_stops_shell(g_.terrain[row][col]); }

  void visit(int slot, int row, int col) {
    const unsigned bit = 1u << slot;
    const unsigned was = reached_[row][col];
    if (was & bit) return;
    reached_[row][col] = static_cast<std::uint16_t>(was | bit);
    ++places_[slot];
    visits_.push_back({static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)});
    if (was != 0) return;  // another tank has fired from here already
    for (int d = 0; d < 4; ++d) {
      int drow = 0, dcol = 0;
      barrel(d, drow, dcol);
      fly(row + drow, col + dcol, d);
    }
  }

  // A shell entering (row, col) flying `dir`: on until something stops it; brick breaks.
  void fly(int row, int col, int dir) {
    for (; rules::in_grid(row, col); row += kStepRow[dir], col += kStepCol[dir]) {
      if (!stops(row, col)) continue;
      if (!base_[row][col] && g_.terrain[row][col] == kBrick)
        break_bricks(g_.terrain, row, col, dir, [&](int r, int c) {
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
        unsigned near = 0;
        for (int d = 0; d < 4; ++d) {
          const int nr = r + kStepRow[d], nc = c + kStepCol[d];
          if (centre_on_field(nr, nc)) near |= reached_[nr][nc];
        }
        for (int slot = 0; slot < kTanks; ++slot)
          if (near & (1u << slot)) visit(slot, r, c);
      }
    for (int d = 0; d < 4; ++d)
      if (shooter_behind(row, col, d)) fly(row + kStepRow[d], col + kStepCol[d], d);
  }

  // Whether a tank can fire from a place reached so that its shell, flying `dir`, enters
  // (row, col): its barrel cell is (row, col) or the cells from it up to (row, col) let it by.
  bool shooter_behind(int row, int col, int dir) const {
    int drow = 0, dcol = 0;
    barrel(dir, drow, dcol);
    int r = row, c = col;  // the barrel cell
    for (;;) {
      const int cr = r - drow, cc = c - dcol;  // the centre behind it
      if (centre_on_field(cr, cc) && reached_[cr][cc] != 0) return true;
      r -= kStepRow[dir];
      c -= kStepCol[dir];
      if (!rules::in_grid(r, c) || stops(r, c)) return false;
    }
  }

  // Marks every cell a shell of `who` can enter from the place (row, col), in each direction;
  // a line already followed the same way from a cell on it is not followed again.
  void shoot_lines(int who, int row, int col) {
    for (int d = 0; d < 4; ++d) {
      int drow = 0, dcol = 0;
      barrel(d, drow, dcol);
      for (int r = row + drow, c = col + dcol; rules::in_grid(r, c); r += kStepRow[d], c += kStepCol[d]) {
        if (followed_[who][d][r][c]) break;
        followed_[who][d][r][c] = true;
        shot_[who][r][c] = true;
        if (stops(r, c)) break;
      }
    }
  }

  // Whether a shell of the players in `shooters` (1 1p, 2 2p) can enter a body cell of one of
  // the tanks in `tanks` at some place it reaches.
  bool hits_any(unsigned shooters, unsigned tanks) const {
    for (int row = 1; row <= kRows - 2; ++row)
      for (int col = 1; col <= kCols - 2; ++col) {
        if ((reached_[row][col] & tanks) == 0) continue;
        for (int r = row - 1; r <= row + 1; ++r)
          for (int c = col - 1; c <= col + 1; ++c)
            if (((shooters & 1u) && shot_[kShot1p][r][c]) || ((shooters & 2u) && shot_[kShot2p][r][c])) return true;
      }
    return false;
  }

  Game g_;
  bool base_[kRows][kCols]{};               // a live base: it blocks tanks and stops shells
  bool room_[kRows][kCols]{};               // a centre whose body has room on the field as it is now
  std::uint16_t reached_[kRows][kCols]{};   // the tanks that reach the centre, a bit a slot
  int places_[kTanks]{};                    // how many centres each tank reaches
  std::vector<Visit> visits_;               // every place reached, in the order reached
  std::size_t next_visit_ = 0;              // the first whose neighbours are still to be looked at
  std::vector<Cell> opened_;                // every brick broken, in the order broken
  std::size_t next_opened_ = 0;
  bool shot_[kShooters][kRows][kCols]{};    // a cell the shooter's shells can enter
  bool followed_[kShooters][4][kRows][kCols]{};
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
