// The editor screen: title, rules, the 40 by 75 field with the cursor mark, and the side panel
// with the key help, the module name, the legend and the module pointer. Every line keeps the
// same width in every frame, so each frame covers the one before without erasing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/screen.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/layout.h"
#include "level/level.h"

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
  // Appends the glyphs of field row `row`, keeping the end of the line in a local, so the
  // loop over the 75 cells runs in registers.
  void add_field_row(int row);
  void add_repeated(char ch, int count) {
    std::memset(buf_ + len_, ch, static_cast<std::size_t>(count));
    len_ += static_cast<std::size_t>(count);
  }
  void write_out() {
    buf_[len_++] = '\n';
    con::print(std::string_view(buf_, len_));
    len_ = 0;
  }
  void clear() { len_ = 0; }
  // The line with its newline, kept to be written again.
  std::string_view with_newline() {
    buf_[len_] = '\n';
    return std::string_view(buf_, len_ + 1);
  }

 private:
  // The longest line, a field row of 75 three-byte glyphs with its panel text, is under 300.
  char buf_[512];
  std::size_t len_ = 0;
};

constexpr int kRuleWidth = layout::kRuleWidth;  // both borders and the 75 two-column cells

// The legend: two blanks, then every kind's item (two columns each, so that the pointer below
// stands under it) in the order of the kinds, in the language of the run.
std::string legend() {
  std::string legend = "  ";
  for (const KindLook& look : kKindLooks) legend += trc("legend", look.legend.data());
  return legend;
}

// A text in a field of `width` columns, padded with blanks after it.
std::string padded(const char* text, int width) {
  std::string out = text;
  out.append(static_cast<std::size_t>(std::max(0, width - con::text_width(out))), ' ');
  return out;
}

constexpr Glyph glyph_of(std::string_view utf8) {
  Glyph g{{0, 0, 0, 0}, utf8.size()};
  for (std::size_t i = 0; i < utf8.size() && i < sizeof g.bytes; ++i) g.bytes[i] = utf8[i];
  return g;
}
constexpr Glyph glyph_of(CellKind kind) { return glyph_of(kind_look(kind).glyph_utf8); }

// Every glyph a field cell can show, by a number that tables and the loop pass around.
enum FieldGlyph : std::uint8_t { kNothing, kBlank, kSteelGlyph, kBrickGlyph, kRiverGlyph, kForestGlyph,
                                 kTankGlyph, kBase1Glyph, kBase2Glyph, kBase3Glyph, kCursorGlyph };
// The tank glyph is the one the three kinds of tank share.
constexpr Glyph kFieldGlyphs[] = {glyph_of(""),
                                  glyph_of("  "),
                                  glyph_of(CellKind::steel),
                                  glyph_of(CellKind::brick),
                                  glyph_of(CellKind::river),
                                  glyph_of(CellKind::forest),
                                  glyph_of(CellKind::player1),
                                  glyph_of(CellKind::base1),
                                  glyph_of(CellKind::base2),
                                  glyph_of(CellKind::base3),
                                  glyph_of(::kCursorGlyph)};
static_assert(kind_look(CellKind::player1).glyph == kind_look(CellKind::enemy).glyph);

// Terrain codes 0 to 5; code 3 is never stored and, like any code outside the table, draws
// nothing.
constexpr std::uint8_t kTerrainGlyph[] = {kBlank, kSteelGlyph, kBrickGlyph, kNothing, kRiverGlyph, kForestGlyph};

// Unit codes: tank cells, enemy bodies and the three base markers; any other code draws nothing.
constexpr auto kUnitGlyph = [] {
  std::array<std::uint8_t, 64> table{};
  table[kTankCell] = kTankGlyph;
  table[kEnemyBody] = kTankGlyph;
  table[kBaseMarker] = kBase1Glyph;
  table[kBaseMarker + 1] = kBase2Glyph;
  table[kBaseMarker + 2] = kBase3Glyph;
  return table;
}();

// The terrain where no unit stands; else the unit alone. Both are looked up and one is
// picked, as which one shows changes from cell to cell at random on a busy level.
inline unsigned cell_glyph(std::int32_t unit, std::int32_t terrain) {
  const auto u = static_cast<std::uint32_t>(unit);
  const auto t = static_cast<std::uint32_t>(terrain);
  const unsigned of_unit = u < kUnitGlyph.size() ? kUnitGlyph[u] : unsigned{kNothing};
  const unsigned of_terrain = t < std::size(kTerrainGlyph) ? kTerrainGlyph[t] : unsigned{kNothing};
  return u == kNoUnit ? of_terrain : of_unit;
}

// The cursor mark first, then the cell's own glyph.
void Line::add_field_row(int row) {
  char* out = buf_ + len_;
  const int cursor = row == gb_x ? gb_y : -1;
  const std::int32_t* const units = map_mid[row];
  const std::int32_t* const terrain = map_down[row];
  for (int col = 0; col < kCols; ++col) {
    const unsigned which = col == cursor ? unsigned{kCursorGlyph} : cell_glyph(units[col], terrain[col]);
    const Glyph& glyph = kFieldGlyphs[which];
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    out += glyph.size;
  }
  len_ = static_cast<std::size_t>(out - buf_);
}

// The side panel beside field rows 0 to 5; the rows below have none.
void add_panel(Line& line, int row) {
  switch (row) {
    // TRANSLATORS: slot editor_panel
    case 0: line.add(tr("画点:j")); break;
    // TRANSLATORS: slot editor_panel
    case 1: line.add(tr("去点:k")); break;
    // TRANSLATORS: slot editor_panel
    case 2: line.add(tr("完成:p")); break;
    case 3:
      // TRANSLATORS: slot editor_module_label
      line.add(tr("当前模块："));
      line.add(module_name(mod));
      break;
    case 4: line.add(legend()); break;
    case 5:
      // The arrow stands under legend item mod; the pointer is always 23 columns wide.
      line.add_repeated(' ', 2 * mod);
      line.add("↑");
      line.add_repeated(' ', 21 - 2 * mod);
      break;
    default: break;
  }
}

// A field row's line as last composed, and what it was composed from: the row's units and
// terrain, the cursor column in the row (-1 when the cursor is elsewhere) and the module (the
// panel beside rows 3 and 5 shows it). Most rows are the same from one frame to the next, and
// comparing what a row is drawn from costs far less than composing its 75 glyphs.
struct FieldLine {
  bool composed = false;
  catalog::Language language = catalog::Language::Chinese;
  std::int32_t cursor = -1;
  std::int32_t module = 0;
  std::int32_t units[kCols];
  std::int32_t terrain[kCols];
  Line line;

  // The row's line, composed again only when what it shows changed.
  std::string_view of_row(int row);
};

std::string_view FieldLine::of_row(int row) {
  const std::int32_t cursor_now = row == gb_x ? gb_y : -1;
  const std::int32_t module_now = row == 3 || row == 5 ? mod : 0;
  if (!composed || language != catalog::current() || cursor != cursor_now || module != module_now ||
      std::memcmp(units, map_mid[row], sizeof units) != 0 ||
      std::memcmp(terrain, map_down[row], sizeof terrain) != 0) {
    composed = true;
    language = catalog::current();
    cursor = cursor_now;
    module = module_now;
    std::memcpy(units, map_mid[row], sizeof units);
    std::memcpy(terrain, map_down[row], sizeof terrain);
    line.clear();
    line.add("|");
    line.add_field_row(row);
    line.add("|");
    add_panel(line, row);
  }
  return line.with_newline();
}

}  // namespace

void show_bianji() {
  gotoxy(0, 0);
  static Line line;

  // The title's twelve columns stay where they are, and the panel's text at its column.
  line.add_repeated(' ', 70);
  // TRANSLATORS: slot editor_title
  line.add(padded(tr("--制图工具--"), 12));
  line.add_repeated(' ', 70);
  // TRANSLATORS: slot editor_panel
  line.add(tr("切换模块:方向键"));
  line.write_out();

  line.add_repeated('#', kRuleWidth);
  // TRANSLATORS: slot editor_panel
  line.add(tr("控制光标:W,S,A,D"));
  line.write_out();

  static FieldLine field_lines[kRows];
  for (int row = 0; row < kRows; ++row) con::print(field_lines[row].of_row(row));

  line.add_repeated('~', kRuleWidth);
  line.write_out();
}
