// Whether a level can be played: which places each tank can ever reach and what its shells can
// ever hit, worked out from the level alone with the game's own rules of room and flight, and
// given back as codes and cells for the caller to put into words. No terminal, no files.
//
// The search keeps these rules, and is exact for them (it finds every place and every hit they
// allow, and nothing more):
//  - A tank is at the start where the game starts it (a live record with a life left). Its
//    centre can go one cell up, down, left or right where all nine cells of the body at the new
//    centre are on the field, and none is steel, brick, river or a base; forest lets it in.
//    Other tanks neither block it nor get in the way of a shell: they move and can be destroyed,
//    so leaving them out can only allow more.
//  - From every place it reaches a tank can face every way and fire (a player turns where it
//    stands; an enemy turns when its way is blocked, or after a step, and can step back). The
//    shell starts in the barrel cell, two cells from the centre, and flies straight on through
//    empty cells, forest and river until a base, steel or brick stops it, or it leaves the field.
//  - A shell that stops at brick breaks that cell and the two beside it across its flight where
//    they are brick. Any tank's shells break brick, the enemies' too (an enemy may open a wall
//    for a player). Brick only ever goes, and what is gone lets more tanks through and more
//    shells on, so the order does not matter: the search goes on breaking every brick a shell
//    from a reachable place can hit, and reaching every place that opens, until nothing more
//    changes. Everything is judged on the field as it is then.
//  - A base stays where it is: a shell of its own side does not harm it, and one that destroys
//    it ends the game.
// Every rule above allows at least what the game allows, so what the search finds impossible
// is impossible in every play, whatever the keys and the generator do.
#pragma once

#include <cstdint>

#include "game/sim.h"

struct LevelData;

namespace game {

enum class Finding : std::uint8_t {
  no_player,              // no live player tank: the level cannot be played at all
  player_no_target,       // this player can reach no place from which an enemy or the enemy base is in its line of fire
  enemy_base_unhittable,  // no player can hit the enemy base
  enemy_stuck,            // this enemy can never take a step
  enemy_unhittable,       // no player can hit this enemy, and none can hit the enemy base: the level cannot be won
  player_base_safe,       // no enemy can hit this player base (a note: the level cannot be lost that way)
};

struct ReachFinding {
  Finding what = Finding::no_player;
  int unit = 0;          // the tank's slot (0 1p, 1 2p, 2 + i enemy i) or the base's index
  int row = 0, col = 0;  // the tank's centre or the base's cell where the level starts it
  bool note() const { return what == Finding::player_base_safe; }
  bool operator==(const ReachFinding&) const = default;
};

// What the search found, in this order: the player tanks, the enemy base, the enemies by slot,
// the player bases. Only a player that can hit nothing at all is named when no player can hit
// anything (the enemies and the enemy base follow from it); a level with neither enemies nor an
// enemy base (a free drive) has nothing to hit; a player base is named only when the level has
// enemies.
struct ReachReport {
  static constexpr int kMost = 2 * kTanks + kBases;
  ReachFinding findings[kMost];
  int count = 0;
  int warnings() const;  // the findings that are not notes
};

// The report for a level that keeps the placing rules (storage's placing_fault finds none):
// every live tank's body lies on the field.
ReachReport reach_check(const LevelData& level);

}  // namespace game
