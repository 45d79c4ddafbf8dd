// The checks of a record that reads: what the editor never writes gives a warning, and what
// the editor's placing rules forbid makes a level unfit to open. The rules themselves are the
// editor's rule book, so that a record is judged exactly as placing judges it.
#include "storage/level_checks.h"

#include <utility>

#include "console/encoding.h"
#include "level/rules.h"
#include "storage/level_reader.h"

namespace {

const tank* tank_of(const LevelData& lv, int i) { return i == 0 ? &lv.play1 : i == 1 ? &lv.play2 : &lv.enemy[i - 2]; }

// A well-formed UTF-8 sequence of characters, at least one of them beyond ASCII.
bool utf8_beyond_ascii(std::string_view s) {
  bool beyond = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    std::uint32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past the last character are not UTF-8.
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    beyond = true;
    i += static_cast<std::size_t>(more) + 1;
  }
  return beyond;
}

}  // namespace

void record_warnings(const LevelData& lv, const RecordPlaces& places, std::vector<Diagnostic>& out) {
  auto at = [&](int record_line, int k) {
    return std::pair{places.name_line + record_line, places.cols[record_line - kFirstTankLine][k]};
  };
  auto add = [&](std::pair<std::int64_t, std::int64_t> place, ReadFault what, std::int64_t a, std::int64_t b = 0) {
    out.push_back({false, place.first, place.second, what, a, b});
  };
  for (int i = 0; i < kTankLines; ++i) {
    const tank& t = *tank_of(lv, i);
    const int record_line = kFirstTankLine + i;
    if (t.live != 0 && t.live != 1) {
      add(at(record_line, kTankLineLive), ReadFault::live_value, t.live);
    } else if (t.live == 1 && !rules::tank_centre_allowed(t.x, t.y)) {
      add(at(record_line, kTankLineX), ReadFault::centre_range, t.x, t.y);
    }
  }
  if (lv.play1.live == 1 && lv.play2.live == 1 &&
      !rules::players_apart(lv.play1.x, lv.play1.y, lv.play2.x, lv.play2.y))
    add(at(kFirstTankLine + 1, kTankLineX), ReadFault::players_close,
        rules::distance_squared_capped(lv.play1.x, lv.play1.y, lv.play2.x, lv.play2.y));
  for (int i = 0; i < kBases; ++i) {
    const base& b = lv.jidi[i];
    if (b.live != 0 && b.live != 1)
      add(at(kFirstBaseLine + i, kBaseLineLive), ReadFault::live_value, b.live);
  }
}

std::optional<PlacingFault> placing_fault(const LevelData& lv) {
  for (int i = 0; i < kTankLines; ++i) {
    const tank& t = *tank_of(lv, i);
    if (t.live == 1 && !rules::tank_centre_allowed(t.x, t.y)) {
      if (i < 2) return PlacingFault{PlacingFault::Unit::player, i + 1, t.x, t.y};
      return PlacingFault{PlacingFault::Unit::enemy, i - 2, t.x, t.y};
    }
  }
  for (int i = 0; i < kBases; ++i) {
    const base& b = lv.jidi[i];
    if (b.live == 1 && !rules::base_position_allowed(b.x, b.y))
      return PlacingFault{PlacingFault::Unit::base, i, b.x, b.y};
  }
  return std::nullopt;
}

bool utf8_not_gbk(std::string_view name) { return utf8_beyond_ascii(name) && !con::gbk_to_utf8(name); }
