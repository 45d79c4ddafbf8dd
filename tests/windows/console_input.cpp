// Input records for the program from outside, in the wine tests: wine's console makes no mouse
// records of a terminal's mouse reports and sends each key's release right after its press, so
// a test has them written into the console's input instead. It gives its console a buffer of
// 9001 lines behind the window (as Windows' consoles have; FOLDER\buffer.txt then holds the
// buffer's columns and lines and the window's), runs the program in the same
// console, and while it runs writes the records of every file FOLDER\1.txt, FOLDER\2.txt, … as
// it appears (then deletes it), one record a line:
//   mouse X Y BUTTONS FLAGS     a mouse record (numbers in hex; the wheel's turn in BUTTONS' high word)
//   key VK CHAR DOWN [STATE]    a key record (VK, CHAR and STATE in hex; DOWN 1 or 0)
//   window LEFT TOP RIGHT BOTTOM  no record: the shown buffer's window set so, as a user moves
//                               or resizes it (numbers in decimal)
// Once the program has ended, FOLDER\modes.txt gets the console's input mode before the program
// and after it, and the program's exit status. Ctrl-C is the program's to handle: this goes on.
// Usage: console_input.exe FOLDER PROGRAM [ARGUMENTS]
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

std::vector<INPUT_RECORD> records_of(std::istream& lines) {
  std::vector<INPUT_RECORD> records;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind >> std::hex;
    INPUT_RECORD r{};
    if (kind == "mouse") {
      unsigned x = 0, y = 0, buttons = 0, flags = 0;
      words >> x >> y >> buttons >> flags;
      r.EventType = MOUSE_EVENT;
      r.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
      r.Event.MouseEvent.dwButtonState = buttons;
      r.Event.MouseEvent.dwEventFlags = flags;
    } else if (kind == "key") {
      unsigned vk = 0, ch = 0, down = 0, state = 0;
      words >> vk >> ch >> down >> state;
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent.bKeyDown = down != 0;
      r.Event.KeyEvent.wRepeatCount = 1;
      r.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(vk);
      r.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(ch);
      r.Event.KeyEvent.dwControlKeyState = state;
    } else if (kind == "window") {
      // Not a record: the window of the buffer the console shows moved or resized, as a user
      // does it.
      int left = 0, top = 0, right = 0, bottom = 0;
      words >> std::dec >> left >> top >> right >> bottom;
      HANDLE shown = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
      const SMALL_RECT window{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                              static_cast<SHORT>(bottom)};
      if (!SetConsoleWindowInfo(shown, TRUE, &window)) std::fputs("console_input: the window stays\n", stderr);
      CloseHandle(shown);
      continue;
    } else {
      continue;
    }
    records.push_back(r);
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: console_input FOLDER PROGRAM [ARGUMENTS]\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) {
    std::fputs("console_input: no console\n", stderr);
    return 1;
  }
  SetConsoleCtrlHandler(keep_running, TRUE);
  SetConsoleScreenBufferSize(out, COORD{info.dwSize.X, 9001});
  if (GetConsoleScreenBufferInfo(out, &info)) {
    std::ofstream buffer(folder + "\\buffer.txt");
    buffer << info.dwSize.X << " " << info.dwSize.Y << " " << info.srWindow.Right - info.srWindow.Left + 1 << " "
           << info.srWindow.Bottom - info.srWindow.Top + 1 << "\n";
  }
  DWORD before = 0;
  GetConsoleMode(in, &before);

  std::string command;
  for (int i = 2; i < argc; ++i) command += std::string(i > 2 ? " " : "") + "\"" + argv[i] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fputs("console_input: the program did not start\n", stderr);
    return 1;
  }
  for (int next = 1; WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT;) {
    const std::string path = folder + "\\" + std::to_string(next) + ".txt";
    std::ifstream file(path);
    if (!file) continue;
    const std::vector<INPUT_RECORD> records = records_of(file);
    file.close();
    DWORD written = 0;
    if (!records.empty()) WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written);
    DeleteFileA(path.c_str());
    ++next;
  }
  DWORD status = 0, after = 0;
  GetExitCodeProcess(process.hProcess, &status);
  GetConsoleMode(in, &after);
  std::ofstream modes(folder + "\\modes.txt");
  modes << std::hex << before << " " << after << " " << std::dec << status << "\n";
  return 0;
}
