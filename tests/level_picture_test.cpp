// The pictures of levels: the field as the play shows it at its start, the PNG decoded back
// (its size, the colour of known cells), the SVG read back (one rectangle for each run of one
// kind in a row, in the kind's colour), and the sheet of many levels with their numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "level/kinds.h"
#include "level/level_data.h"
#include "shell/level_picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

tank live_tank(int row, int col, int life, int dir = 0) { return tank{row, col, 1, life, dir, 0, 0, 0}; }

// Terrain with runs, the two players, enemies facing each way (one with its barrel on the steel
// of row 0), two bases on the level and one that a tank covers.
LevelData fixture() {
  LevelData level;
  level.name = "lv";
  for (int col = 0; col < kCols; ++col) level.map_down[0][col] = kSteel;
  for (int col = 3; col <= 6; ++col) level.map_down[5][col] = kBrick;
  for (int col = 7; col <= 8; ++col) level.map_down[5][col] = kRiver;
  level.map_down[20][10] = kBrick;
  level.map_down[20][11] = kRiver;
  level.map_down[39][74] = kForest;
  level.map_down[11][10] = kBrick;  // under player 1: the tank shows
  level.play1 = live_tank(10, 10, 5);
  level.play2 = live_tank(10, 30, 5);
  level.enemy[0] = live_tank(30, 40, 3, 2);
  level.enemy[1] = live_tank(25, 60, 3, 0);
  level.enemy[2] = live_tank(15, 50, 3, 3);
  level.enemy[3] = live_tank(2, 65, 3, 1);
  level.jidi[0] = base{7, 9, 1};
  level.jidi[1] = base{39, 73, 1};
  level.jidi[2] = base{10, 10, 1};  // under player 1
  return level;
}

PictureCell filled(CellKind kind) { return {PictureCell::filled, kind, 0}; }
PictureCell barrel(CellKind kind, int dir) { return {PictureCell::barrel, kind, static_cast<std::uint8_t>(dir)}; }

struct KnownCell {
  int row, col;
  PictureCell cell;
};
const std::vector<KnownCell> kKnownCells = {
    {0, 0, filled(CellKind::steel)},         {5, 3, filled(CellKind::brick)},
    {5, 8, filled(CellKind::river)},         {39, 74, filled(CellKind::forest)},
    {10, 10, filled(CellKind::player1)},     {11, 10, filled(CellKind::player1)},
    {9, 9, filled(CellKind::player1)},       {8, 10, barrel(CellKind::player1, 1)},
    {11, 31, filled(CellKind::player2)},     {8, 30, barrel(CellKind::player2, 1)},
    {30, 40, filled(CellKind::enemy)},       {30, 38, barrel(CellKind::enemy, 2)},
    {27, 60, barrel(CellKind::enemy, 0)},    {15, 52, barrel(CellKind::enemy, 3)},
    {0, 65, barrel(CellKind::enemy, 1)},     {7, 9, filled(CellKind::base1)},
    {39, 73, filled(CellKind::base2)},       {15, 15, PictureCell{}},
    {8, 9, PictureCell{}},                   {20, 12, PictureCell{}},
};

TEST(LevelPicture, FieldAsThePlayStartsIt) {
  const PictureField field = picture_field(fixture());
  for (const KnownCell& k : kKnownCells) {
    EXPECT_EQ(field.at(k.row, k.col), k.cell) << k.row << "," << k.col;
  }
}

TEST(LevelPicture, FieldKeepsEveryCellItIsGiven) {
  std::vector<PictureCell> every = {PictureCell{}};
  for (int k = 0; k < kCellKinds; ++k) every.push_back(filled(static_cast<CellKind>(k)));
  for (CellKind kind : {CellKind::player1, CellKind::player2, CellKind::enemy})
    for (int dir = 0; dir < 4; ++dir) every.push_back(barrel(kind, dir));
  PictureField field;
  for (int i = 0; i < kRows * kCols; ++i) field.set(i / kCols, i % kCols, every[i % every.size()]);
  for (int i = 0; i < kRows * kCols; ++i) ASSERT_EQ(field.at(i / kCols, i % kCols), every[i % every.size()]) << i;
}

TEST(LevelPicture, FormatByEnding) {
  const std::map<std::string, std::optional<PictureFormat>> cases = {
      {"a.png", PictureFormat::png}, {"A.PNG", PictureFormat::png}, {"dir/x.Png", PictureFormat::png},
      {"a.svg", PictureFormat::svg}, {"b.SvG", PictureFormat::svg}, {".svg", PictureFormat::svg},
      {"a.jpg", std::nullopt},       {"png", std::nullopt},         {"a.png.txt", std::nullopt},
      {"", std::nullopt},            {"a.pn", std::nullopt},        {"apng", std::nullopt},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(picture_format_of(name), format) << name;
}

// ---- PNG ----

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb at(std::int64_t x, std::int64_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Decoded decode(const std::string& png) {
  Decoded d;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                          &d.width, &d.height, &channels, 3);
  if (pixels == nullptr) return d;
  d.rgb.assign(pixels, pixels + static_cast<std::size_t>(d.width) * d.height * 3);
  stbi_image_free(pixels);
  return d;
}

// What the middle of a cell shows: the kind's colour; a base's mark and a barrel's edges are
// the ground.
Rgb middle_colour(const PictureCell& cell) {
  if (cell.what == PictureCell::ground) return kPictureGround;
  if (cell.kind == CellKind::base1 || cell.kind == CellKind::base2 || cell.kind == CellKind::base3)
    return kPictureGround;
  return kind_rgb(cell.kind);
}

TEST(LevelPicture, PngDecodesToTheField) {
  const PictureField field = picture_field(fixture());
  for (int scale : {1, 8, 13}) {
    SCOPED_TRACE(scale);
    const Decoded png = decode(level_picture(PictureFormat::png, field, scale, "lv"));
    ASSERT_EQ(png.width, kCols * scale);
    ASSERT_EQ(png.height, kRows * scale);
    if (scale == 1) continue;  // one pixel a cell: see below
    for (const KnownCell& k : kKnownCells) {
      SCOPED_TRACE(std::to_string(k.row) + "," + std::to_string(k.col));
      const std::int64_t x = std::int64_t{k.col} * scale, y = std::int64_t{k.row} * scale;
      const int mid = scale / 2;
      EXPECT_EQ(png.at(x + mid, y + mid), middle_colour(k.cell));
      const bool vertical = k.cell.what == PictureCell::barrel && k.cell.dir <= 1;
      const bool horizontal = k.cell.what == PictureCell::barrel && k.cell.dir >= 2;
      // The corner: the kind's colour for a whole cell (a base's ring too), the ground beside a
      // barrel; a barrel runs the cell's length along its facing.
      EXPECT_EQ(png.at(x, y), k.cell.what == PictureCell::filled ? kind_rgb(k.cell.kind) : kPictureGround);
      if (vertical) {
        EXPECT_EQ(png.at(x + mid, y), kind_rgb(k.cell.kind));
      }
      if (horizontal) {
        EXPECT_EQ(png.at(x, y + mid), kind_rgb(k.cell.kind));
      }
    }
  }
  // At one pixel a cell, each cell is its colour (a base's too, with no room for its mark).
  const Decoded small = decode(level_picture(PictureFormat::png, field, 1, "lv"));
  for (const KnownCell& k : kKnownCells) {
    if (k.cell.what == PictureCell::filled) {
      EXPECT_EQ(small.at(k.col, k.row), kind_rgb(k.cell.kind));
    }
  }
}

// ---- SVG ----

struct SvgRect {
  int x, y, w, h;
  std::string fill, what;
};

std::vector<SvgRect> rects(const std::string& svg) {
  static const std::regex rect(
      R"re(<rect x="(-?\d+)" y="(-?\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9a-f]{6})" class="(\w+)"/>)re");
  std::vector<SvgRect> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5], m[6]});
  }
  return out;
}

std::string hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

const std::map<std::string, CellKind> kClasses = {
    {"steel", CellKind::steel}, {"brick", CellKind::brick}, {"river", CellKind::river},
    {"forest", CellKind::forest}, {"p1", CellKind::player1}, {"p2", CellKind::player2},
    {"enemy", CellKind::enemy}, {"base1", CellKind::base1}, {"base2", CellKind::base2},
    {"base3", CellKind::base3}};

TEST(LevelPicture, SvgRunsOfOneKindInARow) {
  const PictureField field = picture_field(fixture());
  const std::string svg = level_picture(PictureFormat::svg, field, 8, "a <b> & c");
  EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; c</title>"), std::string::npos);
  EXPECT_NE(svg.find("width=\"600\" height=\"320\""), std::string::npos);
  const std::vector<SvgRect> all = rects(svg);
  std::vector<SvgRect> runs;
  for (const SvgRect& r : all)
    if (kClasses.count(r.what)) runs.push_back(r);

  // Known rows, run by run: row 0's steel broken by a barrel, row 5's brick then river, row
  // 10's two tanks (the base under player 1 is not drawn).
  auto row_runs = [&](int row) {
    std::vector<std::tuple<int, int, std::string>> out;
    for (const SvgRect& r : runs)
      if (r.y == row * 8) out.emplace_back(r.x / 8, r.w / 8, r.what);
    return out;
  };
  using Runs = std::vector<std::tuple<int, int, std::string>>;
  EXPECT_EQ(row_runs(0), (Runs{{0, 65, "steel"}, {66, 9, "steel"}}));
  EXPECT_EQ(row_runs(5), (Runs{{3, 4, "brick"}, {7, 2, "river"}}));
  EXPECT_EQ(row_runs(10), (Runs{{9, 3, "p1"}, {29, 3, "p2"}}));
  EXPECT_EQ(row_runs(7), (Runs{{9, 1, "base1"}}));

  // Every run is one row high, in its kind's colour, covers cells of its kind only, and no run
  // of a kind ends where another of that kind begins; together they cover every filled cell.
  int covered = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const SvgRect& r = runs[i];
    const CellKind kind = kClasses.at(r.what);
    EXPECT_EQ(r.h, 8);
    EXPECT_EQ(r.fill, hex(kind_rgb(kind))) << r.what;
    for (int col = r.x / 8; col < (r.x + r.w) / 8; ++col) EXPECT_EQ(field.at(r.y / 8, col), filled(kind));
    covered += r.w / 8;
    for (const SvgRect& o : runs) {
      if (&o != &r && o.y == r.y && o.what == r.what) {
        EXPECT_NE(o.x, r.x + r.w) << r.what << " at row " << r.y / 8;
      }
    }
  }
  int filled_cells = 0;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) filled_cells += field.at(row, col).what == PictureCell::filled;
  EXPECT_EQ(covered, filled_cells);

  // Each barrel and each base mark its own rectangle: in its tank's colour, in the ground's.
  std::vector<std::pair<int, int>> barrels, marks;
  for (const SvgRect& r : all) {
    if (r.what == "barrel") barrels.emplace_back(r.y / 8, r.x / 8);
    if (r.what == "mark") {
      marks.emplace_back(r.y / 8, r.x / 8);
      EXPECT_EQ(r.fill, hex(kPictureGround));
    }
  }
  EXPECT_EQ(barrels.size(), 6u);  // two players and four enemies
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{7, 9}, {39, 73}}));
  for (const SvgRect& r : all) {
    if (r.what == "barrel") {
      EXPECT_EQ(r.fill, hex(kind_rgb(field.at(r.y / 8, r.x / 8).kind)));
    }
  }
}

TEST(LevelPicture, SvgShownSizeFollowsTheScale) {
  const std::string svg = level_picture(PictureFormat::svg, picture_field(fixture()), 3, "lv");
  EXPECT_NE(svg.find("width=\"225\" height=\"120\" viewBox=\"0 0 600 320\""), std::string::npos) << svg.substr(0, 200);
}

// ---- the sheet ----

TEST(LevelPicture, PngSheetHoldsEachLevelUnderItsNumber) {
  LevelData steel_only;
  for (auto& row : steel_only.map_down)
    for (auto& cell : row) cell = kSteel;
  const int scale = 4;
  PictureSheet sheet(PictureFormat::png, scale);
  const std::vector<std::int64_t> numbers = {1, 7, 10};
  for (std::int64_t n : numbers) sheet.add({n, "", picture_field(n == 7 ? steel_only : fixture())});
  const Decoded png = decode(sheet.bytes());
  ASSERT_EQ(png.width, sheet.width(3));
  ASSERT_EQ(png.height, sheet.height(3));
  EXPECT_GT(png.width, 2 * kCols * scale);  // two levels across, and a second row
  EXPECT_GT(png.height, kRows * scale * 2);

  // The digits, 3 pixels by 5 of `digit` pixels each, a pixel apart.
  const std::map<char, std::vector<std::string>> glyphs = {
      {'0', {"###", "#.#", "#.#", "#.#", "###"}},
      {'1', {".#.", "##.", ".#.", ".#.", "###"}},
      {'7', {"###", "..#", "..#", "..#", "..#"}}};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    const PictureSheet::Place p = sheet.place(3, i);
    const Rgb text = png.at(p.left + p.digit / 2 + p.digit, p.top + p.digit + p.digit / 2);  // '1' and '7' light there
    const std::string digits = std::to_string(numbers[i]);
    for (std::size_t k = 0; k < digits.size(); ++k)
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
          const std::int64_t x = p.left + (4 * static_cast<std::int64_t>(k) + col) * p.digit + p.digit / 2;
          const std::int64_t y = p.top + p.digit + row * p.digit + p.digit / 2;
          const bool lit = glyphs.at(digits[k])[row][col] == '#';
          EXPECT_EQ(png.at(x, y) == text, lit) << "digit " << k << " row " << row << " col " << col;
        }
    // The field below the strip: its first cell steel in both levels, its last the fixture's
    // forest or the other level's steel.
    EXPECT_EQ(png.at(p.left + scale / 2, p.field_top + scale / 2), kind_rgb(CellKind::steel));
    EXPECT_EQ(png.at(p.left + 74 * scale + 1, p.field_top + 39 * scale + 1),
              kind_rgb(numbers[i] == 7 ? CellKind::steel : CellKind::forest));
  }
}

TEST(LevelPicture, SvgSheetNamesEachLevel) {
  PictureSheet sheet(PictureFormat::svg, 8);
  sheet.add({2, "关卡一", picture_field(fixture())});
  sheet.add({5, "b&c", picture_field(LevelData{})});
  const std::string svg = sheet.bytes();
  const std::regex label(R"re(<text [^>]*>([^<]*)</text>)re");
  std::vector<std::string> labels;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
    labels.push_back((*it)[1]);
  EXPECT_EQ(labels, (std::vector<std::string>{"2 关卡一", "5 b&amp;c"}));
  // Each level's field is drawn whole where its place says.
  const PictureSheet::Place second = sheet.place(2, 1);
  EXPECT_NE(svg.find("<g transform=\"translate(" + std::to_string(second.left) + " " + std::to_string(second.top) + ")\">"),
            std::string::npos);
  EXPECT_NE(svg.find("width=\"" + std::to_string(sheet.width(2)) + "\" height=\"" + std::to_string(sheet.height(2)) + "\""),
            std::string::npos);
}

TEST(LevelPicture, SheetGrowsSquare) {
  // A sheet keeps to about as wide as high, so that a file of many levels stays a picture one
  // can look at.
  for (std::size_t count : {1u, 2u, 5u, 40u, 400u}) {
    const PictureSheet sheet(PictureFormat::png, 2);
    const double w = static_cast<double>(sheet.width(count)), h = static_cast<double>(sheet.height(count));
    if (count >= 5) {
      EXPECT_LT(w / h, 2.5) << count;
      EXPECT_LT(h / w, 2.5) << count;
    }
    EXPECT_GE(w * h, static_cast<double>(count) * kCols * kRows * 4) << count;
  }
}

}  // namespace
