// The level state and its reset.
#include "level/level.h"

#include "catalog/catalog.h"

#include <algorithm>
#include <cstring>

#include "console/screen.h"

// Holds the one set of globals that the level code reads and writes directly, with two resets of
// different reach. origin empties the level but keeps the cursor and module, while
// level_reset_for_test wipes those and every tank field too.
tank play1;
tank play2;
tank enemy[kEnemies];
base jidi[kBases];
std::int32_t map_down[kRows][kCols];
std::int32_t map_mid[kRows][kCols];
std::int32_t gb_x;
std::int32_t gb_y;
std::int32_t mod;
std::int32_t quit;

const char modzi[20][10] = {
    "空    ", "钢    ", "砖    ", "河    ", "林    ", "1p    ",
    "2p    ", "敌    ", "1p基地", "2p基地", "敌基地",
};

const char* const kModuleNames[11] = {
    // TRANSLATORS: slot kind_name
    tr_mark("空"),
    tr_mark("钢"), tr_mark("砖"), tr_mark("河"), tr_mark("林"), tr_mark("1p"), tr_mark("2p"), tr_mark("敌"),
    tr_mark("1p基地"), tr_mark("2p基地"), tr_mark("敌基地")};

std::string module_name(int module) {
  int widest = 0;
  for (const char* name : kModuleNames) widest = std::max(widest, con::text_width(tr(name)));
  std::string name = tr(kModuleNames[module]);
  // widest covers this name as well, so the difference is never negative and the unsigned cast
  // cannot wrap; 4 columns against a widest of 6 gives two spaces.
  name.append(static_cast<std::size_t>(widest - con::text_width(name)), ' ');
  return name;
}

void origin() {
  // Stale player coordinates do no harm, since the rules test live before they use them.
  play1.live = 0;
  play2.live = 0;
  for (tank& e : enemy) {
    e.live = 0;
    e.x = 0;
    e.y = 0;
    e.dir = 0;
  }
  for (base& b : jidi) {
    b.x = 0;
    b.y = 0;
    b.live = 0;
  }
  std::memset(map_down, 0, sizeof map_down);
  std::memset(map_mid, 0, sizeof map_mid);
  quit = 0;
}

void level_reset_for_test() {
  play1 = tank{};
  play2 = tank{};
  for (tank& e : enemy) e = tank{};
  for (base& b : jidi) b = base{};
  std::memset(map_down, 0, sizeof map_down);
  std::memset(map_mid, 0, sizeof map_mid);
  gb_x = gb_y = mod = quit = 0;
}
