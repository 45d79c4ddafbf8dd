// The play's keys, the replay's text both ways and a replay run: the one mapping of keys to
// inputs that the play mode and the replays share.
#include "game/replay.h"

#include <algorithm>
#include <charconv>

#include "storage/digest.h"

namespace game {

namespace {

// Indexed by the value of Action, so a new action needs its name at the same position here. The
// null slot is pause, which has no text form.
constexpr const char* kNames[] = {"1p-down", "1p-up", "1p-left", "1p-right", "1p-fire",
                                  "2p-down", "2p-up", "2p-left", "2p-right", "2p-fire",
                                  nullptr,   "end"};

// An action's code is player * 5 + what, with what 0 to 3 a direction and 4 fire: 2p-left is 1 * 5
// + 2 = 7. Recording, applying and the parser's repeat check all take codes apart or build them
// this way, so the order of Action must keep to it.
constexpr int kPlayerActions = 5;  // four directions and fire

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The level's lines of version 2, in the order the writer writes them.
constexpr const char* kLevelFile = "level-file";
constexpr const char* kLevelRecord = "level-record";
constexpr const char* kLevelName = "level-name";
constexpr const char* kLevelDigest = "level-digest";
// The parser's level_seen flags use the same indexes as this table.
constexpr const char* kLevelKeys[] = {kLevelFile, kLevelRecord, kLevelName, kLevelDigest};

}  // namespace

std::optional<Action> play_key(int key, bool arrow) {
  // Arrow codes are also the bytes of capital letters, so this switch returns in every case and
  // never falls through to the letters below.
  if (arrow) {
    switch (key) {
      case 'P': return Action::p2_down;
      case 'H': return Action::p2_up;
      case 'K': return Action::p2_left;
      case 'M': return Action::p2_right;
      default: return std::nullopt;
    }
  }
  switch (key) {
    case 's': case 'S': return Action::p1_down;
    case 'w': case 'W': return Action::p1_up;
    case 'a': case 'A': return Action::p1_left;
    case 'd': case 'D': return Action::p1_right;
    case 'j': case 'J': return Action::p1_fire;
    case 0x0D: case '0': return Action::p2_fire;
    case ' ': return Action::pause;
    case 0x1B: case 'q': case 'Q': return Action::end;
    default: return std::nullopt;
  }
}

void apply_action(StepInput& in, Action a) {
  const int code = static_cast<int>(a);
  // Codes 10 and 11, pause and end, belong to no player and would index past the two players'
  // inputs.
  if (code >= 2 * kPlayerActions) return;
  PlayerInput& p = in.player[code / kPlayerActions];
  const int what = code % kPlayerActions;
  if (what == 4) {
    p.fire = true;
  } else {
    // A later direction for the same player replaces the earlier one, while fire is kept beside
    // it.
    p.dir = what;  // the actions' directions are in the records' order
  }
}

// Gives a null pointer for pause, which must not be appended to a string; entries that are to be
// written out therefore must not hold pause.
const char* action_name(Action a) { return kNames[static_cast<int>(a)]; }

std::optional<Action> action_named(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] != nullptr && name == kNames[i]) return static_cast<Action>(i);
  return std::nullopt;
}

// Only appends, so the caller must pass steps in rising order for the entries to stay sorted. One
// step adds at most four entries, a direction and fire for each player, and none when nothing is
// held.
void replay_record(Replay& r, std::int32_t step, const StepInput& in) {
  for (int p = 0; p < kPlayers; ++p) {
    const PlayerInput& pi = in.player[p];
    const int base = p * kPlayerActions;
    // A dir outside 0 to 3 means no direction and records nothing.
    if (pi.dir >= 0 && pi.dir < 4) r.entries.push_back({step, static_cast<Action>(base + pi.dir)});
    if (pi.fire) r.entries.push_back({step, static_cast<Action>(base + 4)});
  }
}

std::string replay_head(const Replay& r) {
  // A replay without a level can only be written as version 1, since version 2 demands the four
  // level lines when read back.
  if (!r.level) return std::string(kReplayHeaderV1) + "\n";
  const ReplayLevel& l = *r.level;
  return std::string(kReplayHeader) + "\n" + kLevelFile + " " + l.file + "\n" + kLevelRecord + " " +
         std::to_string(l.record) + "\n" + kLevelName + " " + l.name + "\n" + kLevelDigest + " " +
         replay_digest_text(l.digest) + "\n";
}

std::string replay_entry_lines(const Replay& r, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < r.entries.size(); ++i)
    out += std::to_string(r.entries[i].step) + " " + action_name(r.entries[i].action) + "\n";
  return out;
}

std::string replay_end_line(std::int32_t end_step) { return std::to_string(end_step) + " end\n"; }

// Always writes an end line, so a replay that was read as cut off comes back from its own text as
// a finished one with the same end_step.
std::string replay_text(const Replay& r) {
  return replay_head(r) + replay_entry_lines(r, 0) + replay_end_line(r.end_step);
}

std::uint64_t replay_digest(std::string_view bytes) { return digest_bytes(bytes); }

std::string replay_digest_text(std::uint64_t digest) { return digest_text(digest); }

// Goes through the text once, line by line, and stops at the first fault. On failure, out keeps
// whatever was read up to there, so use it only when the result is true; error is written only on
// failure.
bool replay_parse(std::string_view text, Replay& out, ReplayError& error) {
  out = Replay{};
  std::int64_t line_no = 0;
  bool ended = false;
  std::int32_t last_step = 0;
  // Returns false so that a check can report and leave in one statement. The line is the current
  // line_no, so that must be right before the call.
  auto fail = [&](std::int64_t column, ReplayFault fault, std::string value = {}) {
    error.line = line_no;
    error.column = column;
    error.fault = fault;
    error.value = std::move(value);
    return false;
  };
  int version = 0;
  bool level_seen[std::size(kLevelKeys)] = {};
  ReplayLevel level;
  bool inputs_begun = false;
  // A version 2 replay says its level before its first input, all four lines of it.
  auto level_complete = [&]() -> bool {
    // The work is done once, at the first input or end line, or at the end of the text. Version 1
    // passes straight through and leaves out.level empty.
    if (version < 2 || inputs_begun) return true;
    inputs_begun = true;
    for (std::size_t k = 0; k < std::size(kLevelKeys); ++k)
      if (!level_seen[k]) return fail(1, ReplayFault::missing_level_line, kLevelKeys[k]);
    out.level = level;
    return true;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t stop = text.find('\n', at);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(at, stop - at);
    at = stop + 1;
    ++line_no;
    // Done before any comparison, so the header and the level values match whether lines end in LF
    // or CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The header must be the very first line: empty lines and # lines are skipped only after it.
    if (line_no == 1) {
      if (line == kReplayHeader) {
        version = 2;
      } else if (line == kReplayHeaderV1) {
        version = 1;
      } else {
        constexpr std::string_view kName = "quarvelo-replay ";
        if (line.substr(0, kName.size()) == kName)
          return fail(static_cast<std::int64_t>(kName.size()) + 1, ReplayFault::unsupported_version,
                      std::string(line.substr(kName.size())));
        return fail(1, ReplayFault::not_a_replay);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (ended) return fail(1, ReplayFault::input_after_end);
    // A digit at the start marks an input line, which closes the level part; after that a level
    // line is reported as not_a_step.
    if (version >= 2 && !inputs_begun && !(line[0] >= '0' && line[0] <= '9')) {
      // A line of the level: its key, one blank, the rest of the line.
      const std::size_t key_end = std::min(line.find(' '), line.size());
      const std::string_view key = line.substr(0, key_end);
      const std::string_view value = key_end < line.size() ? line.substr(key_end + 1) : std::string_view{};
      std::size_t k = 0;
      while (k < std::size(kLevelKeys) && key != kLevelKeys[k]) ++k;
      if (k == std::size(kLevelKeys)) return fail(1, ReplayFault::not_a_step_or_level);
      if (level_seen[k]) return fail(1, ReplayFault::repeated_level_line, kLevelKeys[k]);
      level_seen[k] = true;
      // The value's column counts from 1 and passes the blank: for "level-record 0" key_end is 12
      // and the value starts at column 14.
      const auto value_col = static_cast<std::int64_t>(key_end) + 2;
      // What a message may show of the file: no control byte, which the writer never writes.
      for (std::size_t i = 0; i < value.size(); ++i) {
        const auto b = static_cast<unsigned char>(value[i]);
        if (b < 0x20 || b == 0x7F)
          return fail(value_col + static_cast<std::int64_t>(i), ReplayFault::control_byte, kLevelKeys[k]);
      }
      if (key == kLevelFile) {
        level.file = std::string(value);
      } else if (key == kLevelName) {
        level.name = std::string(value);
      } else if (key == kLevelRecord) {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // Requiring end to reach the value's end refuses trailing characters such as "3x", and ec
        // catches an empty value or an overflow.
        if (ec != std::errc{} || end != value.data() + value.size() || n < 1)
          return fail(value_col, ReplayFault::bad_level_record);
        level.record = n;
      } else {
        std::uint64_t d = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d, 16);
        // The length check is needed as well, because from_chars also takes fewer digits.
        if (value.size() != 16 || ec != std::errc{} || end != value.data() + value.size())
          return fail(value_col, ReplayFault::bad_level_digest);
        level.digest = d;
      }
      continue;
    }
    if (!level_complete()) return false;

    // The step number.
    std::size_t pos = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
    if (pos == 0) return fail(1, ReplayFault::not_a_step);
    std::int64_t step = 0;
    for (std::size_t i = 0; i < pos; ++i) {
      step = step * 10 + (line[i] - '0');
      // Checked after each digit, so step is at most 2147483647 before the next multiplication and
      // the 64-bit value cannot overflow, however long the number is.
      if (step > INT32_MAX) return fail(1, ReplayFault::step_too_large);
    }
    if (pos < line.size() && !is_blank(line[pos])) return fail(static_cast<std::int64_t>(pos) + 1, ReplayFault::no_blank_after_step);
    while (pos < line.size() && is_blank(line[pos])) ++pos;

    // The input.
    const std::size_t name_at = pos;
    while (pos < line.size() && !is_blank(line[pos])) ++pos;
    const std::int64_t name_col = static_cast<std::int64_t>(name_at) + 1;
    const std::string_view name = line.substr(name_at, pos - name_at);
    if (name.empty()) return fail(name_col, ReplayFault::no_input_after_step);
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos < line.size()) return fail(static_cast<std::int64_t>(pos) + 1, ReplayFault::more_after_input);
    const std::optional<Action> action = action_named(name);
    if (!action) return fail(name_col, ReplayFault::unknown_input, std::string(name));
    // Equal steps are fine, and the end line is checked too: after "12 1p-up", "11 end" fails with
    // the value 12, while "12 end" passes.
    if (step < last_step) return fail(1, ReplayFault::step_goes_back, std::to_string(last_step));
    const auto s = static_cast<std::int32_t>(step);
    if (*action == Action::end) {
      out.end_step = s;
      ended = true;
      continue;
    }
    // Comes after the end branch, so "0 end" is valid for a play that ended before its first step.
    if (s == 0) return fail(1, ReplayFault::step_zero);
    // The same step's entries so far, for the repeats.
    for (auto e = out.entries.rbegin(); e != out.entries.rend() && e->step == s; ++e) {
      const int a = static_cast<int>(e->action), b = static_cast<int>(*action);
      if (a == b) return fail(name_col, ReplayFault::repeated_input);
      const bool same_player = a / kPlayerActions == b / kPlayerActions;
      // 1p-up and 1p-left (codes 1 and 2) are both player 0 and neither is fire, so they clash;
      // 1p-up with 2p-left (1 and 7) or with 1p-fire (1 and 4) is allowed.
      if (same_player && a % kPlayerActions != 4 && b % kPlayerActions != 4)
        return fail(name_col, ReplayFault::direction_twice, b < kPlayerActions ? "1p" : "2p");
    }
    out.entries.push_back({s, *action});
    last_step = s;
  }
  // Empty text never enters the loop, so the line is set to 1 by hand to keep positions counted
  // from 1.
  if (line_no == 0) {
    line_no = 1;
    return fail(1, ReplayFault::not_a_replay);
  }
  if (!ended) {
    // Faults found here are placed on the line after the last one read, where the absent line
    // would have stood.
    ++line_no;
    if (!level_complete()) return false;
    if (version == 1) return fail(1, ReplayFault::no_end_line);
    // A recording cut off: it played up to its last input.
    out.cut_off = true;
    out.end_step = out.entries.empty() ? 0 : out.entries.back().step;
  }
  return true;
}

// Relies on the entries being in step order: next only moves forward, and an entry out of order
// would hold up those behind it.
ReplayResult replay_run(Game& g, const Replay& r) {
  std::size_t next = 0;
  while (next < r.entries.size() && r.entries[next].step <= g.step) ++next;
  // The game's decision can end the run before end_step, and the entries left over are then not
  // applied.
  while (g.outcome == Outcome::running && g.step < r.end_step) {
    const std::int64_t step = g.step + 1;
    StepInput in;
    // Steps without entries still run, with a default input: with entries at 1 and 4, steps 2 and
    // 3 are computed with nothing added.
    for (; next < r.entries.size() && r.entries[next].step == step; ++next) apply_action(in, r.entries[next].action);
    game_step(g, in);
  }
  return {g.outcome, g.step, game_digest(g)};
}

}  // namespace game
