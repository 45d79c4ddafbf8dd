// The unit layer rebuild: map_mid from the records, from scratch every frame. It also empties
// the terrain under live tanks for good and keeps each base's live flag in line with its marker.
#include <cstring>

#include "editor/editor.h"
#include "editor/level.h"

namespace {

bool in_grid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// A tank takes its cells: the unit code goes in, the terrain goes for good. A cell outside
// the grid (an enemy barrel past an edge) is no cell and takes nothing.
void occupy(int row, int col, std::int32_t code) {
  if (!in_grid(row, col)) return;
  map_mid[row][col] = code;
  map_down[row][col] = 0;
}

void occupy_body(const tank& t, std::int32_t code) {
  for (int row = t.x - 1; row <= t.x + 1; ++row)
    for (int col = t.y - 1; col <= t.y + 1; ++col) occupy(row, col, code);
}

void occupy_player(const tank& t) {
  if (t.live != 1) return;
  occupy_body(t, kTankCell);
  occupy(t.x - 2, t.y, kTankCell);  // a player's barrel is always above, whatever dir holds
}

void occupy_enemy(const tank& e) {
  if (e.live != 1) return;
  occupy_body(e, kEnemyBody);
  switch (e.dir) {
    case 0: occupy(e.x + 2, e.y, kTankCell); break;
    case 1: occupy(e.x - 2, e.y, kTankCell); break;
    case 2: occupy(e.x, e.y - 2, kTankCell); break;
    case 3: occupy(e.x, e.y + 2, kTankCell); break;
    default: break;  // no facing, no barrel
  }
}

}  // namespace

void gengxin_bianji() {
  std::memset(map_mid, 0, sizeof map_mid);

  // Bases first, in index order, so that tanks and higher bases cover them.
  for (int i = 0; i < kBases; ++i) {
    const base& b = jidi[i];
    if (b.live == 1 && in_grid(b.x, b.y)) map_mid[b.x][b.y] = kBaseMarker + i;
  }

  occupy_player(play1);
  occupy_player(play2);
  for (const tank& e : enemy) occupy_enemy(e);

  // A base is on the level exactly while its marker survived the tanks and the higher bases;
  // its marker can only stand on its own cell.
  for (int i = 0; i < kBases; ++i) {
    base& b = jidi[i];
    b.live = in_grid(b.x, b.y) && map_mid[b.x][b.y] == kBaseMarker + i ? 1 : 0;
  }
}
