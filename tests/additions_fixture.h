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
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "workbench/workbench.h"

// A workbench of the test's own, installed on construction; every later run is classic again.
struct AdditionsInstalled {
  explicit AdditionsInstalled(WorkbenchOptions options = {}) : bench(std::move(options)) {
    level_reset_for_test();
    facing_rand_reset();
    bench.install();
  }
  ~AdditionsInstalled() {
    editor_additions = nullptr;
    con::set_min_window(con::kFullCols, con::kFullRows);
  }
  Workbench bench;
};

// The installed workbench, whose additions a test checks.
inline Workbench& bench() { return dynamic_cast<Workbench&>(*editor_additions); }

// Types the keys one at a time (an arrow's prefix and code byte together, as terminals send
// them) and runs frames until each is read: one frame for each.
inline void press(con::ScriptedConsole& console, std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t n = static_cast<unsigned char>(keys[i]) == con::kArrowPrefix && i + 1 < keys.size() ? 2 : 1;
    console.type(keys.substr(i, n));
    i += n - 1;
    do editor_frame();
    while (console.keys_left() > 0 || con::input_held());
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
// Keys as a user types them, one at a time: each key byte a turn, an arrow's two bytes one.
inline std::deque<std::string> one_key_a_turn(const std::string& keys) {
  std::deque<std::string> turns;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool arrow = static_cast<unsigned char>(keys[i]) == 0xE0 && i + 1 < keys.size();
    turns.push_back(keys.substr(i, arrow ? 2 : 1));
    if (arrow) ++i;
  }
  return turns;
}

class PacedUser : public con::ScriptedConsole {
 public:
  std::vector<std::vector<std::string>> seen;
  // Every present's lines 0 to 45, when keep_presents is set.
  bool keep_presents = false;
  std::vector<std::vector<std::string>> presented;

  void wait_idle() override {
    seen.push_back(last_);
    presents_since_wait_ = 0;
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
