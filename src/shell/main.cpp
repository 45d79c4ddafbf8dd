// The process entry: command-line options, then the program on this machine's console.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/platform.h"
#include "editor/additions.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "用法: quarvelo [--help | --version]\n"
    "\n"
    "双人坦克游戏的关卡编辑器。在终端中运行，终端至少 176 列 × 44 行。\n"
    "\n"
    "菜单:  w/s 或 上/下 方向键 选择，j 或 回车 确定\n"
    "编辑:  w/a/s/d 移动光标，左/右 方向键 切换模块，j 放置，k 删除，p 完成\n"
    "文件:  title.txt  启动画面（当前目录，缺失时使用内置画面）\n"
    "       map.txt    保存的关卡，追加写入（当前目录）\n";

}  // namespace

int main(int argc, char** argv) {
  const char* env_classic = std::getenv("QUARVELO_CLASSIC");
  // Classic mode needs --classic as the sole argument, or no arguments at all and QUARVELO_CLASSIC
  // set to exactly "1". Once an argument is given, the variable has no say.
  const bool classic = (argc == 2 && std::strcmp(argv[1], "--classic") == 0) ||
                       (argc == 1 && env_classic != nullptr && std::strcmp(env_classic, "1") == 0);
  // An option counts only when it stands alone: "--help extra" has argc 3, so it falls through to
  // the usage on standard error and status 2.
  if (argc > 1 && !classic) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("quarvelo %s\n", QUARVELO_VERSION);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Done before the console starts and run_program enters the menu; classic mode goes without it.
  if (!classic) additions_install();
  return con::run_on_platform(run_program);
}
