// The soak: random keys through the whole program on the scripted back end, in many editor runs
// that end in saves (most of them) or not, into map.txt in the working directory. Each saved
// record is read back strictly (tests/strict_read.h) the moment "已保存！" shows and must be the level
// that was in the state and on the screen when the dialog began: the record loaded into the
// level state, rebuilt and drawn, gives the same picture. Keys are typed one run at a time and
// at most one level is held for checking, so nothing grows with the number of keys.
// Used by the soak test (a short soak) and the soak benchmark (a million keys).
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/encoding.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "strict_read.h"

struct SoakResult {
  std::int64_t keys = 0;  // key bytes typed, menu keys included
  int runs = 0;
  int saves = 0;
  std::vector<std::string> faults;  // empty when every check held
  long rss_early_kib = 0;  // resident after the first tenth of the runs

  long rss_at_end_kib = 0;
  long peak_rss_kib = 0;
};

namespace soak_detail {

// Random editor keys: cursor moves in bursts, module steps as arrows and as the letters the
// arrows end in, placing, erasing, and any other byte. Never the finish key; the run adds it.
inline void editor_keys(std::mt19937& random, std::size_t count, std::string& keys) {
  static const char moves[] = "wasdWASD";
  static const char arrows[] = "HPKM";
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  keys.clear();
  while (keys.size() < count) {
    const int kind = pick(100);
    if (kind < 30) {
      keys.append(static_cast<std::size_t>(1 + pick(8)), moves[pick(8)]);
    } else if (kind < 42) {
      keys += '\xE0';
      keys += arrows[pick(4)];
    } else if (kind < 47) {
      keys += "KM"[pick(2)];
    } else if (kind < 72) {
      keys += "jJ"[pick(2)];
    } else if (kind < 80) {
      keys += 'k';
    } else {
      char c = static_cast<char>(pick(256));
      if (c == 'p') c = 'q';
      keys += c;
    }
  }
  keys.resize(count);
}

// Resident memory now and at its peak, in KiB; 0 where this is not measured (Windows).
inline long rss_kib() {
#ifdef _WIN32
  return 0;
#else
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

inline long peak_rss_kib() {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#endif
}

// What a saved record must hold: the level state and the screen as the dialog began.
struct Expected {
  std::string name_gbk;
  tank tanks[2 + kEnemies];
  base bases[kBases];
  std::int32_t terrain[kRows][kCols];
  std::int32_t cursor_row, cursor_col, module;
  std::string screen[43];
};

inline bool same_tank(const tank& a, const tank& b) {
  return a.x == b.x && a.y == b.y && a.live == b.live && a.life == b.life && a.dir == b.dir &&
         a.spare1 == b.spare1 && a.spare2 == b.spare2 && a.spare3 == b.spare3;
}

class SoakConsole : public con::ScriptedConsole {
 public:
  SoakConsole(int runs, std::size_t keys_per_run, unsigned seed, SoakResult& result)
      : runs_(runs), keys_per_run_(keys_per_run), random_(seed), result_(result) {
    type_run("sj");  // from the menu's first entry into the editor
  }

  bool read_line(std::string& line) override {
    // The choice prompt of a run that has just ended: every key typed has been read. (At the
    // name prompt the next run's keys already wait.)
    if (keys_left() == 0) {
      ++result_.runs;
      if (result_.runs == std::max(1, runs_ / 10)) result_.rss_early_kib = rss_kib();
      const bool save = random_() % 4 != 0;
      if (save) {
        take_expected();
        const std::string name =
            (result_.runs % 2 ? "关卡" : "lv-") + std::to_string(result_.runs);
        answer("1");
        answer(name);
        expected_.name_gbk = con::utf8_to_gbk(name).value_or("");
        saved_before_ = file_size();
      } else {
        answer("2");
      }
      awaiting_save_ = save;
      // Typed now, read once the menu is back: the next run, or the way to quit.
      if (result_.runs < runs_) {
        type_run("j");
      } else {
        type("sj");
        result_.keys += 2;
      }
    }
    return ScriptedConsole::read_line(line);
  }

  void pause(int ms) override {
    ScriptedConsole::pause(ms);
    if (ms == 1000 && awaiting_save_) {  // "已保存！" is on the screen
      awaiting_save_ = false;
      ++result_.saves;
      check_saved();
    }
  }

 private:
  void type_run(const char* lead) {
    editor_keys(random_, keys_per_run_, keys_);
    type(lead);
    type(keys_);
    type("p");
    result_.keys += static_cast<std::int64_t>(std::strlen(lead) + keys_.size() + 1);
  }

  static std::uintmax_t file_size() {
    std::error_code e;
    const std::uintmax_t size = std::filesystem::file_size("map.txt", e);
    return e ? 0 : size;
  }

  void take_expected() {
    expected_.tanks[0] = play1;
    expected_.tanks[1] = play2;
    for (int i = 0; i < kEnemies; ++i) expected_.tanks[2 + i] = enemy[i];
    for (int i = 0; i < kBases; ++i) expected_.bases[i] = jidi[i];
    std::memcpy(expected_.terrain, map_down, sizeof map_down);
    expected_.cursor_row = gb_x;
    expected_.cursor_col = gb_y;
    expected_.module = mod;
    for (int r = 0; r < 43; ++r) expected_.screen[r] = con::screen().line(r);
  }

  void fault(const std::string& what) {
    if (result_.faults.size() < 20)
      result_.faults.push_back("run " + std::to_string(result_.runs) + ": " + what);
  }

  void check_saved() {
    // Only what this save appended is read, so the check costs the same however long map.txt
    // has grown.
    std::ifstream in("map.txt", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(saved_before_));
    const std::string added{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return fault("map.txt shrank");
    std::vector<LevelData> records;
    std::string error;
    if (!strict_read(added, records, error)) return fault("the new bytes do not read back: " + error);
    if (records.size() != 1) return fault(std::to_string(records.size()) + " records appended");
    const LevelData& r = records[0];
    if (r.name != expected_.name_gbk) fault("name '" + r.name + "'");
    const tank* tanks[2 + kEnemies] = {&r.play1, &r.play2};
    for (int i = 0; i < kEnemies; ++i) tanks[2 + i] = &r.enemy[i];
    for (int i = 0; i < 2 + kEnemies; ++i)
      if (!same_tank(*tanks[i], expected_.tanks[i])) fault("tank " + std::to_string(i));
    for (int i = 0; i < kBases; ++i) {
      const base& a = r.jidi[i];
      const base& b = expected_.bases[i];
      if (a.x != b.x || a.y != b.y || a.live != b.live) fault("base " + std::to_string(i));
    }
    if (std::memcmp(r.map_down, expected_.terrain, sizeof r.map_down) != 0) fault("terrain");
    check_picture(r);
  }

  // The record, loaded into the level state with the cursor and module of that moment, rebuilt
  // and drawn, must give the picture the user saw. The state of the run goes back afterwards.
  void check_picture(const LevelData& r) {
    struct {
      tank p1, p2, e[kEnemies];
      base b[kBases];
      std::int32_t down[kRows][kCols], mid[kRows][kCols], x, y, m;
    } kept{play1, play2, {}, {}, {}, {}, gb_x, gb_y, mod};
    std::memcpy(kept.e, enemy, sizeof enemy);
    std::memcpy(kept.b, jidi, sizeof jidi);
    std::memcpy(kept.down, map_down, sizeof map_down);
    std::memcpy(kept.mid, map_mid, sizeof map_mid);

    play1 = r.play1;
    play2 = r.play2;
    for (int i = 0; i < kEnemies; ++i) enemy[i] = r.enemy[i];
    for (int i = 0; i < kBases; ++i) jidi[i] = r.jidi[i];
    std::memcpy(map_down, r.map_down, sizeof map_down);
    gb_x = expected_.cursor_row;
    gb_y = expected_.cursor_col;
    mod = expected_.module;
    gengxin_bianji();
    if (std::memcmp(map_down, r.map_down, sizeof map_down) != 0)
      fault("a rebuild of the saved level changes its terrain");
    for (int i = 0; i < kBases; ++i)
      if (jidi[i].live != r.jidi[i].live) fault("a rebuild of the saved level changes base " + std::to_string(i));
    show_bianji();
    for (int row = 0; row < 43; ++row)
      if (con::screen().line(row) != expected_.screen[row]) {
        fault("the saved level draws line " + std::to_string(row) + " otherwise");
        break;
      }

    play1 = kept.p1;
    play2 = kept.p2;
    std::memcpy(enemy, kept.e, sizeof enemy);
    std::memcpy(jidi, kept.b, sizeof jidi);
    std::memcpy(map_down, kept.down, sizeof map_down);
    std::memcpy(map_mid, kept.mid, sizeof map_mid);
    gb_x = kept.x;
    gb_y = kept.y;
    mod = kept.m;
  }

  const int runs_;
  const std::size_t keys_per_run_;
  std::mt19937 random_;
  SoakResult& result_;
  std::string keys_;
  bool awaiting_save_ = false;
  std::uintmax_t saved_before_ = 0;
  Expected expected_{};
};

}  // namespace soak_detail

// Runs the whole program once with `runs` editor runs of `keys_per_run` random keys each, in a
// scratch directory of its own, and checks every save; then the file as a whole must read back
// as exactly the saved records.
inline SoakResult run_soak(int runs, std::size_t keys_per_run, unsigned seed) {
  SoakResult result;
  ScratchDir dir;
  level_reset_for_test();
  {
    soak_detail::SoakConsole console(runs, keys_per_run, seed, result);
    try {
      const int status = run_program();
      if (status != 0) result.faults.push_back("exit status " + std::to_string(status));
    } catch (const con::ScriptDry& e) {
      result.faults.push_back(std::string("the program wanted more input: ") + e.what());
    }
    if (console.keys_left() != 0) result.faults.push_back("keys left unread");
  }
  result.rss_at_end_kib = soak_detail::rss_kib();
  result.peak_rss_kib = soak_detail::peak_rss_kib();

  const std::string file = file_bytes("map.txt");
  std::vector<LevelData> records;
  std::string error;
  if (!strict_read(file, records, error)) result.faults.push_back("map.txt: " + error);
  if (static_cast<int>(records.size()) != result.saves)
    result.faults.push_back("map.txt holds " + std::to_string(records.size()) + " records for " +
                            std::to_string(result.saves) + " saves");
  return result;
}
