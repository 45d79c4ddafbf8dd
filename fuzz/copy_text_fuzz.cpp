// The copy's text: any bytes as the kept copy. What the reader gives must be a copy that fits the
// field, with its units inside it and only terrain codes; written again it must read back the
// same; and pasted anywhere into a full level, the level must still keep the placing rules.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "editor/editor.h"
#include "level/level.h"
#include "level/rules.h"
#include "storage/level_copy.h"
#include "workbench/clipboard.h"

namespace {

bool terrain_code(std::int32_t v) { return v == kEmpty || v == kSteel || v == kBrick || v == kRiver || v == kForest; }

void check_copy(const LevelCopy& c) {
  FUZZ_CHECK(c.rows >= 1 && c.rows <= kRows && c.cols >= 1 && c.cols <= kCols);
  auto inside = [&c](std::int32_t x, std::int32_t y) { return x >= 0 && x < c.rows && y >= 0 && y < c.cols; };
  for (const tank* t : {&c.play1, &c.play2}) FUZZ_CHECK(t->live == 0 || (t->live == 1 && inside(t->x, t->y)));
  for (const tank& e : c.enemy) FUZZ_CHECK(e.live == 0 || (e.live == 1 && inside(e.x, e.y) && e.dir >= 0 && e.dir <= 3));
  for (const base& b : c.jidi) FUZZ_CHECK(b.live == 0 || (b.live == 1 && inside(b.x, b.y)));
  for (int r = 0; r < kRows; ++r)
    for (int col = 0; col < kCols; ++col)
      FUZZ_CHECK(terrain_code(c.terrain[r][col]) && (c.terrain[r][col] == kEmpty || (r < c.rows && col < c.cols)));
}

// The level keeps what the rules promise after any edit.
void check_level() {
  if (play1.live == 1 && play2.live == 1) FUZZ_CHECK(rules::players_apart(play1.x, play1.y, play2.x, play2.y));
  for (const tank* t : {&play1, &play2}) FUZZ_CHECK(t->live != 1 || rules::tank_centre_allowed(t->x, t->y));
  for (const tank& e : enemy) FUZZ_CHECK(e.live != 1 || rules::tank_centre_allowed(e.x, e.y));
  for (const base& b : jidi) FUZZ_CHECK(b.live != 1 || rules::base_position_allowed(b.x, b.y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<LevelCopy> copy = level_copy_parse(text);
  if (!copy) return 0;
  check_copy(*copy);
  const std::optional<LevelCopy> again = level_copy_parse(level_copy_text(*copy));
  FUZZ_CHECK(again.has_value() && *again == *copy);
  // Into an empty level and then over itself, where every unit it holds is refused, with the
  // corner taken from the bytes' length so that some pastes run off the field.
  level_reset_for_test();
  const int row = static_cast<int>(size % kRows), col = static_cast<int>((size / kRows) % kCols);
  clipboard_put(*copy, row, col);
  check_level();
  const PasteReport twice = clipboard_put(*copy, row, col);
  FUZZ_CHECK(twice.units == 0 || copy->enemy[0].live == 1);  // only enemies may come again
  check_level();
  return 0;
}
