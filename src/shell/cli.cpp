// The command line, parsed with CLI11: the commands that work on a level file (list, check,
// show, edit) and the program itself when no command is given. Every fault of the command line
// or of the file named is one line on standard error and exit status 2.
#include "shell/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/screen.h"
#include "workbench/workbench.h"
#include "workbench/colours.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/level.h"
#include "workbench/mouse.h"
#include "editor/save_dialog.h"
#include "shell/menu_play.h"
#include "shell/play_command.h"
#include "shell/program.h"
#include "shell/show.h"
#include "shell/text_out.h"
#include "storage/level_data.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "storage/recovery.h"

namespace {

using text_out::Stream;

constexpr const char* kUsage =
    "用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]\n"
    "      quarvelo list [FILE]\n"
    "      quarvelo check [FILE]\n"
    "      quarvelo show [--small] [--color=never|always|auto] [FILE] LEVEL\n"
    "      quarvelo edit [--recover] [--classic] [--no-mouse] [--color=…] [FILE] [LEVEL]\n"
    "      quarvelo play [--record REPLAY | --replay REPLAY [--fast]] [FILE] [LEVEL]\n"
    "      quarvelo --help | --version\n"
    "\n"
    "双人坦克游戏的关卡编辑器。在终端中运行，完整画面需要 176 列 × 44 行的终端，\n"
    "编辑器在至少 80 列 × 24 行的终端中换成缩小的画面（--classic 时不换）。\n"
    "\n"
    "命令:\n"
    "  （无）  启动画面、菜单和编辑器\n"
    "  list    列出关卡：编号、名称、玩家坦克、敌人、基地，钢、砖、河、林的格数\n"
    "  check   检查关卡文件：错误和警告写到标准错误；没有错误时退出状态为 0，有错误为 1\n"
    "  show    在标准输出上画出一个关卡的场地；终端不足 152 列或给了 --small 时画缩小的场地\n"
    "  edit    直接在编辑器中打开一个关卡（不给 LEVEL 时为空关卡）；--recover 打开恢复的关卡\n"
    "  play    玩一个关卡（不给 LEVEL 时为第一个），--record 记下每个输入；--replay 按回放文件\n"
    "          在屏幕上重放，加 --fast 时不用屏幕；最后打印结果和结束的步数\n"
    "FILE 默认为当前目录的 map.txt。LEVEL 为关卡编号（1 为第一个，-1 为最后一个）或关卡名，\n"
    "同名的关卡取最新的一个。edit 只给一个参数时：是已有的文件则为 FILE，否则为 LEVEL。\n"
    "\n"
    "选项:\n"
    "  --classic   不启用附加功能（撤销、工具、状态行、打开关卡、恢复文件等），\n"
    "              与环境变量 QUARVELO_CLASSIC=1 相同\n"
    "  --no-mouse  编辑器不接收鼠标\n"
    "  --color     编辑器和 show 的颜色：never 不用，always 总用，\n"
    "              auto 仅在支持颜色的终端上（默认；NO_COLOR 不为空时不用）\n"
    "  --help      显示本帮助\n"
    "  --version   显示版本\n"
    "\n"
    "菜单:  w/s 或 上/下 方向键 选择，j 或 回车 确定\n"
    "编辑:  w/a/s/d 移动光标，左/右 方向键 切换模块，j 放置，k 删除，p 完成；\n"
    "       u 撤销，Ctrl-R 重做，o 打开关卡，? 显示全部按键\n"
    "文件:  title.txt  启动画面（当前目录，缺失时使用内置画面）\n"
    "       map.txt    保存的关卡，追加写入（当前目录）\n"
    "       恢复文件   编辑中的关卡，每次修改后保存：$XDG_STATE_HOME/quarvelo/ 或\n"
    "                  ~/.local/state/quarvelo/（Windows：%LOCALAPPDATA%\\quarvelo\\）\n";

void say_err(const std::string& line) { text_out::put(Stream::err, "quarvelo: " + line + "\n"); }

int usage_error(const std::string& what) {
  say_err(what + "（quarvelo --help 显示用法）");
  return 2;
}

// A LEVEL argument: a record number, or a name.
struct LevelArg {
  bool is_number = false;
  long long number = 0;
  std::string raw;
  std::optional<std::string> gbk;
};

LevelArg level_arg(const std::string& arg) {
  LevelArg a;
  a.raw = arg;
  const std::size_t digits_from = !arg.empty() && arg[0] == '-' ? 1 : 0;
  a.is_number = arg.size() > digits_from && arg.size() - digits_from <= 12 &&
                std::all_of(arg.begin() + static_cast<std::ptrdiff_t>(digits_from), arg.end(),
                            [](char c) { return c >= '0' && c <= '9'; });
  if (a.is_number) a.number = std::stoll(arg);
  a.gbk = text_out::arg_gbk(arg);
  return a;
}

// One read of the whole file with a reader; false (after the message) when it cannot be read.
class FileRead {
 public:
  explicit FileRead(const std::string& path) : path_(path), shown_(text_out::arg_text(path)) {}

  bool open() {
    file_ = open_read(path_);
    if (file_ == nullptr) return fail();
    return true;
  }
  ~FileRead() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool fail() {
    say_err("无法读取 " + shown_ + "：" + text_out::last_reason());
    return false;
  }
  std::FILE* file() const { return file_; }
  const std::string& shown() const { return shown_; }

 private:
  std::string path_;
  std::string shown_;
  std::FILE* file_ = nullptr;
};

// Finds the level that LEVEL names. Exit status 0 with it in `out`, or 2 after the message.
int find_level(const std::string& path, const LevelArg& arg, ReadLevel& out) {
  long long want = arg.number;
  if (arg.is_number && want < 0) {
    // From the end: one read to count the records, a second to fetch one.
    FileRead count(path);
    if (!count.open()) return 2;
    LevelReader reader(file_source(count.file()), nullptr);
    ReadLevel r;
    while (reader.next(r)) {
    }
    if (reader.read_failed()) {
      count.fail();
      return 2;
    }
    want = reader.records() + want + 1;
    if (want < 1) {
      say_err(count.shown() + " 中没有第 " + arg.raw + " 个关卡（共 " + std::to_string(reader.records()) + " 个）");
      return 2;
    }
  }
  FileRead in(path);
  if (!in.open()) return 2;
  std::map<int, Diagnostic> faults;  // the error of each unreadable record
  LevelReader* active = nullptr;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    if (d.error) faults.emplace(active->records(), d);
  });
  active = &reader;
  bool found = false;
  ReadLevel r;
  while (reader.next(r)) {
    if (arg.is_number ? r.number == want
                      : (r.level.name == arg.raw || (arg.gbk && r.level.name == *arg.gbk))) {
      out = r;
      found = true;
      if (arg.is_number) break;
    }
  }
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  if (found) return 0;
  if (arg.is_number) {
    const auto fault = faults.find(static_cast<int>(want));
    if (fault != faults.end()) {
      text_out::put(Stream::err, diagnostic_text(in.shown(), fault->second) + "\n");
    } else if (want > reader.records() || want < 1) {
      say_err(in.shown() + " 中没有第 " + arg.raw + " 个关卡（共 " + std::to_string(reader.records()) + " 个）");
    }
    return 2;
  }
  say_err(in.shown() + " 中没有名为 " + text_out::arg_text(arg.raw) + " 的关卡");
  return 2;
}

std::string pad_left(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, width - con::text_width(text))), ' ') + text;
}

std::string pad_right(const std::string& text, int width) {
  return text + std::string(static_cast<std::size_t>(std::max(0, width - con::text_width(text))), ' ');
}

int run_list(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return 2;
  struct Row {
    int number = 0;
    bool readable = false;
    LevelSummary s;
    std::string name;
  };
  std::vector<Row> rows;
  int errors = 0;
  LevelReader* active = nullptr;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    if (!d.error) return;
    ++errors;
    std::string line = diagnostic_text(in.shown(), d);
    line += '\n';
    text_out::put(Stream::err, line);
    Row unreadable;
    unreadable.number = active->records();
    unreadable.name = "（无法读取）";
    rows.push_back(std::move(unreadable));
  });
  active = &reader;
  ReadLevel r;
  while (reader.next(r)) rows.push_back({r.number, true, summarize(r), name_text(r.level.name)});
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });

  // The newest record of each name supersedes the older ones.
  std::map<std::string, int> newest;
  for (const Row& row : rows)
    if (row.readable) newest[row.s.name] = row.number;

  const std::vector<std::string> heads = {"编号", "名称", "玩家", "敌人", "基地", "钢", "砖", "河", "林"};
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    std::vector<std::string> c = {std::to_string(row.number), row.name};
    if (row.readable) {
      for (int v : {row.s.players, row.s.enemies, row.s.bases, row.s.steel, row.s.brick, row.s.river, row.s.forest})
        c.push_back(std::to_string(v));
      const int by = newest[row.s.name];
      c.push_back(by != row.number ? "已被 " + std::to_string(by) + " 号取代" : "");
    } else {
      c.resize(heads.size() + 1);
    }
    cells.push_back(c);
  }
  std::vector<int> widths;
  for (const std::string& h : heads) widths.push_back(con::text_width(h));
  for (const auto& c : cells)
    for (std::size_t i = 0; i < heads.size(); ++i) widths[i] = std::max(widths[i], con::text_width(c[i]));
  auto line = [&](const std::vector<std::string>& c) {
    std::string out;
    for (std::size_t i = 0; i < heads.size(); ++i) {
      if (i > 0) out += "  ";
      out += i == 1 ? pad_right(c[i], widths[i]) : pad_left(c[i], widths[i]);
    }
    if (c.size() > heads.size() && !c.back().empty()) out += "  " + c.back();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  std::string out = line(heads);
  for (const auto& c : cells) out += line(c);
  text_out::put(Stream::out, out);
  if (!text_out::finish()) return 2;
  return errors > 0 ? 1 : 0;
}

int run_check(const std::string& path) {
  FileRead in(path);
  if (!in.open()) return 2;
  LevelReader reader(file_source(in.file()), [&](const Diagnostic& d) {
    text_out::put(Stream::err, diagnostic_text(in.shown(), d) + "\n");
  });
  ReadLevel r;
  int readable = 0;
  while (reader.next(r)) ++readable;
  if (reader.read_failed()) {
    in.fail();
    return 2;
  }
  text_out::put(Stream::out, in.shown() + "：" + std::to_string(reader.records()) + " 个关卡（" +
                                 std::to_string(readable) + " 个可读），" + std::to_string(reader.errors()) +
                                 " 个错误，" + std::to_string(reader.warnings()) + " 个警告\n");
  if (!text_out::finish()) return 2;
  return reader.errors() > 0 ? 1 : 0;
}

int run_show(const std::string& path, const std::string& level, const std::string& colour, bool small) {
  const bool terminal = text_out::terminal_takes_sequences();
  bool colours = false;
  if (colour == "always") {
    colours = true;
  } else if (colour == "auto") {
    const char* no_colour = std::getenv("NO_COLOR");
    colours = (no_colour == nullptr || *no_colour == '\0') && terminal;
  }
  ReadLevel r;
  if (const int status = find_level(path, level_arg(level), r); status != 0) return status;
  level_restore(r.level);
  gengxin_bianji();
  // Escape codes go out where a terminal shows them: there each glyph is put on its columns,
  // in colour or not; into a file or pipe only with colours asked for.
  FieldStyle style;
  style.colours = colours;
  style.positioned = terminal || colours;
  style.small = small || field_needs_small(text_out::terminal_columns());
  text_out::put(Stream::out, field_picture(style));
  return text_out::finish() ? 0 : 2;
}

// The level the edit command opens, or none for an empty level.
std::optional<LevelData> edit_level;

int edit_program() {
  if (edit_level) {
    level_restore(*edit_level);
  } else {
    origin();
  }
  bianji_level();
  return 0;
}

bool exists_as_file(const std::string& path) {
  std::FILE* f = open_read(path);
  if (f != nullptr) {
    std::fclose(f);
    return true;
  }
  return errno != ENOENT;
}

int run_edit(std::vector<std::string> args, bool recover, bool classic, WorkbenchOptions bench) {
  std::string path = "map.txt";
  std::optional<std::string> level;
  if (args.size() == 2) {
    path = args[0];
    level = args[1];
  } else if (args.size() == 1) {
    // One word: the file when there is one of that name (or when the level is the recovered
    // one), else the level.
    if (recover || exists_as_file(args[0])) {
      path = args[0];
    } else {
      level = args[0];
    }
  }
  if (recover && level) return usage_error("--recover 与 LEVEL 不能一起使用");
  if (recover) {
    edit_level = recovery_load(path);
    if (!edit_level) {
      say_err("没有 " + text_out::arg_text(path) + " 的恢复文件");
      return 2;
    }
  } else if (level) {
    ReadLevel r;
    if (const int status = find_level(path, level_arg(*level), r); status != 0) return status;
    edit_level = r.level;
  } else if (exists_as_file(path)) {
    FileRead in(path);
    if (!in.open()) return 2;
  }
  save_dialog_set_file(path);
  bench.level_file = path;
  if (!classic) workbench_install(std::move(bench));
  return con::run_on_platform(edit_program);
}

int run_editor_program(bool classic, WorkbenchOptions bench = {}) {
  if (!classic) menu_play_install(bench.level_file);
  if (!classic) workbench_install(std::move(bench));
  return con::run_on_platform(run_program);
}

bool classic_from_environment() {
  const char* value = std::getenv("QUARVELO_CLASSIC");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

int cli_find_level(const std::string& path, const std::string& level, ReadLevel& out) {
  return find_level(path, level_arg(level), out);
}

int cli_main(const std::vector<std::string>& args) {
  const bool classic_env = classic_from_environment();
  if (args.empty()) return run_editor_program(classic_env);

  CLI::App app{"", "quarvelo"};
  app.set_help_flag();
  app.allow_extras();
  bool help = false, version = false, classic = false, recover = false, no_mouse = false;
  std::string colour = "auto";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_flag("--classic", classic);
  app.add_flag("--no-mouse", no_mouse);
  app.add_option("--color", colour);
  std::vector<std::string> list_args, check_args, show_args, edit_args;
  auto command = [&](const char* name, std::vector<std::string>& positional) {
    CLI::App* sub = app.add_subcommand(name);
    sub->set_help_flag();
    sub->allow_extras();
    sub->add_flag("-h,--help", help);
    sub->add_flag("--classic", classic);
    sub->add_option("args", positional);
    return sub;
  };
  CLI::App* list = command("list", list_args);
  CLI::App* check = command("check", check_args);
  CLI::App* show = command("show", show_args);
  show->add_option("--color", colour);
  bool small = false;
  show->add_flag("--small", small);
  CLI::App* edit = command("edit", edit_args);
  edit->add_flag("--recover", recover);
  edit->add_flag("--no-mouse", no_mouse);
  edit->add_option("--color", colour);
  PlayCommand play;
  play_command_add(app, play, help);

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    return usage_error("选项缺少它的值");
  } catch (const CLI::ParseError& e) {
    return usage_error(std::string("命令行有误：") + e.what());
  }
  if (help) {
    text_out::put(Stream::out, kUsage);
    return text_out::finish() ? 0 : 1;
  }
  if (version) {
    text_out::put(Stream::out, std::string("quarvelo ") + QUARVELO_VERSION + "\n");
    return text_out::finish() ? 0 : 1;
  }
  for (CLI::App* a : {&app, list, check, show, edit, play.sub}) {
    const std::vector<std::string> extra = a->remaining();
    if (extra.empty()) continue;
    const std::string& word = extra.front();
    if (a == &app && !word.empty() && word[0] != '-') return usage_error("未知的命令：" + text_out::arg_text(word));
    return usage_error("未知的选项：" + text_out::arg_text(word));
  }
  classic = classic || classic_env;
  if (colour != "never" && colour != "always" && colour != "auto")
    return usage_error("--color 只能是 never、always 或 auto，而不是 " + text_out::arg_text(colour));
  WorkbenchOptions bench;
  bench.mouse = !no_mouse;
  bench.colours = colour == "never" ? ColourMode::never : colour == "always" ? ColourMode::always : ColourMode::automatic;
  colours_set_mode(bench.colours);
  auto file_of = [](const std::vector<std::string>& a) { return a.empty() ? std::string("map.txt") : a[0]; };
  if (list->parsed()) {
    if (list_args.size() > 1) return usage_error("list 只要一个 FILE");
    return run_list(file_of(list_args));
  }
  if (check->parsed()) {
    if (check_args.size() > 1) return usage_error("check 只要一个 FILE");
    return run_check(file_of(check_args));
  }
  if (show->parsed()) {
    if (show_args.empty()) return usage_error("show 需要 LEVEL（关卡编号或关卡名）");
    if (show_args.size() > 2) return usage_error("show 只要 FILE 和 LEVEL");
    return show_args.size() == 2 ? run_show(show_args[0], show_args[1], colour, small)
                                 : run_show("map.txt", show_args[0], colour, small);
  }
  if (play_command_parsed(play)) return play_command_run(play);
  if (edit->parsed()) {
    if (edit_args.size() > 2) return usage_error("edit 只要 FILE 和 LEVEL");
    return run_edit(edit_args, recover, classic, bench);
  }
  return run_editor_program(classic, bench);
}
