// The Windows console back end: the program draws in a screen buffer of its own, started as a
// copy of the user's window, so the user's buffer comes back as it was (with the last screen
// written into it on quitting); keys come through the C runtime's _kbhit/_getch, text goes out
// through WriteConsoleW in the buffer's own attributes and colours are set on the cells after
// it, prompts use the console's own echoed line input. The only code that knows there is a
// Windows console.
#include <conio.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/cell_runs.h"
#include "console/getch_keys.h"
#include "console/platform.h"
#include "console/presenter.h"
#include "console/utf16.h"

namespace con {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the console takes UTF-16 text");

std::string utf16_to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), len, out.data(), n, nullptr, nullptr);
  return out;
}

// A message on standard error: UTF-16 to a console, the system's code page to a file or pipe.
void say_error(std::string_view utf8) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring wide = utf8_to_utf16(utf8);
  DWORD mode = 0;
  DWORD done = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  const int len = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), len, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), len, bytes.data(), n, nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// A key-down record that every C runtime's _getch turns into bytes: one with a character, or
// one of the keys without a character that it delivers as a prefix byte and a code byte: the
// arrows, Insert, Delete, Home, End and the page keys. Others without a character (the function
// keys, the keypad's 5, the modifiers alone) come as such a pair from some runtimes and from
// others (wine's) not at all, and would keep _getch waiting; as a pair they are dropped anyway.
bool is_key_press(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  if (record.Event.KeyEvent.uChar.UnicodeChar != 0) return true;
  const WORD vk = record.Event.KeyEvent.wVirtualKeyCode;
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

bool all_blank(const Cell* row, int width) {
  return std::all_of(row, row + width, [](const Cell& cell) { return cell == Cell{}; });
}

bool any_coloured(const Cell* row, int width) {
  return std::any_of(row, row + width, [](const Cell& cell) { return cell.colour != Colour::normal; });
}

// The console attribute of a colour: its foreground bits over the buffer's own background.
WORD attribute_of(Colour colour, WORD normal) {
  const int n = static_cast<int>(colour);
  if (n == 0) return normal;
  WORD fg = 0;
  if (n & 1) fg |= FOREGROUND_RED;
  if (n & 2) fg |= FOREGROUND_GREEN;
  if (n & 4) fg |= FOREGROUND_BLUE;
  if (n >= 8) fg |= FOREGROUND_INTENSITY;
  return static_cast<WORD>((normal & 0x00F0) | fg);
}

class Win32Console : public Backend {
 public:
  // Takes the console over: false, with nothing changed, when input or output is not one.
  bool open();
  // Gives the user's screen buffer and input mode back; safe to call twice and from the
  // control handler's thread.
  void restore();
  // The program has quit: its last screen goes into the user's buffer as ordinary output, so
  // it stays in view once that buffer is back, and the shell's prompt comes below it.
  void leave(const Screen& screen);

  void present(const Screen& screen, bool hide_cursor) override;
  bool key_waiting() override;
  int read_key() override;
  void wait_idle() override;
  void wait_idle_for(int ms) override;
  void pause(int ms) override { Sleep(static_cast<DWORD>(ms)); }
  bool read_line(std::string& line) override;
  void echoed(const Screen& screen) override;
  void preset_line(const std::string& utf8) override { preset_ = utf8; }
  bool take_dropped_key() override;
  bool has_colours() const override { return true; }

 private:
  Cell& shown(int row, int col) {
    return shown_[static_cast<std::size_t>(row) * Screen::kCols + col];
  }
  GlyphAdvance measure_advance();
  void fit_buffer(COORD size);
  void copy_user_screen(const CONSOLE_SCREEN_BUFFER_INFO& user);
  void blank_corner(const Screen& screen);
  bool follow_buffer_size();
  void clear_buffer();
  void move_cursor(int col, int row);
  bool record_key_waits();

  std::string preset_;  // the next line's text, typed in advance
  int dropped_ = 0;     // keys without a character taken and not told of yet
  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE user_out_ = INVALID_HANDLE_VALUE;  // the buffer the console showed when we started
  HANDLE out_ = INVALID_HANDLE_VALUE;       // the program's own buffer
  DWORD in_mode_ = 0;
  CONSOLE_CURSOR_INFO user_cursor_{25, TRUE};  // the user's cursor, given back with the buffer
  std::atomic<bool> taken_{false};
  WORD attributes_ = 0;
  GlyphAdvance advance_;
  int cols_ = 0, rows_ = 0;        // the part of the buffer that model cells go to
  std::vector<Cell> shown_;        // what the buffer shows, cell by cell; kUnwritten where it
                                   // still shows the user's screen
  std::vector<WORD> row_attributes_ = std::vector<WORD>(Screen::kCols);  // one row's, being written
  bool compare_all_ = true;        // rows may differ that the screen's dirty flags miss
  bool hide_wanted_ = false;       // the program hides the cursor
  int cursor_col_ = -1, cursor_row_ = -1;  // -1 where the console's cursor is not known
  GetchKeys keys_;                 // the key bytes of the last key taken from _getch
};

Win32Console the_console;

BOOL WINAPI on_console_event(DWORD event) {
  // Ctrl-C, Ctrl-Break and the closing of the window: the console is given back first, then
  // the system's own handler ends the process as it always does.
  (void)event;
  the_console.restore();
  con::run_ending_hook(false);
  return FALSE;
}

bool Win32Console::open() {
  in_ = GetStdHandle(STD_INPUT_HANDLE);
  DWORD out_mode = 0;
  if (!GetConsoleMode(in_, &in_mode_) || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &out_mode))
    return false;
  // The buffer the console shows, by a handle of its own: on some consoles (wine's) the
  // standard output handle stands for whichever buffer is active, so it would follow ours and
  // could never give the user's back.
  user_out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  if (user_out_ == INVALID_HANDLE_VALUE) user_out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(user_out_, &info)) return false;
  GetConsoleCursorInfo(user_out_, &user_cursor_);
  out_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (out_ == INVALID_HANDLE_VALUE) return false;
  // The program sees the geometry of the buffer it was started in, made as large as the
  // screens need where it is smaller (the console scrolls a buffer larger than its window).
  fit_buffer(info.dwSize);
  attributes_ = info.wAttributes;
  SetConsoleTextAttribute(out_, attributes_);
  shown_.assign(static_cast<std::size_t>(Screen::kRows) * Screen::kCols, Cell{});
  // Measured in the buffer before it is shown, so the user never sees the test glyphs.
  advance_ = measure_advance();
  follow_buffer_size();
  clear_buffer();
  copy_user_screen(info);
  if (!SetConsoleActiveScreenBuffer(out_)) {
    CloseHandle(out_);
    return false;
  }
  taken_ = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  // Some consoles (wine's) only start reading the keyboard once the program has looked at its
  // input; one look is harmless everywhere else.
  INPUT_RECORD record;
  DWORD count = 0;
  PeekConsoleInputW(in_, &record, 1, &count);
  return true;
}

// The program's buffer starts as what the user's window shows, so the first screens are drawn
// over it and the cells they leave alone keep it until the first clear. Where it cannot be
// read, the buffer stays blank.
void Win32Console::copy_user_screen(const CONSOLE_SCREEN_BUFFER_INFO& user) {
  const SMALL_RECT& window = user.srWindow;
  const int width = std::min(window.Right - window.Left + 1, cols_);
  const int height = std::min(window.Bottom - window.Top + 1, rows_);
  if (width <= 0 || height <= 0) return;
  // A few rows per call: the console refuses very large reads.
  const int rows_per_call = std::max(1, 8000 / width);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * rows_per_call);
  for (int top = 0; top < height; top += rows_per_call) {
    const int rows = std::min(rows_per_call, height - top);
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(rows)};
    SMALL_RECT from{window.Left, static_cast<SHORT>(window.Top + top),
                    static_cast<SHORT>(window.Left + width - 1),
                    static_cast<SHORT>(window.Top + top + rows - 1)};
    if (!ReadConsoleOutputW(user_out_, cells.data(), size, COORD{0, 0}, &from)) break;
    SMALL_RECT to{0, static_cast<SHORT>(top), static_cast<SHORT>(from.Right - from.Left),
                  static_cast<SHORT>(top + from.Bottom - from.Top)};
    WriteConsoleOutputW(out_, cells.data(), size, COORD{0, 0}, &to);
    for (int row = top; row <= to.Bottom; ++row)
      std::fill_n(&shown(row, 0), to.Right + 1, kUnwritten);
  }
}

void Win32Console::leave(const Screen& screen) {
  if (!taken_) return;
  int last = -1;
  for (int row = rows_ - 1; row >= 0 && last < 0; --row)
    if (!row_text(&screen.at(row, 0), cols_, advance_).empty()) last = row;
  if (last < 0) return;
  std::u16string text;
  // The output starts on a line of its own.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(user_out_, &info) && info.dwCursorPosition.X != 0) text += u"\r\n";
  for (int row = 0; row <= last; ++row) {
    text += row_text(&screen.at(row, 0), cols_, advance_);
    text += u"\r\n";
  }
  DWORD done = 0;
  WriteConsoleW(user_out_, reinterpret_cast<const wchar_t*>(text.data()),
                static_cast<DWORD>(text.size()), &done, nullptr);
}

void Win32Console::restore() {
  if (!taken_.exchange(false)) return;
  SetConsoleActiveScreenBuffer(user_out_);
  // Said again, not only left alone in the user's buffer: a console that draws on a terminal
  // (wine's) keeps one cursor for all buffers, and it is still hidden from ours.
  SetConsoleCursorInfo(user_out_, &user_cursor_);
  SetConsoleMode(in_, in_mode_);
}

// How far the console moves the cursor for each kind of non-ASCII glyph: consoles differ (a
// CJK font draws ■ two columns wide, most others one), and only the console itself knows.
GlyphAdvance Win32Console::measure_advance() {
  auto advance_of = [&](const wchar_t* glyph) {
    SetConsoleCursorPosition(out_, COORD{0, 0});
    DWORD done = 0;
    WriteConsoleW(out_, glyph, 1, &done, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return 2;
    return info.dwCursorPosition.X == 1 ? 1 : 2;
  };
  GlyphAdvance advance;
  advance.wide = advance_of(L"\u7530");  // 田
  advance.other = advance_of(L"\u25A0");  // ■
  return advance;
}

void Win32Console::fit_buffer(COORD size) {
  size.X = std::max<SHORT>(size.X, Presenter::kMinCols);
  size.Y = std::max<SHORT>(size.Y, Presenter::kMinRows);
  SetConsoleScreenBufferSize(out_, size);
}

// Takes the buffer's current size; true when it changed, and then the buffer has been cleared
// and everything will be drawn again.
bool Win32Console::follow_buffer_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
  if (info.dwSize.X < Presenter::kMinCols || info.dwSize.Y < Presenter::kMinRows) {
    // A window made narrower can take the buffer with it (a console that rewraps its lines).
    fit_buffer(info.dwSize);
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
  }
  const int cols = std::min<int>(info.dwSize.X, Screen::kCols);
  const int rows = std::min<int>(info.dwSize.Y, Screen::kRows);
  if (cols == cols_ && rows == rows_) return false;
  cols_ = cols;
  rows_ = rows;
  clear_buffer();
  return true;
}

void Win32Console::clear_buffer() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out_, &info)) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out_, attributes_, cells, COORD{0, 0}, &done);
  }
  std::fill(shown_.begin(), shown_.end(), Cell{});
  compare_all_ = true;
  move_cursor(0, 0);
}

void Win32Console::move_cursor(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(col), static_cast<SHORT>(row)});
  cursor_col_ = col;
  cursor_row_ = row;
}

void Win32Console::present(const Screen& screen, bool hide_cursor) {
  // Once the program hides the cursor, every present hides it again first: another program
  // sharing the console may have shown it meanwhile. It is one call that draws nothing, so
  // the idle passes, which present once before they wait, pay nothing for it.
  if (hide_cursor) hide_wanted_ = true;
  if (hide_wanted_) {
    const CONSOLE_CURSOR_INFO hidden{1, FALSE};
    SetConsoleCursorInfo(out_, &hidden);
  }
  follow_buffer_size();
  for (int row = 0; row < rows_; ++row) {
    if (!compare_all_ && !screen.row_dirty(row)) continue;
    // The bottom-right cell is never written: the console would scroll the whole buffer.
    const int width = row == rows_ - 1 ? cols_ - 1 : cols_;
    if (row == rows_ - 1) blank_corner(screen);
    if (all_blank(&screen.at(row, 0), width)) {
      // A row that is all blank now (after a clear, mostly) is blanked in one call; colours
      // too, for the cells that still showed the user's screen.
      if (!all_blank(&shown(row, 0), width)) {
        DWORD done = 0;
        const COORD start{0, static_cast<SHORT>(row)};
        FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(width), start, &done);
        FillConsoleOutputAttribute(out_, attributes_, static_cast<DWORD>(width), start, &done);
        std::fill_n(&shown(row, 0), width, Cell{});
      }
      continue;
    }
    const std::vector<CellRun> runs =
        changed_runs(&screen.at(row, 0), &shown(row, 0), width, advance_);
    for (const CellRun& run : runs) {
      move_cursor(run.col, row);
      DWORD done = 0;
      WriteConsoleW(out_, reinterpret_cast<const wchar_t*>(run.text.data()),
                    static_cast<DWORD>(run.text.size()), &done, nullptr);
      cursor_col_ = -1;
    }
    // The text went out in the buffer's attributes; a row that has or had colours gets the
    // attributes of all its written cells (the others keep the user's).
    if (!runs.empty() && (any_coloured(&screen.at(row, 0), width) || any_coloured(&shown(row, 0), width))) {
      for (int col = 0; col < width;) {
        if (screen.at(row, col) == kUnwritten) {
          ++col;
          continue;
        }
        const int from = col;
        for (; col < width && screen.at(row, col) != kUnwritten; ++col)
          row_attributes_[col] = attribute_of(screen.at(row, col).colour, attributes_);
        DWORD done = 0;
        WriteConsoleOutputAttribute(out_, &row_attributes_[from], static_cast<DWORD>(col - from),
                                    COORD{static_cast<SHORT>(from), static_cast<SHORT>(row)}, &done);
      }
    }
    // Cells the program never wrote still show what the user's buffer showed.
    for (int col = 0; col < width; ++col)
      if (screen.at(row, col) != kUnwritten) shown(row, col) = screen.at(row, col);
  }
  compare_all_ = false;
  move_cursor(std::min(screen.col(), cols_ - 1), std::min(screen.row(), rows_ - 1));
}

// The bottom-right cell, which no write reaches, may still show a character of the user's
// screen; once the program has put something there (a clear does), it is blanked by a fill,
// which never scrolls.
void Win32Console::blank_corner(const Screen& screen) {
  const int row = rows_ - 1, col = cols_ - 1;
  if (shown(row, col) != kUnwritten || screen.at(row, col) == kUnwritten) return;
  DWORD done = 0;
  const COORD corner{static_cast<SHORT>(col), static_cast<SHORT>(row)};
  FillConsoleOutputCharacterW(out_, L' ', 1, corner, &done);
  FillConsoleOutputAttribute(out_, attributes_, 1, corner, &done);
  shown(row, col) = Cell{};
}

// Takes whole keys from the C runtime until one gives the program bytes: an arrow's prefix
// and code byte are taken together, and a key that gives nothing (Delete, a function key) is
// gone before any pass sees a byte of it.
bool Win32Console::key_waiting() {
  while (!keys_.ready()) {
    if (!_kbhit() && !record_key_waits()) return false;
    keys_.feed(_getch());
    if (keys_.needs_code()) keys_.feed(_getch());
  }
  return true;
}

bool Win32Console::take_dropped_key() {
  if (!keys_.ready()) key_waiting();
  dropped_ += keys_.take_dropped();
  if (dropped_ == 0 || keys_.ready()) return false;
  --dropped_;
  return true;
}

int Win32Console::read_key() {
  while (!key_waiting()) WaitForSingleObject(in_, INFINITE);
  return keys_.next();
}

// _kbhit does not see every key press on every console (wine's misses the keys without a
// character), so the waiting records are looked at as well. The records in front that no key
// read would deliver (key releases, modifier presses, function keys, mouse and focus events)
// are removed on the way: they would wake the idle wait again and again.
bool Win32Console::record_key_waits() {
  for (;;) {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!PeekConsoleInputW(in_, records, 64, &count) || count == 0) return false;
    DWORD leading = 0;
    while (leading < count && !is_key_press(records[leading])) ++leading;
    if (leading < count) {
      if (leading > 0) ReadConsoleInputW(in_, records, leading, &count);
      return true;
    }
    ReadConsoleInputW(in_, records, count, &count);
  }
}

void Win32Console::wait_idle() {
  if (key_waiting()) return;
  WaitForSingleObject(in_, INFINITE);
}

void Win32Console::wait_idle_for(int ms) {
  if (key_waiting()) return;
  WaitForSingleObject(in_, static_cast<DWORD>(ms < 0 ? 0 : ms));
}

bool Win32Console::read_line(std::string& line) {
  DWORD mode = 0;
  GetConsoleMode(in_, &mode);
  SetConsoleMode(in_, (mode & (ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS)) |
                          ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  // A preset text is put in the console's input as typed keys (after any typed before), so the
  // console's own line editing echoes and edits it.
  if (!preset_.empty()) {
    const std::wstring typed = utf8_to_utf16(preset_);
    std::vector<INPUT_RECORD> keys;
    for (wchar_t ch : typed) {
      INPUT_RECORD r{};
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent.bKeyDown = TRUE;
      r.Event.KeyEvent.wRepeatCount = 1;
      r.Event.KeyEvent.uChar.UnicodeChar = ch;
      keys.push_back(r);
      r.Event.KeyEvent.bKeyDown = FALSE;
      keys.push_back(r);
    }
    DWORD written = 0;
    if (!keys.empty()) WriteConsoleInputW(in_, keys.data(), static_cast<DWORD>(keys.size()), &written);
    preset_.clear();
  }
  std::wstring text;
  bool ok = true;
  while (text.empty() || text.back() != L'\n') {
    wchar_t chunk[256];
    DWORD got = 0;
    if (!ReadConsoleW(in_, chunk, 256, &got, nullptr) || got == 0) {
      ok = false;
      break;
    }
    text.append(chunk, got);
  }
  SetConsoleMode(in_, mode);
  cursor_col_ = cursor_row_ = -1;  // the echo moved it
  // Ctrl-Z at the start of a line is the console's end of input.
  if (!ok || (!text.empty() && text.front() == L'\x1A')) return false;
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  line = utf16_to_utf8(text);
  return true;
}

void Win32Console::echoed(const Screen& screen) {
  // The console drew the echo itself; the model now holds the same text.
  for (int row = 0; row < rows_; ++row)
    for (int col = 0; col < cols_; ++col)
      if (screen.at(row, col) != kUnwritten) shown(row, col) = screen.at(row, col);
}

}  // namespace

int run_on_platform(const std::function<int()>& program) {
  if (!the_console.open()) {
    say_error("quarvelo: 需要在 Windows 控制台中运行（标准输入和标准输出都必须是控制台）\n");
    return 2;
  }
  set_backend(&the_console);
  start_over_shown_screen();
  int status = 1;
  try {
    status = program();
    the_console.leave(screen());
  } catch (const std::exception& e) {
    the_console.restore();
    say_error(std::string("quarvelo: 内部错误: ") + e.what() + "\n");
  }
  the_console.restore();
  set_backend(nullptr);
  return status;
}

}  // namespace con
