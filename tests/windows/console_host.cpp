// A stand-in for the user's shell in the wine smoke test: it fills its console with lines of
// its own, runs the program in the same console and waits for it (outliving a Ctrl-C, as a
// shell does), writes one more line, then saves what its screen buffer holds, from the first
// line to the cursor's, as UTF-8 lines without trailing blanks: the user's buffer as the
// console keeps it after the program, rather than the terminal's drawing of it.
// Usage: console_host.exe OUT-FILE PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HANDLE out = INVALID_HANDLE_VALUE;

void say(const std::wstring& text) {
  DWORD done = 0;
  WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

std::string utf8(const std::wstring& text) {
  const int len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), len, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), len, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// Ctrl-C and Ctrl-Break are the program's to handle: the host goes on.
BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: console_host OUT-FILE PROGRAM\n", stderr);
    return 2;
  }
  out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    std::fputs("console_host: no console\n", stderr);
    return 1;
  }
  SetConsoleCtrlHandler(keep_running, TRUE);
  for (int i = 1; i <= 30; ++i) say(L"host " + std::to_wstring(i) + L" " + std::wstring(150, L'x') + L"\r\n");
  say(L"host> ");

  std::string command = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fputs("console_host: the program did not start\n", stderr);
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  say(L"host: status " + std::to_wstring(status) + L"\r\n");

  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return 1;
  const int width = info.dwSize.X;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width));
  std::string text;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    SMALL_RECT from{0, row, static_cast<SHORT>(width - 1), row};
    if (!ReadConsoleOutputW(out, cells.data(), COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &from))
      return 1;
    std::wstring line;
    for (const CHAR_INFO& cell : cells)
      if (!(cell.Attributes & COMMON_LVB_TRAILING_BYTE)) line += cell.Char.UnicodeChar;
    while (!line.empty() && line.back() == L' ') line.pop_back();
    text += utf8(line) + "\n";
  }
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  std::fwrite(text.data(), 1, text.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}
