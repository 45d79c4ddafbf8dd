// The editor screen: title, rules, the 40 by 75 field with the cursor mark, and the side panel
// with the key help, the module name, the legend and the module pointer. Every line keeps the
// same width in every frame, so each frame covers the one before without erasing.
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/level.h"

namespace {

// One screen line, composed in place before it is written.
class Line {
 public:
  void add(std::string_view text) {
    std::memcpy(buf_ + len_, text.data(), text.size());
    len_ += text.size();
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
constexpr std::string_view kCursorMark = "＋";
constexpr std::string_view kLegend = "  ■田※◎1p2p敌1b2b3b";

std::string_view terrain_glyph(std::int32_t code) {
  switch (code) {
    case kEmpty: return "  ";
    case kSteel: return "■";
    case kBrick: return "田";
    case kRiver: return "※";
    case kForest: return "◎";
    default: return "";
  }
}

std::string_view unit_glyph(std::int32_t code) {
  switch (code) {
    case kTankCell:
    case kEnemyBody: return "□";
    case kBaseMarker: return "1b";
    case kBaseMarker + 1: return "2b";
    case kBaseMarker + 2: return "3b";
    default: return "";
  }
}

std::string_view cell_glyph(int row, int col) {
  if (row == gb_x && col == gb_y) return kCursorMark;
  if (map_mid[row][col] == kNoUnit) return terrain_glyph(map_down[row][col]);
  return unit_glyph(map_mid[row][col]);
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
