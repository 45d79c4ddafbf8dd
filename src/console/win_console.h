// The Windows console back end, written against a small interface of our own (ConsoleApi) that
// stands for the few console calls it makes: the real one (console_win32.cpp) calls the system,
// tests a fake. So what the back end decides, the picture's place and size in the visible
// window, the input records turned into keys, mouse and key events, the console modes given
// back, is portable code tested on every build.
//
// The program draws in a screen buffer of its own, started as a copy of the user's window, so
// the user's buffer comes back as it was (with the last screen written into it on quitting). It
// lays out for the buffer's visible window and draws at the window's top-left corner. Input
// comes as console input records: key presses give the key bytes the C runtime's _getch would
// (arrows as 0xE0 and a code byte, the other keys without a character dropped), and, asked
// for, key presses, repeats and releases as key events; mouse records give mouse events.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/backend.h"
#include "console/cell_runs.h"
#include "console/getch_keys.h"

namespace con::win {

// The console's own values for what is used here.
namespace input_mode {
inline constexpr std::uint32_t processed = 0x0001;
inline constexpr std::uint32_t line = 0x0002;
inline constexpr std::uint32_t echo = 0x0004;
inline constexpr std::uint32_t window = 0x0008;
inline constexpr std::uint32_t mouse = 0x0010;
inline constexpr std::uint32_t insert = 0x0020;
inline constexpr std::uint32_t quick_edit = 0x0040;
inline constexpr std::uint32_t extended_flags = 0x0080;
inline constexpr std::uint32_t virtual_terminal = 0x0200;
}  // namespace input_mode

// The state of the modifier keys that comes with a key or mouse record.
namespace key_state {
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced = 0x0100;  // a grey key rather than the keypad's
}  // namespace key_state

namespace mouse_button {
inline constexpr std::uint32_t left = 0x0001;
inline constexpr std::uint32_t right = 0x0002;
inline constexpr std::uint32_t middle = 0x0004;
}  // namespace mouse_button

namespace mouse_flag {
inline constexpr std::uint32_t moved = 0x0001;
inline constexpr std::uint32_t double_click = 0x0002;
inline constexpr std::uint32_t wheeled = 0x0004;
inline constexpr std::uint32_t hwheeled = 0x0008;
}  // namespace mouse_flag

// Virtual key codes of the keys without a character that the translation tells apart.
namespace vk {
inline constexpr std::uint16_t shift = 0x10, control = 0x11, menu = 0x12, pause = 0x13,
                               capital = 0x14, escape = 0x1B;
inline constexpr std::uint16_t prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25,
                               up = 0x26, right = 0x27, down = 0x28, insert = 0x2D, del = 0x2E;
inline constexpr std::uint16_t lwin = 0x5B, rwin = 0x5C, apps = 0x5D;
inline constexpr std::uint16_t f1 = 0x70, f24 = 0x87;
inline constexpr std::uint16_t numlock = 0x90, scroll = 0x91;
inline constexpr std::uint16_t lshift = 0xA0, rmenu = 0xA5, processkey = 0xE5;
}  // namespace vk

struct Coord {
  int x = 0, y = 0;
  bool operator==(const Coord&) const = default;
};

// Inclusive edges, as the console gives a window.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct BufferInfo {
  Coord size;    // the whole buffer
  Coord cursor;
  Rect window;   // the part of it the console window shows
  std::uint16_t attributes = 0x07;
};

struct CursorInfo {
  int size = 25;
  bool visible = true;
};

struct KeyRecord {
  bool down = true;
  int repeat = 1;
  std::uint16_t vk = 0;
  char16_t ch = 0;  // 0: the key gives no character
  std::uint32_t state = 0;  // key_state
};

struct MouseRecord {
  Coord at;                 // in buffer cells
  std::uint32_t buttons = 0;  // mouse_button, and the wheel's turn (signed) in the high 16 bits
  std::uint32_t state = 0;    // key_state
  std::uint32_t flags = 0;    // mouse_flag
};

struct Record {
  enum class Type : unsigned char { key, mouse, buffer_size, other };
  Type type = Type::other;
  KeyRecord key;
  MouseRecord mouse;
  Coord size;  // buffer_size
};

// The console calls the back end makes. `user` is the buffer the console showed when the program
// started; every other output call goes to the program's own buffer.
class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;

  // Both standard handles are a console; the user's buffer is opened and the program's made.
  virtual bool open() = 0;
  virtual bool input_mode(std::uint32_t& mode) = 0;
  virtual void set_input_mode(std::uint32_t mode) = 0;

  virtual bool buffer_info(bool user, BufferInfo& info) = 0;
  virtual bool cursor_info(bool user, CursorInfo& info) = 0;
  virtual void set_cursor_info(bool user, const CursorInfo& info) = 0;
  virtual void set_cursor_position(Coord at) = 0;
  virtual void set_buffer_size(Coord size) = 0;
  virtual void set_text_attribute(std::uint16_t attributes) = 0;
  // Shows the user's buffer or the program's; false when the console refused.
  virtual bool activate(bool user) = 0;
  // Text at the buffer's cursor, which moves past it as the console writes it.
  virtual void write_text(bool user, std::u16string_view text) = 0;
  // `count` cells from `at` on, row after row: the character, and the attributes.
  virtual void fill(Coord at, int count, char16_t ch, std::uint16_t attributes) = 0;
  virtual void write_attributes(Coord at, const std::uint16_t* attributes, int count) = 0;
  // The cells of `from` in the user's buffer copied into the program's at `to`; false where
  // the console would not read them.
  virtual bool copy_from_user(Rect from, Coord to) = 0;

  // The records waiting in the console's input, up to `max`, without taking them.
  virtual int peek_input(Record* records, int max) = 0;
  // Takes the first `count` records (that peek_input just gave).
  virtual void take_input(int count) = 0;
  virtual void write_input(const std::vector<Record>& records) = 0;
  // Waits until a record waits, `ms` at most (-1: no limit): false when the time ran out.
  virtual bool wait_input(int ms) = 0;
  // One piece of an echoed line from the console's own line input; false at its end.
  virtual bool read_console(std::u16string& text) = 0;
  // A character as the bytes of the console's input code page.
  virtual std::string input_bytes(char16_t ch) = 0;
  virtual void sleep(int ms) = 0;
};

// What one input record gives the program: key bytes (through GetchKeys, so that only the
// arrows of the keys without a character come through), a mouse event, a key event or a hint
// that the buffer's size changed. Pure: it holds only what the records before told it (the
// mouse buttons held, the keys held down while key events are on).
class RecordReader {
 public:
  struct Out {
    std::string keys;                 // key bytes
    int dropped = 0;                  // keys without a character that give nothing
    std::vector<NamedKey> named;      // each of them as which it was (Home, End, the page keys)
    std::vector<MouseEvent> mouse;    // in buffer cells, not yet placed on the picture
    std::vector<KeyEvent> events;
    bool size_hint = false;
  };

  void set_mouse(bool on) {
    mouse_on_ = on;
    buttons_ = 0;
  }
  void set_key_events(bool on) {
    key_events_ = on;
    held_.clear();
  }
  // How a character becomes key bytes (the console's input code page); without it, its low byte.
  void set_input_bytes(std::function<std::string(char16_t)> bytes) { input_bytes_ = std::move(bytes); }
  void read(const Record& record, Out& out);

 private:
  void read_key(const KeyRecord& key, Out& out);
  void read_key_event(const KeyRecord& key, Out& out);
  void read_mouse(const MouseRecord& mouse, Out& out);

  GetchKeys getch_;
  std::function<std::string(char16_t)> input_bytes_;
  bool mouse_on_ = false;
  std::uint32_t buttons_ = 0;  // the buttons the last mouse record held
  bool key_events_ = false;
  // The keys pressed while key events are on, by virtual key: what their release reports.
  std::unordered_map<std::uint16_t, KeyEvent> held_;
};

// The bytes _getch gives for a key without a character, as a prefix and a code byte, or an
// empty text for a key that gives nothing at all (Shift alone, say).
std::string getch_bytes(const KeyRecord& key);

// The input mode the program runs in, from the user's: the window's events, Ctrl-C as the
// console's signal, no line input or echo, and with the mouse, mouse records and no quick edit.
std::uint32_t program_input_mode(std::uint32_t user, bool mouse);

class WinConsole : public Backend {
 public:
  explicit WinConsole(ConsoleApi& api) : api_(api) {}

  // Takes the console over: false, with nothing changed, when there is none.
  bool open();
  // Gives the user's screen buffer, cursor and input mode back; safe to call twice and from
  // another thread (the console's handler of Ctrl-C and of the window's closing).
  void restore();
  // The program has quit: its last screen goes into the user's buffer as ordinary output, so
  // it stays in view once that buffer is back, and the shell's prompt comes below it.
  void leave(const Screen& screen);

  void present(const Screen& screen, bool hide_cursor) override;
  bool key_waiting() override;
  int read_key() override;
  void wait_idle() override { wait_for(-1); }
  void wait_idle_for(int ms) override { wait_for(ms < 0 ? 0 : ms); }
  void pause(int ms) override;
  bool read_line(std::string& line) override;
  void echoed(const Screen& screen) override;
  void preset_line(const std::string& utf8) override { preset_ = utf8; }
  void set_mouse(bool on) override;
  bool take_mouse(MouseEvent& event) override;
  void set_key_events(bool on) override;
  bool take_key_event(KeyEvent& event) override;
  void window_size(int& cols, int& rows) const override;
  bool take_dropped_key() override;
  bool take_dropped(NamedKey& which) override;
  bool take_resize() override;
  void set_min_size(int cols, int rows) override;
  bool has_colours() const override { return true; }

  // How often an idle wait looks at the window: a window resized within a buffer that keeps its
  // size sends no event.
  static constexpr int kWindowLookMs = 100;

 private:
  Cell& shown(int row, int col) { return shown_[static_cast<std::size_t>(row) * Screen::kCols + col]; }
  bool nothing_waits() const { return keys_.empty() && mouse_.empty() && events_.empty(); }
  GlyphAdvance measure_advance();
  void copy_user_screen(const BufferInfo& user);
  bool look_at_window();
  void clear_window();
  void move_cursor(int col, int row);
  bool too_small() const;
  void draw(const Screen& screen);
  void draw_rows(const Screen& screen, int top);
  void blank_corner(const Screen& screen, int from_row);
  void pump();
  void wait_for(int ms);
  void set_mode();

  ConsoleApi& api_;
  RecordReader reader_;
  std::string preset_;  // the next line's text, typed in advance
  std::uint32_t user_mode_ = 0;
  CursorInfo user_cursor_;
  std::atomic<bool> taken_{false};
  bool mouse_on_ = false;
  std::uint16_t attributes_ = 0x07;
  GlyphAdvance advance_;
  // The window: where its top-left cell is in the buffer and how large it is.
  Coord origin_;
  int win_cols_ = 0, win_rows_ = 0;
  bool in_corner_ = false;   // the window's bottom-right cell is the buffer's
  int cols_ = 0, rows_ = 0;  // the part of it that model cells go to
  int min_cols_ = kFullCols, min_rows_ = kFullRows;
  int top_ = 0;              // the model row shown on the window's first row
  bool resized_ = false;     // the window changed and the program has not heard
  bool notice_shown_ = false;
  std::unique_ptr<Screen> notice_;  // the notice, as a screen to draw
  const Screen* model_ = nullptr;   // the console's screen, as last presented
  std::vector<Cell> shown_;  // what the window shows, cell by cell; kUnwritten where it still
                             // shows the user's screen
  std::vector<std::uint16_t> row_attributes_ = std::vector<std::uint16_t>(Screen::kCols);
  bool compare_all_ = true;  // rows may differ that the screen's dirty flags miss
  bool hide_wanted_ = false;  // the program hides the cursor
  int cursor_col_ = -1, cursor_row_ = -1;  // in the window; -1 where it is not known
  std::deque<unsigned char> keys_;
  std::deque<MouseEvent> mouse_;
  std::deque<KeyEvent> events_;
  std::deque<NamedKey> dropped_;  // keys without a character read and not told of yet
};

// Runs `program` on the console and gives the console back on every way out: its status, 1
// after an internal error (said through `say_error`), 2 when there is no console.
int run_console(WinConsole& console, const std::function<int()>& program,
                const std::function<void(std::string_view)>& say_error);

}  // namespace con::win
