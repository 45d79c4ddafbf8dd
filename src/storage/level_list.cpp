// Summaries of level records and names made fit to show.
#include "storage/level_list.h"

#include <algorithm>
#include <optional>

#include "console/encoding.h"

namespace {
bool plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }
}  // namespace

namespace {

struct TerrainCounts {
  int steel = 0, brick = 0, river = 0, forest = 0;
};

// Counted in locals over the cells as one array, which the compiler runs in vector steps.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline TerrainCounts count_terrain(const std::int32_t* cells) {
  TerrainCounts n;
  for (int k = 0; k < kRows * kCols; ++k) {
    n.steel += cells[k] == kSteel;
    n.brick += cells[k] == kBrick;
    n.river += cells[k] == kRiver;
    n.forest += cells[k] == kForest;
  }
  return n;
}

// The same steps eight cells wide where the processor has the instructions for it: the count of
// every record that `list` shows, the largest part of its time after the reading.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) TerrainCounts count_terrain_avx2(const std::int32_t* cells) {
  return count_terrain(cells);
}
TerrainCounts count_terrain_fastest(const std::int32_t* cells) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? count_terrain_avx2(cells) : count_terrain(cells);
}
#else
TerrainCounts count_terrain_fastest(const std::int32_t* cells) { return count_terrain(cells); }
#endif

}  // namespace

LevelSummary summarize(const ReadLevel& r) {
  const LevelData& lv = r.level;
  LevelSummary s;
  s.number = r.number;
  s.name = lv.name;
  s.players = (lv.play1.live == 1) + (lv.play2.live == 1);
  for (const tank& e : lv.enemy) s.enemies += e.live == 1;
  for (const base& b : lv.jidi) s.bases += b.live == 1;
  const TerrainCounts n = count_terrain_fastest(&lv.map_down[0][0]);
  s.steel = n.steel;
  s.brick = n.brick;
  s.river = n.river;
  s.forest = n.forest;
  return s;
}

std::string name_text(std::string_view gbk) {
  // Printable ASCII is itself in GBK: no conversion needed.
  if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return plain(static_cast<unsigned char>(c)); }))
    return std::string(gbk);
  // Most names convert whole; the byte-by-byte way is for the others.
  if (std::optional<std::string> whole = con::gbk_to_utf8(gbk)) {
    bool clean = true;
    for (char c : *whole) clean = clean && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    if (clean) return *whole;
  }
  std::string out;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (plain(b)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A GBK character is a lead byte from 0x81 and a trail byte from 0x40, but not 0x7F.
    if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) {
      const auto t = static_cast<unsigned char>(gbk[i + 1]);
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
        if (const std::optional<std::string> ch = con::gbk_to_utf8(gbk.substr(i, 2))) {
          out += *ch;
          i += 2;
          continue;
        }
      }
    }
    out += hex_byte(b);
    ++i;
  }
  return out;
}

bool fetch_level(LevelReader::Source source, std::int64_t number, ReadLevel& out) {
  LevelReader reader(std::move(source), nullptr);
  while (reader.next(out)) {
    if (out.number == number) return true;
    if (out.number > number) return false;
  }
  return false;
}
