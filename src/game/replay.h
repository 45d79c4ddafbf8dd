// The game's inputs by name: what each key of the play does, the text replay of a play (every
// input with its step number, one a line) with its writer and reader, and a replay run on a
// game as fast as it computes. Pure: no terminal, no clock, no files.
//
// The replay format, version 2:
//
//   quarvelo-replay 2
//   level-file map.txt
//   level-record 3
//   level-name battle
//   level-digest 5f0e3c2a9b817d64
//   12 1p-up
//   12 1p-fire
//   13 2p-left
//   40 end
//
// The first line names the format and its version. The four level- lines say which level the
// play was recorded on: the level file as it was given, the record's number in it, its name,
// and a digest of the record (FNV-1a, 64 bits, of its bytes as the editor writes them), each
// once, in any order, before the first input. Every other line is a step number (from 1, the
// step during which the input counts), one or more blanks and an input: 1p-up, 1p-down,
// 1p-left, 1p-right, 1p-fire, the same for 2p, or end. A direction counts as held during that
// step only, so a key held for ten steps is ten lines. Step numbers never go down; each input
// comes at most once a step and each player holds at most one direction a step. The last line
// is "STEP end": the play ended after that many steps (by Esc, or as the game was decided).
// A recording is written line by line as the play goes: one cut off before its end line (the
// program killed) plays to the step of its last input.
// Empty lines and lines starting with # are skipped; a CR before a line end is allowed.
//
// Version 1 is the same without the level- lines, and its end line is never missing; it is
// read as it always was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/sim.h"

namespace game {

enum class Action : std::uint8_t {
  p1_down, p1_up, p1_left, p1_right, p1_fire,
  p2_down, p2_up, p2_left, p2_right, p2_fire,
  pause, end,
};

// What a key of the play does: a key byte as the program reads it, or with `arrow` the code byte
// of an arrow key ('H', 'P', 'K', 'M'). 1p: w a s d, j fire; 2p: the arrows, Enter or 0 fire;
// Space pauses; Esc or q ends. Letters in either case. Nothing for any other key.
std::optional<Action> play_key(int key, bool arrow = false);

// Adds a direction or fire to what a step's input holds; pause and end are the caller's.
void apply_action(StepInput& in, Action a);

// The name of an action in a replay ("1p-up", …, "end"; pause has none), and back.
const char* action_name(Action a);
std::optional<Action> action_named(std::string_view name);

struct ReplayEntry {
  std::int32_t step = 0;
  Action action = Action::end;
  bool operator==(const ReplayEntry&) const = default;
};

// The level a play was recorded on. file and name are UTF-8 text for people (no line ends).
struct ReplayLevel {
  std::string file;
  std::int64_t record = 0;
  std::string name;
  std::uint64_t digest = 0;
  bool operator==(const ReplayLevel&) const = default;
};

// The inputs of a play in step order, then how many steps it ran.
struct Replay {
  std::optional<ReplayLevel> level;  // version 2 says it; version 1 does not
  std::vector<ReplayEntry> entries;
  std::int32_t end_step = 0;
  bool cut_off = false;  // no end line: end_step is the last input's step
  bool operator==(const Replay&) const = default;
};

inline constexpr const char* kReplayHeader = "quarvelo-replay 2";
inline constexpr const char* kReplayHeaderV1 = "quarvelo-replay 1";

// Adds the input of step `step` (the next step, from 1) to a replay being recorded.
void replay_record(Replay& r, std::int32_t step, const StepInput& in);

// The text of a replay, lines ending in LF: version 2 with its level, version 1 without.
std::string replay_text(const Replay& r);

// The same text in the pieces a recording writes as the play goes: the head (the first line
// and the level's lines), the lines of the entries from `from` on, and the end line.
std::string replay_head(const Replay& r);
std::string replay_entry_lines(const Replay& r, std::size_t from);
std::string replay_end_line(std::int32_t end_step);

// The digest of a level record's bytes as the level- lines give it: FNV-1a, 64 bits.
std::uint64_t replay_digest(std::string_view bytes);
std::string replay_digest_text(std::uint64_t digest);  // 16 hex digits

// What is wrong with a replay's text, for the layer that speaks to the user to word; `value`
// holds the one value a fault names, where it names one (in brackets below).
enum class ReplayFault : std::uint8_t {
  none,
  not_a_replay,          // the first line is not a replay's head
  unsupported_version,   // a replay head of another version [the version given]
  input_after_end,       // a line of input after the end line
  not_a_step_or_level,   // neither a step number nor a level line, before the first input
  repeated_level_line,   // [the level line's key]
  control_byte,          // a control byte in a level line's value [the key]
  bad_level_record,      // level-record is not a positive number
  bad_level_digest,      // level-digest is not 16 hexadecimal digits
  missing_level_line,    // a level line missing before the first input [the key]
  not_a_step,            // the line does not start with a step number
  step_too_large,        // beyond 2147483647
  no_blank_after_step,
  no_input_after_step,
  more_after_input,
  unknown_input,         // [the input named]
  step_goes_back,        // smaller than the line before's [that step]
  step_zero,             // an input at step 0
  repeated_input,        // the same input twice in one step
  direction_twice,       // two directions of one player in one step [1p or 2p]
  no_end_line,           // a version 1 replay without its end line
};

struct ReplayError {
  std::int64_t line = 0;    // from 1
  std::int64_t column = 0;  // from 1, in bytes
  ReplayFault fault = ReplayFault::none;
  std::string value;        // UTF-8, no control bytes
};

// Reads a replay's text; an error names where the first fault is.
bool replay_parse(std::string_view text, Replay& out, ReplayError& error);

// How a replay run ended.
struct ReplayResult {
  Outcome outcome = Outcome::running;  // running: ended by the replay before a decision
  std::int64_t end_step = 0;           // steps computed
  std::uint64_t digest = 0;
};

// Plays the replay on `g` from its current step to the replay's end or the game's decision,
// whichever comes first.
ReplayResult replay_run(Game& g, const Replay& r);

}  // namespace game
