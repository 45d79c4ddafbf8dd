// The command line, parsed with CLI11: which command, its options and its words, handed to the
// level commands (read_commands.cpp, collection_commands.cpp, export, play), to the editor
// (edit) or to the program itself when no command is given. Every fault of the command line is one line on standard error and status 2.
#include "shell/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/language.h"
#include "console/platform.h"
#include "shell/collection_commands.h"
#include "shell/edit_command.h"
#include "shell/export_command.h"
#include "shell/level_lookup.h"
#include "shell/menu_play.h"
#include "shell/play_command.h"
#include "shell/program.h"
#include "shell/read_commands.h"
#include "shell/text_out.h"
#include "workbench/colours.h"
#include "workbench/keys.h"
#include "workbench/workbench.h"

namespace {

using text_out::Stream;

// The --help text, a block a paragraph: the command lines, what the program is, its commands, its
// options, the menu's keys; then the editor's keys (from the key table, keys.h) and the files.
constexpr const char* kUsageLines = tr_mark(
    "用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]\n"
    "      quarvelo list [FILE]\n"
    "      quarvelo check [--all] [FILE]\n"
    "      quarvelo show [--small] [--color=never|always|auto] [FILE] LEVEL\n"
    "      quarvelo edit [--recover[=N] [--discard]] [--classic] [--no-mouse] [--color=…] [FILE] [LEVEL]\n"
    "      quarvelo rm [FILE] LEVEL\n"
    "      quarvelo rename [FILE] LEVEL NAME\n"
    "      quarvelo mv [FILE] LEVEL POSITION\n"
    "      quarvelo cp [FILE] LEVEL [NAME]\n"
    "      quarvelo play [--record REPLAY [--force] | --replay REPLAY [--fast]] [FILE] [LEVEL]\n"
    "      quarvelo export [--scale N] [FILE] LEVEL OUT\n"
    "      quarvelo export --all [--scale N] [FILE] OUT\n"
    "      quarvelo --help | --version\n");
constexpr const char* kUsageAbout = tr_mark(
    "双人坦克游戏的关卡编辑器。在终端中运行，完整画面需要 176 列 × 44 行的终端，\n"
    "编辑器在至少 80 列 × 24 行的终端中换成缩小的画面（--classic 时不换）。\n");
constexpr const char* kUsageCommands = tr_mark(
    "命令:\n"
    "  （无）  启动画面、菜单和编辑器\n"
    "  list    列出关卡：编号、名称、玩家坦克、敌人、基地，钢、砖、河、林的格数\n"
    "  check   检查关卡文件和关卡能否玩通：错误和警告写到标准错误（前 200 条，--all 时全部）；\n"
    "          没有错误时退出状态为 0，有错误为 1\n"
    "  show    在标准输出上画出一个关卡的场地；终端不足 152 列或给了 --small 时画缩小的场地\n"
    "  edit    直接在编辑器中打开一个关卡（不给 LEVEL 时为空关卡）；--recover 打开恢复的关卡\n"
    "          （有几个时列出，--recover=N 打开第 N 个；--discard 丢弃）\n"
    "  rm      从文件中删除一个关卡\n"
    "  rename  给一个关卡改名\n"
    "  mv      把一个关卡移到第 POSITION 个（1 为第一个，-1 为最后一个）\n"
    "  cp      把一个关卡复制到文件末尾（给 NAME 时用这个名字）\n"
    "  play    玩一个关卡（不给 LEVEL 时为第一个），--record 记下每个输入；--replay 按回放文件\n"
    "          在屏幕上重放，加 --fast 时不用屏幕；最后打印结果和结束的步数\n"
    "  export  把一个关卡画成图片 OUT（.png 或 .svg，按文件名的结尾）；--all 把文件中\n"
    "          每个可读的关卡画在一张图上，各带编号；--scale N 每格 N 像素（1 到 64，默认 8）\n"
    "FILE 默认为当前目录的 map.txt。LEVEL 为关卡编号（1 为第一个，-1 为最后一个）或关卡名，\n"
    "同名的关卡取最新的一个。edit 只给一个参数时：是已有的文件则为 FILE，否则为 LEVEL。\n"
    "cp 给两个参数时：第一个是已有的文件则为 FILE LEVEL，否则为 LEVEL NAME。\n"
    "rm、rename、mv 重写整个文件（原文件留作 FILE~），其余的关卡一字节不变。\n");
constexpr const char* kUsageOptions = tr_mark(
    "选项:\n"
    "  --classic   不启用附加功能（撤销、工具、状态行、打开关卡、恢复文件等），\n"
    "              与环境变量 QUARVELO_CLASSIC=1 相同\n"
    "  --no-mouse  编辑器不接收鼠标\n"
    "  --color     编辑器和 show 的颜色：never 不用，always 总用，\n"
    "              auto 仅在支持颜色的终端上（默认；NO_COLOR 不为空时不用）\n"
    "  --help      显示本帮助\n"
    "  --version   显示版本\n");
constexpr const char* kUsageMenu = tr_mark("菜单:  w/s 或 上/下 方向键 选择，j 或 回车 确定\n");
constexpr const char* kUsageFiles = tr_mark(
    "文件:  title.txt  启动画面（当前目录，缺失时使用内置画面）\n"
    "       map.txt    保存的关卡，追加写入（当前目录）\n"
    "       恢复文件   编辑中的关卡，每次修改后保存：$XDG_STATE_HOME/quarvelo/ 或\n"
    "                  ~/.local/state/quarvelo/（Windows：%LOCALAPPDATA%\\quarvelo\\）\n");

// The whole --help text in the current language.
std::string usage_text() {
  return std::string(tr(kUsageLines)) + "\n" + tr(kUsageAbout) + "\n" + tr(kUsageCommands) + "\n" +
         tr(kUsageOptions) + "\n" + tr(kUsageMenu) + key_usage_text() + tr(kUsageFiles);
}

int run_editor_program(bool classic, WorkbenchOptions bench = {}) {
  std::unique_ptr<Workbench> workbench;
  if (!classic) {
    // Reads bench, so it has to come before the move on the next line.
    menu_play_install(bench.level_file, bench.colours);
    workbench = std::make_unique<Workbench>(std::move(bench));
    workbench->install();
  }
  return con::run_on_platform(run_program);
}

// Only the exact value 1 counts; unset, empty, 0 or true leave the extras on.
bool classic_from_environment() {
  const char* value = std::getenv("QUARVELO_CLASSIC");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

int cli_main(const std::vector<std::string>& args) {
  const bool classic_env = classic_from_environment();
  // The specified program speaks only Chinese; the rest speaks the user's language.
  catalog::use(classic_env ? catalog::Language::Chinese : catalog::language_of_user());
  if (args.empty()) return run_editor_program(classic_env);

  CLI::App app{"", "quarvelo"};
  app.set_help_flag();
  app.allow_extras();
  bool help = false, version = false, classic = false, discard = false, no_mouse = false;
  std::string recover;  // "" for --recover, N for --recover=N
  std::string colour = "auto";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_flag("--classic", classic);
  app.add_flag("--no-mouse", no_mouse);
  // Given twice, the last one counts, as usual for an option of one value.
  app.add_option("--color", colour)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::vector<std::string> list_args, check_args, show_args, edit_args, rm_args, rename_args, mv_args,
      cp_args, export_args;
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
  bool check_all = false;
  check->add_flag("--all", check_all);
  CLI::App* show = command("show", show_args);
  show->add_option("--color", colour)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  bool small = false;
  show->add_flag("--small", small);
  CLI::App* edit = command("edit", edit_args);
  CLI::Option* recover_flag = edit->add_flag("--recover{}", recover);
  edit->add_flag("--discard", discard);
  edit->add_flag("--no-mouse", no_mouse);
  edit->add_option("--color", colour)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::App* rm = command("rm", rm_args);
  CLI::App* rename = command("rename", rename_args);
  CLI::App* mv = command("mv", mv_args);
  CLI::App* cp = command("cp", cp_args);
  CLI::App* export_ = command("export", export_args);
  bool export_all = false;
  std::string export_scale;
  export_->add_flag("--all", export_all);
  CLI::Option* scale_given =
      export_->add_option("--scale", export_scale)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  PlayCommand play;
  play_command_add(app, play, help);

  // Every word after the first "--" is a word of the command, whatever it looks like. The
  // parser would hand the words after it back to the program's own options once the command has
  // all the words it must have (`rename 1 -- -x`), so they are kept from it and added after the
  // words it found.
  const auto mark = std::find(args.begin(), args.end(), std::string("--"));
  const std::vector<std::string> after_mark(mark == args.end() ? mark : mark + 1, args.end());
  std::vector<std::string> reversed(std::make_reverse_iterator(mark), args.rend());
  // A fault the parser finds is said in Chinese too when --classic is among the options.
  if (std::find(args.begin(), mark, std::string("--classic")) != mark) catalog::use(catalog::Language::Chinese);
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    return usage_error(tr("选项缺少它的值"));
  } catch (const CLI::ParseError& e) {
    return usage_error(trf("命令行有误：{1}", {e.what()}));
  }
  // The specified program speaks only Chinese, its help and its faults too.
  classic = classic || classic_env;
  if (classic) catalog::use(catalog::Language::Chinese);
  if (help) {
    text_out::put(Stream::out, usage_text());
    return text_out::finish() ? 0 : 2;
  }
  if (version) {
    text_out::put(Stream::out, std::string("quarvelo ") + QUARVELO_VERSION + "\n");
    return text_out::finish() ? 0 : 2;
  }
  if (!after_mark.empty()) {
    const std::pair<CLI::App*, std::vector<std::string>*> words_of[] = {
        {list, &list_args}, {check, &check_args}, {show, &show_args}, {edit, &edit_args}, {rm, &rm_args},
        {rename, &rename_args}, {mv, &mv_args}, {cp, &cp_args}, {export_, &export_args}, {play.sub, &play.args}};
    const auto given = std::find_if(std::begin(words_of), std::end(words_of),
                                    [](const auto& c) { return c.first->parsed(); });
    if (given == std::end(words_of)) return usage_error(trf("未知的命令：{1}", {text_out::arg_text(after_mark.front())}));
    given->second->insert(given->second->end(), after_mark.begin(), after_mark.end());
  }
  for (CLI::App* a : {&app, list, check, show, edit, rm, rename, mv, cp, export_, play.sub}) {
    std::vector<std::string> extra = a->remaining();
    // The parser keeps the "--" that ended the options among what it did not take.
    extra.erase(std::remove(extra.begin(), extra.end(), "--"), extra.end());
    if (extra.empty()) continue;
    const std::string& word = extra.front();
    if (a == &app && !word.empty() && word[0] != '-') return usage_error(trf("未知的命令：{1}", {text_out::arg_text(word)}));
    return usage_error(trf("未知的选项：{1}", {text_out::arg_text(word)}));
  }
  if (colour != "never" && colour != "always" && colour != "auto")
    return usage_error(trf("--color 只能是 never、always 或 auto，而不是 {1}", {text_out::arg_text(colour)}));
  WorkbenchOptions bench;
  bench.mouse = !no_mouse;
  bench.colours = colour == "never" ? ColourMode::never : colour == "always" ? ColourMode::always : ColourMode::automatic;
  auto file_of = [](const std::vector<std::string>& a) { return a.empty() ? std::string("map.txt") : a[0]; };
  if (list->parsed()) {
    if (list_args.size() > 1) return usage_error(tr("list 只要一个 FILE"));
    return run_list(file_of(list_args));
  }
  if (check->parsed()) {
    if (check_args.size() > 1) return usage_error(tr("check 只要一个 FILE"));
    return run_check(file_of(check_args), check_all);
  }
  if (show->parsed()) {
    if (show_args.empty()) return usage_error(tr("show 需要 LEVEL（关卡编号或关卡名）"));
    if (show_args.size() > 2) return usage_error(tr("show 只要 FILE 和 LEVEL"));
    return show_args.size() == 2 ? run_show(show_args[0], show_args[1], colour, small)
                                 : run_show("map.txt", show_args[0], colour, small);
  }
  if (rm->parsed()) return run_rm(rm_args);
  if (rename->parsed()) return run_rename(rename_args);
  if (mv->parsed()) return run_mv(mv_args);
  if (cp->parsed()) return run_cp(cp_args);
  if (export_->parsed()) {
    return run_export(export_args, export_all,
                      scale_given->count() > 0 ? std::optional<std::string>(export_scale) : std::nullopt);
  }
  if (play_command_parsed(play)) return play_command_run(play, bench.colours);
  if (edit->parsed()) {
    if (edit_args.size() > 2) return usage_error(tr("edit 只要 FILE 和 LEVEL"));
    return run_edit(edit_args, recover_flag->count() > 0, recover, discard, classic, bench);
  }
  return run_editor_program(classic, bench);
}
