// The process entry: the words of the command line go to the command line's parser. Windows
// hands them over in UTF-16 (wmain), whatever the code page, and they go on as UTF-8.
#include <string>
#include <vector>

#include "shell/cli.h"

#ifdef _WIN32
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), n, nullptr, nullptr);
    args.push_back(arg);
  }
  return cli_main(args);
}
#else
int main(int argc, char** argv) { return cli_main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
