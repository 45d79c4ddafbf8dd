// Short ways for the tests to set up the level state: the cursor and module, the players' tanks,
// an enemy and a base, each live where it is put, and a ring of steel.
#pragma once

#include "level/level.h"

inline void at(int row, int col, int module) {
  gb_x = row;
  gb_y = col;
  mod = module;
}
inline void player1(int row, int col) { play1 = tank{row, col, 1, 5, 0, 0, 0, 0}; }
inline void player2(int row, int col) { play2 = tank{row, col, 1, 5, 0, 0, 0, 0}; }
inline void enemy_at(int slot, int row, int col, int dir) { enemy[slot] = tank{row, col, 1, 3, dir, 0, 0, 0}; }
inline void base_at(int i, int row, int col) { jidi[i] = base{row, col, 1}; }
// A ring of steel with these corners, rows top to bottom and columns left to right.
inline void steel_ring(int top, int left, int bottom, int right) {
  for (int c = left; c <= right; ++c) map_down[top][c] = map_down[bottom][c] = kSteel;
  for (int r = top; r <= bottom; ++r) map_down[r][left] = map_down[r][right] = kSteel;
}

