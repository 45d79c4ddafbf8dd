// Pictures of levels. The field comes from the game at its start (game_cell), so a picture
// shows the level as the play does: tanks with their barrels, bases only where nothing covers
// them. Every colour is the kind's colour of the table of kinds, turned into red, green and blue
// by the one palette beside that table. The SVG draws each row as runs: consecutive cells of
// one kind are one rectangle, 8 units to a cell so that every coordinate is a whole number.
#include "shell/level_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "game/sim.h"
#include "level/level_data.h"

namespace {

// A tank's kind by its slot in the game: 1p, 2p, then the enemies.
CellKind slot_kind(int slot) {
  return slot == 0 ? CellKind::player1 : slot == 1 ? CellKind::player2 : CellKind::enemy;
}

bool is_base(CellKind kind) { return kind == CellKind::base1 || kind == CellKind::base2 || kind == CellKind::base3; }

// The sheet's own colours: the space between the levels and the numbers over them.
constexpr Rgb kSheetBackground = {64, 64, 64};
constexpr Rgb kSheetText = {224, 224, 224};

std::string hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// The names the SVG gives its rectangles, by kind, so that a reader of the file sees what each is.
constexpr const char* kKindClass[kCellKinds] = {"steel", "brick", "river", "forest", "p1",
                                                "p2",    "enemy", "base1", "base2", "base3"};

std::string xml_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// ---- pixels ----

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Image(int w, int h, Rgb background) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = background.r;
      rgb[i + 1] = background.g;
      rgb[i + 2] = background.b;
    }
  }

  void fill(int x, int y, int w, int h, Rgb c) {
    for (int row = y; row < y + h; ++row) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(row) * width + x) * 3];
      for (int col = 0; col < w; ++col, p += 3) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
  }
};

// How the marks sit inside a cell of `s` pixels: a barrel is a bar `bar` wide through the
// cell's middle; a base's mark is a square of ground `inset` in from its edges.
struct CellMarks {
  int bar, bar_at, inset;
  explicit CellMarks(int s) : bar(std::max(1, (s + 1) / 3)), bar_at((s - std::max(1, (s + 1) / 3)) / 2), inset(std::max(1, s / 4)) {}
};

void draw_field(Image& image, int left, int top, const PictureField& field, int s) {
  const CellMarks marks(s);
  image.fill(left, top, kCols * s, kRows * s, kPictureGround);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const PictureCell cell = field.at(row, col);
      const int x = left + col * s;
      const int y = top + row * s;
      if (cell.what == PictureCell::filled) {
        image.fill(x, y, s, s, kind_rgb(cell.kind));
        if (is_base(cell.kind) && s >= 3)
          image.fill(x + marks.inset, y + marks.inset, s - 2 * marks.inset, s - 2 * marks.inset, kPictureGround);
      } else if (cell.what == PictureCell::barrel) {
        if (cell.dir <= 1) {
          image.fill(x + marks.bar_at, y, marks.bar, s, kind_rgb(cell.kind));
        } else {
          image.fill(x, y + marks.bar_at, s, marks.bar, kind_rgb(cell.kind));
        }
      }
    }
  }
}

// The digits of the sheet's numbers, 3 pixels by 5, each row three bits from the left.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Draws `number` from (x, y), each of the digits' pixels `d` pixels square, a pixel apart; as
// many digits as fit in `width`.
void draw_number(Image& image, int x, int y, int d, int width, std::int64_t number) {
  const std::string text = std::to_string(number);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + static_cast<int>(i) * 4 * d;
    if (left + 3 * d > x + width) break;
    const auto& glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph[row] & (4 >> col)) image.fill(left + col * d, y + row * d, d, d, kSheetText);
  }
}

// ---- SVG ----

constexpr int kUnits = 8;  // SVG units to a field cell

// The field's rectangles, from (0, 0): the ground, the runs of each row, the bases' marks and
// the barrels.
void svg_field(std::string& out, const PictureField& field) {
  const int s = kUnits;
  const CellMarks marks(s);
  auto rect = [&](int x, int y, int w, int h, Rgb c, const char* what) {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + hex(c) + "\" class=\"" + what + "\"/>\n";
  };
  rect(0, 0, kCols * s, kRows * s, kPictureGround, "ground");
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols;) {
      const PictureCell cell = field.at(row, col);
      int end = col + 1;
      if (cell.what == PictureCell::filled) {
        while (end < kCols && field.at(row, end) == cell) ++end;
        rect(col * s, row * s, (end - col) * s, s, kind_rgb(cell.kind), kKindClass[static_cast<int>(cell.kind)]);
      }
      col = end;
    }
  }
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const PictureCell cell = field.at(row, col);
      const int x = col * s;
      const int y = row * s;
      if (cell.what == PictureCell::filled && is_base(cell.kind)) {
        rect(x + marks.inset, y + marks.inset, s - 2 * marks.inset, s - 2 * marks.inset, kPictureGround, "mark");
      } else if (cell.what == PictureCell::barrel) {
        if (cell.dir <= 1) {
          rect(x + marks.bar_at, y, marks.bar, s, kind_rgb(cell.kind), "barrel");
        } else {
          rect(x, y + marks.bar_at, s, marks.bar, kind_rgb(cell.kind), "barrel");
        }
      }
    }
  }
}

std::string svg_start(std::int64_t width, std::int64_t height, std::int64_t units_wide, std::int64_t units_high) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(units_wide) + " " + std::to_string(units_high) + "\" shape-rendering=\"crispEdges\">\n";
}

}  // namespace

std::optional<PictureFormat> picture_format_of(std::string_view file_name) {
  if (file_name.size() < 4) return std::nullopt;
  std::string end(file_name.substr(file_name.size() - 4));
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (end == ".png") return PictureFormat::png;
  if (end == ".svg") return PictureFormat::svg;
  return std::nullopt;
}

// One byte a cell: 0 the ground, 1 + kind for a kind, 16 + 4 × kind + facing for a barrel.
PictureCell PictureField::at(int row, int col) const {
  const std::uint8_t b = cells_[static_cast<std::size_t>(row) * kCols + col];
  PictureCell cell;
  if (b == 0) return cell;
  if (b < 16) {
    cell.what = PictureCell::filled;
    cell.kind = static_cast<CellKind>(b - 1);
    return cell;
  }
  cell.what = PictureCell::barrel;
  cell.kind = static_cast<CellKind>((b - 16) / 4);
  cell.dir = static_cast<std::uint8_t>((b - 16) % 4);
  return cell;
}

void PictureField::set(int row, int col, const PictureCell& cell) {
  std::uint8_t b = 0;
  if (cell.what == PictureCell::filled) b = static_cast<std::uint8_t>(1 + static_cast<int>(cell.kind));
  if (cell.what == PictureCell::barrel)
    b = static_cast<std::uint8_t>(16 + 4 * static_cast<int>(cell.kind) + (cell.dir & 3));
  cells_[static_cast<std::size_t>(row) * kCols + col] = b;
}

PictureField picture_field(const LevelData& level) {
  const game::Game g = game::game_start(level);
  PictureField field;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const game::CellView v = game::game_cell(g, row, col);
      PictureCell cell;
      switch (v.kind) {
        case game::CellKind::terrain:
          if (terrain_kind(v.terrain, cell.kind)) cell.what = PictureCell::filled;
          break;
        case game::CellKind::body:
          cell.what = PictureCell::filled;
          cell.kind = slot_kind(v.slot);
          break;
        case game::CellKind::base:
          cell.what = PictureCell::filled;
          cell.kind = base_kind(v.slot);
          break;
        case game::CellKind::barrel:
          cell.what = PictureCell::barrel;
          cell.kind = slot_kind(v.slot);
          cell.dir = static_cast<std::uint8_t>(std::clamp(v.dir, 0, 3));
          break;
        case game::CellKind::shell: break;  // none in flight at the start
      }
      field.set(row, col, cell);
    }
  }
  return field;
}

std::string level_picture(PictureFormat format, const PictureField& field, int scale, std::string_view title) {
  if (format == PictureFormat::png) {
    Image image(kCols * scale, kRows * scale, kPictureGround);
    draw_field(image, 0, 0, field, scale);
    return png_encode(image.width, image.height, image.rgb.data());
  }
  std::string out = svg_start(level_picture_width(scale), level_picture_height(scale), kCols * kUnits, kRows * kUnits);
  out += "<title>" + xml_text(title) + "</title>\n";
  svg_field(out, field);
  return out + "</svg>\n";
}

// Where the levels stand on a sheet, in its drawing's units (pixels for the PNG, the SVG's own
// units): each level under a strip for its number, a gap around each.
struct PictureSheet::Layout {
  int cell = 0;   // a field cell
  int digit = 0;  // a pixel of the PNG's digits
  int strip = 0;  // the number's strip over a level
  int gap = 0;
  std::int64_t tile_w = 0, tile_h = 0;
  std::int64_t columns = 1, rows = 0;
  std::int64_t width = 0, height = 0;  // the drawing's
  std::int64_t shown_per_unit_num = 1, shown_per_unit_den = 1;  // pixels shown per unit
  std::int64_t left(std::size_t i) const { return gap + static_cast<std::int64_t>(i) % columns * (tile_w + gap); }
  std::int64_t top(std::size_t i) const { return gap + static_cast<std::int64_t>(i) / columns * (tile_h + gap); }
};

PictureSheet::Layout PictureSheet::layout(std::size_t count) const {
  Layout l;
  if (format_ == PictureFormat::png) {
    l.cell = scale_;
    l.digit = std::max(2, scale_ / 2);
    l.strip = 7 * l.digit;
    l.gap = std::max(4, scale_);
  } else {
    l.cell = kUnits;
    l.strip = 2 * kUnits;
    l.gap = kUnits;
    l.shown_per_unit_num = scale_;
    l.shown_per_unit_den = kUnits;
  }
  l.tile_w = std::int64_t{kCols} * l.cell;
  l.tile_h = l.strip + std::int64_t{kRows} * l.cell;
  const auto n = static_cast<std::int64_t>(count);
  // About as many columns as rows make a square sheet.
  l.columns = static_cast<std::int64_t>(
      std::ceil(std::sqrt(static_cast<double>(n) * static_cast<double>(l.tile_h + l.gap) /
                          static_cast<double>(l.tile_w + l.gap))));
  l.columns = std::clamp<std::int64_t>(l.columns, 1, std::max<std::int64_t>(1, n));
  l.rows = (n + l.columns - 1) / l.columns;
  l.width = l.gap + l.columns * (l.tile_w + l.gap);
  l.height = l.gap + l.rows * (l.tile_h + l.gap);
  return l;
}

std::int64_t PictureSheet::width(std::size_t count) const {
  const Layout l = layout(count);
  return l.width * l.shown_per_unit_num / l.shown_per_unit_den;
}

std::int64_t PictureSheet::height(std::size_t count) const {
  const Layout l = layout(count);
  return l.height * l.shown_per_unit_num / l.shown_per_unit_den;
}

PictureSheet::Place PictureSheet::place(std::size_t count, std::size_t i) const {
  const Layout l = layout(count);
  return {l.left(i), l.top(i), l.top(i) + l.strip, l.digit};
}

std::string PictureSheet::bytes() const {
  const Layout l = layout(entries_.size());
  if (format_ == PictureFormat::png) {
    Image image(static_cast<int>(l.width), static_cast<int>(l.height), kSheetBackground);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const int x = static_cast<int>(l.left(i));
      const int y = static_cast<int>(l.top(i));
      draw_number(image, x, y + l.digit, l.digit, static_cast<int>(l.tile_w), entries_[i].number);
      draw_field(image, x, y + l.strip, entries_[i].field, l.cell);
    }
    return png_encode(image.width, image.height, image.rgb.data());
  }
  std::string out = svg_start(width(entries_.size()), height(entries_.size()), l.width, l.height);
  out += "<rect width=\"" + std::to_string(l.width) + "\" height=\"" + std::to_string(l.height) + "\" fill=\"" +
         hex(kSheetBackground) + "\"/>\n";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const std::string label = xml_text(std::to_string(e.number) + (e.title.empty() ? "" : " " + e.title));
    out += "<g transform=\"translate(" + std::to_string(l.left(i)) + " " + std::to_string(l.top(i)) + ")\">\n<title>" +
           label + "</title>\n<text x=\"0\" y=\"" + std::to_string(l.strip - 4) + "\" font-size=\"" +
           std::to_string(l.strip - 4) + "\" font-family=\"sans-serif\" fill=\"" + hex(kSheetText) + "\">" + label +
           "</text>\n<g transform=\"translate(0 " + std::to_string(l.strip) + ")\">\n";
    svg_field(out, e.field);
    out += "</g>\n</g>\n";
  }
  return out + "</svg>\n";
}
