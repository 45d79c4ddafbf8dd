// The levels of the level file played in file order from the main menu: a won level leads to
// the next, a lost one may be played again (Enter) or the play left (Esc). Records that cannot
// be read, and levels without a live player tank, are passed over; with none left to play the
// entry does what it always did.
#include "shell/menu_play.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "game/sim.h"
#include "shell/menu_hooks.h"
#include "storage/level_data.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "workbench/colours.h"
#include "workbench/play.h"

namespace {

// The playable records, each with its number in the file.
std::vector<ReadLevel> playable_levels(const std::string& level_file) {
  std::vector<ReadLevel> levels;
  std::FILE* in = open_read(level_file);
  if (in == nullptr) return levels;
  LevelReader reader(file_source(in), nullptr);
  ReadLevel r;
  while (reader.next(r)) {
    if (game::game_playable(game::game_start(r.level))) levels.push_back(std::move(r));
  }
  std::fclose(in);
  return levels;
}

bool start_game(const std::string& level_file, ColourMode colours) {
  const std::vector<ReadLevel> levels = playable_levels(level_file);
  if (levels.empty()) return false;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    PlayOptions options;
    options.won = i + 1 < levels.size() ? PlayNext::next_level : PlayNext::leave;
    options.lost = PlayNext::retry_or_leave;
    options.colours = colours_wanted(colours);
    options.level_number = levels[i].number;
    options.level_name = name_text(levels[i].level.name);
    for (;;) {
      const PlayResult result = play_screen(levels[i].level, options);
      if (result.game.outcome == game::Outcome::won && !result.left) break;
      if (result.game.outcome == game::Outcome::lost && result.retry) continue;
      return true;
    }
  }
  return true;
}

}  // namespace

void menu_play_install(std::string path, ColourMode colours) {
  menu_hooks.start_game = [path = std::move(path), colours] { return start_game(path, colours); };
}
