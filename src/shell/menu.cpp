// Program entry after start-up and the main menu loop, which dispatches to the reset, the
// editor and the exit. The loop never pauses: each pass handles at most one key byte and
// redraws the whole menu over itself.
#include <string>

#include "catalog/catalog.h"
#include "console/console.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "shell/banner.h"
#include "shell/menu_hooks.h"
#include "shell/program.h"

MenuAdditions* menu_additions = nullptr;

namespace {

constexpr const char* kEntries[3] = {
    // TRANSLATORS: slot menu_entry
    tr_mark("开始游戏"),
    // TRANSLATORS: slot menu_entry
    tr_mark("编辑关卡"),
    // TRANSLATORS: slot menu_entry
    tr_mark("退出游戏"),
};

void draw_menu(int selection) {
  con::puts("      --Quarvelo--    \n\n");
  // The heading's word between its dashes, in the title's place; the classic program's line as always.
  // TRANSLATORS: slot menu_heading
  con::puts("      --" + std::string(tr("请选择")) + "----    ");
  for (int entry = 1; entry <= 3; ++entry) {
    con::print("     ");
    con::print(entry == selection ? "→" : "  ");
    con::puts(tr(kEntries[entry - 1]));
  }
}

}  // namespace

int run_program() {
  int selection = 1;  // kept for the whole process, through every editor run
  title_banner();
  for (;;) {
    HideCursor();
    gotoxy(0, 0);
    if (con::kbhit()) {
      const char key = static_cast<char>(con::getch());
      if (key == 'w' || key == 'W' || key == 'H') {
        selection = selection == 1 ? 3 : selection - 1;
      } else if (key == 's' || key == 'S' || key == 'P') {
        selection = selection == 3 ? 1 : selection + 1;
      } else if (key == 'j' || key == 'J' || key == con::kEnter) {
        if (selection == 1) {
          if (!(menu_additions && menu_additions->start_game())) origin();
        } else if (selection == 2) {
          bianji();
        } else {
          return 0;
        }
      }
    }
    draw_menu(selection);
  }
}
