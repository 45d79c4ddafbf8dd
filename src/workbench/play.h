// The game played on the screen: over the editor as a mode (the key t), or on a screen of its
// own (quarvelo play, the menu's first entry). The play owns the clock: it asks the console to
// wake it every 50 ms step while the game runs and waits for a key while paused or decided. It
// copies the level out of the level state and never writes it back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/replay.h"
#include "game/sim.h"
#include "workbench/mode.h"

struct LevelData;
class Colours;

// The play of the level as it stands (opened from `origin`, when it came from a file), as a
// mode to open over the editor, in colours where the editor run is in `colours`; null for a
// level without a live player tank.
std::unique_ptr<Mode> play_mode(const std::optional<LevelOrigin>& origin, Colours& colours);

// What the banner at the end asks for, on a screen of its own. The banner takes no key for its
// first kBannerQuietMs (keys typed then, or before it showed, are dropped), then only these.
enum class PlayNext : unsigned char {
  leave,         // Space, Enter or Esc ends the play
  next_level,    // won: Space or Enter goes on to the next level, Esc leaves
  retry_or_leave // lost: Enter plays the level again, Space or Esc leaves
};
inline constexpr int kBannerQuietMs = 700;

struct PlayOptions {
  const game::Replay* replay = nullptr;  // played back, the keyboard only ending it
  game::Replay* record = nullptr;        // every step's input written into it, and the end
  std::function<void()> recorded;        // called after each step written into `record`
  PlayNext won = PlayNext::leave;
  PlayNext lost = PlayNext::leave;
  bool colours = false;                  // the field in its kinds' colours
  std::int64_t level_number = 0;         // the record played, for the line below the field
  std::string level_name;                // UTF-8; with no number, a level not saved yet
};

struct PlayResult {
  game::Game game;          // the final state
  bool retry = false;       // the banner was left with Enter where a retry was offered
  bool left = false;        // ended with Esc or q (in the play or at the banner)
};

// Plays the level on the whole window, from a cleared screen to a cleared screen.
PlayResult play_screen(const LevelData& level, const PlayOptions& options);

// How a decided game ended, as the banner and the play command say it: "胜利：敌方基地被摧毁",
// "失败：1p 的基地被摧毁" and the like; "" while it runs.
std::string play_end_text(const game::Game& g);

// How long `steps` steps take, as text: "12.3".
std::string play_seconds(std::int64_t steps);

// What is left of the players and the enemies: "1p 5 命，2p 无，敌人 3".
std::string play_summary_text(const game::Game& g);

// What is wrong with a replay's text, as a sentence (its place, line and column, aside).
std::string replay_fault_text(const game::ReplayError& error);
