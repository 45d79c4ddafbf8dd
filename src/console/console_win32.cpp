// The Windows console's own calls behind the back end's ConsoleApi (win_console.h), the
// console's handler of Ctrl-C and of the window's closing, and the program's start on it. The
// only code that calls the console; what to call when is decided in win_console.cpp.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/utf16.h"
#include "console/win_console.h"

namespace con {
namespace {

// write_text and read_console cast between the two character types and pass lengths on unchanged,
// so one unit of either must be one unit of the other. Where wchar_t has 32 bits the build stops
// here.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the console takes UTF-16 text");
// Our own names for the console's values are its values.
static_assert(win::input_mode::processed == ENABLE_PROCESSED_INPUT && win::input_mode::line == ENABLE_LINE_INPUT &&
              win::input_mode::echo == ENABLE_ECHO_INPUT && win::input_mode::window == ENABLE_WINDOW_INPUT &&
              win::input_mode::mouse == ENABLE_MOUSE_INPUT && win::input_mode::insert == ENABLE_INSERT_MODE &&
              win::input_mode::quick_edit == ENABLE_QUICK_EDIT_MODE &&
              win::input_mode::extended_flags == ENABLE_EXTENDED_FLAGS);
// record_of copies the control key state bit for bit and write_input hands it back the same way,
// so no translation table exists that could absorb a difference.
static_assert(win::key_state::right_alt == RIGHT_ALT_PRESSED && win::key_state::left_alt == LEFT_ALT_PRESSED &&
              win::key_state::right_ctrl == RIGHT_CTRL_PRESSED && win::key_state::left_ctrl == LEFT_CTRL_PRESSED &&
              win::key_state::shift == SHIFT_PRESSED && win::key_state::enhanced == ENHANCED_KEY);
static_assert(win::mouse_button::left == FROM_LEFT_1ST_BUTTON_PRESSED &&
              win::mouse_button::right == RIGHTMOST_BUTTON_PRESSED &&
              win::mouse_button::middle == FROM_LEFT_2ND_BUTTON_PRESSED);
static_assert(win::mouse_flag::moved == MOUSE_MOVED && win::mouse_flag::double_click == DOUBLE_CLICK &&
              win::mouse_flag::wheeled == MOUSE_WHEELED && win::mouse_flag::hwheeled == MOUSE_HWHEELED);
static_assert(win::vk::prior == VK_PRIOR && win::vk::down == VK_DOWN && win::vk::insert == VK_INSERT &&
              win::vk::del == VK_DELETE && win::vk::f1 == VK_F1 && win::vk::f24 == VK_F24 &&
              win::vk::shift == VK_SHIFT && win::vk::capital == VK_CAPITAL && win::vk::lwin == VK_LWIN &&
              win::vk::apps == VK_APPS && win::vk::numlock == VK_NUMLOCK && win::vk::scroll == VK_SCROLL &&
              win::vk::lshift == VK_LSHIFT && win::vk::rmenu == VK_RMENU && win::vk::processkey == VK_PROCESSKEY &&
              win::vk::escape == VK_ESCAPE);

// A message on standard error: UTF-16 to a console, the system's code page to a file or pipe.
void say_error(std::string_view utf8) {
  // GetConsoleMode succeeds only on a console handle, which is how a redirected standard error is
  // told apart below.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring wide = utf8_to_utf16(utf8);
  DWORD mode = 0;
  DWORD done = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  // The length is passed explicitly, so no terminating NUL is counted or written. The first
  // conversion only measures, the second fills the buffer.
  const int len = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), len, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), len, bytes.data(), n, nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// Console coordinates are 16-bit, so both values must fit in a SHORT.
COORD coord(win::Coord c) { return COORD{static_cast<SHORT>(c.x), static_cast<SHORT>(c.y)}; }

// Gives one record for every system record, also for kinds not handled here, which keep Record's
// default type. peek_input's count therefore matches the system's queue, and take_input can remove
// exactly that many.
win::Record record_of(const INPUT_RECORD& in) {
  win::Record r;
  switch (in.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& k = in.Event.KeyEvent;
      r.type = win::Record::Type::key;
      r.key.down = k.bKeyDown != FALSE;
      // One record can stand for several presses of a held key.
      r.key.repeat = k.wRepeatCount;
      r.key.vk = k.wVirtualKeyCode;
      r.key.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
      r.key.state = k.dwControlKeyState;
      break;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD& m = in.Event.MouseEvent;
      r.type = win::Record::Type::mouse;
      r.mouse.at = {m.dwMousePosition.X, m.dwMousePosition.Y};
      // Kept whole: for wheel events the high word carries the signed wheel movement, not buttons.
      r.mouse.buttons = m.dwButtonState;
      r.mouse.state = m.dwControlKeyState;
      r.mouse.flags = m.dwEventFlags;
      break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      r.type = win::Record::Type::buffer_size;
      r.size = {in.Event.WindowBufferSizeEvent.dwSize.X, in.Event.WindowBufferSizeEvent.dwSize.Y};
      break;
    default: break;
  }
  return r;
}

// Holds one input handle and two screen buffers. Methods with a `user` flag choose the buffer
// through out(); the drawing methods without one touch only own_, so the user's screen keeps its
// content. open() must succeed first, as the other console calls use the handles it sets.
class Win32Api : public win::ConsoleApi {
 public:
  bool open() override {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // The mode serves only as a probe: if input or output is redirected to a file or pipe, the
    // call fails and open() returns false before any buffer is created.
    if (!GetConsoleMode(in_, &mode) || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return false;
    // The buffer the console shows, by a handle of its own: on some consoles (wine's) the
    // standard output handle stands for whichever buffer is active, so it would follow ours and
    // could never give the user's back.
    user_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (user_ == INVALID_HANDLE_VALUE) user_ = GetStdHandle(STD_OUTPUT_HANDLE);
    // Creating the buffer does not show it; the window changes over only with activate(false).
    own_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    return own_ != INVALID_HANDLE_VALUE;
  }

  bool input_mode(std::uint32_t& mode) override {
    // DWORD is a different type from std::uint32_t, so the value goes through a local. On failure
    // the caller's `mode` stays untouched.
    DWORD m = 0;
    if (!GetConsoleMode(in_, &m)) return false;
    mode = m;
    return true;
  }
  void set_input_mode(std::uint32_t mode) override { SetConsoleMode(in_, mode); }

  bool buffer_info(bool user, win::BufferInfo& info) override {
    CONSOLE_SCREEN_BUFFER_INFO i;
    if (!GetConsoleScreenBufferInfo(out(user), &i)) return false;
    info.size = {i.dwSize.X, i.dwSize.Y};
    info.cursor = {i.dwCursorPosition.X, i.dwCursorPosition.Y};
    // Right and bottom are inclusive: a window of 80 columns at the left edge has left 0 and right
    // 79.
    info.window = {i.srWindow.Left, i.srWindow.Top, i.srWindow.Right, i.srWindow.Bottom};
    info.attributes = i.wAttributes;
    return true;
  }
  bool cursor_info(bool user, win::CursorInfo& info) override {
    CONSOLE_CURSOR_INFO i;
    if (!GetConsoleCursorInfo(out(user), &i)) return false;
    // The size is the percentage of the cell that the cursor fills, 1 to 100.
    info.size = static_cast<int>(i.dwSize);
    info.visible = i.bVisible != FALSE;
    return true;
  }
  void set_cursor_info(bool user, const win::CursorInfo& info) override {
    const CONSOLE_CURSOR_INFO i{static_cast<DWORD>(info.size), info.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(out(user), &i);
  }
  void set_cursor_position(win::Coord at) override { SetConsoleCursorPosition(own_, coord(at)); }
  void set_buffer_size(win::Coord size) override { SetConsoleScreenBufferSize(own_, coord(size)); }
  void set_text_attribute(std::uint16_t attributes) override { SetConsoleTextAttribute(own_, attributes); }
  bool activate(bool user) override { return SetConsoleActiveScreenBuffer(out(user)) != FALSE; }
  // Writes at the buffer's cursor and moves it on. The length counts UTF-16 units, so a character
  // beyond U+FFFF counts as two.
  void write_text(bool user, std::u16string_view text) override {
    DWORD done = 0;
    WriteConsoleW(out(user), reinterpret_cast<const wchar_t*>(text.data()), static_cast<DWORD>(text.size()),
                  &done, nullptr);
  }
  // Characters and attributes are separate planes of the buffer, hence two calls. Neither moves
  // the cursor, and a run goes on into the next row: 200 cells from column 0 of an 80-column
  // buffer cover two rows and 40 cells of a third.
  void fill(win::Coord at, int count, char16_t ch, std::uint16_t attributes) override {
    DWORD done = 0;
    FillConsoleOutputCharacterW(own_, static_cast<wchar_t>(ch), static_cast<DWORD>(count), coord(at), &done);
    FillConsoleOutputAttribute(own_, attributes, static_cast<DWORD>(count), coord(at), &done);
  }
  void write_attributes(win::Coord at, const std::uint16_t* attributes, int count) override {
    DWORD done = 0;
    WriteConsoleOutputAttribute(own_, attributes, static_cast<DWORD>(count), coord(at), &done);
  }
  // Copies glyphs and colours in bands of rows through one reused cell array. `from` has inclusive
  // edges and must be at least one column wide, since the width is a divisor. With 120 columns and
  // 150 rows a band has 8000 / 120 = 66 rows, so the passes start at 0, 66 and 132 and copy 66, 66
  // and 18 rows.
  bool copy_from_user(win::Rect from, win::Coord to) override {
    const int width = from.right - from.left + 1;
    const int height = from.bottom - from.top + 1;
    // A few rows per call: the console refuses very large reads.
    const int rows_per_call = std::max(1, 8000 / width);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * rows_per_call);
    for (int top = 0; top < height; top += rows_per_call) {
      const int rows = std::min(rows_per_call, height - top);
      const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(rows)};
      SMALL_RECT read{static_cast<SHORT>(from.left), static_cast<SHORT>(from.top + top),
                      static_cast<SHORT>(from.right), static_cast<SHORT>(from.top + top + rows - 1)};
      // A failure in the first band means nothing was copied and gives false; after that, the rows
      // already copied count as success.
      if (!ReadConsoleOutputW(user_, cells.data(), size, COORD{0, 0}, &read)) return top > 0;
      // The read has set `read` to the rectangle it really delivered, so the target is sized from
      // that and not from the request.
      SMALL_RECT write{static_cast<SHORT>(to.x), static_cast<SHORT>(to.y + top),
                       static_cast<SHORT>(to.x + read.Right - read.Left),
                       static_cast<SHORT>(to.y + top + read.Bottom - read.Top)};
      WriteConsoleOutputW(own_, cells.data(), size, COORD{0, 0}, &write);
    }
    return true;
  }

  // Leaves the records in the queue and reports at most 64 a call, even for a larger `max`. A
  // failed call looks like an empty queue.
  int peek_input(win::Record* records, int max) override {
    INPUT_RECORD in[64];
    DWORD count = 0;
    if (!PeekConsoleInputW(in_, in, static_cast<DWORD>(std::min(max, 64)), &count)) return 0;
    for (DWORD i = 0; i < count; ++i) records[i] = record_of(in[i]);
    return static_cast<int>(count);
  }
  // Removes records in portions, 150 as 64, 64 and 22. ReadConsoleInputW blocks on an empty queue,
  // so `count` must not exceed what peek_input reported.
  void take_input(int count) override {
    INPUT_RECORD in[64];
    while (count > 0) {
      DWORD got = 0;
      if (!ReadConsoleInputW(in_, in, static_cast<DWORD>(std::min(count, 64)), &got) || got == 0) return;
      count -= static_cast<int>(got);
    }
  }
  // Puts key records behind whatever input already waits; records of other types are skipped.
  // Fields not set here, such as the scan code, stay zero.
  void write_input(const std::vector<win::Record>& records) override {
    std::vector<INPUT_RECORD> in;
    for (const win::Record& r : records) {
      if (r.type != win::Record::Type::key) continue;
      INPUT_RECORD k{};
      k.EventType = KEY_EVENT;
      k.Event.KeyEvent.bKeyDown = r.key.down ? TRUE : FALSE;
      k.Event.KeyEvent.wRepeatCount = static_cast<WORD>(r.key.repeat);
      k.Event.KeyEvent.wVirtualKeyCode = r.key.vk;
      k.Event.KeyEvent.uChar.UnicodeChar = static_cast<wchar_t>(r.key.ch);
      k.Event.KeyEvent.dwControlKeyState = r.key.state;
      in.push_back(k);
    }
    DWORD written = 0;
    if (!in.empty()) WriteConsoleInputW(in_, in.data(), static_cast<DWORD>(in.size()), &written);
  }
  // A negative time waits without limit. True means that some unread record is there, not
  // necessarily a key, and nothing is removed; a failed wait gives false like a timeout.
  bool wait_input(int ms) override {
    return WaitForSingleObject(in_, ms < 0 ? INFINITE : static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
  }
  // Returns at most 256 units, so with line input on, a longer line arrives over several calls,
  // and its line end is part of the text.
  bool read_console(std::u16string& text) override {
    wchar_t chunk[256];
    DWORD got = 0;
    if (!ReadConsoleW(in_, chunk, 256, &got, nullptr)) return false;
    text.assign(reinterpret_cast<const char16_t*>(chunk), got);
    return true;
  }
  // The bytes depend on the console's input code page: é is the single byte 0x82 in code page 437
  // but 0xC3 0xA9 in UTF-8. ASCII skips the conversion, and a failed one gives a question mark.
  std::string input_bytes(char16_t ch) override {
    if (ch < 0x80) return std::string(1, static_cast<char>(ch));
    const wchar_t wide = static_cast<wchar_t>(ch);
    char bytes[8];
    const int n = WideCharToMultiByte(GetConsoleCP(), 0, &wide, 1, bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string("?");
  }
  void sleep(int ms) override { Sleep(static_cast<DWORD>(ms)); }

 private:
  HANDLE out(bool user) const { return user ? user_ : own_; }

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE user_ = INVALID_HANDLE_VALUE;  // the buffer the console showed when we started
  HANDLE own_ = INVALID_HANDLE_VALUE;   // the program's own buffer
};

// At namespace scope because the system calls on_console_event without any context argument.
// the_api comes first, as the_console is built on it and objects in one source file are
// constructed in order of definition.
Win32Api the_api;
win::WinConsole the_console(the_api);

// The system runs this on a thread of its own, so the program's thread may be in the middle of a
// console call meanwhile.
BOOL WINAPI on_console_event(DWORD event) {
  // Ctrl-C, Ctrl-Break and the closing of the window: the console is given back first, then
  // the system's own handler ends the process as it always does.
  (void)event;
  the_console.restore();
  con::run_ending_hook(false);
  // FALSE passes the event on to the next handler; TRUE would mark it as handled, and Ctrl-C would
  // then not end the process.
  return FALSE;
}

}  // namespace

int run_on_platform(const std::function<int()>& program) {
  // Registered before the console is taken over, so that there is no moment with the program's
  // buffer showing and no handler to give the user's back.
  SetConsoleCtrlHandler(on_console_event, TRUE);
  return win::run_console(the_console, program, say_error);
}

}  // namespace con
