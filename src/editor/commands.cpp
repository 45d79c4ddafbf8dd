// The editor commands: one key byte per frame moves the cursor, steps the module, places,
// erases or finishes. A placement, an erasure and a cursor step each do what the rule book's
// answer says (level/rules.h); overlaps of tanks with terrain and bases are settled by the
// rebuild of the same frame.
#include <cstdint>

#include "console/console.h"
#include "editor/editor.h"
#include "level/level.h"
#include "level/rules.h"
#include "level/runtime_rand.h"

namespace {

// The generator's state: one per process, starting at 1 as an unseeded C library's does.
std::uint32_t facing_state = 1;

}  // namespace

// The facings' sequence: the same keys give the same map.txt bytes wherever the program runs.
int facing_rand() { return runtime_rand(facing_state); }

void facing_rand_reset() { facing_state = 1; }

int (*bianji_rand)() = facing_rand;

rules::Answer bianji_answer;

namespace {

// Each placing, erasing and moving command asks the rule book, keeps its answer for the
// additions to word, and does what the answer says.
bool decided(const rules::Answer& answer) {
  bianji_answer = answer;
  return answer.acts();
}

void place_terrain(std::int32_t code) { map_down[gb_x][gb_y] = code; }

void place_player(tank& self) {
  self.x = gb_x;
  self.y = gb_y;
  self.dir = 0;
  self.life = 5;
  self.live = 1;
}

void place_enemy() {
  for (tank& e : enemy) {
    if (e.live != 0) continue;
    e.live = 1;
    e.x = gb_x;
    e.y = gb_y;
    e.life = 3;
    e.dir = bianji_rand() % 4;
    return;
  }
}

void place_base(base& b) {
  b.x = gb_x;
  b.y = gb_y;
  b.live = 1;
}

bool centred_here(std::int32_t live, std::int32_t x, std::int32_t y) {
  return live == 1 && x == gb_x && y == gb_y;
}

}  // namespace

void fangzhi() {
  if (!decided(rules::placing(mod, gb_x, gb_y))) return;
  switch (mod) {
    case 0: place_terrain(kEmpty); break;
    case 1: place_terrain(kSteel); break;
    case 2: place_terrain(kBrick); break;
    case 3: place_terrain(kRiver); break;
    case 4: place_terrain(kForest); break;
    case 5: place_player(play1); break;
    case 6: place_player(play2); break;
    case 7: place_enemy(); break;
    case 8: place_base(jidi[0]); break;
    case 9: place_base(jidi[1]); break;
    case 10: place_base(jidi[2]); break;
    default: break;
  }
}

void qingchu() {
  if (!decided(rules::erasing(gb_x, gb_y))) return;
  if (centred_here(play1.live, play1.x, play1.y)) play1.live = 0;
  if (centred_here(play2.live, play2.x, play2.y)) play2.live = 0;
  for (tank& e : enemy)
    if (centred_here(e.live, e.x, e.y)) e.live = 0;
  for (base& b : jidi)
    if (centred_here(b.live, b.x, b.y)) b.live = 0;
  map_down[gb_x][gb_y] = kEmpty;
}

void key_bianji() {
  if (!con::kbhit()) return;
  bianji_key(static_cast<char>(con::getch()));
}

void bianji_key(char key) {
  // Key bytes are compared as the console's signed characters; the arrow prefix matches nothing.
  // Each rule tests on its own, in this order: 'K' erases and then steps the module back.
  if (key == 'p') quit = 1;
  if ((key == 'w' || key == 'W') && decided(rules::moving(gb_x, gb_y, rules::Step::up))) --gb_x;
  if ((key == 's' || key == 'S') && decided(rules::moving(gb_x, gb_y, rules::Step::down))) ++gb_x;
  if ((key == 'a' || key == 'A') && decided(rules::moving(gb_x, gb_y, rules::Step::left))) --gb_y;
  if ((key == 'd' || key == 'D') && decided(rules::moving(gb_x, gb_y, rules::Step::right))) ++gb_y;
  if (key == 'j' || key == 'J') fangzhi();
  if (key == 'k' || key == 'K') qingchu();
  if (key == 'K') mod = mod == 0 ? kModules - 1 : mod - 1;
  if (key == 'M') mod = mod == kModules - 1 ? 0 : mod + 1;
}
