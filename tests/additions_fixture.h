// For tests of the editor additions: the additions installed for one test and taken out again,
// the editor's frame as an editor run has it, and a user who types each turn only once the
// program waits, keeping the picture it waited on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/additions.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/level.h"

// Installs the additions on construction and leaves every later run classic again.
struct AdditionsInstalled {
  AdditionsInstalled() {
    level_reset_for_test();
    facing_rand_reset();
    additions_install();
  }
  ~AdditionsInstalled() { editor_hooks = EditorHooks{}; }
};

// One frame of an editor run for each key byte.
inline void press(con::ScriptedConsole& console, std::string_view keys) {
  for (char key : keys) {
    console.type(std::string_view(&key, 1));
    editor_frame();
  }
}

// What the player sees of the level: the two layers, the cursor, the module and which records
// are on the level. A record's position with live 0 is not seen.
struct Seen {
  std::int32_t down[kRows][kCols], mid[kRows][kCols];
  std::int32_t x, y, module, finished;
  std::int32_t lives[2 + kEnemies + kBases];

  static Seen now() {
    Seen s;
    std::memcpy(s.down, map_down, sizeof s.down);
    std::memcpy(s.mid, map_mid, sizeof s.mid);
    s.x = gb_x, s.y = gb_y, s.module = mod, s.finished = quit;
    s.lives[0] = play1.live;
    s.lives[1] = play2.live;
    for (int i = 0; i < kEnemies; ++i) s.lives[2 + i] = enemy[i].live;
    for (int i = 0; i < kBases; ++i) s.lives[2 + kEnemies + i] = jidi[i].live;
    return s;
  }
  bool operator==(const Seen& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// Types each turn only when the program waits for a key, and keeps the screen as last
// presented at every wait (lines 0 to 45). A program that draws on and on without waiting
// fails the test instead of hanging it.
class PacedUser : public con::ScriptedConsole {
 public:
  std::deque<std::string> turns;
  std::vector<std::vector<std::string>> seen;
  // Every present's lines 0 to 45, when keep_presents is set.
  bool keep_presents = false;
  std::vector<std::vector<std::string>> presented;

  void wait_idle() override {
    seen.push_back(last_);
    presents_since_wait_ = 0;
    if (keys_left() == 0 && !turns.empty()) {
      type(turns.front());
      turns.pop_front();
      return;
    }
    ScriptedConsole::wait_idle();
  }
  void present(const con::Screen& s, bool hide) override {
    ScriptedConsole::present(s, hide);
    if (++presents_since_wait_ > 1000) throw std::runtime_error("the program draws without waiting");
    for (int r = 0; r < kLines; ++r) last_[r] = s.line(r);
    if (keep_presents) presented.push_back(last_);
  }

  static constexpr int kLines = 46;

 private:
  std::vector<std::string> last_ = std::vector<std::string>(kLines);
  int presents_since_wait_ = 0;
};
