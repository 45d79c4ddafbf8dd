// The play command as the command line runs it: the level found as show and edit find it, the
// replay read whole, the game played to the replay's end or its decision (on the screen or as
// fast as it computes) or by the keyboard, the outcome printed.
#include "shell/play_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/platform.h"
#include "game/replay.h"
#include "game/sim.h"
#include "editor/storage_words.h"
#include "level/level_data.h"
#include "shell/level_lookup.h"
#include "shell/replay_file.h"
#include "shell/text_out.h"
#include "storage/level_file.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "workbench/colours.h"
#include "workbench/play.h"

namespace {

using text_out::Stream;

// The whole file, or nothing after the message.
std::optional<std::string> read_whole(const std::string& path) {
  bool not_regular = false;
  std::FILE* f = open_read(path, &not_regular);
  if (f == nullptr) {
    say_err(trf("无法读取 {1}：{2}", {shown_bytes(text_out::arg_text(path)),
                                      not_regular ? tr("不是普通文件（是目录、管道或设备）") : text_out::last_reason()}));
    return std::nullopt;
  }
  std::string text;
  char buf[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    say_err(trf("无法读取 {1}：{2}", {text_out::arg_text(path), text_out::last_reason()}));
    return std::nullopt;
  }
  return text;
}

// The level's record as the editor writes it, which the digest of a replay is taken over.
std::uint64_t level_digest(const LevelData& level) {
  std::string bytes;
  save_level(bytes, level);
  return game::replay_digest(bytes);
}

// The recording of a play, written as the play goes into REPLAY.part beside REPLAY and moved
// into REPLAY's place when the play ends: at its end, or when a signal or a closed terminal
// ends the program (the console runs the ending hook then). Killed outright or crashed, the
// program leaves REPLAY as it was and the lines written so far in REPLAY.part, which reads as
// a replay cut off at its last input. The hook may run on a thread of its own (on Windows, the
// console's handler), so the file is touched under one lock.
class Recording : public con::EndingHook {
 public:
  Recording(std::string path, std::string temp, std::FILE* file)
      : path_(std::move(path)), temp_(std::move(temp)), file_(file) {
    con::set_ending_hook(this);
  }
  ~Recording() {
    con::clear_ending_hook(this);
    if (file_ != nullptr) std::fclose(file_);
  }

  // The head at the start, then the lines of every input as its step is played.
  void start(const game::Replay& r) {
    const std::lock_guard<std::mutex> hold(lock_);
    put(game::replay_head(r));
  }
  void stepped(const game::Replay& r) {
    const std::string lines = game::replay_entry_lines(r, written_);
    const std::lock_guard<std::mutex> hold(lock_);
    put(lines);
    written_ = r.entries.size();
    end_step_ = r.end_step;
  }

  // The end line, and the file in REPLAY's place; false (errno set) when any of it failed.
  bool finish() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (file_ == nullptr) return !failed_;
    put(game::replay_end_line(end_step_));
    const bool synced = replay_file_sync(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !synced || !closed) return false;
    return replay_file_move(temp_, path_);
  }

  // The play never ran (no terminal): REPLAY stays as it was and nothing is left beside it.
  void abandon() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    replay_file_remove(temp_);
  }

  void on_ending(bool) override { finish(); }

  const std::string& temp() const { return temp_; }

 private:
  void put(const std::string& text) {
    if (file_ == nullptr || failed_ || text.empty()) return;
    // Each step's lines reach the file at once, so that a killed program leaves them there.
    failed_ = std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0;
  }

  std::mutex lock_;
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  std::size_t written_ = 0;
  std::int32_t end_step_ = 0;
  bool failed_ = false;
};

// Opens the recording for REPLAY, or nothing after the message: REPLAY may be a replay only
// (with --force) or nothing, never a directory, a fifo or a device, nor a file of anything
// else, as a level file given there by a slip would be.
std::unique_ptr<Recording> open_recording(const std::string& path, bool force) {
  const std::string shown = shown_bytes(text_out::arg_text(path));
  auto refuse = [&](const std::string& why) {
    say_err(trf("无法写入 {1}：{2}", {shown, why}));
    return nullptr;
  };
  switch (replay_path_kind(path)) {
    case ReplayPathKind::none: break;
    case ReplayPathKind::other: return refuse(tr("不是普通文件（是目录、管道或设备）"));
    case ReplayPathKind::unknown: return refuse(text_out::last_reason());
    case ReplayPathKind::regular: {
      std::FILE* f = open_read(path);
      if (f == nullptr) return refuse(text_out::last_reason());
      char head[32];
      const std::size_t n = std::fread(head, 1, sizeof head, f);
      std::fclose(f);
      const std::string_view start(head, n);
      const std::string_view name = "quarvelo-replay ";
      if (n == 0) break;  // an empty file holds nothing to lose
      if (start.substr(0, name.size()) != name) return refuse(tr("文件已存在，且不是回放文件，不覆盖它"));
      if (!force) return refuse(tr("已有这个回放文件（加 --force 覆盖它）"));
      break;
    }
  }
  const std::string temp = path + ".part";
  std::FILE* file = replay_file_create_new(temp);
  if (file == nullptr) {
    const std::string shown_temp = shown_bytes(text_out::arg_text(temp));
    if (replay_path_kind(temp) != ReplayPathKind::none)
      return refuse(trf("{1} 已存在（也许是一次没有结束的录制），请先移走它", {shown_temp}));
    return refuse(trf("无法创建 {1}：{2}", {shown_temp, text_out::last_reason()}));
  }
  return std::make_unique<Recording>(path, temp, file);
}

void print_result(const game::Game& g) {
  const std::string outcome = g.outcome == game::Outcome::running ? tr("中止") : play_end_text(g);
  char secs[40];
  const std::int64_t ms = g.step * game::kStepMs;
  std::snprintf(secs, sizeof secs, "%lld.%02lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 10));
  text_out::put(Stream::out, trf("结果：{1}，结束于第 {2} 步（{3} 秒）", {outcome, std::to_string(g.step), secs}) + "\n" +
                                 trf("剩余：{1}", {play_summary_text(g)}) + "\n" +
                                 trf("状态：{1}", {game::game_digest_text(g)}) + "\n");
}

}  // namespace

void play_command_add(CLI::App& app, PlayCommand& cmd, bool& help) {
  cmd.sub = app.add_subcommand("play");
  cmd.sub->set_help_flag();
  cmd.sub->add_flag("-h,--help", help);
  cmd.sub->add_option("--replay", cmd.replay);
  cmd.sub->add_option("--record", cmd.record);
  cmd.sub->add_flag("--fast", cmd.fast);
  cmd.sub->add_flag("--force", cmd.force);
  cmd.sub->add_option("args", cmd.args);
}

bool play_command_parsed(const PlayCommand& cmd) { return cmd.sub != nullptr && cmd.sub->parsed(); }

int play_command_run(const PlayCommand& cmd, ColourMode colours) {
  if (cmd.args.size() > 2) return usage_error(tr("play 只要 FILE 和 LEVEL"));
  if (cmd.fast && cmd.replay.empty()) return usage_error(tr("--fast 只能和 --replay 一起用"));
  if (!cmd.record.empty() && !cmd.replay.empty()) return usage_error(tr("--record 不能和 --replay 一起用"));
  if (cmd.force && cmd.record.empty()) return usage_error(tr("--force 只能和 --record 一起用"));

  game::Replay replay;
  if (!cmd.replay.empty()) {
    const std::optional<std::string> text = read_whole(cmd.replay);
    if (!text) return 2;
    game::ReplayError fault;
    if (!game::replay_parse(*text, replay, fault)) {
      Diagnostic d;
      d.error = true;
      d.line = fault.line;
      d.column = fault.column;
      d.text = replay_fault_text(fault);
      // The message may quote the file's bytes: none of them reaches the terminal as it is.
      text_out::put(Stream::err, shown_bytes(diagnostic_text(text_out::arg_text(cmd.replay), d)) + "\n");
      return 2;
    }
  }

  // FILE and LEVEL as edit takes them; without LEVEL the file's first level, or for a replay
  // that says its level, that level.
  std::string path = "map.txt";
  std::string level = "1";
  if (cmd.args.empty() && replay.level) {
    path = replay.level->file;
    level = std::to_string(replay.level->record);
  } else if (cmd.args.size() == 2) {
    path = cmd.args[0];
    level = cmd.args[1];
  } else if (cmd.args.size() == 1) {
    if (exists_as_file(cmd.args[0])) {
      path = cmd.args[0];
    } else {
      level = cmd.args[0];
    }
  }

  ReadLevel r;
  if (const int status = find_level(path, level_arg(level), r); status != 0) return status;
  if (replay.level && level_digest(r.level) != replay.level->digest) {
    const game::ReplayLevel& l = *replay.level;
    say_err(trf("{1} 录制于 {2} 的第 {3} 个关卡 {4}，而 {5} 的第 {6} 个关卡 {7} 与它不同（摘要不符），不回放",
                {shown_bytes(text_out::arg_text(cmd.replay)), shown_bytes(l.file), std::to_string(l.record),
                 shown_bytes(l.name), shown_bytes(text_out::arg_text(path)), std::to_string(r.number),
                 name_text(r.level.name)}));
    return 2;
  }
  game::Game g = game::game_start(r.level);
  if (!game::game_playable(g)) {
    say_err(trf("第 {1} 个关卡没有玩家坦克，无法游戏", {std::to_string(r.number)}));
    return 2;
  }
  if (cmd.fast) {
    game::replay_run(g, replay);
    print_result(g);
    return text_out::finish() ? 0 : 2;
  }

  // The recording is opened before the play, so that a play is never lost to a path that
  // cannot be written, and its head is written at once.
  game::Replay recorded;
  std::unique_ptr<Recording> recording;
  if (!cmd.record.empty()) {
    recording = open_recording(cmd.record, cmd.force);
    if (!recording) return 2;
    recorded.level = game::ReplayLevel{shown_bytes(text_out::arg_text(path)), r.number, name_text(r.level.name),
                                       level_digest(r.level)};
    recording->start(recorded);
  }
  PlayOptions options;
  if (!cmd.replay.empty()) options.replay = &replay;
  if (recording) {
    options.record = &recorded;
    options.recorded = [&] { recording->stepped(recorded); };
  }
  options.level_number = r.number;
  options.level_name = name_text(r.level.name);
  PlayResult result;
  con::set_min_window(con::kSmallCols, con::kSmallRows);
  const auto play = [&] {
    // Decided once the terminal is set up, as only then does it say whether it shows colours.
    options.colours = colours_wanted(colours);
    result = play_screen(r.level, options);
    return 0;
  };
  const int ran = con::run_on_platform(play);
  int status = 0;
  if (recording && ran != 0) recording->abandon();
  if (recording && ran == 0 && !recording->finish()) {
    say_err(trf("无法写入 {1}：{2}（录下的输入在 {3} 中）",
                {shown_bytes(text_out::arg_text(cmd.record)), text_out::last_reason(),
                 shown_bytes(text_out::arg_text(recording->temp()))}));
    status = 2;
  }
  if (ran != 0) return ran;
  print_result(result.game);
  return text_out::finish() ? status : 2;
}
