// The editor: any bytes as keys, one per frame of key handling, rebuild and drawing, as the
// editor run does; a 'p' ends the run and the next byte starts a new one. After every frame
// the level state must hold the editor's invariants, and each screen line must be drawn at its
// fixed width.
//
// An input may begin with the window's size, a line "size 200x30" (columns, then rows); then a
// window smaller than the editor screen shows the small picture over it in every frame, which
// must stay inside the window and show the cursor where it says. Without that line the window
// holds the whole editor screen, so inputs written before the size was part of them mean what
// they meant.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/level.h"
#include "workbench/mode.h"
#include "workbench/workbench.h"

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

// The window size line at the start of the input, taken off it; false, and the input left as it
// is, when there is none. Sizes are kept to those the small picture is for, from 80 x 24, and
// to a few times the editor screen.
bool take_size(std::string_view& input, int& cols, int& rows) {
  constexpr std::string_view kTag = "size ";
  if (input.substr(0, kTag.size()) != kTag) return false;
  std::string_view rest = input.substr(kTag.size());
  auto number = [&rest](long& n) {
    std::size_t i = 0;
    n = 0;
    for (; i < rest.size() && i < 6 && rest[i] >= '0' && rest[i] <= '9'; ++i) n = n * 10 + (rest[i] - '0');
    rest.remove_prefix(i);
    return i > 0;
  };
  long c = 0, r = 0;
  if (!number(c) || rest.empty() || rest[0] != 'x') return false;
  rest.remove_prefix(1);
  if (!number(r) || rest.empty() || rest[0] != '\n') return false;
  input = rest.substr(1);
  cols = static_cast<int>(std::clamp(c, 80L, 2000L));
  rows = static_cast<int>(std::clamp(r, 24L, 400L));
  return true;
}

// After the small picture: every line the window shows ends before its last column, the field
// shows the cursor where the canvas puts it, and the field's cells as the picture's glyphs.
void check_small_picture(SmallView& small, const Canvas& canvas, int cols, int rows) {
  const con::Screen& screen = con::screen();
  for (int r = 0; r < rows && r < con::Screen::kRows; ++r)
    FUZZ_CHECK(con::text_width(screen.line(r)) <= cols - 1);
  FUZZ_CHECK(canvas.shown_rows >= 1 && canvas.first_row >= 0 && canvas.first_row + canvas.shown_rows <= kRows);
  FUZZ_CHECK(canvas.field_line + canvas.shown_rows < rows);  // the bottom border, in the window
  int row = 0, col = 0;
  FUZZ_CHECK(canvas.cell_on_screen(gb_x, gb_y, row, col));
  for (int x = canvas.first_row; x < canvas.first_row + canvas.shown_rows; ++x)
    for (int y = 0; y < kCols; ++y) {
      FUZZ_CHECK(canvas.cell_on_screen(x, y, row, col));
      FUZZ_CHECK(screen.at(row, col).ch == static_cast<char32_t>(static_cast<unsigned char>(small.glyph(x, y))));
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
  std::string_view keys(reinterpret_cast<const char*>(data), size);
  int cols = con::kFullCols, rows = con::kFullRows;
  take_size(keys, cols, rows);
  console.cols = cols;
  console.rows = rows;
  const bool small = cols < con::kFullCols || rows < con::kFullRows;
  // The small picture of a workbench that is not installed: the frames stay the editor's own.
  Workbench bench{WorkbenchOptions{}};
  start_run();
  for (const char key : keys) {
    console.type(std::string(1, key));
    HideCursor();
    key_bianji();
    gengxin_bianji();
    if (!small) mark_line_ends();
    show_bianji();
    check_level();
    if (small) {
      Canvas canvas;
      canvas.small = true;
      canvas.cols = cols;
      canvas.rows = rows;
      bench.small_view().draw(canvas, 0);
      check_small_picture(bench.small_view(), canvas, cols, rows);
    } else {
      check_line_ends();
    }
    if (quit == 1) start_run();
  }
  return 0;
}
