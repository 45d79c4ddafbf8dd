// The Windows console back end on a fake console: input records turned into keys, mouse and key
// events; the picture laid out for the visible window and drawn at its top-left corner, however
// large the buffer and wherever the window stands in it; a resize noticed between frames and
// while idle; the console's modes given back on every way out.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/win_console.h"

namespace {

using con::KeyEvent;
using con::MouseEvent;
namespace win = con::win;

// The console as the back end sees it: two buffers of characters (the program's is what the
// tests read), an input queue, the input mode and the cursors.
class FakeConsole : public win::ConsoleApi {
 public:
  static constexpr char16_t kTail = u'\x01';  // the second cell of a two-column glyph

  // resize() blanks every row and keeps info.size equal to the shape of rows, which the writers
  // below rely on for their indexes. It leaves info.window and the cursor where they were.
  struct Buffer {
    win::BufferInfo info;
    std::vector<std::u16string> rows;
    win::CursorInfo cursor;
    void resize(win::Coord size) {
      info.size = size;
      rows.assign(static_cast<std::size_t>(size.y), std::u16string(static_cast<std::size_t>(size.x), u' '));
    }
  };

  // The user's window must be set before own_size_at_start() reads it. The program's buffer starts
  // just as large as the window, with its own window at the origin: {0, 4000, 119, 4029} gives a
  // 120 x 30 buffer and the window {0, 0, 119, 29}.
  FakeConsole(win::Coord size, win::Rect window) {
    user.resize(size);
    user.info.window = window;
    own.info.window = {0, 0, window.right - window.left, window.bottom - window.top};
    own.resize(own_size_at_start());
  }

  // A Rect includes its right and bottom edges, hence the + 1: columns 0 to 119 are 120 columns.
  win::Coord own_size_at_start() const {
    return {user.info.window.right - user.info.window.left + 1, user.info.window.bottom - user.info.window.top + 1};
  }

  // The program's buffer row as text, tails left out, trailing blanks removed.
  std::string row(int y) const {
    // y is a row of the buffer, not of the window or the picture. at() throws for a row the buffer
    // does not have, so a test that reads row 300 also needs the back end to have enlarged the
    // buffer through set_buffer_size.
    std::string out;
    for (char16_t ch : own.rows.at(static_cast<std::size_t>(y)))
      if (ch != kTail) con::append_utf8(out, ch);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  bool open() override { return opens; }
  bool input_mode(std::uint32_t& m) override {
    m = mode;
    return true;
  }
  void set_input_mode(std::uint32_t m) override { mode = m; }
  // The info is copied out at each call. A test that writes own.info.window is therefore a user
  // who scrolls or resizes: no record is queued, and the back end finds out when it next asks.
  bool buffer_info(bool u, win::BufferInfo& info) override {
    info = buf(u).info;
    return true;
  }
  bool cursor_info(bool u, win::CursorInfo& info) override {
    info = buf(u).cursor;
    return true;
  }
  void set_cursor_info(bool u, const win::CursorInfo& info) override { buf(u).cursor = info; }
  void set_cursor_position(win::Coord at) override { own.info.cursor = at; }
  // The text already in the program's buffer is lost here, so whatever should still be seen after
  // a change of size has to be drawn again.
  void set_buffer_size(win::Coord size) override { own.resize(size); }
  void set_text_attribute(std::uint16_t) override {}
  bool activate(bool u) override {
    user_active = u;
    return true;
  }
  // Writes at the cursor and moves it, as a console does. The wrap is put off until the next
  // character: 120 characters in a 120 column row leave c.x at 120 on the same row, and the 121st
  // goes to column 0 of the row below. A newline at that point moves down one row, not two.
  void write_text(bool u, std::u16string_view text) override {
    Buffer& b = buf(u);
    for (char16_t ch : text) {
      win::Coord& c = b.info.cursor;
      if (ch == u'\r') {
        c.x = 0;
        continue;
      }
      if (ch == u'\n' || c.x >= b.info.size.x) {
        c.x = 0;
        // The last row is a stop, not a scroll: text that runs past it overwrites that row from
        // column 0.
        c.y = std::min(c.y + 1, b.info.size.y - 1);
        // A newline is finished once the cursor has moved. A wrap goes on, because its character
        // still has to be stored in the new row.
        if (ch == u'\n') continue;
      }
      b.rows[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x++)] = ch;
      // Every character from 0x80 up takes two columns here, the second one marked with kTail so
      // that row() can leave it out. In the last column there is no room for the mark, and only
      // the glyph is stored.
      if (ch >= 0x80 && c.x < b.info.size.x) b.rows[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x++)] = kTail;
    }
  }
  // The run continues from row to row and ends at the bottom of the buffer. In a buffer 120 wide,
  // four cells from column 118 of row 5 are columns 118 and 119 of row 5, then 0 and 1 of row 6.
  // The cursor does not move.
  void fill(win::Coord at, int count, char16_t ch, std::uint16_t) override {
    for (int i = 0; i < count; ++i) {
      const int x = at.x + i;
      const int y = at.y + x / own.info.size.x;
      if (y >= own.info.size.y) return;
      own.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x % own.info.size.x)] = ch;
    }
  }
  void write_attributes(win::Coord, const std::uint16_t*, int) override {}
  // Both edges of from are included, and to is where its top left cell lands. Nothing is clipped:
  // the caller has to keep the source inside the user's buffer and the target inside the
  // program's.
  bool copy_from_user(win::Rect from, win::Coord to) override {
    for (int y = from.top; y <= from.bottom; ++y)
      for (int x = from.left; x <= from.right; ++x)
        own.rows[static_cast<std::size_t>(to.y + y - from.top)][static_cast<std::size_t>(to.x + x - from.left)] =
            user.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    return true;
  }
  // Copies the oldest records and leaves them in the queue; take_input() is what removes them. The
  // split lets the back end look at several records and take only some, which the typed-ahead test
  // checks by the queue's length.
  int peek_input(win::Record* records, int max) override {
    int n = 0;
    for (; n < max && n < static_cast<int>(input.size()); ++n) records[n] = input[static_cast<std::size_t>(n)];
    return n;
  }
  // count must not be larger than the queue, so it should come from what peek_input() returned.
  void take_input(int count) override { input.erase(input.begin(), input.begin() + count); }
  void write_input(const std::vector<win::Record>& records) override {
    input.insert(input.end(), records.begin(), records.end());
  }
  // The timeout is ignored, so idle tests take no real time. With records queued it returns at
  // once and runs no step; otherwise each call runs one step of on_wait and reports whether that
  // step brought input.
  bool wait_input(int) override {
    if (!input.empty()) return true;
    // The count covers the whole life of the fake. An idle loop that nothing ends fails with this
    // exception instead of hanging the test run.
    if (++waits > 1000) throw std::runtime_error("waited for an input that never comes");
    if (!on_wait.empty()) {
      // The step is copied and taken off the queue before it runs, so it may add further steps to
      // on_wait itself.
      const std::function<void()> step = on_wait.front();
      on_wait.pop_front();
      step();
    }
    return !input.empty();
  }
  bool read_console(std::u16string& text) override {
    if (lines.empty()) return false;
    text = lines.front();
    lines.pop_front();
    return true;
  }
  std::string input_bytes(char16_t ch) override {
    std::string out;
    con::append_utf8(out, ch);
    return out;
  }
  void sleep(int) override {}

  Buffer user, own;
  bool opens = true;
  bool user_active = true;
  std::uint32_t mode = 0x1F7;  // processed, line, echo, mouse, insert, quick edit, extended flags
  std::deque<win::Record> input;
  std::deque<std::function<void()>> on_wait;  // what happens at each wait that finds no input
  std::deque<std::u16string> lines;           // what the line input reads
  int waits = 0;

 private:
  Buffer& buf(bool u) { return u ? user : own; }
};

// Builds one key record. A ch of 0 is a key that gives no character, such as an arrow or F1, and
// then vk alone tells which key it was.
win::Record key(std::uint16_t vk, char16_t ch, bool down = true, std::uint32_t state = 0, int repeat = 1) {
  win::Record r;
  r.type = win::Record::Type::key;
  r.key.down = down;
  r.key.vk = vk;
  r.key.ch = ch;
  r.key.state = state;
  r.key.repeat = repeat;
  return r;
}

// buttons is the set of buttons held after the event, not the one that changed. A release is
// therefore a record with that bit gone, and the reader has to compare it with the record before.
win::Record mouse(int x, int y, std::uint32_t buttons, std::uint32_t flags = 0) {
  win::Record r;
  r.type = win::Record::Type::mouse;
  r.mouse.at = {x, y};
  r.mouse.buttons = buttons;
  r.mouse.flags = flags;
  return r;
}

win::Record buffer_size(int x, int y) {
  win::Record r;
  r.type = win::Record::Type::buffer_size;
  r.size = {x, y};
  return r;
}

constexpr std::uint32_t kLeft = win::mouse_button::left, kRight = win::mouse_button::right,
                        kMiddle = win::mouse_button::middle;
constexpr std::uint32_t kMoved = win::mouse_flag::moved, kDouble = win::mouse_flag::double_click,
                        kWheel = win::mouse_flag::wheeled;
constexpr std::uint32_t kEnhanced = win::key_state::enhanced, kCtrl = win::key_state::left_ctrl,
                        kAlt = win::key_state::left_alt;
// The turn sits in the upper 16 bits of the button word as a signed number: 120 becomes 0x00780000
// and -120 becomes 0xFF880000. The lower half stays 0, so no button is held.
std::uint32_t wheel(int turn) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn)) << 16; }

MouseEvent ev(MouseEvent::Kind kind, int button, int col, int row) {
  MouseEvent e;
  e.kind = kind;
  e.button = button;
  e.col = col;
  e.row = row;
  return e;
}

// arrow keeps the up arrow, reported with the code 'H', apart from the letter H, which has the
// same code.
KeyEvent kev(KeyEvent::Action action, int code, bool arrow = false) {
  KeyEvent e;
  e.action = action;
  e.code = code;
  e.arrow = arrow;
  return e;
}

// Events are compared as text, so a failed check prints both lists in readable form. Only the
// fields written here take part in the comparison.
std::string show(const std::vector<MouseEvent>& events) {
  std::string out;
  for (const MouseEvent& e : events)
    out += "[" + std::to_string(e.kind) + " b" + std::to_string(e.button) + " " + std::to_string(e.col) + "," +
           std::to_string(e.row) + "]";
  return out;
}

std::string show(const std::vector<KeyEvent>& events) {
  std::string out;
  for (const KeyEvent& e : events)
    out += "[" + std::to_string(e.action) + " " + std::to_string(e.code) + (e.arrow ? " arrow" : "") + "]";
  return out;
}

// One row of the table: the records go in, and the other fields are all that may come out. keys
// holds the bytes for the program, dropped the number of presses that gave nothing usable.
// size_hint stands last with a default, so rows without a size record can leave it out.
struct ReadCase {
  const char* name;
  bool key_events;
  std::vector<win::Record> records;
  std::string keys;
  int dropped;
  std::vector<MouseEvent> mouse;
  std::vector<KeyEvent> events;
  bool size_hint = false;
};

TEST(WinRecords, EveryRecordAsTheTerminalBackEndWouldGiveIt) {
  const auto P = MouseEvent::press, R = MouseEvent::release, D = MouseEvent::drag;
  const auto press = KeyEvent::press, repeat = KeyEvent::repeat, release = KeyEvent::release;
  // With key events off, a key becomes bytes and an arrow becomes \xE0 and a letter; with them on,
  // keys stays empty. Buttons count 0 left, 1 middle, 2 right. In the row with two buttons the
  // held set goes left, both, left, none, which reads as press 0, press 2, release 2, release 0.
  // In the last row the 3 dropped presses are F1, Delete and the Chinese character, which has
  // bytes but no key event.
  const ReadCase cases[] = {
      {"left press and release", false, {mouse(3, 4, kLeft), mouse(3, 4, 0)}, "", 0, {ev(P, 0, 3, 4), ev(R, 0, 3, 4)}, {}},
      {"middle press and release", false, {mouse(1, 2, kMiddle), mouse(1, 2, 0)}, "", 0, {ev(P, 1, 1, 2), ev(R, 1, 1, 2)}, {}},
      {"right press and release", false, {mouse(0, 0, kRight), mouse(5, 0, 0)}, "", 0, {ev(P, 2, 0, 0), ev(R, 2, 5, 0)}, {}},
      {"left held, right pressed and released", false,
       {mouse(2, 2, kLeft), mouse(2, 2, kLeft | kRight), mouse(2, 2, kLeft), mouse(2, 2, 0)}, "", 0,
       {ev(P, 0, 2, 2), ev(P, 2, 2, 2), ev(R, 2, 2, 2), ev(R, 0, 2, 2)}, {}},
      {"moves with the left button held are drags", false,
       {mouse(1, 1, kLeft), mouse(2, 1, kLeft, kMoved), mouse(3, 2, kLeft, kMoved), mouse(3, 2, 0)}, "", 0,
       {ev(P, 0, 1, 1), ev(D, 0, 2, 1), ev(D, 0, 3, 2), ev(R, 0, 3, 2)}, {}},
      {"a move with the right button held", false, {mouse(1, 1, kRight), mouse(2, 1, kRight, kMoved)}, "", 0,
       {ev(P, 2, 1, 1), ev(D, 2, 2, 1)}, {}},
      {"moves without a button are nothing", false, {mouse(1, 1, 0, kMoved), mouse(9, 9, 0, kMoved)}, "", 0, {}, {}},
      {"the wheel away and towards", false, {mouse(4, 5, wheel(120), kWheel), mouse(4, 5, wheel(-120), kWheel)}, "", 0,
       {ev(MouseEvent::wheel_up, 0, 4, 5), ev(MouseEvent::wheel_down, 0, 4, 5)}, {}},
      {"the wheel sideways is nothing", false, {mouse(4, 5, wheel(120), win::mouse_flag::hwheeled)}, "", 0, {}, {}},
      {"a double click is two presses", false,
       {mouse(6, 1, kLeft), mouse(6, 1, 0), mouse(6, 1, kLeft, kDouble), mouse(6, 1, 0)}, "", 0,
       {ev(P, 0, 6, 1), ev(R, 0, 6, 1), ev(P, 0, 6, 1), ev(R, 0, 6, 1)}, {}},
      {"a double click without the release between", false, {mouse(6, 1, kLeft), mouse(6, 1, kLeft, kDouble)}, "", 0,
       {ev(P, 0, 6, 1), ev(P, 0, 6, 1)}, {}},
      {"a letter's press gives it, its release nothing", false, {key('A', u'a'), key('A', u'a', false)}, "a", 0, {}, {}},
      {"a repeat count repeats the key", false, {key('A', u'a', true, 0, 3)}, "aaa", 0, {}, {}},
      {"Enter, Tab, Escape, Ctrl-A", false,
       {key(0x0D, u'\r'), key(0x09, u'\t'), key(0x1B, u'\x1b'), key('A', u'\x01', true, kCtrl)}, "\r\t\x1b\x01", 0,
       {}, {}},
      {"Escape without its character (as wine gives it) is Escape", false,
       {key(0x1B, 0), key(0x1B, 0, false)}, "\x1b", 0, {}, {}},
      {"a Chinese character as its bytes", false, {key(0xE5, u'\u7530')}, "\xE7\x94\xB0", 0, {}, {}},
      {"the grey arrows", false,
       {key(win::vk::up, 0, true, kEnhanced), key(win::vk::down, 0, true, kEnhanced),
        key(win::vk::left, 0, true, kEnhanced), key(win::vk::right, 0, true, kEnhanced)},
       "\xE0H\xE0P\xE0K\xE0M", 0, {}, {}},
      {"the keypad's arrows", false, {key(win::vk::up, 0), key(win::vk::left, 0)}, "\xE0H\xE0K", 0, {}, {}},
      {"Ctrl and Alt with an arrow are dropped", false,
       {key(win::vk::up, 0, true, kEnhanced | kCtrl), key(win::vk::up, 0, true, kEnhanced | kAlt)}, "", 2, {}, {}},
      {"keys without a character are dropped", false,
       {key(win::vk::del, 0, true, kEnhanced), key(win::vk::home, 0, true, kEnhanced), key(win::vk::insert, 0),
        key(win::vk::prior, 0), key(win::vk::f1, 0), key(win::vk::f1 + 11, 0), key(0x0C, 0)},
       "", 7, {}, {}},
      {"Alt and a letter, and AltGr and a letter, are the letter", false,
       {key('Q', u'q', true, kAlt), key('Q', u'@', true, kAlt | kCtrl)}, "q@", 0, {}, {}},
      {"key events: Alt and a letter is dropped, AltGr and a letter is the letter", true,
       {key('Q', u'q', true, kAlt), key('Q', u'q', false, kAlt), key('Q', u'@', true, kAlt | kCtrl)}, "", 1, {},
       {kev(KeyEvent::press, '@')}},
      {"modifiers alone, and an input method's keys, are nothing", false,
       {key(win::vk::shift, 0), key(win::vk::control, 0), key(win::vk::menu, 0), key(win::vk::capital, 0),
        key(win::vk::lwin, 0), key(win::vk::processkey, 0)},
       "", 0, {}, {}},
      {"a key between two mouse events keeps its place", false, {mouse(1, 1, kLeft), key('A', u'a'), mouse(1, 1, 0)},
       "a", 0, {ev(P, 0, 1, 1), ev(R, 0, 1, 1)}, {}},
      {"the buffer's new size is a hint", false, {buffer_size(100, 9001)}, "", 0, {}, {}, true},
      {"key events: a letter's press, repeat and release", true,
       {key('W', u'w'), key('W', u'w'), key('W', u'w', false)}, "", 0, {},
       {kev(press, 'w'), kev(repeat, 'w'), kev(release, 'w')}},
      {"key events: two keys held at once", true,
       {key('W', u'w'), key(win::vk::up, 0, true, kEnhanced), key('W', u'w', false),
        key(win::vk::up, 0, false, kEnhanced)},
       "", 0, {},
       {kev(press, 'w'), kev(press, 'H', true), kev(release, 'w'), kev(release, 'H', true)}},
      {"key events: a release without a character reports the press's", true,
       {key('A', u'A', true, win::key_state::shift), key('A', 0, false)}, "", 0, {},
       {kev(press, 'A'), kev(release, 'A')}},
      {"key events: Enter, Escape and Ctrl-A", true,
       {key(0x0D, u'\r'), key(0x1B, u'\x1b'), key('A', u'\x01', true, kCtrl)}, "", 0, {},
       {kev(press, 0x0D), kev(press, 0x1B), kev(press, 1)}},
      {"key events: Escape without its character", true, {key(0x1B, 0), key(0x1B, 0, false)}, "", 0, {},
       {kev(press, 0x1B), kev(release, 0x1B)}},
      {"key events: a release of a key pressed before them is nothing", true, {key('S', u's', false)}, "", 0, {}, {}},
      {"key events: keys without a character dropped on their press, modifiers nothing", true,
       {key(win::vk::f1, 0), key(win::vk::f1, 0, false), key(win::vk::del, 0, true, kEnhanced),
        key(win::vk::shift, 0), key(win::vk::shift, 0, false), key(0xE5, u'\u7530')},
       "", 3, {}, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, since it remembers held buttons and keys from record to record.
    // The case of a move with the right button held ends without a release; with a shared reader
    // the next case would begin with that button down.
    win::RecordReader reader;
    reader.set_mouse(true);
    reader.set_key_events(c.key_events);
    // Stands in for the console's own conversion of a character to input bytes. U+7530 comes out
    // as the three bytes E7 94 B0.
    reader.set_input_bytes([](char16_t ch) {
      std::string out;
      con::append_utf8(out, ch);
      return out;
    });
    win::RecordReader::Out out;
    for (const win::Record& r : c.records) reader.read(r, out);
    EXPECT_EQ(out.keys, c.keys);
    EXPECT_EQ(out.dropped, c.dropped);
    EXPECT_EQ(show(out.mouse), show(c.mouse));
    EXPECT_EQ(show(out.events), show(c.events));
    EXPECT_EQ(out.size_hint, c.size_hint);
  }
}

TEST(WinRecords, MouseRecordsWhileTheMouseIsOffAreNothing) {
  // set_mouse() is not called here, so this also fixes the starting state: a new reader has the
  // mouse off.
  win::RecordReader reader;
  win::RecordReader::Out out;
  reader.read(mouse(1, 1, kLeft), out);
  reader.read(mouse(1, 1, wheel(120), kWheel), out);
  EXPECT_TRUE(out.mouse.empty());
}

// A console of the given buffer and window, taken over by the back end.
struct Fixture {
  // A constructor cannot use ASSERT_TRUE, which returns from the function. A failed open is
  // recorded, and the test goes on.
  Fixture(win::Coord size, win::Rect window) : fake(size, window), console(fake) {
    EXPECT_TRUE(console.open());
  }
  // fake has to stay declared before console: members are built in this order, and console is
  // given fake when it is built. Tests change fake afterwards and expect console to notice.
  FakeConsole fake;
  win::WinConsole console;
};

// A picture of 176 x 44: a line of text on the first row and on the last.
void full_picture(con::Screen& s) {
  s.clear();
  s.move(0, 0);
  s.write("top row");
  // Row 43 is the last of the 44. It is out of sight in a 30 or 40 row window and in sight in a 50
  // row one, which is how the tests below tell whether the picture was cut at the window's edge.
  s.move(0, 43);
  s.write("bottom row");
  s.move(0, 0);
}

TEST(WinConsole, TheWindowNotTheBufferIsTheSize) {
  struct Case {
    const char* name;
    win::Coord buffer;
    win::Rect window;
    int cols, rows;
  };
  const Case cases[] = {
      {"the usual window over 9001 lines", {120, 9001}, {0, 0, 119, 29}, 120, 30},
      {"a window as large as its buffer", {200, 60}, {0, 0, 199, 59}, 200, 60},
      {"a window moved down the buffer", {120, 9001}, {0, 4000, 119, 4029}, 120, 30},
      {"a window smaller than 80 x 24", {120, 9001}, {0, 0, 59, 19}, 60, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.buffer, c.window);
    int cols = 0, rows = 0;
    f.console.window_size(cols, rows);
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
    // Taking over the console must not count as a resize, or each program would start with one to
    // handle.
    EXPECT_FALSE(f.console.take_resize());
  }
}

TEST(WinConsole, ThePictureIsDrawnAtTheWindowsTopLeft) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  // The minimum is below the window's 120 x 30, so the larger picture is cut to fit and the notice
  // about a small window stays away.
  f.console.set_min_size(80, 24);
  f.fake.own.info.window = {0, 300, 119, 329};  // the user scrolled the program's buffer
  auto screen = std::make_unique<con::Screen>();
  full_picture(*screen);
  f.console.present(*screen, true);
  EXPECT_EQ(f.fake.row(300), "top row");
  // Nothing of the picture below the window: no row the user must scroll to.
  for (int y = 0; y < f.fake.own.info.size.y; ++y) {
    // The picture's bottom row would land on row 300 + 43 = 343, past the window's last row 329,
    // so it must not appear anywhere in the buffer.
    if (y != 300) {
      EXPECT_EQ(f.fake.row(y), "") << "row " << y;
    }
  }
  EXPECT_FALSE(f.fake.own.cursor.visible);
}

TEST(WinConsole, AWindowMovedOrResizedIsDrawnAnew) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  f.console.set_min_size(80, 24);
  auto screen = std::make_unique<con::Screen>();
  full_picture(*screen);
  f.console.present(*screen, false);
  ASSERT_EQ(f.fake.row(0), "top row");

  // Moved between two frames: the same size, no resize for the program, drawn at the new place
  // by the idle wait that looks at the window.
  f.fake.on_wait.push_back([&] { f.fake.own.info.window = {0, 50, 119, 79}; });
  // A move alone does not end the idle wait, so a second step types a key. Without it the wait
  // would go on until the fake throws.
  f.fake.on_wait.push_back([&] { f.fake.input.push_back(key('A', u'a')); });
  f.console.wait_idle();
  // No present() was called since the move: the picture here was drawn by wait_idle() from what it
  // had kept.
  EXPECT_EQ(f.fake.row(50), "top row");
  EXPECT_FALSE(f.console.take_resize());
  EXPECT_TRUE(f.console.key_waiting());
  EXPECT_EQ(f.console.read_key(), 'a');

  // Resized while idle, with no event at all: the wait ends, the program hears of the new size.
  f.fake.on_wait.push_back([&] { f.fake.own.info.window = {0, 50, 99, 89}; });
  // Only one step is queued this time, and it brings no input. The change of size has to end the
  // wait by itself.
  f.console.wait_idle();
  EXPECT_TRUE(f.console.take_resize());
  // take_resize() reports a change once and then forgets it, so the program does not lay out its
  // screen twice for one resize.
  EXPECT_FALSE(f.console.take_resize());
  int cols = 0, rows = 0;
  f.console.window_size(cols, rows);
  // The window {0, 50, 99, 89} is 99 - 0 + 1 = 100 columns by 89 - 50 + 1 = 40 rows.
  EXPECT_EQ(cols, 100);
  EXPECT_EQ(rows, 40);
  f.console.present(*screen, false);
  EXPECT_EQ(f.fake.row(50), "top row");
  EXPECT_EQ(f.fake.row(89), "");  // row 43 of the picture is below this window's 40 rows

  // Resized between two frames, the buffer's size event a hint that comes before the look.
  f.fake.own.info.window = {0, 50, 119, 99};
  f.fake.input.push_back(buffer_size(120, 9001));
  // The size record is not a key, so the answer is no, but reading it makes the back end look at
  // the window. That is why the next line finds a resize without any idle wait.
  EXPECT_FALSE(f.console.key_waiting());
  EXPECT_TRUE(f.console.take_resize());
  f.console.present(*screen, false);
  // The window now runs from row 50 to row 99, so the picture's row 43 fits, at 50 + 43 = 93.
  EXPECT_EQ(f.fake.row(93), "bottom row");
}

TEST(WinConsole, BelowTheSmallestSizeTheNoticeStandsIn) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  f.console.set_min_size(80, 24);
  auto screen = std::make_unique<con::Screen>();
  full_picture(*screen);
  f.fake.own.info.window = {0, 10, 69, 29};  // 70 x 20
  f.console.present(*screen, false);
  // find() returning 0 means that the notice starts in the window's first column. The numbers in
  // it come from the window as it is now, not from the buffer.
  EXPECT_EQ(f.fake.row(10).find("窗口太小：至少需要 80 列 × 24 行，当前 70 列 × 20 行"), 0u) << f.fake.row(10);
  EXPECT_EQ(f.fake.row(11), "");
  // Room again: the picture comes back in full, the notice goes.
  f.fake.own.info.window = {0, 10, 119, 39};
  f.console.present(*screen, false);
  // The whole row is compared, so any remains of the longer notice to the right of the text would
  // fail here.
  EXPECT_EQ(f.fake.row(10), "top row");
  // The classic program's smallest size is the full screen's.
  f.console.set_min_size(con::kFullCols, con::kFullRows);
  // The window has not changed since the last frame. The larger minimum alone makes this frame the
  // notice again.
  f.console.present(*screen, false);
  EXPECT_EQ(f.fake.row(10).find("窗口太小：至少需要 176 列 × 44 行，当前 120 列 × 30 行"), 0u) << f.fake.row(10);
}

TEST(WinConsole, MouseEventsArePlacedOnThePicture) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  f.fake.own.info.window = {0, 200, 119, 229};
  auto screen = std::make_unique<con::Screen>();
  full_picture(*screen);
  f.console.present(*screen, false);
  f.console.set_mouse(true);
  // Mouse records carry buffer coordinates. With the window's top at 200, row 203 is the picture's
  // row 3; the left edge is 0, so columns stay as they are.
  f.fake.input = {mouse(7, 203, kLeft), mouse(8, 203, kLeft, kMoved), mouse(8, 203, 0)};
  MouseEvent e;
  ASSERT_TRUE(f.console.take_mouse(e));
  EXPECT_EQ(show({e}), show({ev(MouseEvent::press, 0, 7, 3)}));
  ASSERT_TRUE(f.console.take_mouse(e));
  EXPECT_EQ(show({e}), show({ev(MouseEvent::drag, 0, 8, 3)}));
  ASSERT_TRUE(f.console.take_mouse(e));
  EXPECT_EQ(show({e}), show({ev(MouseEvent::release, 0, 8, 3)}));
  EXPECT_FALSE(f.console.take_mouse(e));
  // Off: what comes is not the program's.
  f.console.set_mouse(false);
  f.fake.input = {mouse(7, 203, kLeft)};
  EXPECT_FALSE(f.console.take_mouse(e));
}

TEST(WinConsole, KeysTypedAheadStayInTheConsolesInputForALineInput) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  f.fake.input = {key('A', u'a'), key('A', u'a', false), key('B', u'b'), key('B', u'b', false)};
  ASSERT_TRUE(f.console.key_waiting());
  // Of the four records, A's release and both of B's are still queued. Had key_waiting() read
  // further, a line input that reads from the console itself would miss them.
  EXPECT_EQ(f.fake.input.size(), 3u);  // only the first key's record is taken
  EXPECT_EQ(f.console.read_key(), 'a');
}

TEST(WinConsole, HeldKeysComeAsKeyEventsOnlyWhileAskedFor) {
  Fixture f({120, 9001}, {0, 0, 119, 29});
  f.console.set_key_events(true);
  f.fake.input = {key('W', u'w'), key(win::vk::up, 0, true, kEnhanced), key('W', u'w', false),
                  key(win::vk::up, 0, false, kEnhanced)};
  std::vector<KeyEvent> got;
  for (KeyEvent e; f.console.take_key_event(e);) got.push_back(e);
  EXPECT_EQ(show(got), show({kev(KeyEvent::press, 'w'), kev(KeyEvent::press, 'H', true),
                             kev(KeyEvent::release, 'w'), kev(KeyEvent::release, 'H', true)}));
  // A key given as an event must not come a second time as key bytes.
  EXPECT_FALSE(f.console.key_waiting());
  f.console.set_key_events(false);
  f.fake.input = {key('W', u'w'), key('W', u'w', false)};
  KeyEvent e;
  // Asking for an event while events are off must not use up the record: the same press is still
  // there for read_key() below.
  EXPECT_FALSE(f.console.take_key_event(e));
  ASSERT_TRUE(f.console.key_waiting());
  EXPECT_EQ(f.console.read_key(), 'w');
}

// Home, End and the page keys, from the grey keys and the keypad's, are dropped keys that say
// which they were; with Ctrl, and Delete or a function key, they are dropped keys of no name.
TEST(WinConsole, HomeEndAndThePageKeysAreToldApart) {
  using con::NamedKey;
  Fixture f({120, 9001}, {0, 0, 119, 29});
  // The enhanced flag marks the grey keys; End and Page Down come without it, as the keypad sends
  // them. The seven records must give seven entries in the same order, with an unnamed key still
  // taking its place in the list.
  f.fake.input = {key(win::vk::home, 0, true, kEnhanced), key(win::vk::end, 0), key(win::vk::prior, 0, true, kEnhanced),
                  key(win::vk::next, 0),  key(win::vk::home, 0, true, kCtrl), key(win::vk::del, 0, true, kEnhanced),
                  key(win::vk::f1, 0)};
  std::vector<NamedKey> got;
  for (NamedKey k; f.console.take_dropped(k);) got.push_back(k);
  EXPECT_EQ(got, (std::vector<NamedKey>{NamedKey::home, NamedKey::end, NamedKey::page_up, NamedKey::page_down,
                                        NamedKey::none, NamedKey::none, NamedKey::none}));
  EXPECT_FALSE(f.console.key_waiting()) << "they give no key bytes";
}

// Every way out of the program gives the console back as it was: the input mode, the cursor and
// the user's buffer shown.
TEST(WinConsole, TheConsoleIsGivenBackOnEveryWayOut) {
  enum class Way { returns, throws, throws_other, handler, handler_then_returns };
  const struct {
    const char* name;
    Way way;
  } cases[] = {{"the program returns", Way::returns},
               {"the program throws", Way::throws},
               {"the program throws something else", Way::throws_other},
               {"the console's handler (Ctrl-C, the window closed)", Way::handler},
               {"the handler, then the program ends", Way::handler_then_returns}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole fake({120, 9001}, {0, 0, 119, 29});
    const std::uint32_t saved = fake.mode;
    // An unusual cursor size, so that the check at the end can tell a restored cursor from one
    // that was merely made visible.
    fake.user.cursor = {13, true};
    win::WinConsole console(fake);
    std::string said;
    std::uint32_t mode_in_program = 0, mode_with_mouse = 0;
    bool shown_in_program = true;
    // The result is the program's own return value, 1 if it threw, or 2 if the console could not
    // be opened. The text for the user goes to the last argument.
    const int status = win::run_console(
        console,
        [&] {
          mode_in_program = fake.mode;
          // These are the free functions a program calls. The mode read two lines below changes
          // only if run_console() has made this console the one they act on.
          con::set_mouse(true);
          con::set_key_events(true);
          mode_with_mouse = fake.mode;
          shown_in_program = fake.user_active;
          con::print("x");
          con::present();
          switch (c.way) {
            case Way::returns: break;
            case Way::throws: throw std::runtime_error("boom");
            // An int is not a std::exception, so this case passes only if the way out also covers
            // exceptions of any other type.
            case Way::throws_other: throw 7;
            case Way::handler:
            case Way::handler_then_returns:
              // Restores in the middle of the program, as a handler would. The program then
              // returns normally, so run_console() finishes with a console that has already been
              // given back, and the checks below must still hold.
              console.restore();
              EXPECT_EQ(fake.mode, saved);
              EXPECT_TRUE(fake.user_active);
              break;
          }
          return 0;
        },
        [&](std::string_view text) { said += text; });
    // Compared with the user's mode, line and echo are gone and window is added, while quick edit
    // stays because the mouse is not on yet.
    EXPECT_EQ(mode_in_program, win::input_mode::processed | win::input_mode::window | win::input_mode::insert |
                                   win::input_mode::quick_edit | win::input_mode::extended_flags);
    // Turning the mouse on replaces quick edit with mouse. In a Windows console quick edit takes
    // the clicks for selecting text, so the program would not get them with both set.
    EXPECT_EQ(mode_with_mouse, win::input_mode::processed | win::input_mode::window | win::input_mode::insert |
                                   win::input_mode::mouse | win::input_mode::extended_flags);
    EXPECT_FALSE(shown_in_program);
    EXPECT_EQ(fake.mode, saved);
    EXPECT_TRUE(fake.user_active);
    EXPECT_EQ(fake.user.cursor.size, 13);
    EXPECT_TRUE(fake.user.cursor.visible);
    // The conditional binds more loosely than ||, so this reads as (throws or throws_other) ? 1 :
    // 0.
    EXPECT_EQ(status, c.way == Way::throws || c.way == Way::throws_other ? 1 : 0);
    EXPECT_EQ(said.empty(), c.way != Way::throws && c.way != Way::throws_other) << said;
  }
}

TEST(WinConsole, NoConsoleNoChange) {
  FakeConsole fake({120, 9001}, {0, 0, 119, 29});
  fake.opens = false;
  win::WinConsole console(fake);
  std::string said;
  // The program would return 0, so the 2 shows that its result was not used. The caller can tell a
  // missing console from a program that threw, which gives 1.
  EXPECT_EQ(win::run_console(console, [] { return 0; }, [&](std::string_view t) { said += t; }), 2);
  EXPECT_NE(said.find("需要在 Windows 控制台中运行"), std::string::npos);
  // The mode was not taken over, so there is nothing to give back: the way out must not write one.
  EXPECT_EQ(fake.mode, 0x1F7u);
}

TEST(WinConsole, TheInputModeWithoutTheMouseKeepsTheUsersSelection) {
  // --no-mouse: the program never turns the mouse on, and quick edit stays as the user had it.
  namespace m = win::input_mode;
  const std::uint32_t processed = m::processed, line = m::line, echo = m::echo, window = m::window,
                      insert = m::insert, quick_edit = m::quick_edit, extended_flags = m::extended_flags,
                      virtual_terminal = m::virtual_terminal, mouse_input = m::mouse;
  EXPECT_EQ(win::program_input_mode(processed | line | echo | insert | quick_edit | extended_flags, false),
            processed | window | insert | quick_edit | extended_flags);
  // Quick edit and the extended flags are passed on only if the user had them. They are not added
  // here.
  EXPECT_EQ(win::program_input_mode(processed | line | echo, false), processed | window);
  // processed is set although the user's mode lacked it, and virtual_terminal goes along with line
  // and echo. The extended flags must stay, because Windows heeds a change of quick edit only when
  // they are set.
  EXPECT_EQ(win::program_input_mode(line | echo | quick_edit | extended_flags | virtual_terminal, true),
            processed | window | mouse_input | extended_flags);
}

}  // namespace
