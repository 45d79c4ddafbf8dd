// The level state: one set of records, grids and editor variables for the whole process,
// in static storage, zero at start. Every editor piece, the title banner and the level writer
// reach it directly by these names; there is one editor and one level, so there is one state.
//
// The names are the editor's own, English and pinyin mixed; the pinyin ones say:
//   play1, play2   the players' tanks        enemy       the ten enemy slots
//   jidi           the bases (jīdì)          map_down    the terrain layer
//   map_mid        the unit layer            gb_x, gb_y  the cursor's row and column (guāngbiāo)
//   mod            the current module        modzi       the modules' names (mó zì)
//   quit           the run's finish flag     origin      the level's reset (see below)
//   bianji         editing (biānjí): key_bianji reads a key, show_bianji draws the screen,
//                  gengxin_bianji rebuilds the unit layer (gēngxīn, update)
//   fangzhi        place the module at the cursor (fàngzhì)
//   qingchu        erase at the cursor (qīngchú)
//   save_map       append the level's record to the level file
#pragma once

#include <string>

#include <cstdint>

// A tank: player 1, player 2 or one of the ten enemy slots. The field order is the record's;
// the level file writes them in an order of its own.
struct tank {
  std::int32_t x;      // row of the centre cell
  std::int32_t y;      // column of the centre cell
  std::int32_t live;   // 1 while on the map
  std::int32_t life;   // 5 for a player, 3 for an enemy, set when placed
  std::int32_t dir;    // enemy facing: 0 down, 1 up, 2 left, 3 right; players 0
  std::int32_t spare1; // never set; always 0, written to the file
  std::int32_t spare2;
  std::int32_t spare3;
  bool operator==(const tank&) const = default;
};

// A base: index 0 player 1's, 1 player 2's, 2 the enemy's.
struct base {
  std::int32_t x;
  std::int32_t y;
  std::int32_t live;  // after each rebuild: 1 exactly when its marker is in the unit layer
  bool operator==(const base&) const = default;
};

inline constexpr int kRows = 40;
inline constexpr int kCols = 75;
inline constexpr int kEnemies = 10;
inline constexpr int kBases = 3;
inline constexpr int kModules = 11;

// Terrain codes (map_down). Code 3 is never used.
enum : std::int32_t { kEmpty = 0, kSteel = 1, kBrick = 2, kRiver = 4, kForest = 5 };
// Unit codes (map_mid); base i's marker is kBaseMarker + i.
enum : std::int32_t { kNoUnit = 0, kTankCell = 1, kEnemyBody = 7, kBaseMarker = 39 };

extern tank play1;
extern tank play2;
extern tank enemy[kEnemies];
extern base jidi[kBases];
extern std::int32_t map_down[kRows][kCols];  // terrain layer, [row][column]
extern std::int32_t map_mid[kRows][kCols];   // unit layer, rebuilt every editor frame
extern std::int32_t gb_x;  // cursor row
extern std::int32_t gb_y;  // cursor column
extern std::int32_t mod;   // current module, 0..10
extern std::int32_t quit;  // set to 1 by the finish key

// Module names, indexed by mod: every name is exactly six columns wide, so a redraw of the
// side panel covers the one before. Entries 11 to 19 are empty and never shown.
extern const char modzi[20][10];
// The modules' names as modzi has them, without its padding and marked for the catalog: shown
// as tr(kModuleNames[mod]).
extern const char* const kModuleNames[11];
// The name of module `module` in the current language, padded to the widest name of the
// language, so that a line that shows it keeps its width whatever the module (in Chinese
// exactly modzi's names).
std::string module_name(int module);

// Resets the level: lives, enemy positions and facings, bases, both grids and quit. Leaves the
// players' positions, every life, the spares, the cursor and the module as they are.
void origin();

// Puts every object of the level state back to its value at process start, for tests.
void level_reset_for_test();
