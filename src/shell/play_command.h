// The play command: `quarvelo play --replay REPLAY --fast [FILE] [LEVEL]` plays a replay on a
// level without a screen and prints how the game ended. Registered on the command line by
// cli.cpp; the play on the screen is the play mode's.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct PlayCommand {
  CLI::App* sub = nullptr;
  std::vector<std::string> args;  // [FILE] [LEVEL]
  std::string replay;
  bool fast = false;
};

// Adds the play subcommand to the command line; its -h/--help sets `help`.
void play_command_add(CLI::App& app, PlayCommand& cmd, bool& help);

// True when the command line asked for play.
bool play_command_parsed(const PlayCommand& cmd);

// Runs it: exit status 0 after the outcome, 2 after a message for any fault.
int play_command_run(const PlayCommand& cmd);
