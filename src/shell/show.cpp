// The field drawn for the show command. The picture is composed on a console screen from the
// one table of kinds (glyphs, small glyphs, colours, legend items), and the console's presenter
// turns it into a terminal's bytes, so colours and the placement of glyphs of doubtful width
// are the editor's own. Output goes below wherever the cursor stands: each line is presented on
// its own, as a one-line terminal, and lines are ended by newlines, so no byte ever moves the
// cursor up, down or to an absolute row.
#include "shell/show.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "console/presenter.h"
#include "level/kinds.h"
#include "level/layout.h"
#include "level/level.h"
#include "level/rules.h"

namespace {

constexpr int kFullWidth = layout::kRuleWidth;
constexpr int kSmallWidth = kCols + 2;

// What a field cell shows.
enum class Drawn : std::uint8_t {
  nothing,  // a code the editor screen draws nothing for (no columns at all)
  empty,    // empty ground: two blanks, or one in the small picture
  kind,
};

// Whose tank each cell is, laid as the rebuild lays the tanks: the players, then the enemies,
// each over the ones before. 0 for none, else 1 + the tank's kind.
struct Owners {
  std::uint8_t of[kRows][kCols]{};
};

void work_out_owners(Owners& owners) {
  const auto lay = [&owners](const tank& t, bool player, CellKind kind) {
    rules::for_each_tank_cell(t, player, [&](int row, int col, bool) {
      owners.of[row][col] = static_cast<std::uint8_t>(1 + static_cast<int>(kind));
    });
  };
  lay(play1, true, CellKind::player1);
  lay(play2, true, CellKind::player2);
  for (const tank& e : enemy) lay(e, false, CellKind::enemy);
}

// What the field cell shows by the unit layer, and the terrain where no unit stands.
Drawn cell_drawn(const Owners& owners, int row, int col, CellKind& kind) {
  const std::int32_t unit = map_mid[row][col];
  if (rules::is_tank_unit(unit)) {
    // The rebuild lays the same cells from the same records, so a tank cell always has its
    // owner; one without would be an enemy's as good as any.
    const std::uint8_t owner = owners.of[row][col];
    kind = owner == 0 ? CellKind::enemy : static_cast<CellKind>(owner - 1);
    return Drawn::kind;
  }
  if (const int base = rules::base_of_marker(unit); base >= 0) {
    kind = base_kind(base);
    return Drawn::kind;
  }
  if (unit != kNoUnit) return Drawn::nothing;
  if (map_down[row][col] == kEmpty) return Drawn::empty;
  return terrain_kind(map_down[row][col], kind) ? Drawn::kind : Drawn::nothing;
}

void write_line(con::Screen& screen, int row, const std::string& text) {
  screen.move(0, row);
  screen.write(text);
}

// A field row with the editor screen's glyphs: each cell on its two columns, a code that draws
// nothing taking none, as the editor screen has it.
void compose_full_row(con::Screen& screen, const Owners& owners, int row, bool colours) {
  std::string text = "|";
  int col = 1;
  struct Painted {
    int col, width;
    con::Colour colour;
  } painted[kCols];
  int paints = 0;
  for (int c = 0; c < kCols; ++c) {
    CellKind kind{};
    switch (cell_drawn(owners, row, c, kind)) {
      case Drawn::nothing: break;
      case Drawn::empty:
        text += "  ";
        col += 2;
        break;
      case Drawn::kind: {
        const std::string_view glyph = kind_look(kind).glyph_utf8;
        const int width = con::text_width(glyph);
        text += glyph;
        painted[paints++] = {col, width, kind_look(kind).colour};
        col += width;
        break;
      }
    }
  }
  text += '|';
  write_line(screen, row + 1, text);
  if (!colours) return;
  for (int i = 0; i < paints; ++i) screen.paint(row + 1, painted[i].col, painted[i].width, painted[i].colour);
}

// A field row with the small glyphs, one column a cell.
void compose_small_row(con::Screen& screen, const Owners& owners, int row, bool colours) {
  std::string text = "|";
  CellKind kinds[kCols];
  bool shown[kCols];
  for (int c = 0; c < kCols; ++c) {
    shown[c] = cell_drawn(owners, row, c, kinds[c]) == Drawn::kind;
    text += shown[c] ? kind_look(kinds[c]).small : kEmptySmall;
  }
  text += '|';
  write_line(screen, row + 1, text);
  if (!colours) return;
  for (int c = 0; c < kCols; ++c)
    if (shown[c]) screen.paint(row + 1, 1 + c, 1, kind_look(kinds[c]).colour);
}

// Which □ is whose, by the tanks' centres (row, column), each side under its legend item.
std::string tank_legend() {
  std::string line;
  const auto side = [&line](CellKind kind, const tank* tanks, int count) {
    std::string centres;
    for (int i = 0; i < count; ++i)
      if (tanks[i].live == 1)
        centres += " (" + std::to_string(tanks[i].x) + "," + std::to_string(tanks[i].y) + ")";
    if (centres.empty()) return;
    if (!line.empty()) line += "  ";
    line += kind_look(kind).legend;
    line += centres;
  };
  side(CellKind::player1, &play1, 1);
  side(CellKind::player2, &play2, 1);
  side(CellKind::enemy, enemy, kEnemies);
  // TRANSLATORS: {1} lists each side's legend and its tanks' centres, "1p (10,10)  敌 (30,40)".
  return line.empty() ? line : trf("坦克中心（行,列）：{1}", {line});
}

}  // namespace

int field_full_width() { return kFullWidth; }

bool field_needs_small(int cols) { return cols > 0 && cols < kFullWidth; }

int field_compose(con::Screen& screen, const FieldStyle& style) {
  Owners owners;
  work_out_owners(owners);
  if (style.small) {
    write_line(screen, 0, "+" + std::string(kCols, '-') + "+");
    for (int r = 0; r < kRows; ++r) compose_small_row(screen, owners, r, style.colours);
    write_line(screen, kRows + 1, "+" + std::string(kCols, '-') + "+");
  } else {
    write_line(screen, 0, std::string(kFullWidth, '#'));
    for (int r = 0; r < kRows; ++r) compose_full_row(screen, owners, r, style.colours);
    write_line(screen, kRows + 1, std::string(kFullWidth, '~'));
  }
  // Without colours, the tanks' centres tell whose each tank is, in either picture.
  if (style.colours) return kRows + 2;
  const std::string legend = tank_legend();
  if (legend.empty()) return kRows + 2;
  write_line(screen, kRows + 2, legend);
  return kRows + 3;
}

std::string field_picture(const FieldStyle& style) {
  const auto screen = std::make_unique<con::Screen>();
  const int lines = field_compose(*screen, style);
  std::string out;
  out.reserve(static_cast<std::size_t>(lines) * (style.positioned ? 1600 : 460));
  if (!style.positioned) {
    for (int r = 0; r < lines; ++r) out += screen->line(r) + '\n';
    return out;
  }
  // Each line on a screen of its own, for a presenter that takes the terminal's line at the
  // cursor as blank and draws it there; the cursor is left after the line's end in the normal
  // colour, and the newline takes it to the next.
  const auto one_line = std::make_unique<con::Screen>();
  for (int r = 0; r < lines; ++r) {
    const std::string text = screen->line(r);
    one_line->clear();
    one_line->write(text);
    for (int c = 0; c < con::Screen::kCols; ++c) {
      const con::Cell& cell = screen->at(r, c);
      if (cell.kind != con::Cell::tail && cell.colour != con::Colour::normal)
        one_line->paint(0, c, cell.kind == con::Cell::lead ? 2 : 1, cell.colour);
    }
    con::Presenter presenter(con::Charset::utf8, con::text_width(text) + 1, 1);
    presenter.set_min_size(1, 1);
    out += presenter.frame(*one_line, false);
    out += presenter.place_cursor(*one_line);
    out += '\n';
  }
  return out;
}
