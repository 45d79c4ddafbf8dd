// The level list over the editor: its changes to the file taken back with u after it was closed
// and opened again, the level being edited kept on its record as they renumber the file (so
// that the save dialog's replace still finds it), the mark of a superseded record, the name
// that r starts with, and the box it is drawn in at every size.
#include "workbench/picker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "additions_fixture.h"
#include "console/screen.h"
#include "editor/editor_run.h"
#include "level/level_data.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "state_folder.h"
#include "workbench/small_view.h"

namespace {


class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records r1 to r4 and beta, each with steel on a cell of its own, so a record in the wrong
    // place shows.
    const std::vector<std::string> names = {"r1", "r2", "r3", "r4", "beta"};
    for (std::size_t i = 0; i < names.size(); ++i) {
      Record r;
      r.name = names[i];
      r.terrain = terrain_line({{static_cast<int>(i) + 10, 1}});
      records_.push_back(r);
    }
    write_file("map.txt", file_of({0, 1, 2, 3, 4}));
  }

  // The file of these records (indexes into records_), in this order.
  std::string file_of(const std::vector<int>& order) const {
    std::string out;
    for (int i : order) out += records_[static_cast<std::size_t>(i)].bytes();
    return out;
  }
  // Beta as the editor run leaves it: steel put on cell 0 as well, under `name`.
  Record beta_edited(const std::string& name = "beta") const {
    Record r = records_[4];
    r.name = name;
    r.terrain = terrain_line({{0, 1}, {14, 1}});
    return r;
  }

  ScratchDir dir_;
  // Recovery files of its own, so that no other test's level stands first in the list.
  StateFolder state_{dir_.path() / "state"};
  std::vector<Record> records_;
};

// One editor run: keys typed ahead, then the lines answered (the list's r, the dialog).
std::string run_editor(const std::string& keys, const std::vector<std::string>& answers) {
  AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, {}});
  con::ScriptedConsole console;
  console.type(keys);
  for (const std::string& a : answers) console.answer(a);
  bianji_level("map.txt");
  return additions.bench.save_choices().saved_where();
}

// Opens beta, the fifth record, from the list.
const std::string kOpenBeta = "ossss\r";
// Steel at the cursor, then the end of the editing.
const std::string kEditAndFinish = "\xE0Mjp";

TEST_F(Picker, TheOpenLevelFollowsItsRecordAndReplaceFindsIt) {
  struct Case {
    const char* what;
    std::string list_keys;  // with the list open on beta's run, before the dialog
    std::vector<std::string> answers;
    std::vector<int> order;  // the records the file holds after, beta's place as -1
    std::string where;       // where the save went
    std::string name = "beta";
  };
  const std::vector<Case> cases = {
      {"record 2 removed: beta #5 is #4", "osdyq", {"3", ""}, {0, 2, 3, -1}, "map.txt #4"},
      {"beta moved up", "ossssKq", {"3", ""}, {0, 1, 2, -1, 3}, "map.txt #4"},
      {"record 1 moved past it", "oJJJJq", {"3", ""}, {1, 2, 3, -1, 0}, "map.txt #4"},
      {"beta renamed", "ossssrq", {"x", "3", ""}, {0, 1, 2, 3, -1}, "map.txt #5", "betax"},
      {"a removal taken back after the list closed and opened again", "osdyqouq", {"3", ""}, {0, 1, 2, 3, -1},
       "map.txt #5"},
      {"beta's own record removed and put back after the list closed", "ossssdyqouq", {"3", ""}, {0, 1, 2, 3, -1},
       "map.txt #5"},
  };
  for (const Case& c : cases) {
    write_file("map.txt", file_of({0, 1, 2, 3, 4}));
    const std::string where = run_editor(kOpenBeta + c.list_keys + kEditAndFinish, c.answers);
    std::string want;
    for (int i : c.order) want += i < 0 ? beta_edited(c.name).bytes() : records_[static_cast<std::size_t>(i)].bytes();
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), want)) << c.what;
    EXPECT_EQ(where, c.where) << c.what;
  }
}

TEST_F(Picker, ALevelWhoseRecordWasRemovedIsOneOfItsOwn) {
  // No replace is offered: 3 leaves without saving, as for any level of its own.
  run_editor(kOpenBeta + "ossssdyq" + kEditAndFinish, {"3"});
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), file_of({0, 1, 2, 3})));
}

TEST_F(Picker, EachChangeTakenBackAfterTheListWasOpenedAgain) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> answers;
  };
  const std::vector<Case> cases = {
      {"d y", "osdyqou", {}},
      {"J", "osJqou", {}},
      {"r", "osrqou", {"2"}},
      {"two changes, both taken back", "osdyqoJqouu", {}},
  };
  for (const Case& c : cases) {
    write_file("map.txt", file_of({0, 1, 2, 3, 4}));
    std::vector<std::string> answers = c.answers;
    answers.push_back("2");  // the dialog: no save
    run_editor(c.keys + "qp", answers);
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), file_of({0, 1, 2, 3, 4}))) << c.what;
  }
  // The next editor run has a list of its own: nothing of the last run's to take back.
  write_file("map.txt", file_of({0, 1, 2, 3, 4}));
  AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, {}});
  con::ScriptedConsole console;
  console.type("osdyqp");
  console.answer("2");
  bianji_level("map.txt");
  console.type("ouqp");
  console.answer("2");
  bianji_level("map.txt");
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), file_of({0, 2, 3, 4})));
}

TEST_F(Picker, RenameStartsWithTheRecordsName) {
  struct Case {
    const char* what;
    std::string stored;
    std::string typed;
    std::string after;  // the name the record has then
  };
  const std::vector<Case> cases = {
      {"typed after the name", "beta", "2", "beta2"},
      {"Enter alone", "beta", "", "beta"},
      {"a control byte, Enter alone", "X\x1bY", "", "X\x1bY"},
      {"a UTF-8 name, Enter alone", "\xE5\x85\xB3", "", "\xE5\x85\xB3"},
  };
  for (const Case& c : cases) {
    Record named = records_[1];
    named.name = c.stored;
    write_file("map.txt", records_[0].bytes() + named.bytes());
    run_editor("osrqp", {c.typed, "2"});
    named.name = c.after;
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records_[0].bytes() + named.bytes())) << c.what;
  }
}

// The lines of the screen while the list is open, in a window of this size.
std::vector<std::string> list_screen(int cols, int rows) {
  AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, {}});
  con::ScriptedConsole console;
  console.cols = cols;
  console.rows = rows;
  editor_additions->run_start();
  press(console, "o");
  EXPECT_TRUE(additions.bench.any_mode_open());
  std::vector<std::string> lines;
  for (int r = 0; r < rows; ++r) lines.push_back(con::screen().line(r));
  return lines;
}

TEST_F(Picker, TheBoxAndTheMarksAtEverySize) {
  // Beta again as record 6: record 5 is superseded, as the list command marks it.
  write_file("map.txt", file_of({0, 1, 2, 3, 4, 4}));
  for (auto [cols, rows] : {std::pair{176, 44}, std::pair{120, 40}, std::pair{80, 24}}) {
    const std::vector<std::string> lines = list_screen(cols, rows);
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    int superseded = 0, newest = 0;
    for (const std::string& l : lines) {
      if (l.find("     5  beta") != std::string::npos) {
        ++superseded;
        EXPECT_NE(l.find("已被 6 号取代"), std::string::npos) << size << ": " << l;
      }
      if (l.find("     6  beta") != std::string::npos) {
        ++newest;
        EXPECT_EQ(l.find("取代"), std::string::npos) << size << ": " << l;
      }
    }
    EXPECT_EQ(superseded, 1) << size;
    EXPECT_EQ(newest, 1) << size;
    // Closed above and below: by the field's rules on the editor screen, by edges of its own
    // in a smaller window, as wide as its sides.
    int title = 0;
    while (title < rows && lines[static_cast<std::size_t>(title)].find("打开关卡") == std::string::npos) ++title;
    ASSERT_LT(title, rows) << size;
    ASSERT_GT(title, 0) << size << ": no room above the box";
    int foot = title;
    while (foot < rows && lines[static_cast<std::size_t>(foot)].find("map.txt：6 个关卡") == std::string::npos) ++foot;
    ASSERT_LT(foot + 1, rows) << size << ": no room below the box";
    const std::string& above = lines[static_cast<std::size_t>(title - 1)];
    const std::string& below = lines[static_cast<std::size_t>(foot + 1)];
    const std::string side = lines[static_cast<std::size_t>(title)];
    const auto width = static_cast<std::size_t>(con::text_width(side.substr(0, side.rfind('|') + 1)));
    if (cols >= 176) {
      EXPECT_TRUE(above.starts_with(std::string(width, '#'))) << size << ": " << above;
      EXPECT_TRUE(below.starts_with(std::string(width, '~'))) << size << ": " << below;
    } else {
      EXPECT_EQ(title, 1) << size;
      EXPECT_EQ(foot, rows - 2) << size;
      const std::string edge = "+" + std::string(width - 2, '-') + "+";
      EXPECT_EQ(above, edge) << size;
      EXPECT_EQ(below, edge) << size;
    }
  }
}

// The list as the user sees it after keys typed in it, with `answers` for the lines typed at its
// foot, in a window of this size.
struct ListSeen {
  explicit ListSeen(int cols = 176, int rows = 44)
      : additions(WorkbenchOptions{"map.txt", true, ColourMode::never, {}}) {
    console.cols = cols;
    console.rows = rows;
    editor_additions->run_start();
  }
  void keys(const std::string& typed, const std::vector<std::string>& answers = {}) {
    for (const std::string& a : answers) console.answer(a);
    press(console, typed);
  }
  bool shows(const std::string& text) const {
    for (int r = 0; r < console.rows; ++r)
      if (con::screen().line(r).find(text) != std::string::npos) return true;
    return false;
  }
  char32_t at(int row, int col) const { return con::screen().at(row, col).ch; }
  AdditionsInstalled additions;
  con::ScriptedConsole console;
};

TEST_F(Picker, TheFilterKeepsTheNamesThatHoldWhatWasTyped) {
  const struct {
    const char* typed;
    std::vector<const char*> shown, hidden;
  } cases[] = {
      {"r", {"     1  r1", "     4  r4"}, {"     5  beta"}},
      {"3", {"     3  r3"}, {"     1  r1", "     5  beta"}},
      {"BeT", {"     5  beta"}, {"     1  r1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ListSeen list;
    list.keys("o/", {c.typed});
    for (const char* s : c.shown) EXPECT_TRUE(list.shows(s)) << s;
    for (const char* s : c.hidden) EXPECT_FALSE(list.shows(s)) << s;
    EXPECT_TRUE(list.shows(std::string("筛选「") + c.typed + "」：" + std::to_string(c.shown.size() == 2 ? 4 : 1) + " 个"));
  }
}

// The marked row of a filtered list is the one that opens; no match opens nothing; Esc takes
// the filter off before it closes the list.
TEST_F(Picker, TheFilteredRowOpensAndEscClearsTheFilterFirst) {
  {
    ListSeen list;
    list.keys("o/", {"r"});
    list.keys("ss\r");
    EXPECT_FALSE(list.additions.bench.any_mode_open());
    EXPECT_EQ(map_down[0][12], kSteel) << "r3, the third row shown, opened";
  }
  {
    ListSeen list;
    list.keys("o/", {"4"});
    list.keys("j");
    EXPECT_EQ(map_down[0][13], kSteel) << "r4, the only row shown, opened";
  }
  ListSeen list;
  list.keys("o/", {"zz"});
  EXPECT_TRUE(list.shows("（没有名字含「zz」的关卡）"));
  EXPECT_TRUE(list.shows("筛选「zz」：0 个（Esc 清除）"));
  list.keys("j\rds");
  EXPECT_TRUE(list.additions.bench.any_mode_open());
  for (int c = 0; c < kCols; ++c) EXPECT_EQ(map_down[0][c], kEmpty);
  list.keys("\x1b");
  EXPECT_TRUE(list.additions.bench.any_mode_open());
  EXPECT_TRUE(list.shows("已清除筛选"));
  EXPECT_TRUE(list.shows("     5  beta"));
  // Typed again, it starts with the filter in use, typed in advance.
  list.keys("/", {"r"});
  EXPECT_FALSE(list.shows("     5  beta"));
  list.keys("/", {"2"});
  EXPECT_TRUE(list.shows("筛选「r2」：1 个"));
  list.keys("\x1b\x1b");
  EXPECT_FALSE(list.additions.bench.any_mode_open());
}

// The marked record's small picture beside the list: on the field's rows at the full size, with
// the small picture's border in a wide smaller window, none where the list needs the room.
TEST_F(Picker, TheMarkedLevelShowsBesideTheList) {
  const struct {
    int cols, rows;
    int row0_line, col0;  // where field cell (0, 0) of the picture is, or -1 for none
  } sizes[] = {{176, 44, 2, 76}, {160, 44, 1, 83}, {120, 40, -1, -1}, {80, 24, -1, -1}};
  for (const auto& z : sizes) {
    SCOPED_TRACE(std::to_string(z.cols) + " x " + std::to_string(z.rows));
    ListSeen list(z.cols, z.rows);
    list.keys("o");
    if (z.col0 < 0) {
      EXPECT_FALSE(list.shows("#")) << "no picture";
      continue;
    }
    // r1 has steel at (0, 10), r2 at (0, 11); the steel of the level being edited is none.
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 10), U'#');
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 11), U' ');
    list.keys("s");
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 10), U' ');
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 11), U'#');
    // The list keeps its rows and counts beside it.
    EXPECT_TRUE(list.shows("     2  r2"));
    EXPECT_TRUE(list.shows("map.txt：5 个关卡"));
    // Filtered, the picture is the marked row's.
    list.keys("/", {"4"});
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 13), U'#');
    EXPECT_EQ(list.at(z.row0_line, z.col0 + 11), U' ');
  }
}

// The glyphs of a level held as a value are the small picture's: the units over the terrain in
// the rebuild's order.
TEST(SmallGlyphs, ALevelHeldAsAValue) {
  LevelData level;
  level.map_down[0][0] = kSteel;
  level.map_down[0][1] = kRiver;
  level.map_down[5][5] = kBrick;  // under 1p's body
  level.play1 = tank{5, 5, 1, 5, 0, 0, 0, 0};
  level.jidi[2] = base{39, 74, 1};
  level.enemy[0] = tank{20, 20, 1, 3, 3, 0, 0, 0};
  char glyphs[kRows][kCols];
  small_glyphs_of(level, glyphs);
  EXPECT_EQ(glyphs[0][0], '#');
  EXPECT_EQ(glyphs[0][1], '~');
  EXPECT_EQ(glyphs[5][5], '1');
  EXPECT_EQ(glyphs[3][5], '1');  // the barrel
  EXPECT_EQ(glyphs[39][74], 'C');
  EXPECT_EQ(glyphs[20][22], 'E');
  EXPECT_EQ(glyphs[10][10], ' ');
}

}  // namespace
