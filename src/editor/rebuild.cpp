// The unit layer rebuild: map_mid from the records, from scratch every frame. It also empties
// the terrain under live tanks for good and keeps each base's live flag in line with its marker.
#include <cstring>

#include "editor/editor.h"
#include "level/level.h"
#include "level/rules.h"

namespace {

// A tank takes its cells: the unit code goes in, the terrain goes for good. A cell outside
// the grid (an enemy barrel past an edge) is no cell and takes nothing. A player's cells, the
// barrel included, hold the tank code; an enemy's body holds its own code and its barrel the
// tank code.
void occupy(const tank& t, bool player) {
  rules::for_each_tank_cell(t, player, [&](int row, int col, bool barrel) {
    map_mid[row][col] = player || barrel ? kTankCell : kEnemyBody;
    map_down[row][col] = 0;
  });
}

}  // namespace

void gengxin_bianji() {
  std::memset(map_mid, 0, sizeof map_mid);

  // Bases first, in index order, so that tanks and higher bases cover them.
  for (int i = 0; i < kBases; ++i) {
    const base& b = jidi[i];
    if (b.live == 1 && rules::in_grid(b.x, b.y)) map_mid[b.x][b.y] = rules::base_marker(i);
  }

  occupy(play1, true);
  occupy(play2, true);
  for (const tank& e : enemy) occupy(e, false);

  // A base is on the level exactly while its marker survived the tanks and the higher bases;
  // its marker can only stand on its own cell.
  for (int i = 0; i < kBases; ++i) {
    base& b = jidi[i];
    b.live = rules::in_grid(b.x, b.y) && map_mid[b.x][b.y] == rules::base_marker(i) ? 1 : 0;
  }
}
