// The editor: any bytes as keys, one per frame of key handling, rebuild and drawing, as the
// editor run does; a 'p' ends the run and the next byte starts a new one. After every frame
// the level state must hold the editor's invariants, and each screen line must be drawn at its
// fixed width.
#include <cstdint>
#include <cstring>
#include <string>

#include "check.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/level.h"

namespace {

constexpr int kLines = 43;        // the editor screen's lines
constexpr char32_t kMark = U'`';  // a glyph the editor screen never shows

// The width in columns of each editor screen line: title, rule, the field rows with their
// side panel texts, closing rule.
int line_width(int line) {
  switch (line) {
    case 0: return 167;
    case 1: return 168;
    case 2: case 3: case 4: return 158;
    case 5: return 168;
    case 6: return 174;
    case 7: return 175;
    default: return 152;
  }
}

bool in_grid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

bool in_placement_range(const tank& t) { return t.x >= 2 && t.x <= 38 && t.y >= 1 && t.y <= 73; }

// The cells a live tank takes, barrel included, whether in the grid or not.
template <typename Visit>
void footprint(const tank& t, bool player, Visit visit) {
  for (int row = t.x - 1; row <= t.x + 1; ++row)
    for (int col = t.y - 1; col <= t.y + 1; ++col) visit(row, col, player ? kTankCell : kEnemyBody);
  const int dir = player ? 1 : t.dir;  // a player's barrel is always above
  const int barrel_row = t.x + (dir == 0 ? 2 : dir == 1 ? -2 : 0);
  const int barrel_col = t.y + (dir == 2 ? -2 : dir == 3 ? 2 : 0);
  visit(barrel_row, barrel_col, kTankCell);
}

void check_level() {
  FUZZ_CHECK(gb_x >= 0 && gb_x < kRows && gb_y >= 0 && gb_y < kCols);
  FUZZ_CHECK(mod >= 0 && mod < kModules);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      const std::int32_t t = map_down[row][col];
      FUZZ_CHECK(t == kEmpty || t == kSteel || t == kBrick || t == kRiver || t == kForest);
    }

  // The unit layer built afresh from the records: bases, then the players, then the enemies
  // in slot order, each over what came before.
  static std::int32_t units[kRows][kCols];
  std::memset(units, 0, sizeof units);
  for (int i = 0; i < kBases; ++i) {
    FUZZ_CHECK(jidi[i].live == 0 || jidi[i].live == 1);
    if (jidi[i].live == 1 && in_grid(jidi[i].x, jidi[i].y)) units[jidi[i].x][jidi[i].y] = kBaseMarker + i;
  }
  int live_enemies = 0;
  auto add = [&](const tank& t, bool player) {
    FUZZ_CHECK(t.live == 0 || t.live == 1);
    if (t.live != 1) return;
    FUZZ_CHECK(in_placement_range(t));
    FUZZ_CHECK(player || (t.dir >= 0 && t.dir <= 3));
    footprint(t, player, [](int row, int col, std::int32_t code) {
      if (in_grid(row, col)) units[row][col] = code;
    });
  };
  add(play1, true);
  add(play2, true);
  for (const tank& e : enemy) {
    add(e, false);
    live_enemies += e.live;
  }
  FUZZ_CHECK(live_enemies <= kEnemies);
  FUZZ_CHECK(std::memcmp(units, map_mid, sizeof units) == 0);

  // No terrain under a live tank.
  auto bare = [](int row, int col, std::int32_t) {
    if (in_grid(row, col)) FUZZ_CHECK(map_down[row][col] == kEmpty);
  };
  if (play1.live == 1) footprint(play1, true, bare);
  if (play2.live == 1) footprint(play2, true, bare);
  for (const tank& e : enemy)
    if (e.live == 1) footprint(e, false, bare);

  // A base is live exactly when its marker stands on its cell.
  for (int i = 0; i < kBases; ++i) {
    const base& b = jidi[i];
    const bool marker = in_grid(b.x, b.y) && map_mid[b.x][b.y] == kBaseMarker + i;
    FUZZ_CHECK((b.live == 1) == marker);
  }

  if (play1.live == 1 && play2.live == 1) {
    const long long dx = play1.x - play2.x, dy = play1.y - play2.y;
    FUZZ_CHECK(dx * dx + dy * dy > 16);
  }
}

// Marks the last two columns each editor line must cover and the first one it must leave
// alone; everything else stays as the previous frame left it, so the frame is still drawn over
// that one as in the editor run.
void mark_line_ends() {
  for (int line = 0; line < kLines; ++line) {
    gotoxy(line_width(line) - 2, line);
    con::print("```");
  }
}

// After the frame: each line covered its marked columns and stopped before the next one.
void check_line_ends() {
  const con::Screen& screen = con::screen();
  FUZZ_CHECK(screen.row() == kLines && screen.col() == 0);
  for (int line = 0; line < kLines; ++line) {
    const int width = line_width(line);
    FUZZ_CHECK(screen.at(line, width - 2).ch != kMark);
    FUZZ_CHECK(screen.at(line, width - 1).ch != kMark);
    FUZZ_CHECK(screen.at(line, width).ch == kMark);
  }
}

void start_run() {  // what the editor run does before its first frame
  origin();
  mod = 0;
  gb_x = 0;
  gb_y = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  level_reset_for_test();
  facing_rand_reset();  // the facings drawn as in a fresh process
  con::ScriptedConsole console;
  start_run();
  for (std::size_t i = 0; i < size; ++i) {
    console.type(std::string(1, static_cast<char>(data[i])));
    HideCursor();
    key_bianji();
    gengxin_bianji();
    mark_line_ends();
    show_bianji();
    check_level();
    check_line_ends();
    if (quit == 1) start_run();
  }
  return 0;
}
