// The levels of the level file played in file order from the main menu: a won level leads to
// the next, a lost one may be played again (Enter) or the play left (Esc). Records that cannot
// be read, and levels without a live player tank, are passed over; with none left to play the
// entry does what it always did.
#include "shell/menu_play.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "game/sim.h"
#include "level/level_data.h"
#include "shell/menu_hooks.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "workbench/colours.h"
#include "workbench/play.h"

namespace {

// A playable level of the level file and where the next one is.
struct Playable {
  ReadLevel level;  // the level with its record number
  std::int64_t next = 0;  // the record number of the next playable level, 0 when none follows
};

// The first playable level whose record number is `from` or later, and the number of the next
// one after it. The file is read anew for each level played, as far as the one after it, so
// only these two are ever held whatever the file's size, and it is open only while it is read.
bool find_playable(const std::string& level_file, std::int64_t from, Playable& out) {
  std::FILE* in = open_read(level_file);
  if (in == nullptr) return false;
  LevelReader reader(file_source(in), nullptr);
  ReadLevel r;
  bool found = false;
  out.next = 0;
  while (reader.next(r)) {
    if (r.number < from || !game::game_playable(game::game_start(r.level))) continue;
    if (found) {
      out.next = r.number;
      break;
    }
    out.level = std::move(r);
    found = true;
  }
  std::fclose(in);
  return found;
}

bool start_game(const std::string& level_file, ColourMode colours) {
  Playable playing;
  if (!find_playable(level_file, 1, playing)) return false;
  for (;;) {
    PlayOptions options;
    options.won = playing.next != 0 ? PlayNext::next_level : PlayNext::leave;
    options.lost = PlayNext::retry_or_leave;
    options.colours = colours_wanted(colours);
    options.level_number = playing.level.number;
    options.level_name = name_text(playing.level.level.name);
    for (;;) {
      const PlayResult result = play_screen(playing.level.level, options);
      if (result.game.outcome == game::Outcome::won && !result.left) break;
      if (result.game.outcome == game::Outcome::lost && result.retry) continue;
      return true;
    }
    // Won: on to the next level, as the file holds it now.
    if (playing.next == 0 || !find_playable(level_file, playing.next, playing)) return true;
  }
}

// The menu's additions: its first entry plays the levels of one level file.
class MenuPlay final : public MenuAdditions {
 public:
  std::string level_file;
  ColourMode colours = ColourMode::automatic;

  bool start_game() override { return ::start_game(level_file, colours); }
};

MenuPlay menu_play;

}  // namespace

void menu_play_install(std::string path, ColourMode colours) {
  menu_play.level_file = std::move(path);
  menu_play.colours = colours;
  menu_additions = &menu_play;
}
