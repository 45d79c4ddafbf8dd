// Pictures of levels as image files: a level's field as PNG or SVG, each cell in its kind's
// colour from the table of kinds, the tanks with their barrels as the play draws them at its
// start, the bases marked; and a sheet of many levels, each under its number. Only bytes are
// made here: writing them to a file is picture_file's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "level/kinds.h"
#include "level/level.h"

struct LevelData;

enum class PictureFormat { png, svg };

// The format a file name's ending asks for (.png or .svg, in any case); nothing for another.
std::optional<PictureFormat> picture_format_of(std::string_view file_name);

// Pixels per field cell: the PNG's cell size, and the SVG's displayed size.
inline constexpr int kPictureScaleMin = 1;
inline constexpr int kPictureScaleMax = 64;
inline constexpr int kPictureScaleDefault = 8;

// What one field cell of a picture shows: the ground, a kind of the table of kinds (terrain, a
// tank's body, a base), or a tank's barrel, in its tank's colour, across the side it faces.
struct PictureCell {
  enum What : std::uint8_t { ground, filled, barrel };
  What what = ground;
  CellKind kind = CellKind::steel;  // the kind that fills the cell, or a barrel's tank
  std::uint8_t dir = 0;             // a barrel's facing: 0 down, 1 up, 2 left, 3 right
  bool operator==(const PictureCell&) const = default;
};

// The cells of one field, one byte each, so that a sheet can hold many levels before it draws.
class PictureField {
 public:
  PictureCell at(int row, int col) const;
  void set(int row, int col, const PictureCell& cell);

 private:
  std::array<std::uint8_t, kRows * kCols> cells_{};
};

// The field as the play shows it at its start: what the editor shows, the barrels drawn apart.
PictureField picture_field(const LevelData& level);

// The ground's colour, where no kind stands.
inline constexpr Rgb kPictureGround = {0, 0, 0};

// One level: its file's bytes. `title` (UTF-8) names it in the SVG; the PNG has no text. Empty
// when the PNG could not be made (no memory).
std::string level_picture(PictureFormat format, const PictureField& field, int scale, std::string_view title);
// The size a level's picture is shown at: pixels across and down.
inline constexpr std::int64_t level_picture_width(int scale) { return std::int64_t{kCols} * scale; }
inline constexpr std::int64_t level_picture_height(int scale) { return std::int64_t{kRows} * scale; }

// Many levels on one sheet, in rows of about as many as make it square, each under its number
// (in a digit set of its own on the PNG; with the name after it on the SVG).
class PictureSheet {
 public:
  struct Entry {
    std::int64_t number = 0;
    std::string title;  // UTF-8, for the SVG
    PictureField field;
  };

  PictureSheet(PictureFormat format, int scale) : format_(format), scale_(scale) {}

  // The sheet's size for `count` levels, in pixels (the SVG's shown size).
  std::int64_t width(std::size_t count) const;
  std::int64_t height(std::size_t count) const;
  // The largest sheet drawn, in pixels: its pixels are held in memory while the PNG is made.
  static constexpr std::int64_t kMostPixels = std::int64_t{1} << 25;

  // Where the i-th of `count` levels stands, in the drawing's units (the PNG's pixels, the
  // SVG's 8 units to a cell): its strip's top left corner, its field's top, and the size of a
  // pixel of the PNG's digits (drawn from `digit` below the strip's top).
  struct Place {
    std::int64_t left = 0, top = 0, field_top = 0;
    int digit = 0;
  };
  Place place(std::size_t count, std::size_t i) const;

  void add(Entry entry) { entries_.push_back(std::move(entry)); }
  std::size_t size() const { return entries_.size(); }

  // The file's bytes; empty when the PNG could not be made.
  std::string bytes() const;

 private:
  struct Layout;
  Layout layout(std::size_t count) const;

  PictureFormat format_;
  int scale_;
  std::vector<Entry> entries_;
};

// PNG bytes of an image of rows of red, green and blue bytes; empty when they could not be made.
std::string png_encode(int width, int height, const std::uint8_t* rgb);
