// The play command as the command line runs it: the level found as show and edit find it, the
// replay read whole, the game played to the replay's end or its decision, the outcome printed.
#include "shell/play_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "game/replay.h"
#include "game/sim.h"
#include "shell/cli.h"
#include "shell/text_out.h"
#include "storage/level_reader.h"

namespace {

using text_out::Stream;

void say_err(const std::string& line) { text_out::put(Stream::err, "quarvelo: " + line + "\n"); }

int usage_error(const std::string& what) {
  say_err(what + "（quarvelo --help 显示用法）");
  return 2;
}

bool exists_as_file(const std::string& path) {
  std::FILE* f = open_read(path);
  if (f != nullptr) {
    std::fclose(f);
    return true;
  }
  return errno != ENOENT;
}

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

std::string seconds(std::int64_t steps) {
  const std::int64_t ms = steps * game::kStepMs;
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 10));
  return text;
}

}  // namespace

void play_command_add(CLI::App& app, PlayCommand& cmd, bool& help) {
  cmd.sub = app.add_subcommand("play");
  cmd.sub->set_help_flag();
  cmd.sub->add_flag("-h,--help", help);
  cmd.sub->add_option("--replay", cmd.replay);
  cmd.sub->add_flag("--fast", cmd.fast);
  cmd.sub->add_option("args", cmd.args);
}

bool play_command_parsed(const PlayCommand& cmd) { return cmd.sub != nullptr && cmd.sub->parsed(); }

int play_command_run(const PlayCommand& cmd) {
  if (cmd.args.size() > 2) return usage_error("play 只要 FILE 和 LEVEL");
  if (cmd.replay.empty() || !cmd.fast)
    return usage_error("play 目前只能这样用：quarvelo play --replay REPLAY --fast [FILE] [LEVEL]");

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

  const std::optional<std::string> text = read_whole(cmd.replay);
  if (!text) return 2;
  game::Replay replay;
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

  ReadLevel r;
  if (const int status = cli_find_level(path, level, r); status != 0) return status;
  game::Game g = game::game_start(r.level);
  if (!game::game_playable(g)) {
    say_err("第 " + std::to_string(r.number) + " 个关卡没有玩家坦克，无法游戏");
    return 2;
  }
  const game::ReplayResult result = game::replay_run(g, replay);
  const char* outcome = result.outcome == game::Outcome::won    ? "胜利"
                        : result.outcome == game::Outcome::lost ? "失败"
                                                                : "中止";
  text_out::put(Stream::out, std::string("结果：") + outcome + "，结束于第 " + std::to_string(result.end_step) +
                                 " 步（" + seconds(result.end_step) + " 秒）\n" + "剩余：" + game::game_summary(g) +
                                 "\n" + "状态：" + game::game_digest_text(g) + "\n");
  return text_out::finish() ? 0 : 2;
}
