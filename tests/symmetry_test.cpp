// Symmetric painting: every way of placing and erasing (j with each kind, k, K, the left arrow,
// the brush, the rectangle, the fill, the mouse) with each symmetry, as one change for u, with
// the mirrored placements the rules refuse left out and said; and m stepping through the
// symmetries on the status line and the small picture's panel.
#include "level_setup.h"
#include "workbench/symmetry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "additions_fixture.h"
#include "level/layout.h"
#include "level/level_data.h"
#include "scratch_dir.h"
#include "state_folder.h"
#include "workbench/history.h"
#include "workbench/status.h"

namespace {

int facing_left() { return 2; }


con::MouseEvent mouse_at(con::MouseEvent::Kind kind, int button, int row, int col) {
  con::MouseEvent e;
  e.kind = kind;
  e.button = button;
  e.row = layout::field_screen_row(row);
  e.col = layout::field_screen_col(col);
  return e;
}

struct Case {
  const char* name;
  int m_presses;  // 1 left-right, 2 top-bottom, 3 both
  std::function<void()> level;  // the level the run starts on
  int row, col, module;         // the cursor and the module before the keys
  std::string keys;
  int click_button;  // -1: no click; else a click (press and release) of it on the cursor's cell
  std::function<void()> check;
  std::string message;  // the status line's message after the keys
  bool changes = true;  // the level changed: one change for u
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"j steel, left-right", 1, [] {}, 5, 5, 1, "j", -1,
       [] {
         EXPECT_EQ(map_down[5][5], kSteel);
         EXPECT_EQ(map_down[5][69], kSteel);
         EXPECT_EQ(map_down[34][5], kEmpty);
       },
       ""},
      {"j river, top-bottom", 2, [] {}, 5, 5, 3, "j", -1,
       [] {
         EXPECT_EQ(map_down[34][5], kRiver);
         EXPECT_EQ(map_down[5][69], kEmpty);
       },
       ""},
      {"j forest, both", 3, [] {}, 5, 5, 4, "j", -1,
       [] {
         for (auto [r, c] : {std::pair{5, 5}, {5, 69}, {34, 5}, {34, 69}}) EXPECT_EQ(map_down[r][c], kForest) << r << "," << c;
       },
       ""},
      {"j on the middle column is its own image", 1, [] {}, 5, 37, 2, "j", -1,
       [] { EXPECT_EQ(map_down[5][37], kBrick); }, ""},
      {"j empty clears the images too", 1, [] { map_down[5][69] = kBrick; }, 5, 5, 0, "j", -1,
       [] { EXPECT_EQ(map_down[5][69], kEmpty); }, "这里已经是空地"},
      {"j terrain with a tank on the image: left out", 1, [] { play2 = tank{5, 69, 1, 5, 0, 0, 0, 0}; }, 5, 5, 1,
       "j", -1, [] { EXPECT_EQ(map_down[5][5], kSteel); }, "对称处未放置：这里有坦克，不能放地形"},
      {"j terrain refused at the cursor: no image either", 1, [] { play1 = tank{5, 5, 1, 5, 0, 0, 0, 0}; }, 5, 5, 1,
       "j", -1, [] { EXPECT_EQ(map_down[5][69], kEmpty); }, "这里有坦克，不能放地形", false},
      {"j 1p, left-right: 2p opposite", 1, [] {}, 10, 10, 5, "j", -1,
       [] {
         EXPECT_EQ(play1, (tank{10, 10, 1, 5, 0, 0, 0, 0}));
         EXPECT_EQ(play2, (tank{10, 64, 1, 5, 0, 0, 0, 0}));
       },
       ""},
      {"j 2p, top-bottom: 1p below", 2, [] {}, 10, 10, 6, "j", -1,
       [] {
         EXPECT_EQ(play2.live, 1);
         EXPECT_EQ(play1, (tank{29, 10, 1, 5, 0, 0, 0, 0}));
       },
       ""},
      {"j 1p, both: 2p through the centre only", 3, [] {}, 10, 10, 5, "j", -1,
       [] {
         EXPECT_EQ(play2, (tank{29, 64, 1, 5, 0, 0, 0, 0}));
         for (const tank& e : enemy) EXPECT_EQ(e.live, 0);
       },
       ""},
      {"j 1p near the middle: 2p too close", 1, [] {}, 10, 36, 5, "j", -1,
       [] {
         EXPECT_EQ(play1.live, 1);
         EXPECT_EQ(play2.live, 0);
       },
       "对称处未放置：离 1p 太近"},
      {"j 1p on row 38, top-bottom: 2p out of range", 2, [] {}, 38, 10, 5, "j", -1,
       [] {
         EXPECT_EQ(play1.live, 1);
         EXPECT_EQ(play2.live, 0);
       },
       "对称处未放置：坦克中心须在第 2-38 行、第 1-73 列"},
      {"j 1p with 2p placed already", 1, [] { play2 = tank{30, 30, 1, 5, 0, 0, 0, 0}; }, 10, 10, 5, "j", -1,
       [] {
         EXPECT_EQ(play1.live, 1);
         EXPECT_EQ(play2.x, 30);
       },
       "对称处未放置：2p 已放置"},
      {"j 1p refused at the cursor: 2p not placed either", 1, [] { play1 = tank{30, 30, 1, 5, 0, 0, 0, 0}; }, 10,
       10, 5, "j", -1, [] { EXPECT_EQ(play2.live, 0); }, "1p 已放置", false},
      {"j enemy, left-right: faces the mirrored way", 1, [] { bianji_rand = facing_left; }, 10, 10, 7, "j", -1,
       [] {
         EXPECT_EQ(enemy[0], (tank{10, 10, 1, 3, 2, 0, 0, 0}));
         EXPECT_EQ(enemy[1], (tank{10, 64, 1, 3, 3, 0, 0, 0}));
       },
       ""},
      {"j enemy, both, two slots free", 3,
       [] {
         for (int i = 0; i < 8; ++i) enemy[i] = tank{20, 5 + 7 * i, 1, 3, 0, 0, 0, 0};
       },
       10, 10, 7, "j", -1,
       [] {
         EXPECT_EQ(enemy[8].x, 10);
         EXPECT_EQ(enemy[8].y, 10);
         EXPECT_EQ(enemy[9].x, 10);
         EXPECT_EQ(enemy[9].y, 64);
       },
       "对称处 2 处未放置：敌方坦克已满（10/10）"},
      {"j 1p base, left-right: 2p base opposite", 1, [] {}, 0, 0, 8, "j", -1,
       [] {
         EXPECT_EQ(jidi[0], (base{0, 0, 1}));
         EXPECT_EQ(jidi[1], (base{0, 74, 1}));
       },
       ""},
      {"j 2p base on the middle column: no 1p base on it", 1, [] {}, 3, 37, 9, "j", -1,
       [] {
         EXPECT_EQ(jidi[1], (base{3, 37, 1}));
         EXPECT_EQ(jidi[0].live, 0);
       },
       "对称处未放置：对称位置与原处重合"},
      {"j 1p base with a tank on the image", 2, [] { play1 = tank{36, 5, 1, 5, 0, 0, 0, 0}; }, 3, 5, 8, "j", -1,
       [] { EXPECT_EQ(jidi[1].live, 0); }, "对称处未放置：这里有坦克，2p基地 放不上"},
      {"j the enemy base: no mirror", 3, [] {}, 3, 5, 10, "j", -1,
       [] {
         EXPECT_EQ(jidi[2], (base{3, 5, 1}));
         EXPECT_EQ(jidi[0].live + jidi[1].live, 0);
       },
       ""},
      {"k erases the images", 1,
       [] {
         play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
         play2 = tank{10, 64, 1, 5, 0, 0, 0, 0};
       },
       10, 10, 0, "k", -1,
       [] {
         EXPECT_EQ(play1.live, 0);
         EXPECT_EQ(play2.live, 0);
       },
       "对称处已删除2p"},
      {"k, both: every image", 3, [] { map_down[3][3] = map_down[3][71] = map_down[36][3] = map_down[36][71] = kBrick; },
       3, 3, 0, "k", -1,
       [] {
         for (auto [r, c] : {std::pair{3, 3}, {3, 71}, {36, 3}, {36, 71}}) EXPECT_EQ(map_down[r][c], kEmpty);
       },
       "对称处已删除砖、砖、砖"},
      {"K erases the images and steps the module", 2,
       [] {
         jidi[0] = base{5, 5, 1};
         jidi[1] = base{34, 5, 1};
       },
       5, 5, 3, "K", -1,
       [] {
         EXPECT_EQ(jidi[0].live + jidi[1].live, 0);
         EXPECT_EQ(mod, 2);
       },
       "已删除1p基地；对称处已删除2p基地"},
      {"the left arrow erases the images and steps the module", 1, [] { map_down[5][5] = map_down[5][69] = kRiver; },
       5, 5, 0, "\xE0K", -1,
       [] {
         EXPECT_EQ(map_down[5][69], kEmpty);
         EXPECT_EQ(mod, 10);
       },
       "已删除河；对称处已删除河"},
      {"the brush, top-bottom", 2, [] {}, 5, 5, 2, "bddb", -1,
       [] {
         for (int c = 5; c <= 7; ++c) EXPECT_EQ(map_down[34][c], kBrick) << c;
         EXPECT_EQ(map_down[34][8], kEmpty);
       },
       "画笔已关"},
      {"the brush onto a tank's image", 1, [] { play2 = tank{5, 68, 1, 5, 0, 0, 0, 0}; }, 5, 5, 2, "bdb", -1,
       [] {
         EXPECT_EQ(map_down[5][6], kBrick);
         EXPECT_EQ(map_down[5][69], kEmpty);
       },
       "画笔已关"},
      {"the rectangle, left-right", 1, [] { map_down[2][70] = kSteel; }, 1, 1, 3, "vssddj", -1,
       [] {
         for (int r = 1; r <= 3; ++r)
           for (int c = 71; c <= 73; ++c) EXPECT_EQ(map_down[r][c], kRiver) << r << "," << c;
         EXPECT_EQ(map_down[2][70], kSteel);
       },
       "已填充 9 格"},
      {"the fill, left-right: the images of the cells filled", 1,
       [] {
         for (int r = 0; r < kRows; ++r) map_down[r][3] = kSteel;  // a wall: the fill stays left of it
       },
       0, 0, 5 - 1, "f", -1,
       [] {
         for (int r = 0; r < kRows; ++r)
           for (int c = 0; c < 3; ++c) {
             EXPECT_EQ(map_down[r][c], kForest);
             EXPECT_EQ(map_down[r][kCols - 1 - c], kForest);
           }
         EXPECT_EQ(map_down[0][71], kEmpty);
       },
       "已填充 120 格"},
      {"a left click, top-bottom", 2, [] {}, 7, 9, 1, "", 0,
       [] {
         EXPECT_EQ(map_down[7][9], kSteel);
         EXPECT_EQ(map_down[32][9], kSteel);
       },
       ""},
      {"a left click placing 1p, both", 3, [] {}, 7, 9, 5, "", 0,
       [] {
         EXPECT_EQ(play1.live, 1);
         EXPECT_EQ(play2, (tank{32, 65, 1, 5, 0, 0, 0, 0}));
       },
       ""},
      {"a right click erases the images", 1, [] { map_down[7][9] = map_down[7][65] = kForest; }, 7, 9, 1, "", 2,
       [] { EXPECT_EQ(map_down[7][65], kEmpty); }, "对称处已删除林"},
  };
  return all;
}

TEST(Symmetry, EveryEditActsAtTheImagesAsOneChange) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    c.level();
    editor_additions->run_start();
    press(console, std::string(static_cast<std::size_t>(c.m_presses), 'm'));
    at(c.row, c.col, c.module);
    LevelData before;
    level_capture(before);
    if (c.click_button >= 0) {
      console.click(mouse_at(con::MouseEvent::press, c.click_button, c.row, c.col));
      editor_frame();
      console.click(mouse_at(con::MouseEvent::release, c.click_button, c.row, c.col));
      editor_frame();
    }
    press(console, c.keys);
    bianji_rand = facing_rand;
    c.check();
    EXPECT_EQ(bench().status().message(), c.message);
    EXPECT_EQ(bench().history().undo_count(), c.changes ? 1u : 0u);
    press(console, "u");
    LevelData after;
    level_capture(after);
    EXPECT_TRUE(after == before) << "u took back only part of it";
  }
}

// The images of a cell and how an edit changes there, on the grid's corners and axes.
TEST(Symmetry, TheImagesOfACell) {
  MirrorImage images[3];
  ASSERT_EQ(symmetry_images(SymmetryKind::off, 5, 5, images), 0);
  ASSERT_EQ(symmetry_images(SymmetryKind::left_right, 0, 0, images), 1);
  EXPECT_EQ(images[0].row, 0);
  EXPECT_EQ(images[0].col, 74);
  ASSERT_EQ(symmetry_images(SymmetryKind::top_bottom, 39, 74, images), 1);
  EXPECT_EQ(images[0].row, 0);
  EXPECT_EQ(images[0].col, 74);
  ASSERT_EQ(symmetry_images(SymmetryKind::both, 2, 3, images), 3);
  EXPECT_EQ(images[2].row, 37);
  EXPECT_EQ(images[2].col, 71);
  // On the middle column the cell is its own left-right image and the opposite image is its
  // top-bottom one: two cells, the opposite one kept, as it mirrors the players.
  ASSERT_EQ(symmetry_images(SymmetryKind::both, 2, 37, images), 2);
  EXPECT_EQ(images[1].row, 37);
  EXPECT_EQ(images[1].col, 37);
  EXPECT_EQ(symmetry_module(SymmetryKind::both, 5, images[1]), 6);
  EXPECT_EQ(images[0].col, 37);  // itself, which callers skip
  EXPECT_EQ(symmetry_module(SymmetryKind::both, 5, images[0]), -1);
  EXPECT_EQ(symmetry_module(SymmetryKind::left_right, 9, images[0]), 8);
  EXPECT_EQ(symmetry_module(SymmetryKind::left_right, 10, images[0]), -1);
  EXPECT_EQ(symmetry_module(SymmetryKind::both, 7, images[0]), 7);
  const struct {
    int facing;
    bool cols, rows;
    int mirrored;
  } facings[] = {{0, true, false, 0}, {2, true, false, 3}, {3, true, false, 2}, {0, false, true, 1},
                 {1, false, true, 0}, {2, false, true, 2}, {1, true, true, 0}, {3, true, true, 2}};
  for (const auto& f : facings)
    EXPECT_EQ(symmetry_facing(f.facing, MirrorImage{0, 0, f.cols, f.rows}), f.mirrored) << f.facing;
}

// m steps off, left-right, top-bottom, both, off; the status line, the panel beside the field
// and the small picture's panel say which (the editor screen's own panel rows are as the editor
// draws them while no symmetry is on), and a new run starts with it off.
TEST(Symmetry, MStepsThroughTheSymmetriesAndTheLineShowsIt) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  const struct {
    SymmetryKind kind;
    const char* said;
  } steps[] = {{SymmetryKind::left_right, "左右对称：放置和删除也在对称处"},
               {SymmetryKind::top_bottom, "上下对称：放置和删除也在对称处"},
               {SymmetryKind::both, "四向对称：放置和删除也在对称处"},
               {SymmetryKind::off, "对称已关"}};
  const int panel_line = layout::field_screen_row(7);
  press(console, "w");
  EXPECT_EQ(con::screen().line(panel_line).size(), static_cast<std::size_t>(layout::kPanelLeft));
  for (const auto& s : steps) {
    press(console, "m");
    EXPECT_EQ(bench().symmetry().kind(), s.kind);
    EXPECT_EQ(bench().status().message(), s.said);
    // Beside the field, below the legend, after the frame's present.
    press(console, "w");
    const std::string panel = con::screen().line(panel_line).substr(layout::kPanelLeft);
    EXPECT_EQ(panel, std::string(symmetry_name(s.kind)));
    for (int width : {80, kStatusWidth}) {
      const std::string line = bench().status().text(width);
      const std::string name = symmetry_name(s.kind);
      EXPECT_EQ(line.starts_with("0,0    空地  " + (name.empty() ? std::string() : name + "  ")), true) << line;
    }
  }
  EXPECT_EQ(bench().history().undo_count(), 0u);
  press(console, "m");
  console.resize(80, 24);
  press(console, "d");
  bool shown = false;
  for (int r = 0; r < 24; ++r) shown = shown || con::screen().line(r).find("左右对称") != std::string::npos;
  EXPECT_TRUE(shown) << "the small picture's panel names the symmetry";
  editor_additions->run_start();
  EXPECT_EQ(bench().symmetry().kind(), SymmetryKind::off);
}


// A paste is mirrored as the placements it makes: its terrain, its tanks (an enemy facing the
// mirrored way) and its bases, each under the rules at the image; a cut's erasing is mirrored
// as k's. Each is one change for u.
TEST(Symmetry, APasteAndACutActAtTheImages) {
  ScratchDir dir;
  StateFolder state(dir.path() / "state");
  {
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    map_down[2][2] = map_down[2][3] = kSteel;
    enemy[0] = tank{5, 5, 1, 3, 2, 0, 0, 0};  // facing left
    jidi[0] = base{3, 6, 1};
    play2 = tank{23, 62, 1, 5, 0, 0, 0, 0};  // on the enemy's image at (23, 61)
    editor_additions->run_start();
    at(2, 2, 1);
    press(console, "vssssddddy");  // copies rows 2 to 6, columns 2 to 6
    press(console, "m");
    at(20, 10, 1);
    LevelData before;
    level_capture(before);
    press(console, "gg");
    EXPECT_EQ(map_down[20][10], kSteel);
    EXPECT_EQ(map_down[20][64], kSteel);
    EXPECT_EQ(map_down[20][63], kSteel);
    EXPECT_EQ(enemy[1], (tank{23, 13, 1, 3, 2, 0, 0, 0}));
    EXPECT_EQ(enemy[2].live, 1) << "an enemy may share cells with a tank";
    EXPECT_EQ(enemy[2].y, 61);
    EXPECT_EQ(enemy[2].dir, 3);
    // Base 0 is placed already: the paste skips it, and so nothing is mirrored for it.
    EXPECT_EQ(jidi[1].live, 0);
    EXPECT_EQ(bench().history().undo_count(), 1u);
    press(console, "u");
    LevelData after;
    level_capture(after);
    EXPECT_TRUE(after == before);
    // A cut of the copied rectangle erases its images too: the steel's and the enemy's.
    map_down[2][72] = map_down[2][71] = kSteel;
    enemy[3] = tank{5, 69, 1, 3, 3, 0, 0, 0};
    gengxin_bianji();
    at(2, 2, 1);
    press(console, "vssssddddx");
    EXPECT_EQ(map_down[2][2], kEmpty);
    EXPECT_EQ(map_down[2][72], kEmpty);
    EXPECT_EQ(map_down[2][71], kEmpty);
    EXPECT_EQ(enemy[3].live, 0);
    EXPECT_EQ(enemy[0].live, 0);
    EXPECT_NE(bench().status().message().find("对称处已删除"), std::string_view::npos) << bench().status().message();
  }
}

}  // namespace
