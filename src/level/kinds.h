// What each kind of field cell looks like, in one table: its glyph on the editor screen (two
// columns), its glyph in the small picture and in a narrow `show` (one column), its colour and
// its item in the legend. The editor screen, the colours, the small picture and `show` all draw
// from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/catalog.h"
#include "console/screen.h"
#include "level/level.h"

enum class CellKind : std::uint8_t { steel, brick, river, forest, player1, player2, enemy, base1, base2, base3 };
inline constexpr int kCellKinds = 10;

struct KindLook {
  std::u32string_view glyph;  // on the editor screen: one wide glyph or two narrow ones
  std::string_view glyph_utf8;
  char small;                 // one column
  con::Colour colour;
  std::string_view legend;    // its item in the editor screen's legend (two columns)
  std::string_view name;      // its name in the small picture's legend, after its glyph
};

// Colours that read on dark and on light backgrounds alike, none of them the terminal's own
// (white would be, on most): the three sides of the tanks in three hues apart, each base in its
// side's colour. The three kinds of tank share one glyph on the editor screen.
// The legend's items and the names are marked for the catalog: shown as
// trc("legend", look.legend.data()) and tr(look.name.data()).
inline constexpr KindLook kKindLooks[kCellKinds] = {
    // TRANSLATORS: slot kind_name
    {U"■", "■", '#', con::Colour::grey, "■", tr_mark("钢")},
    // TRANSLATORS: slot kind_name
    {U"田", "田", '=', con::Colour::red, "田", tr_mark("砖")},
    // TRANSLATORS: slot kind_name
    {U"※", "※", '~', con::Colour::bright_blue, "※", tr_mark("河")},
    // TRANSLATORS: slot kind_name
    {U"◎", "◎", '%', con::Colour::green, "◎", tr_mark("林")},
    {U"□", "□", '1', con::Colour::yellow, "1p", "1p"},
    {U"□", "□", '2', con::Colour::cyan, "2p", "2p"},
    // TRANSLATORS: slot legend_item
    {U"□", "□", 'E', con::Colour::magenta, tr_mark_in("legend", "敌"),
     // TRANSLATORS: slot kind_name
     tr_mark("敌")},
    // TRANSLATORS: slot kind_name
    {U"1b", "1b", 'A', con::Colour::yellow, "1b", tr_mark("1p基地")},
    // TRANSLATORS: slot kind_name
    {U"2b", "2b", 'B', con::Colour::cyan, "2b", tr_mark("2p基地")},
    // TRANSLATORS: slot kind_name
    {U"3b", "3b", 'C', con::Colour::magenta, "3b", tr_mark("敌基地")},
};

constexpr const KindLook& kind_look(CellKind kind) { return kKindLooks[static_cast<int>(kind)]; }

// Each colour as red, green and blue, for the pictures of a level (`quarvelo export`): the
// values a terminal's palette usually gives them, so that a picture looks like the editor on a
// dark terminal. Indexed by con::Colour (normal: the usual light grey of text). A kind's colour
// stays the one above; this says only how a picture shows it.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kColourRgb[16] = {
    {229, 229, 229}, {205, 0, 0},   {0, 205, 0},   {205, 205, 0},   // normal, red, green, yellow
    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229}, // blue, magenta, cyan, white
    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},   // grey, bright red, green, yellow
    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, // bright blue, magenta, cyan, white
};
static_assert(sizeof kColourRgb / sizeof kColourRgb[0] == static_cast<int>(con::Colour::bright_white) + 1);
constexpr Rgb colour_rgb(con::Colour colour) { return kColourRgb[static_cast<int>(colour)]; }
constexpr Rgb kind_rgb(CellKind kind) { return colour_rgb(kind_look(kind).colour); }

// The cursor mark and an empty cell, which are no kind.
inline constexpr std::string_view kCursorGlyph = "＋";
// TRANSLATORS: slot kind_name
inline constexpr std::string_view kCursorName = tr_mark("光标");  // in the small picture's legend
inline constexpr char kCursorSmall = '+';
inline constexpr char kEmptySmall = ' ';

// The game's pieces that have no kind in the editor: a tank's barrel by its facing (down, up,
// left, right) and a shell in flight, each in its tank's colour. ASCII pairs, so that they take
// the two columns of a field cell whatever width a terminal gives ambiguous glyphs.
inline constexpr std::string_view kBarrelGlyphs[4] = {"||", "||", "==", "=="};
inline constexpr char kBarrelSmall[4] = {'|', '|', '-', '-'};
inline constexpr std::string_view kShellGlyph = "()";
inline constexpr char kShellSmall = 'o';

// The kind a terrain code shows; false for empty ground and codes that show nothing.
constexpr bool terrain_kind(std::int32_t code, CellKind& kind) {
  switch (code) {
    case kSteel: kind = CellKind::steel; return true;
    case kBrick: kind = CellKind::brick; return true;
    case kRiver: kind = CellKind::river; return true;
    case kForest: kind = CellKind::forest; return true;
    default: return false;
  }
}

constexpr CellKind base_kind(int index) { return static_cast<CellKind>(static_cast<int>(CellKind::base1) + index); }

// The modules that place terrain (0 to 4): the terrain code each places, and its name in the
// status line's messages.
inline constexpr int kTerrainModules = 5;
inline constexpr std::int32_t kModuleTerrain[kTerrainModules] = {kEmpty, kSteel, kBrick, kRiver, kForest};
// Marked for the catalog: shown as tr(kTerrainNames[m]).
// TRANSLATORS: slot kind_name
inline constexpr const char* kTerrainNames[kTerrainModules] = {tr_mark("空地"), tr_mark("钢"), tr_mark("砖"),
                                                               // TRANSLATORS: slot kind_name
                                                               tr_mark("河"), tr_mark("林")};

// The terrain code that a module places, or -1 for a module that is no terrain.
constexpr std::int32_t module_terrain(int module) {
  return module >= 0 && module < kTerrainModules ? kModuleTerrain[module] : -1;
}
