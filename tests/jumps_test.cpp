// Moving fast: the number keys, Home, End and the page keys at the edges and away from them,
// the up and down arrows against the capital letters H and P, the brush along a jump; and the
// status line naming what the cursor mark hides, at 80 columns and at the full width.
#include "workbench/jumps.h"

#include <gtest/gtest.h>

#include <string>

#include "additions_fixture.h"
#include "console/screen.h"
#include "workbench/reasons.h"
#include "workbench/status.h"

namespace {

using con::NamedKey;

struct Move {
  const char* name;
  int row, col;
  std::string keys;                  // typed
  NamedKey named = NamedKey::none;   // or a key without a character
  int to_row, to_col;
  std::string message;
};

TEST(Jumps, TheKeysMoveTheCursorAndStopAtTheEdges) {
  const Move moves[] = {
      {"Home", 7, 30, "", NamedKey::home, 7, 0, ""},
      {"Home at the left edge", 7, 0, "", NamedKey::home, 7, 0, "光标已在最左一列"},
      {"End", 7, 30, "", NamedKey::end, 7, 74, ""},
      {"End at the right edge", 7, 74, "", NamedKey::end, 7, 74, "光标已在最右一列"},
      {"Page Down", 7, 30, "", NamedKey::page_down, 17, 30, ""},
      {"Page Down near the bottom stops there", 35, 30, "", NamedKey::page_down, 39, 30, ""},
      {"Page Down at the bottom", 39, 30, "", NamedKey::page_down, 39, 30, "光标已在最下一行"},
      {"Page Up", 27, 3, "", NamedKey::page_up, 17, 3, ""},
      {"Page Up near the top stops there", 4, 3, "", NamedKey::page_up, 0, 3, ""},
      {"Page Up at the top", 0, 3, "", NamedKey::page_up, 0, 3, "光标已在最上一行"},
      {"the up arrow", 7, 30, "\xE0H", NamedKey::none, 6, 30, ""},
      {"the up arrow at the top", 0, 30, "\xE0H", NamedKey::none, 0, 30, "光标已在最上一行"},
      {"the down arrow", 7, 30, "\xE0P", NamedKey::none, 8, 30, ""},
      {"the down arrow at the bottom", 39, 30, "\xE0P", NamedKey::none, 39, 30, "光标已在最下一行"},
      {"capital H stays the editor's: nothing", 7, 30, "H", NamedKey::none, 7, 30, "按键 H 没有作用"},
      {"capital P stays the editor's: nothing", 7, 30, "P", NamedKey::none, 7, 30, "完成请按小写 p"},
      {"a key without a character that is none of them", 7, 30, "", NamedKey::none, 7, 30, "此键没有作用"},
  };
  for (bool small : {false, true}) {
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(m.name) + (small ? " at 80 x 24" : " at the full size"));
      AdditionsInstalled additions;
      con::ScriptedConsole console;
      if (small) console.resize(80, 24);
      editor_additions->run_start();
      if (small) editor_frame();  // the frame that hears of the new size
      gb_x = m.row;
      gb_y = m.col;
      if (m.keys.empty()) {
        console.press_dropped_key(m.named);
        editor_frame();
      } else {
        press(console, m.keys);
      }
      EXPECT_EQ(gb_x, m.to_row);
      EXPECT_EQ(gb_y, m.to_col);
      EXPECT_EQ(bench().status().message(), m.message);
      EXPECT_EQ(quit, 0);
      EXPECT_EQ(bench().history().undo_count(), 0u);
      // The frame after shows the cursor where it went, on the picture of the window's size.
      press(console, "m");
      press(console, "m");
      press(console, "m");
      press(console, "m");
      const std::string pos = std::to_string(m.to_row) + "," + std::to_string(m.to_col);
      bool shown = false;
      for (int r = 0; r < 46; ++r) shown = shown || con::screen().line(r).starts_with(pos + " ");
      EXPECT_TRUE(shown) << pos;
    }
  }
}

// A key without a character typed while a loop polls for key bytes alone (the menu) was that
// loop's, which does nothing with it: it does not wait for the editor that starts next.
TEST(Jumps, AKeyTypedInTheMenuDoesNotMoveTheEditorsCursor) {
  for (const NamedKey named : {NamedKey::end, NamedKey::page_down}) {
    AdditionsInstalled additions;
    con::ScriptedConsole console;
    console.press_dropped_key(named);
    EXPECT_EQ(con::kbhit(), 0);  // the menu's poll: no key byte waits
    console.type("d");
    editor_additions->run_start();
    // The editor's frames until it waits for a key the script does not have.
    for (int frame = 0; frame < 4; ++frame) {
      try {
        editor_frame();
      } catch (const con::ScriptDry&) {
        break;
      }
    }
    EXPECT_EQ(gb_x, 0);
    EXPECT_EQ(gb_y, 1);
  }
}

TEST(Jumps, TheNumberKeysChooseTheModule) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  editor_additions->run_start();
  for (int k = 0; k <= 9; ++k) {
    press(console, std::string(1, static_cast<char>('9' - k)));
    EXPECT_EQ(mod, 9 - k);
  }
  // The enemy base stays on the arrows.
  press(console, "\xE0K");
  EXPECT_EQ(mod, 10);
  press(console, "7j");
  EXPECT_EQ(enemy[0].live, 0) << "not in the placement range at 0,0";
  gb_x = 10;
  gb_y = 10;
  press(console, "j");
  EXPECT_EQ(enemy[0].live, 1);
}

// With the brush on, a jump paints the cells it passes over and the one it reaches, as one
// stroke with the rest; the cells of a tank keep their terrain.
TEST(Jumps, TheBrushPaintsAlongAJump) {
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  play1 = tank{10, 20, 1, 5, 0, 0, 0, 0};
  editor_additions->run_start();
  gb_x = 10;
  gb_y = 5;
  press(console, "2b");
  console.press_dropped_key(NamedKey::end);
  editor_frame();
  for (int c = 5; c < kCols; ++c) {
    const bool tank_cell = c >= 19 && c <= 21;
    EXPECT_EQ(map_down[10][c], tank_cell ? kEmpty : kBrick) << c;
  }
  console.press_dropped_key(NamedKey::page_down);
  editor_frame();
  for (int r = 10; r <= 20; ++r) EXPECT_EQ(map_down[r][74], kBrick) << r;
  press(console, "\xE0H" "b");
  EXPECT_EQ(gb_x, 19);
  EXPECT_EQ(bench().history().undo_count(), 1u);
  press(console, "u");
  EXPECT_EQ(map_down[10][5], kEmpty);
  EXPECT_EQ(map_down[20][74], kEmpty);
}

// What lies under the cursor, in words: each kind, each part of a tank, the tank drawn last
// where two overlap; right after the position on the status line, at every width.
TEST(CellNames, TheStatusLineNamesWhatTheCursorHides) {
  const struct {
    const char* name;
    int row, col;
    const char* words;
  } cells[] = {
      {"empty", 0, 0, "空地"},       {"steel", 0, 1, "钢"},        {"brick", 0, 2, "砖"},
      {"river", 0, 3, "河"},         {"forest", 0, 4, "林"},       {"1p's centre", 10, 10, "1p 的中心"},
      {"1p's body", 11, 9, "1p 的车身"}, {"1p's barrel", 8, 10, "1p 的炮管"}, {"2p's barrel", 8, 60, "2p 的炮管"},
      {"an enemy's centre", 30, 30, "敌 3 的中心"}, {"an enemy's barrel, facing right", 30, 32, "敌 3 的炮管"},
      {"an enemy over 1p", 12, 11, "敌 10 的车身"}, {"1p's base", 39, 0, "1p基地"}, {"2p's base", 39, 1, "2p基地"},
      {"the enemy base", 39, 2, "敌基地"},
  };
  AdditionsInstalled additions;
  con::ScriptedConsole console;
  map_down[0][1] = kSteel;
  map_down[0][2] = kBrick;
  map_down[0][3] = kRiver;
  map_down[0][4] = kForest;
  play1 = tank{10, 10, 1, 5, 0, 0, 0, 0};
  play2 = tank{10, 60, 1, 5, 0, 0, 0, 0};
  enemy[2] = tank{30, 30, 1, 3, 3, 0, 0, 0};
  enemy[9] = tank{13, 12, 1, 3, 0, 0, 0, 0};
  jidi[0] = base{39, 0, 1};
  jidi[1] = base{39, 1, 1};
  jidi[2] = base{39, 2, 1};
  editor_additions->run_start();
  for (const auto& c : cells) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cell_name(c.row, c.col), c.words);
    gb_x = c.row;
    gb_y = c.col;
    for (int width : {79, kStatusWidth}) {
      const std::string line = bench().status().text(width);
      std::string pos = std::to_string(c.row) + "," + std::to_string(c.col);
      pos.resize(5, ' ');
      EXPECT_TRUE(line.starts_with(pos + "  " + c.words + "  ")) << line;
      EXPECT_EQ(con::text_width(line), width);
      EXPECT_TRUE(line.ends_with("?=帮助"));
    }
  }
}

}  // namespace
