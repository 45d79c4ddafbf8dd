// The game as a value: the tanks, their shells, a copy of the terrain, the bases, the generator
// and the step number, and a pure step function over one 50 ms step. No terminal, no clock, no
// globals: the play mode sleeps and draws, tests and replays drive the value directly, and a
// play never touches the level state.
//
// How one step goes (game_step), always in this order, so that the same level and the same
// inputs give the same game:
//  1. The step number goes up by one (the first step is step 1).
//  2. The players, 1p then 2p, each alive: a held direction other than the facing turns the
//     tank and nothing more that step; the facing held on consecutive steps counts those steps
//     from 1 and steps the tank one cell on the 1st, 3rd, 5th … of them (so every 2 steps; a
//     count that began with a turn steps first on its 3rd). No direction held ends the count.
//     Then fire, when asked and its shell is not in flight.
//  3. The enemies by slot, each alive: on every step whose number is a multiple of 4 it steps
//     ahead if it can, and if it could not it turns to rand() % 4, and if it could it turns to
//     rand() % 4 when rand() % 8 == 0. Then, when its shell is not in flight, it fires if a
//     player tank or a player base lies straight ahead with only empty cells, forest and river
//     between (no draw), and otherwise when rand() % 16 == 0. Those are the only draws.
//  4. A live shell that a tank now covers (the tank stepped onto it) hits that tank.
//  5. The shells fly: two moves of one cell, each move taking the shells by slot in turn.
//  6. The end is decided: lost when no player tank is left or a player base is destroyed; else
//     won when the level had enemy tanks and none is left, or had the enemy base and it is
//     destroyed. A level with neither enemy tanks nor an enemy base never ends by itself.
//     Once decided, further steps change nothing.
//
// A tank steps only where all nine cells of its new body are on the field and none is steel,
// brick, river, a base or another tank's body (forest and empty cells let it in; terrain codes
// the level format does not know count as empty). The barrel takes no room and is hit by
// nothing. A shell starts in its tank's barrel cell (a barrel past the edge ends it at once) and
// every cell it enters is checked: another shell there (both gone), a tank (stops; a tank of
// the other side loses a life and is gone at 0), a base (stops; a base of the other side is
// destroyed), steel (stops), brick (stops, and that cell and the two beside it across the
// flight turn empty where they are brick), the field's edge (gone); river, forest and empty
// cells let it pass. A shell flies on after its tank is gone.
//
// The level as the game starts it is the level as the editor shows it: terrain under the live
// tanks' cells is empty and a base covered by a tank or by a later base is not on the level.
// A tank plays when its record is live and has at least one life; players start facing up (as
// the editor draws them), enemies as their record faces (a facing outside 0..3 as 0, down).
#pragma once

#include <cstdint>
#include <string>

#include "level/level.h"

struct LevelData;

namespace game {

// Directions as the tank records hold them.
inline constexpr int kDown = 0, kUp = 1, kLeft = 2, kRight = 3, kNoDir = -1;

inline constexpr int kPlayers = 2;
inline constexpr int kTanks = kPlayers + kEnemies;  // slot 0 1p, 1 2p, 2 + i enemy i
inline constexpr int kStepMs = 50;
inline constexpr int kEnemyPeriod = 4;  // enemies move on steps that are multiples of it
inline constexpr int kShellSpeed = 2;   // cells a step

enum Side : std::uint8_t { kPlayerSide = 0, kEnemySide = 1 };

struct Tank {
  std::int32_t row = 0, col = 0;  // the centre cell
  std::int32_t dir = kUp;         // facing
  std::int32_t lives = 0;
  std::int32_t held = 0;          // players: consecutive steps the facing has been held
  Side side = kPlayerSide;
  bool alive = false;
};

// shells[i] is tank i's: at most one in flight per tank.
struct Shell {
  std::int32_t row = 0, col = 0, dir = 0;
  bool live = false;
};

struct Base {
  std::int32_t row = 0, col = 0;
  Side side = kPlayerSide;  // bases 0 and 1 the players', 2 the enemies'
  bool present = false;     // on the level when the play began
  bool alive = false;       // present and not destroyed
};

enum class Outcome : std::uint8_t { running, won, lost };

struct Game {
  Tank tanks[kTanks];
  Shell shells[kTanks];
  Base bases[kBases];
  std::int32_t terrain[kRows][kCols]{};
  // Which tank's body takes a cell: its slot + 1, or 0. Follows the tanks; kept so that every
  // check of a cell costs the same whatever the number of tanks.
  std::int8_t body[kRows][kCols]{};
  std::uint32_t rng = 1;
  std::int64_t step = 0;  // steps computed so far
  Outcome outcome = Outcome::running;
  bool had_enemies = false;  // the level began with an enemy tank
};

// What each player does during one step: the direction held (or kNoDir) and fire.
struct PlayerInput {
  std::int32_t dir = kNoDir;
  bool fire = false;
  bool operator==(const PlayerInput&) const = default;
};
struct StepInput {
  PlayerInput player[kPlayers];
  bool operator==(const StepInput&) const = default;
};

// The rules of room and flight that the step keeps, shared with the playability check, which
// works a level out without playing it.
inline constexpr int kStepRow[4] = {1, -1, 0, 0};  // one cell in each direction
inline constexpr int kStepCol[4] = {0, 0, -1, 1};
// Terrain a tank's body may not enter: steel, brick, river (codes the format does not know
// count as empty).
constexpr bool terrain_blocks_tank(std::int32_t terrain) {
  return terrain == kSteel || terrain == kBrick || terrain == kRiver;
}
// Terrain that stops a shell: steel, and brick, which it breaks.
constexpr bool terrain_stops_shell(std::int32_t terrain) { return terrain == kSteel || terrain == kBrick; }
// A shell flying `dir` hits brick at (row, col): that cell and the two beside it across the
// flight become empty where they are brick, and f(row, col) is called for each that does.
template <class F>
void break_bricks(std::int32_t (&terrain)[kRows][kCols], int row, int col, std::int32_t dir, F&& f) {
  const bool vertical = dir == kDown || dir == kUp;
  for (int k = -1; k <= 1; ++k) {
    const std::int64_t r = row + (vertical ? 0 : k), c = col + (vertical ? k : 0);
    if (r >= 0 && r < kRows && c >= 0 && c < kCols && terrain[r][c] == kBrick) {
      terrain[r][c] = kEmpty;
      f(static_cast<int>(r), static_cast<int>(c));
    }
  }
}

// The game at its start for a level record.
Game game_start(const LevelData& level);

// A play needs a live player tank.
bool game_playable(const Game& g);

// The players' game never ends by itself: no enemy tank and no enemy base.
bool game_free_drive(const Game& g);

// One 50 ms step.
void game_step(Game& g, const StepInput& in);

// The generator the game draws from (the C runtime's sequence), advanced by one draw.
int game_rand(Game& g);

int enemies_left(const Game& g);

// Why a decided game ended, read from its final state: a player base destroyed (the first
// that is), no player tank left, the enemy base destroyed, or every enemy tank gone. A step
// that decides it more than one way is told by the first of these that holds, losses first.
enum class EndReason : std::uint8_t { none, base1_lost, base2_lost, no_players, enemy_base_lost, enemies_gone };
EndReason game_end_reason(const Game& g);

// A live player base (0 or 1) that an enemy has in its sights: a live enemy shell flying at it,
// or a live enemy tank with it straight ahead, with only empty cells, forest and river between.
bool game_base_threatened(const Game& g, int base);

// What a cell shows. Forest hides tanks, barrels and shells; a barrel shows only on an empty
// cell.
enum class CellKind : std::uint8_t { terrain, body, barrel, shell, base };
struct CellView {
  CellKind kind = CellKind::terrain;
  std::int32_t terrain = kEmpty;  // the terrain code, for CellKind::terrain
  int slot = 0;                   // tank slot (body, barrel), shell owner slot, base index
  Side side = kPlayerSide;
  std::int32_t dir = 0;           // barrel and shell facing
  bool operator==(const CellView&) const = default;
};
CellView game_cell(const Game& g, int row, int col);
// Every cell of the field as game_cell shows it, in one pass over the field and the pieces
// (a renderer's whole picture costs about what one cell's search through every piece did).
void game_cells(const Game& g, CellView (&cells)[kRows][kCols]);

// A digest of the whole state (FNV-1a over its fields), and a short text of it for people.
std::uint64_t game_digest(const Game& g);
std::string game_digest_text(const Game& g);  // 16 hex digits

}  // namespace game
