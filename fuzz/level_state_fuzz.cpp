// Levels from files in the editor: what the level reader gives, with any 32-bit value in any
// field, goes into the level state, the rebuild, a few editor frames and both drawings of the
// field (the editor screen and the one `show` prints), as `edit`, the level list and `show` do.
// - Nothing overflows or reads outside the grid (the sanitizers watch), and nothing hangs.
// - A level the placing check accepts has every live tank's centre in the placing range and
//   every live base on the field; the check refuses exactly the others.
// - The rebuild leaves a dead tank's stale fields as they were, so they are written back
//   unchanged, and it lays unit codes only on cells of the grid.
// - `show`'s drawing is always its 42 lines.
// - The playability check names only cells of the field.
// The input is read as a level file; a level built from its bytes (any values), written and
// read back, goes the same way, so that large values reach the editor however the file reads.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "game/reach.h"
#include "level/level.h"
#include "level/level_data.h"
#include "level/rules.h"
#include "shell/show.h"
#include "storage/level_checks.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

bool keeps_placing(const LevelData& lv) {
  auto tank_ok = [](const tank& t) { return t.live != 1 || rules::tank_centre_allowed(t.x, t.y); };
  bool ok = tank_ok(lv.play1) && tank_ok(lv.play2);
  for (const tank& e : lv.enemy) ok = ok && tank_ok(e);
  for (const base& b : lv.jidi) ok = ok && (b.live != 1 || rules::in_grid(b.x, b.y));
  return ok;
}

bool same_tank(const tank& a, const tank& b) {
  return a.x == b.x && a.y == b.y && a.live == b.live && a.life == b.life && a.dir == b.dir &&
         a.spare1 == b.spare1 && a.spare2 == b.spare2 && a.spare3 == b.spare3;
}

// The rules on the level's own values: any pair of positions, any tank's cells.
void ask_rules(const LevelData& lv) {
  const tank* tanks[] = {&lv.play1, &lv.play2, &lv.enemy[0], &lv.enemy[9]};
  for (const tank* a : tanks) {
    for (const tank* b : tanks) (void)rules::players_apart(a->x, a->y, b->x, b->y);
    tank live = *a;
    live.live = 1;
    int cells = 0;
    rules::for_each_tank_cell(live, a == &lv.play1, [&](int row, int col, bool) {
      FUZZ_CHECK(rules::in_grid(row, col));
      ++cells;
    });
    FUZZ_CHECK(cells <= 10);
  }
}

void into_editor(const LevelData& lv, std::string_view keys) {
  const bool accepted = !placing_fault(lv).has_value();
  FUZZ_CHECK(accepted == keeps_placing(lv));
  ask_rules(lv);

  level_reset_for_test();
  facing_rand_reset();
  con::ScriptedConsole console;
  level_restore(lv);
  gengxin_bianji();
  LevelData after;
  level_capture(after);
  const tank* before_tanks[] = {&lv.play1, &lv.play2};
  const tank* after_tanks[] = {&after.play1, &after.play2};
  for (int i = 0; i < 2; ++i)
    if (before_tanks[i]->live != 1) FUZZ_CHECK(same_tank(*before_tanks[i], *after_tanks[i]));
  for (int i = 0; i < kEnemies; ++i)
    if (lv.enemy[i].live != 1) FUZZ_CHECK(same_tank(lv.enemy[i], after.enemy[i]));
  for (const auto& row : map_mid)
    for (std::int32_t unit : row)
      FUZZ_CHECK(unit == 0 || rules::is_tank_unit(unit) || rules::base_of_marker(unit) >= 0);

  for (bool colours : {false, true}) {
    FieldStyle style;
    style.colours = colours;
    style.positioned = colours;
    const std::string picture = field_picture(style);
    // The field's 42 lines; without colours a line of the tanks' centres may follow.
    const auto lines = std::count(picture.begin(), picture.end(), '\n');
    FUZZ_CHECK(lines == 42 || (!colours && lines == 43));
  }
  if (!accepted) return;  // the editor never opens such a level

  // Whether it can be played, as check, the lists and t work it out: each finding names a cell
  // of the field (or none, for a level without a player tank).
  const game::ReachReport report = game::reach_check(lv);
  FUZZ_CHECK(report.count >= 0 && report.count <= game::ReachReport::kMost);
  for (int i = 0; i < report.count; ++i) {
    const game::ReachFinding& f = report.findings[i];
    FUZZ_CHECK(f.what == game::Finding::no_player || rules::in_grid(f.row, f.col));
  }

  // The editor on it: a few frames of keys.
  show_bianji();
  for (char k : keys.substr(0, 24)) {
    console.type(std::string(1, k));
    key_bianji();
    gengxin_bianji();
    show_bianji();
    if (quit == 1) break;
  }
}

// A level whose every field is four bytes of the input (any 32-bit value) or one (a small one).
LevelData level_from(const std::uint8_t* data, std::size_t size) {
  LevelData lv;
  lv.name = "fuzz";
  std::size_t at = 0;
  auto value = [&]() -> std::int32_t {
    if (at >= size) return 0;
    if (data[at] & 1) return static_cast<std::int32_t>(data[at++] >> 1) - 20;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | (at < size ? data[at++] : 0);
    return static_cast<std::int32_t>(v);
  };
  for (tank* t : {&lv.play1, &lv.play2}) *t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (tank& t : lv.enemy) t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (base& b : lv.jidi) b = base{value(), value(), value()};
  for (int k = 0; k < 40 && at < size; ++k) lv.map_down[value() & 31][value() & 63] = value();
  return lv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view keys = bytes.substr(size > 24 ? size - 24 : 0);

  // The records of the input as a file: the first few (each costs the time of many frames).
  LevelReader reader(bytes_source(bytes), nullptr);
  ReadLevel r;
  for (int taken = 0; taken < 3 && reader.next(r); ++taken) into_editor(r.level, keys);

  // A level of any values, through the writer and the reader.
  std::string written;
  save_level(written, level_from(data, size));
  LevelReader again(bytes_source(written), nullptr);
  FUZZ_CHECK(again.next(r));
  into_editor(r.level, keys);
  return 0;
}
