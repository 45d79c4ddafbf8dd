// The game played on the screen: over the editor as a mode (the key t), or on a screen of its
// own (quarvelo play, the menu's first entry). The play owns the clock: it asks the console to
// wake it every 50 ms step while the game runs and waits for a key while paused or decided. It
// copies the level out of the level state and never writes it back.
#pragma once

#include <memory>

#include "game/replay.h"
#include "game/sim.h"
#include "workbench/mode.h"

struct LevelData;
class Colours;

// The play of the level as it stands, as a mode to open over the editor, in colours where the
// editor run is in `colours`; null for a level without a live player tank, refused with a
// message to `host`'s status line.
std::unique_ptr<Mode> play_mode(ModeHost& host, Colours& colours);

// What the banner at the end asks for, on a screen of its own.
enum class PlayNext : unsigned char {
  leave,         // any key ends the play
  next_level,    // won: any key goes on to the next level
  retry_or_leave // lost: Enter plays the level again, Esc leaves
};

struct PlayOptions {
  const game::Replay* replay = nullptr;  // played back, the keyboard only ending it
  game::Replay* record = nullptr;        // every step's input written into it, and the end
  PlayNext won = PlayNext::leave;
  PlayNext lost = PlayNext::leave;
  bool colours = false;                  // the field in its kinds' colours
};

struct PlayResult {
  game::Game game;          // the final state
  bool retry = false;       // the banner was left with Enter where a retry was offered
  bool left = false;        // ended with Esc or q (in the play or at the banner)
};

// Plays the level on the whole window, from a cleared screen to a cleared screen.
PlayResult play_screen(const LevelData& level, const PlayOptions& options);

// How long `steps` steps take, as text: "12.3".
std::string play_seconds(std::int64_t steps);
