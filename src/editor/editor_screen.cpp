// The editor screen: title, rules, the 40 by 75 field with the cursor mark, and the side panel
// with the key help, the module name, the legend and the module pointer. Every line keeps the
// same width in every frame, so each frame covers the one before without erasing.
#include <cstring>
#include <iterator>
#include <string_view>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"

namespace {

// A glyph of a field cell: up to three bytes of UTF-8, kept padded so that a copy of all four
// bytes costs no more than a copy of one.
struct Glyph {
  char bytes[4];
  std::size_t size;
};

// One screen line, composed in place before it is written.
class Line {
 public:
  void add(std::string_view text) {
    std::memcpy(buf_ + len_, text.data(), text.size());
    len_ += text.size();
  }
  void add(const Glyph& glyph) {
    std::memcpy(buf_ + len_, glyph.bytes, sizeof glyph.bytes);
    len_ += glyph.size;
  }
  void add_repeated(char ch, int count) {
    std::memset(buf_ + len_, ch, static_cast<std::size_t>(count));
    len_ += static_cast<std::size_t>(count);
  }
  void write_out() {
    buf_[len_++] = '\n';
    con::print(std::string_view(buf_, len_));
    len_ = 0;
  }

 private:
  // The longest line, a field row of 75 three-byte glyphs with its panel text, is under 300.
  char buf_[512];
  std::size_t len_ = 0;
};

constexpr int kRuleWidth = 152;  // both borders and the 75 two-column cells
constexpr std::string_view kLegend = "  ■田※◎1p2p敌1b2b3b";

constexpr Glyph kCursorMark = {"＋", 3};
constexpr Glyph kNothing = {"", 0};

// Terrain codes 0 to 5; code 3 is never stored and, like any code outside the table, draws
// nothing.
constexpr Glyph kTerrain[] = {{"  ", 2}, {"■", 3}, {"田", 3}, {"", 0}, {"※", 3}, {"◎", 3}};

const Glyph& unit_glyph(std::int32_t code) {
  static constexpr Glyph tank = {"□", 3};
  static constexpr Glyph bases[kBases] = {{"1b", 2}, {"2b", 2}, {"3b", 2}};
  if (code == kTankCell || code == kEnemyBody) return tank;
  if (code >= kBaseMarker && code < kBaseMarker + kBases) return bases[code - kBaseMarker];
  return kNothing;
}

// The cursor mark first; else the terrain where no unit stands; else the unit alone.
const Glyph& cell_glyph(int row, int col) {
  if (row == gb_x && col == gb_y) return kCursorMark;
  const std::int32_t unit = map_mid[row][col];
  if (unit != kNoUnit) return unit_glyph(unit);
  const std::int32_t terrain = map_down[row][col];
  if (terrain >= 0 && terrain < static_cast<std::int32_t>(std::size(kTerrain))) return kTerrain[terrain];
  return kNothing;
}

// The side panel beside field rows 0 to 5; the rows below have none.
void add_panel(Line& line, int row) {
  switch (row) {
    case 0: line.add("画点:j"); break;
    case 1: line.add("去点:k"); break;
    case 2: line.add("完成:p"); break;
    case 3:
      line.add("当前模块：");
      line.add(modzi[mod]);
      break;
    case 4: line.add(kLegend); break;
    case 5:
      // The arrow stands under legend item mod; the pointer is always 23 columns wide.
      line.add_repeated(' ', 2 * mod);
      line.add("↑");
      line.add_repeated(' ', 21 - 2 * mod);
      break;
    default: break;
  }
}

}  // namespace

void show_bianji() {
  gotoxy(0, 0);
  static Line line;

  line.add_repeated(' ', 70);
  line.add("--制图工具--");
  line.add_repeated(' ', 70);
  line.add("切换模块:方向键");
  line.write_out();

  line.add_repeated('#', kRuleWidth);
  line.add("控制光标:W,S,A,D");
  line.write_out();

  for (int row = 0; row < kRows; ++row) {
    line.add("|");
    for (int col = 0; col < kCols; ++col) line.add(cell_glyph(row, col));
    line.add("|");
    add_panel(line, row);
    line.write_out();
  }

  line.add_repeated('~', kRuleWidth);
  line.write_out();
}
