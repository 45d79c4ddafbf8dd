// The play command: `quarvelo play [--record REPLAY] [FILE] [LEVEL]` plays a level on the
// screen (and writes every input into REPLAY), `--replay REPLAY` plays a replay back on the
// screen, `--replay REPLAY --fast` plays it without a screen; each prints how the game ended.
// Registered on the command line by cli.cpp; the play on the screen is the play mode's.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}
enum class ColourMode;

struct PlayCommand {
  CLI::App* sub = nullptr;
  std::vector<std::string> args;  // [FILE] [LEVEL]
  std::string replay;
  std::string record;
  bool fast = false;
  bool force = false;  // --record over a replay that is there already
};

// Adds the play subcommand to the command line; its -h/--help sets `help`.
void play_command_add(CLI::App& app, PlayCommand& cmd, bool& help);

// True when the command line asked for play.
bool play_command_parsed(const PlayCommand& cmd);

// Runs it, the play on the screen in colours as `colours` and the terminal say: exit status 0
// after the outcome, 2 after a message for any fault.
int play_command_run(const PlayCommand& cmd, ColourMode colours);
