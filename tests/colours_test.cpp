// The editor in colours: each kind of cell in its colour on the level state, whose tank a tank
// cell is (checked against the rebuild's own footprints), the frames of whole editor runs with
// the same characters as without colours, and when colours are on at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "level/layout.h"
#include "level/level.h"
#include "workbench/colours.h"
#include "workbench/workbench.h"

namespace {

using con::Colour;

// A live tank with life 5. x is the row and y the column, as in the level's own records, so
// live_tank(30, 40, 1) has its centre in row 30, column 40.
tank live_tank(int x, int y, int dir = 0) { return tank{x, y, 1, 5, dir, 0, 0, 0}; }

// One level and one cell of it to ask about. The expected colour comes from kind only when
// coloured is true, so rows that expect the normal colour leave kind at its default.
struct KindCase {
  const char* name;
  // Runs after the level reset and after the cursor has been parked, so a case may move the cursor
  // itself, as the one under the cursor does.
  std::function<void()> given;  // the records and terrain, before the rebuild
  int row, col;
  bool coloured;  // false: the cell keeps the normal colour
  CellKind kind;
};

// A tank is tested at its centre, a body corner and its barrel two cells out, because the colour
// has to follow the whole footprint. Where two things share a cell, the rows fix the order: an
// enemy over a player, player 2 over player 1, a tank over a base or terrain.
TEST(Colours, EachKindOfCellInItsColour) {
  const KindCase cases[] = {
      {"steel", [] { map_down[10][10] = kSteel; }, 10, 10, true, CellKind::steel},
      {"brick", [] { map_down[10][10] = kBrick; }, 10, 10, true, CellKind::brick},
      {"river", [] { map_down[10][10] = kRiver; }, 10, 10, true, CellKind::river},
      {"forest", [] { map_down[10][10] = kForest; }, 10, 10, true, CellKind::forest},
      {"empty", [] {}, 10, 10, false, {}},
      {"terrain code 3 shows nothing", [] { map_down[10][10] = 3; }, 10, 10, false, {}},
      {"under the cursor", [] { map_down[10][10] = kSteel, gb_x = 10, gb_y = 10; }, 10, 10, false, {}},
      {"player 1 centre", [] { play1 = live_tank(10, 10); }, 10, 10, true, CellKind::player1},
      {"player 1 corner", [] { play1 = live_tank(10, 10); }, 11, 9, true, CellKind::player1},
      {"player 1 barrel", [] { play1 = live_tank(10, 10, 3); }, 8, 10, true, CellKind::player1},
      {"player 2 body over forest", [] { map_down[20][31] = kForest, play2 = live_tank(20, 30); }, 20, 31, true, CellKind::player2},
      {"player 2 barrel", [] { play2 = live_tank(20, 30); }, 18, 30, true, CellKind::player2},
      {"player 2 over player 1", [] { play1 = live_tank(10, 10), play2 = live_tank(11, 11); }, 10, 10, true, CellKind::player2},
      {"player 1 where player 2 is not", [] { play1 = live_tank(10, 10), play2 = live_tank(11, 11); }, 9, 9, true, CellKind::player1},
      {"enemy body", [] { enemy[4] = live_tank(30, 40, 1); }, 31, 41, true, CellKind::enemy},
      {"enemy barrel down", [] { enemy[0] = live_tank(30, 40, 0); }, 32, 40, true, CellKind::enemy},
      {"enemy barrel up", [] { enemy[0] = live_tank(30, 40, 1); }, 28, 40, true, CellKind::enemy},
      {"enemy barrel left", [] { enemy[0] = live_tank(30, 40, 2); }, 30, 38, true, CellKind::enemy},
      {"enemy barrel right", [] { enemy[0] = live_tank(30, 40, 3); }, 30, 42, true, CellKind::enemy},
      {"enemy with no facing has no barrel", [] { enemy[0] = live_tank(30, 40, 4); }, 32, 40, false, {}},
      {"enemy over player 1", [] { play1 = live_tank(10, 10), enemy[9] = live_tank(12, 10); }, 11, 10, true, CellKind::enemy},
      {"enemy barrel over player 2", [] { play2 = live_tank(10, 10), enemy[0] = live_tank(10, 13, 2); }, 10, 11, true, CellKind::enemy},
      {"dead player leaves no colour", [] { play1 = live_tank(10, 10), play1.live = 0; }, 10, 10, false, {}},
      {"base 1", [] { jidi[0] = base{5, 5, 1}; }, 5, 5, true, CellKind::base1},
      {"base 2", [] { jidi[1] = base{5, 5, 1}; }, 5, 5, true, CellKind::base2},
      {"base 3", [] { jidi[2] = base{5, 5, 1}; }, 5, 5, true, CellKind::base3},
      {"base under player 1", [] { jidi[2] = base{5, 5, 1}, play1 = live_tank(5, 5); }, 5, 5, true, CellKind::player1},
      {"unit code no tank accounts for", [] { map_mid[3][3] = kEnemyBody; }, 3, 3, false, {}},
  };
  // One object answers for all the cases and no run is started on it. field_cell therefore has to
  // work from the level as it stands, and a colour kept from an earlier case would fail a later
  // one.
  Colours colours;
  for (const KindCase& c : cases) {
    level_reset_for_test();
    // The cell under the cursor keeps the normal colour, so the cursor waits in row 39, column 39,
    // a cell that no case asks about.
    gb_x = gb_y = 39;
    c.given();
    // A unit code put there directly stands for a stray code: no rebuild then.
    if (std::string(c.name).rfind("unit code", 0) != 0) gengxin_bianji();
    const Colour want = c.coloured ? colour_of(c.kind) : Colour::normal;
    EXPECT_EQ(colours.field_cell(c.row, c.col), want) << c.name;
  }
}

// The legend beside the field, each item in its kind's colour on both of its columns, and the
// columns on either side of the legend in the normal colour.
TEST(Colours, EachLegendItemInItsColourOnBothColumns) {
  level_reset_for_test();
  con::ScriptedConsole console;
  Workbench coloured(WorkbenchOptions{"map.txt", true, ColourMode::always, {}});
  Colours& colours = coloured.colours();
  colours.run_start();
  gengxin_bianji();
  show_bianji();
  colours.frame_end();
  const con::Screen& screen = con::screen();
  const int row = layout::kFieldTop + layout::kLegendFieldRow;
  const int first = layout::kLegendLeft + 2;
  for (int k = 0; k < kCellKinds; ++k)
    for (int c = first + 2 * k; c < first + 2 * k + 2; ++c)
      EXPECT_EQ(screen.at(row, c).colour, colour_of(static_cast<CellKind>(k))) << "kind " << k << ", column " << c;
  EXPECT_EQ(screen.at(row, first - 1).colour, Colour::normal);
  EXPECT_EQ(screen.at(row, first + 2 * kCellKinds).colour, Colour::normal);
}

// Which colour a kind has is left open here. What must hold is that kinds easily confused with
// each other differ, and that none of them looks like plain text.
TEST(Colours, PlayersEnemiesAndBasesAreTold) {
  const Colour p1 = colour_of(CellKind::player1), p2 = colour_of(CellKind::player2);
  const Colour foe = colour_of(CellKind::enemy);
  EXPECT_NE(p1, p2);
  EXPECT_NE(p1, foe);
  EXPECT_NE(p2, foe);
  // A set drops duplicates, so a size of 4 means four different colours. Terrain is compared only
  // with terrain: a base or a tank could share a colour with it and still pass.
  const std::set<Colour> terrain = {colour_of(CellKind::steel), colour_of(CellKind::brick),
                                    colour_of(CellKind::river), colour_of(CellKind::forest)};
  EXPECT_EQ(terrain.size(), 4u);
  const std::set<Colour> bases = {colour_of(CellKind::base1), colour_of(CellKind::base2),
                                  colour_of(CellKind::base3)};
  EXPECT_EQ(bases.size(), 3u);
  // Walks the kinds by number from 0 and takes base3 as the last one, so a kind added after base3
  // needs this bound moved, here and in the editor run test.
  for (int k = 0; k <= static_cast<int>(CellKind::base3); ++k)
    EXPECT_NE(colour_of(static_cast<CellKind>(k)), Colour::normal) << k;
}

// Random records, the rebuild's own footprints as the truth: a tank cell has the colour of the
// last tank (players, then enemies in slot order) whose footprint holds it.
TEST(Colours, TankCellsHaveTheColourOfTheTankTheRebuildPutLast) {
  // The fixed seed makes a failing round come back when the same build runs again, and the round
  // number in the message then finds it.
  std::mt19937 rng(3);
  Colours field;
  auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 200; ++round) {
    level_reset_for_test();
    // With the cursor at -1,-1 no cell of the grid is under it. Otherwise one tank cell could show
    // the normal colour and differ from the footprint.
    gb_x = gb_y = -1;
    tank tanks[2 + kEnemies];
    for (tank& t : tanks) {
      // Rows run from -1 to kRows and columns from -1 to kCols, one step outside the grid on each
      // side, so footprints cut off by the edge are covered. Facings run from -1 to 4, which adds
      // values on both sides of the four real ones, 0 to 3.
      t = live_tank(any(kRows + 2) - 1, any(kCols + 2) - 1, any(6) - 1);
      // About one tank in three is dead and must leave no colour.
      t.live = any(3) == 0 ? 0 : 1;
    }
    // Only the two player entries are filled and read; enemies take their colour from the branch
    // in the loop below.
    const Colour colours[2 + kEnemies] = {colour_of(CellKind::player1), colour_of(CellKind::player2)};
    std::vector<Colour> want(kRows * kCols, Colour::normal);
    // Each tank is rebuilt alone, in the order players, then enemies by slot. A later footprint
    // overwrites an earlier one in want, which gives the tank on top without asking the code under
    // test.
    for (int i = 0; i < 2 + kEnemies; ++i) {
      // The footprint of tank i alone, as the rebuild marks it.
      level_reset_for_test();
      gb_x = gb_y = -1;
      (i == 0 ? play1 : i == 1 ? play2 : enemy[i - 2]) = tanks[i];
      gengxin_bianji();
      const Colour colour = i < 2 ? colours[i] : colour_of(CellKind::enemy);
      // Either unit code counts as footprint, since the loop index already tells whose tank it is.
      // Cells are stored row by row, so row 2, column 5 is at 2 * kCols + 5.
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
          if (map_mid[r][c] == kTankCell || map_mid[r][c] == kEnemyBody) want[r * kCols + c] = colour;
    }
    level_reset_for_test();
    gb_x = gb_y = -1;
    play1 = tanks[0];
    play2 = tanks[1];
    for (int i = 0; i < kEnemies; ++i) enemy[i] = tanks[2 + i];
    // Now all the tanks together, as in a real level. No terrain or base was set in the round, so
    // a cell outside every footprint must have the normal colour.
    gengxin_bianji();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        ASSERT_EQ(field.field_cell(r, c), want[r * kCols + c]) << "round " << round << " cell " << r << "," << c;
  }
}

// An editor run with its keys typed one at a time: the 43 lines (as one text, hashed) each time
// it waits for the next key, and the colours every present used.
class Recorder : public con::ScriptedConsole {
 public:
  // One hash for each present, in order, so two runs can be compared picture by picture without
  // keeping the text of every frame.
  std::vector<std::size_t> pictures;
  // One bit for each colour number, which works as long as the numbers stay below 32.
  std::uint32_t used_mask = 0;  // bit n: a cell had colour n
  // Counted in screen columns, so a field cell that is wrong in both halves adds 2.
  int mismatched = 0;  // field cells whose colour differs from the level's, when the dialog began
  // Borrowed, not owned, and null in a run without additions, which turns the comparison in
  // read_line off. It hides the ScriptedConsole member of the same name, the flag that the last
  // test sets to say whether the terminal has colours.
  Colours* colours = nullptr;  // the run's, when it has them

  void present(const con::Screen& s, bool hide) override {
    ScriptedConsole::present(s, hide);
    std::string text;
    for (int r = 0; r < 43; ++r) {
      text += s.line(r) + "\n";
      for (int c = 0; c < 176; ++c) used_mask |= 1u << static_cast<int>(s.at(r, c).colour);
    }
    shown_ = std::hash<std::string>()(text);
  }
  void wait_idle() override {
    pictures.push_back(shown_);
    ScriptedConsole::wait_idle();
  }
  bool read_line(std::string& line) override {
    const con::Screen& s = con::screen();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        for (int half = 0; half < 2; ++half)
          if (colours != nullptr && s.at(2 + r, 1 + 2 * c + half).colour != colours->field_cell(r, c)) ++mismatched;
    return ScriptedConsole::read_line(line);
  }

 private:
  std::size_t shown_ = 0;
};

// Places one of every kind, then random keys of the classic editor (cursor moves, module
// steps, placing, erasing; none that an addition answers), then finishes without saving.
std::string busy_run_keys(unsigned seed) {
  std::string keys;
  const char* right = "\xE0M";
  for (int m = 1; m <= 10; ++m) {
    keys += right;
    keys += std::string(5, 's') + std::string(static_cast<std::size_t>(6 * m), 'd') + "j";
  }
  // Keys that do the same with the additions as without them (the up and down arrows move the
  // cursor with them, so their capital letters stand in).
  static const char* const classic_keys[] = {"w", "a", "s", "d", "W", "A", "S", "D", "H", "P",
                                             "\xE0K", "\xE0M", "K", "M", "j", "J", "k"};
  std::mt19937 rng(seed);
  for (int i = 0; i < 800; ++i) keys += classic_keys[rng() % std::size(classic_keys)];
  return keys + "p";
}

// What is kept of a run after its console and additions are gone; run_editor copies the values out
// of the Recorder before it returns.
struct EditorRun {
  std::vector<std::size_t> pictures;
  std::uint32_t used_mask = 0;
  int mismatched = 0;
  // The shift binds tighter than the &, so this moves the bit of c down to place 0 and then tests
  // it.
  bool used(Colour c) const { return used_mask >> static_cast<int>(c) & 1; }
};

EditorRun run_editor(bool with_additions, const std::string& keys) {
  level_reset_for_test();
  facing_rand_reset();
  editor_additions = nullptr;
  Recorder console;
  std::optional<AdditionsInstalled> additions;
  if (with_additions) {
    WorkbenchOptions options;
    options.colours = ColourMode::always;
    additions.emplace(options);
    console.colours = &additions->bench.colours();
  }
  console.turns = one_key_a_turn(keys);
  console.answer("2");
  bianji();
  EXPECT_EQ(console.keys_left(), 0u);
  return EditorRun{console.pictures, console.used_mask, console.mismatched};
}

TEST(Colours, EditorRunsShowTheSameCharactersInColour) {
  for (unsigned seed : {1u, 2u}) {
    const std::string keys = busy_run_keys(seed);
    const EditorRun plain = run_editor(false, keys);
    const EditorRun coloured = run_editor(true, keys);
    ASSERT_EQ(plain.pictures.size(), coloured.pictures.size());
    for (std::size_t i = 0; i < plain.pictures.size(); ++i)
      ASSERT_EQ(plain.pictures[i], coloured.pictures[i]) << "the 43 lines at wait " << i;
    EXPECT_EQ(plain.used_mask, 1u) << "the normal colour only";
    EXPECT_EQ(coloured.mismatched, 0) << "the last frame's field in the level's colours";
    // Every kind was placed, so every colour of the kinds was seen.
    for (int k = 0; k <= static_cast<int>(CellKind::base3); ++k)
      EXPECT_TRUE(coloured.used(colour_of(static_cast<CellKind>(k)))) << "kind " << k;
  }
}

// Text that another addition draws over the field keeps the normal colour, in whichever order
// the additions run.
TEST(Colours, TextOverTheFieldStaysInTheNormalColour) {
  for (bool colours_first : {true, false}) {
    level_reset_for_test();
    // Field row 10 is screen row 12, where the overlay writes. With steel along the whole row,
    // every column under the text would be coloured if the text did not prevent it.
    for (int c = 0; c < kCols; ++c) map_down[10][c] = kSteel;
    con::ScriptedConsole console;
    Colours colours(ColourMode::always);
    colours.run_start();
    // gotoxy takes the column first, while Screen::at takes the row first: the text starts at row
    // 12, column 21.
    auto overlay = [] {
      gotoxy(21, 12);
      con::print("帮助 help");
    };
    // From the second frame on, the screen already holds colours and text from the frame before,
    // so the text has to stay normal over those too.
    for (int frame = 0; frame < 3; ++frame) {
      gengxin_bianji();
      show_bianji();
      if (colours_first) colours.frame_end();
      overlay();
      if (!colours_first) colours.frame_end();
      const con::Screen& s = con::screen();
      for (int c = 21; c < 21 + con::text_width("帮助 help"); ++c)
        ASSERT_EQ(s.at(12, c).colour, Colour::normal) << "column " << c << (colours_first ? " first" : " last");
      // Column 1 is the left half of the first field cell and column 150 the right half of the
      // last, 1 + 2 * 74 + 1, so the row is still coloured out to both ends.
      EXPECT_EQ(s.at(12, 1).colour, colour_of(CellKind::steel));
      EXPECT_EQ(s.at(12, 150).colour, colour_of(CellKind::steel));
    }
  }
}

// The playtest over an editor run draws its field in colours exactly when the run is in
// colours, and the editor's field has the level's colours again once the play is left.
TEST(Colours, ThePlaytestIsInColoursWhenTheEditorIs) {
  for (ColourMode mode : {ColourMode::always, ColourMode::never}) {
    const bool on = mode == ColourMode::always;
    con::ScriptedConsole console;
    WorkbenchOptions options;
    options.colours = mode;
    AdditionsInstalled added(options);
    map_down[10][10] = kSteel;
    play1 = tank{30, 10, 1, 5, 0, 0, 0, 0};
    editor_additions->run_start();
    press(console, "d");
    const int steel_row = layout::kFieldTop + 10, steel_col = layout::kFieldLeft + 2 * 10;
    const Colour steel = on ? colour_of(CellKind::steel) : Colour::normal;
    EXPECT_EQ(con::screen().at(steel_row, steel_col).colour, steel) << "the editor, " << on;
    press(console, "t");
    ASSERT_TRUE(added.bench.any_mode_open());
    editor_frame();
    const con::Screen& s = con::screen();
    EXPECT_EQ(s.at(steel_row, steel_col).colour, steel) << "the play's steel, " << on;
    EXPECT_EQ(s.at(layout::kFieldTop + 30, layout::kFieldLeft + 2 * 10).colour,
              on ? colour_of(CellKind::player1) : Colour::normal)
        << "the play's 1p, " << on;
    press(console, "\x1b");
    ASSERT_FALSE(added.bench.any_mode_open());
    int mismatched = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const Colour want = on ? added.bench.colours().field_cell(r, c) : Colour::normal;
        for (int half = 0; half < 2; ++half)
          if (s.at(layout::kFieldTop + r, layout::kFieldLeft + 2 * c + half).colour != want) ++mismatched;
      }
    EXPECT_EQ(mismatched, 0) << "the editor's field after the play, " << on;
    editor_additions->run_end();
  }
}

// Null removes the variable. On Windows an empty value removes it as well, so there the empty and
// the unset case are the same; both expect colours.
void set_no_color(const char* value) {
#ifdef _WIN32
  _putenv_s("NO_COLOR", value ? value : "");
#else
  if (value) {
    setenv("NO_COLOR", value, 1);
  } else {
    unsetenv("NO_COLOR");
  }
#endif
}

// In automatic mode colours need a terminal that has them and a NO_COLOR that is unset or empty.
// The other two modes decide alone: always wins over NO_COLOR "1" and a console without colours,
// and never wins over a console that has them.
TEST(Colours, OnWhenTheModeAndTheTerminalSaySo) {
  struct Case {
    ColourMode mode;
    const char* no_color;  // null: unset
    bool terminal;
    bool on;
  } cases[] = {
      {ColourMode::automatic, nullptr, true, true},  {ColourMode::automatic, "", true, true},
      {ColourMode::automatic, "1", true, false},     {ColourMode::automatic, nullptr, false, false},
      {ColourMode::always, "1", false, true},        {ColourMode::never, nullptr, true, false},
  };
  const char* saved = std::getenv("NO_COLOR");
  // Copied before the loop, because changing the environment may invalidate the pointer from
  // getenv. Afterwards that pointer only tells whether the variable was set at all.
  const std::string saved_value = saved ? saved : "";
  for (const Case& c : cases) {
    con::ScriptedConsole console;
    console.colours = c.terminal;
    set_no_color(c.no_color);
    EXPECT_EQ(colours_wanted(c.mode), c.on) << static_cast<int>(c.mode) << " " << (c.no_color ? c.no_color : "unset")
                                            << " " << c.terminal;
    // An editor run decides by its own mode.
    Colours colours(c.mode);
    // on() is asked only after run_start, where the run settles the question from its mode, the
    // environment and the console.
    colours.run_start();
    EXPECT_EQ(colours.on(), c.on) << "run in mode " << static_cast<int>(c.mode);
  }
  // Puts the variable back as it was, unset included, for the tests that run later in this
  // process.
  set_no_color(saved ? saved_value.c_str() : nullptr);
}

}  // namespace
