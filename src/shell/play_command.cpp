// The play command as the command line runs it: the level found as show and edit find it, the
// replay read whole, the game played to the replay's end or its decision (on the screen or as
// fast as it computes) or by the keyboard, the outcome printed.
#include "shell/play_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

#include "game/replay.h"
#include "game/sim.h"
#include "console/console.h"
#include "console/platform.h"
#include "shell/cli.h"
#include "shell/level_commands.h"
#include "shell/replay_file.h"
#include "shell/text_out.h"
#include "storage/level_reader.h"
#include "workbench/colours.h"
#include "workbench/play.h"

namespace {

using text_out::Stream;

// The whole file, or nothing after the message.
std::optional<std::string> read_whole(const std::string& path) {
  std::FILE* f = open_read(path);
  if (f == nullptr) {
    say_err("无法读取 " + text_out::arg_text(path) + "：" + text_out::last_reason());
    return std::nullopt;
  }
  std::string text;
  char buf[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    say_err("无法读取 " + text_out::arg_text(path) + "：" + text_out::last_reason());
    return std::nullopt;
  }
  return text;
}

void print_result(const game::Game& g) {
  const char* outcome = g.outcome == game::Outcome::won    ? "胜利"
                        : g.outcome == game::Outcome::lost ? "失败"
                                                           : "中止";
  char secs[40];
  const std::int64_t ms = g.step * game::kStepMs;
  std::snprintf(secs, sizeof secs, "%lld.%02lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 10));
  text_out::put(Stream::out, std::string("结果：") + outcome + "，结束于第 " + std::to_string(g.step) + " 步（" +
                                 secs + " 秒）\n" + "剩余：" + game::game_summary(g) + "\n" + "状态：" +
                                 game::game_digest_text(g) + "\n");
}

}  // namespace

void play_command_add(CLI::App& app, PlayCommand& cmd, bool& help) {
  cmd.sub = app.add_subcommand("play");
  cmd.sub->set_help_flag();
  cmd.sub->add_flag("-h,--help", help);
  cmd.sub->add_option("--replay", cmd.replay);
  cmd.sub->add_option("--record", cmd.record);
  cmd.sub->add_flag("--fast", cmd.fast);
  cmd.sub->add_option("args", cmd.args);
}

bool play_command_parsed(const PlayCommand& cmd) { return cmd.sub != nullptr && cmd.sub->parsed(); }

int play_command_run(const PlayCommand& cmd, ColourMode colours) {
  if (cmd.args.size() > 2) return usage_error("play 只要 FILE 和 LEVEL");
  if (cmd.fast && cmd.replay.empty()) return usage_error("--fast 只能和 --replay 一起用");
  if (!cmd.record.empty() && !cmd.replay.empty()) return usage_error("--record 不能和 --replay 一起用");

  // FILE and LEVEL as edit takes them; without LEVEL the file's first level.
  std::string path = "map.txt";
  std::string level = "1";
  if (cmd.args.size() == 2) {
    path = cmd.args[0];
    level = cmd.args[1];
  } else if (cmd.args.size() == 1) {
    if (exists_as_file(cmd.args[0])) {
      path = cmd.args[0];
    } else {
      level = cmd.args[0];
    }
  }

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
      d.message = fault.message;
      text_out::put(Stream::err, diagnostic_text(text_out::arg_text(cmd.replay), d) + "\n");
      return 2;
    }
  }

  ReadLevel r;
  if (const int status = cli_find_level(path, level, r); status != 0) return status;
  game::Game g = game::game_start(r.level);
  if (!game::game_playable(g)) {
    say_err("第 " + std::to_string(r.number) + " 个关卡没有玩家坦克，无法游戏");
    return 2;
  }
  if (cmd.fast) {
    game::replay_run(g, replay);
    print_result(g);
    return text_out::finish() ? 0 : 2;
  }

  // The record's file is opened before the play, so that a play is never lost to a path that
  // cannot be written.
  std::FILE* record_file = nullptr;
  if (!cmd.record.empty()) {
    record_file = replay_file_create(cmd.record);
    if (record_file == nullptr) {
      say_err("无法写入 " + text_out::arg_text(cmd.record) + "：" + text_out::last_reason());
      return 2;
    }
  }
  game::Replay recorded;
  PlayOptions options;
  if (!cmd.replay.empty()) options.replay = &replay;
  if (record_file != nullptr) options.record = &recorded;
  PlayResult result;
  con::set_min_window(con::kSmallCols, con::kSmallRows);
  const auto play = [&] {
    // Decided once the terminal is set up, as only then does it say whether it shows colours.
    options.colours = colours_wanted(colours);
    result = play_screen(r.level, options);
    return 0;
  };
  if (const int ran = con::run_on_platform(play); ran != 0) {
    if (record_file != nullptr) std::fclose(record_file);
    return ran;
  }
  int status = 0;
  if (record_file != nullptr) {
    const std::string text = game::replay_text(recorded);
    const bool written = std::fwrite(text.data(), 1, text.size(), record_file) == text.size();
    const bool closed = std::fclose(record_file) == 0;
    if (!written || !closed) {
      say_err("无法写入 " + text_out::arg_text(cmd.record) + "：" + text_out::last_reason());
      status = 2;
    }
  }
  print_result(result.game);
  return text_out::finish() ? status : 2;
}
