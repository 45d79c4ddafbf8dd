// The Windows console back end over ConsoleApi (see win_console.h).
#include "console/win_console.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/presenter.h"

namespace con::win {
namespace {

bool all_blank(const Cell* row, int width) {
  return std::all_of(row, row + width, [](const Cell& cell) { return cell == Cell{}; });
}

bool any_coloured(const Cell* row, int width) {
  return std::any_of(row, row + width, [](const Cell& cell) { return cell.colour != Colour::normal; });
}

// The console attribute of a colour: its foreground bits (blue 1, green 2, red 4, intensity 8)
// over the buffer's own background.
std::uint16_t attribute_of(Colour colour, std::uint16_t normal) {
  const int n = static_cast<int>(colour);
  if (n == 0) return normal;
  std::uint16_t fg = 0;
  if (n & 1) fg |= 0x4;
  if (n & 2) fg |= 0x2;
  if (n & 4) fg |= 0x1;
  if (n >= 8) fg |= 0x8;
  return static_cast<std::uint16_t>((normal & 0x00F0) | fg);
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  while (!utf8.empty()) {
    const char32_t ch = decode_utf8(utf8);
    if (ch >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(ch);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (ch >= 0xD800 && ch < 0xE000) {
      ch = U'\uFFFD';
    }
    append_utf8(out, ch);
  }
  return out;
}

bool ctrl_held(std::uint32_t state) { return (state & (key_state::left_ctrl | key_state::right_ctrl)) != 0; }
bool alt_held(std::uint32_t state) { return (state & (key_state::left_alt | key_state::right_alt)) != 0; }

// Shift, Ctrl, Alt, the Windows keys, the locks and the keys an input method takes while it
// composes: pressed alone, they give no key at all.
bool is_modifier(std::uint16_t key) {
  return key == vk::shift || key == vk::control || key == vk::menu || key == vk::capital ||
         key == vk::pause || key == vk::lwin || key == vk::rwin || key == vk::apps ||
         key == vk::numlock || key == vk::scroll || (key >= vk::lshift && key <= vk::rmenu) ||
         key == vk::processkey;
}

// The code byte of an arrow key, or 0.
int arrow_of(std::uint16_t key) {
  switch (key) {
    case vk::up: return 'H';
    case vk::down: return 'P';
    case vk::left: return 'K';
    case vk::right: return 'M';
    default: return 0;
  }
}

}  // namespace

std::string getch_bytes(const KeyRecord& key) {
  // The navigation keys by virtual key, from Page Up to Down, then Insert and Delete: their code
  // bytes alone, with Ctrl, and with Alt.
  struct Nav {
    std::uint16_t vk;
    unsigned char plain, ctrl, alt;
  };
  static constexpr Nav kNav[] = {
      {vk::prior, 0x49, 0x86, 0x99}, {vk::next, 0x51, 0x76, 0xA1},  {vk::end, 0x4F, 0x75, 0x9F},
      {vk::home, 0x47, 0x77, 0x97},  {vk::left, 0x4B, 0x73, 0x9B},  {vk::up, 0x48, 0x8D, 0x98},
      {vk::right, 0x4D, 0x74, 0x9D}, {vk::down, 0x50, 0x91, 0xA0},  {vk::insert, 0x52, 0x92, 0xA2},
      {vk::del, 0x53, 0x93, 0xA3},
  };
  auto pair = [](int prefix, int code) {
    return std::string{static_cast<char>(prefix), static_cast<char>(code)};
  };
  for (const Nav& nav : kNav) {
    if (nav.vk != key.vk) continue;
    if (alt_held(key.state) && !ctrl_held(key.state)) return pair(0x00, nav.alt);
    const int prefix = key.state & key_state::enhanced ? kArrowPrefix : 0x00;
    return pair(prefix, ctrl_held(key.state) ? nav.ctrl : nav.plain);
  }
  if (key.vk >= vk::f1 && key.vk < vk::f1 + 10) return pair(0x00, 0x3B + (key.vk - vk::f1));
  if (key.vk == vk::f1 + 10 || key.vk == vk::f1 + 11) return pair(kArrowPrefix, 0x85 + (key.vk - vk::f1 - 10));
  if (is_modifier(key.vk) || key.vk == 0) return {};
  // Any other key without a character (F13 and on, the keypad's 5, a media key): a pair that
  // stands for no arrow.
  return pair(0x00, 0x00);
}

std::uint32_t program_input_mode(std::uint32_t user, bool mouse) {
  std::uint32_t mode =
      (user & (input_mode::insert | input_mode::quick_edit | input_mode::extended_flags)) |
      input_mode::processed | input_mode::window;
  if (mouse) mode = (mode | input_mode::mouse | input_mode::extended_flags) & ~input_mode::quick_edit;
  return mode;
}

void RecordReader::read(const Record& record, Out& out) {
  switch (record.type) {
    case Record::Type::key: {
      KeyRecord key = record.key;
      // Escape is a character, though some consoles (wine's) give it none.
      if (key.ch == 0 && key.vk == vk::escape) key.ch = 0x1B;
      if (key_events_) {
        read_key_event(key, out);
      } else {
        read_key(key, out);
      }
      break;
    }
    case Record::Type::mouse: read_mouse(record.mouse, out); break;
    case Record::Type::buffer_size: out.size_hint = true; break;
    case Record::Type::other: break;
  }
}

// A key's press as _getch gives it: its character (with Alt too), or for a key without one a
// prefix and a code byte.
void RecordReader::read_key(const KeyRecord& key, Out& out) {
  if (!key.down) return;
  std::string bytes;
  if (key.ch != 0) {
    bytes = input_bytes_ ? input_bytes_(key.ch) : std::string(1, static_cast<char>(key.ch));
  } else {
    bytes = getch_bytes(key);
  }
  if (bytes.empty()) return;
  for (int n = 0; n < std::max(key.repeat, 1); ++n) {
    for (char b : bytes) {
      getch_.feed(static_cast<unsigned char>(b));
      while (getch_.ready()) out.keys += static_cast<char>(getch_.next());
    }
  }
  const std::size_t before = out.named.size();
  getch_.take_dropped(out.named);
  out.dropped += static_cast<int>(out.named.size() - before);
}

// A key's press, repeat or release: a character below 128 by its byte (Ctrl and a letter by its
// control byte, as the console gives it), an arrow by its code byte; what the press of a key
// reported, its release reports too. Every other key that gives something is dropped on its press.
void RecordReader::read_key_event(const KeyRecord& key, Out& out) {
  if (!key.down) {
    const auto it = held_.find(key.vk);
    if (it == held_.end()) return;
    KeyEvent e = it->second;
    e.action = KeyEvent::release;
    held_.erase(it);
    out.events.push_back(e);
    return;
  }
  const bool again = held_.count(key.vk) != 0;
  KeyEvent e;
  if (const int arrow = arrow_of(key.vk); key.ch == 0 && arrow != 0) {
    e.code = arrow;
    e.arrow = true;
  } else if (key.ch != 0 && key.ch < 0x80 && !(alt_held(key.state) && !ctrl_held(key.state))) {
    e.code = key.ch;
  } else {
    if (!again && (key.ch != 0 || !is_modifier(key.vk))) {
      ++out.dropped;
      out.named.push_back(NamedKey::none);  // the play, which reads events, has no use for them
    }
    return;
  }
  held_[key.vk] = e;
  for (int n = 0; n < std::max(key.repeat, 1); ++n) {
    e.action = again || n > 0 ? KeyEvent::repeat : KeyEvent::press;
    out.events.push_back(e);
  }
}

// Mouse records carry the buttons held: a button newly held is its press (a double click's
// second press included), one no longer held its release, a move with a button held a drag.
void RecordReader::read_mouse(const MouseRecord& mouse, Out& out) {
  if (!mouse_on_) return;
  MouseEvent e;
  e.col = mouse.at.x;
  e.row = mouse.at.y;
  if (mouse.flags & mouse_flag::hwheeled) return;
  if (mouse.flags & mouse_flag::wheeled) {
    const auto turn = static_cast<std::int16_t>(mouse.buttons >> 16);
    if (turn == 0) return;
    e.kind = turn > 0 ? MouseEvent::wheel_up : MouseEvent::wheel_down;
    out.mouse.push_back(e);
    return;
  }
  // The buttons in the order of MouseEvent::button: left, middle, right.
  static constexpr std::uint32_t kButtons[] = {mouse_button::left, mouse_button::middle, mouse_button::right};
  const std::uint32_t now = mouse.buttons & (mouse_button::left | mouse_button::middle | mouse_button::right);
  std::uint32_t pressed = now & ~buttons_;
  const std::uint32_t released = buttons_ & ~now;
  // A double click whose first release did not come (some consoles leave it out).
  if ((mouse.flags & mouse_flag::double_click) && pressed == 0 && released == 0) pressed = now;
  buttons_ = now;
  for (int b = 0; b < 3; ++b) {
    if (!(released & kButtons[b])) continue;
    e.kind = MouseEvent::release;
    e.button = b;
    out.mouse.push_back(e);
  }
  for (int b = 0; b < 3; ++b) {
    if (!(pressed & kButtons[b])) continue;
    e.kind = MouseEvent::press;
    e.button = b;
    out.mouse.push_back(e);
  }
  if (pressed == 0 && released == 0 && (mouse.flags & mouse_flag::moved) && now != 0) {
    e.kind = MouseEvent::drag;
    for (int b = 0; b < 3; ++b) {
      if (now & kButtons[b]) {
        e.button = b;
        break;
      }
    }
    out.mouse.push_back(e);
  }
}

bool WinConsole::open() {
  if (!api_.open() || !api_.input_mode(user_mode_)) return false;
  BufferInfo user;
  if (!api_.buffer_info(true, user)) return false;
  api_.cursor_info(true, user_cursor_);
  // The program's buffer has the user's size: a window can be no larger than its buffer, and
  // the user's window fits the user's buffer.
  api_.set_buffer_size(user.size);
  attributes_ = user.attributes;
  api_.set_text_attribute(attributes_);
  reader_.set_input_bytes([this](char16_t ch) { return api_.input_bytes(ch); });
  shown_.assign(static_cast<std::size_t>(Screen::kRows) * Screen::kCols, Cell{});
  // Measured in the buffer before it is shown, so the user never sees the test glyphs.
  advance_ = measure_advance();
  api_.fill(Coord{0, 0}, 2, u' ', attributes_);
  look_at_window();
  resized_ = false;  // the program lays out for this window from the start
  copy_user_screen(user);
  if (!api_.activate(false)) return false;
  taken_ = true;
  set_mode();
  // Some consoles (wine's) only start reading the keyboard once the program has looked at its
  // input; one look is harmless everywhere else.
  Record record;
  api_.peek_input(&record, 1);
  return true;
}

void WinConsole::set_mode() { api_.set_input_mode(program_input_mode(user_mode_, mouse_on_)); }

// The program's window starts as what the user's window shows, so the first screens are drawn
// over it and the cells they leave alone keep it until the first clear. Where it cannot be read,
// the window stays blank.
void WinConsole::copy_user_screen(const BufferInfo& user) {
  const Rect& window = user.window;
  const int width = std::min(window.right - window.left + 1, win_cols_);
  const int height = std::min(window.bottom - window.top + 1, win_rows_);
  if (width <= 0 || height <= 0) return;
  const Rect from{window.left, window.top, window.left + width - 1, window.top + height - 1};
  if (!api_.copy_from_user(from, origin_)) return;
  for (int row = 0; row < std::min(height, rows_); ++row)
    std::fill_n(&shown(row, 0), std::min(width, cols_), kUnwritten);
}

void WinConsole::leave(const Screen& screen) {
  if (!taken_) return;
  int last = -1;
  for (int row = rows_ - 1; row >= 0 && last < 0; --row)
    if (!row_text(&screen.at(top_ + row, 0), cols_, advance_).empty()) last = row;
  if (last < 0) return;
  std::u16string text;
  // The output starts on a line of its own.
  BufferInfo info;
  if (api_.buffer_info(true, info) && info.cursor.x != 0) text += u"\r\n";
  for (int row = 0; row <= last; ++row) {
    text += row_text(&screen.at(top_ + row, 0), cols_, advance_);
    text += u"\r\n";
  }
  api_.write_text(true, text);
}

void WinConsole::restore() {
  if (!taken_.exchange(false)) return;
  api_.activate(true);
  // Said again, not only left alone in the user's buffer: a console that draws on a terminal
  // (wine's) keeps one cursor for all buffers, and it is still hidden from ours.
  api_.set_cursor_info(true, user_cursor_);
  api_.set_input_mode(user_mode_);
}

// How far the console moves the cursor for each kind of non-ASCII glyph: consoles differ (a
// CJK font draws ■ two columns wide, most others one), and only the console itself knows.
GlyphAdvance WinConsole::measure_advance() {
  auto advance_of = [&](char16_t glyph) {
    api_.set_cursor_position(Coord{0, 0});
    api_.write_text(false, std::u16string_view(&glyph, 1));
    BufferInfo info;
    if (!api_.buffer_info(false, info)) return 2;
    return info.cursor.x == 1 ? 1 : 2;
  };
  GlyphAdvance advance;
  advance.wide = advance_of(u'\u7530');   // 田
  advance.other = advance_of(u'\u25A0');  // ■
  return advance;
}

// Takes the window's place and size in the buffer; true when either changed, and then the
// window has been cleared and everything will be drawn again.
bool WinConsole::look_at_window() {
  BufferInfo info;
  if (!api_.buffer_info(false, info)) return false;
  const Coord origin{info.window.left, info.window.top};
  const int cols = std::max(1, info.window.right - info.window.left + 1);
  const int rows = std::max(1, info.window.bottom - info.window.top + 1);
  const bool in_corner = info.window.right == info.size.x - 1 && info.window.bottom == info.size.y - 1;
  if (origin == origin_ && cols == win_cols_ && rows == win_rows_ && in_corner == in_corner_) return false;
  if (cols != win_cols_ || rows != win_rows_) resized_ = true;
  origin_ = origin;
  win_cols_ = cols;
  win_rows_ = rows;
  in_corner_ = in_corner;
  cols_ = std::min(cols, Screen::kCols);
  rows_ = std::min(rows, Screen::kRows);
  notice_shown_ = false;
  clear_window();
  return true;
}

void WinConsole::clear_window() {
  for (int row = 0; row < win_rows_; ++row)
    api_.fill(Coord{origin_.x, origin_.y + row}, win_cols_, u' ', attributes_);
  std::fill(shown_.begin(), shown_.end(), Cell{});
  compare_all_ = true;
  cursor_col_ = cursor_row_ = -1;
  move_cursor(0, 0);
}

void WinConsole::move_cursor(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  api_.set_cursor_position(Coord{origin_.x + col, origin_.y + row});
  cursor_col_ = col;
  cursor_row_ = row;
}

bool WinConsole::too_small() const { return win_cols_ < min_cols_ || win_rows_ < min_rows_; }

void WinConsole::present(const Screen& screen, bool hide_cursor) {
  model_ = &screen;
  // Once the program hides the cursor, every present hides it again first: another program
  // sharing the console may have shown it meanwhile. It is one call that draws nothing, so
  // the idle passes, which present once before they wait, pay nothing for it.
  if (hide_cursor) hide_wanted_ = true;
  if (hide_wanted_) api_.set_cursor_info(false, CursorInfo{1, false});
  look_at_window();
  draw(screen);
}

void WinConsole::draw(const Screen& screen) {
  if (too_small()) {
    if (!notice_shown_) {
      clear_window();
      if (!notice_) notice_ = std::make_unique<Screen>();
      notice_->clear();
      notice_->write(too_small_notice(min_cols_, min_rows_, win_cols_, win_rows_));
      draw_rows(*notice_, 0);
      notice_shown_ = true;
    }
    return;
  }
  if (notice_shown_) {
    // The screen comes back in full once there is room.
    clear_window();
    notice_shown_ = false;
  }
  // The output went below the window's last row: the window shows the rows down to it.
  const int top = std::max(0, screen.row() - rows_ + 1);
  if (top != top_) compare_all_ = true;
  top_ = top;
  draw_rows(screen, top_);
  move_cursor(std::min(screen.col(), cols_ - 1), std::min(screen.row() - top_, rows_ - 1));
}

// The window's rows from the model's row `top` on, where they differ from what it shows.
void WinConsole::draw_rows(const Screen& screen, int top) {
  const int rows = std::min(rows_, Screen::kRows - top);
  for (int row = 0; row < rows; ++row) {
    const int from_row = top + row;
    if (!compare_all_ && !screen.row_dirty(from_row)) continue;
    // The buffer's bottom-right cell is never written: the console would scroll the whole buffer.
    const bool corner = in_corner_ && row == rows_ - 1 && cols_ == win_cols_;
    const int width = corner ? cols_ - 1 : cols_;
    if (corner) blank_corner(screen, from_row);
    const Cell* want = &screen.at(from_row, 0);
    const Coord start{origin_.x, origin_.y + row};
    if (all_blank(want, width)) {
      // A row that is all blank now (after a clear, mostly) is blanked in one call; colours
      // too, for the cells that still showed the user's screen.
      if (!all_blank(&shown(row, 0), width)) {
        api_.fill(start, width, u' ', attributes_);
        std::fill_n(&shown(row, 0), width, Cell{});
      }
      continue;
    }
    const std::vector<CellRun> runs = changed_runs(want, &shown(row, 0), width, advance_);
    for (const CellRun& run : runs) {
      move_cursor(run.col, row);
      api_.write_text(false, run.text);
      cursor_col_ = -1;
    }
    // The text went out in the buffer's attributes; a row that has or had colours gets the
    // attributes of all its written cells (the others keep the user's).
    if (!runs.empty() && (any_coloured(want, width) || any_coloured(&shown(row, 0), width))) {
      for (int col = 0; col < width;) {
        if (want[col] == kUnwritten) {
          ++col;
          continue;
        }
        const int from = col;
        for (; col < width && want[col] != kUnwritten; ++col)
          row_attributes_[col] = attribute_of(want[col].colour, attributes_);
        api_.write_attributes(Coord{origin_.x + from, start.y}, &row_attributes_[from], col - from);
      }
    }
    // Cells the program never wrote still show what the user's buffer showed.
    for (int col = 0; col < width; ++col)
      if (want[col] != kUnwritten) shown(row, col) = want[col];
  }
  compare_all_ = false;
}

// The bottom-right cell, which no write reaches, may still show a character of the user's
// screen; once the program has put something there (a clear does), it is blanked by a fill,
// which never scrolls.
void WinConsole::blank_corner(const Screen& screen, int from_row) {
  const int row = rows_ - 1, col = cols_ - 1;
  if (shown(row, col) != kUnwritten || screen.at(from_row, col) == kUnwritten) return;
  api_.fill(Coord{origin_.x + col, origin_.y + row}, 1, u' ', attributes_);
  shown(row, col) = Cell{};
}

// Turns waiting input records into keys, mouse and key events until one of them is there:
// the records after it stay in the console's input, for the next look or an echoed line input.
// The window is looked at after every record.
void WinConsole::pump() {
  bool read_any = false;
  while (nothing_waits()) {
    Record records[64];
    const int count = api_.peek_input(records, 64);
    if (count <= 0) break;
    int used = 0;
    while (used < count && nothing_waits()) {
      RecordReader::Out out;
      reader_.read(records[used++], out);
      keys_.insert(keys_.end(), out.keys.begin(), out.keys.end());
      dropped_.insert(dropped_.end(), out.named.begin(), out.named.end());
      for (MouseEvent e : out.mouse) {
        // Buffer cells to the picture's cells; a drag outside the window still ends in it.
        e.col = std::clamp(e.col - origin_.x, 0, win_cols_ - 1);
        e.row = std::clamp(e.row - origin_.y, 0, win_rows_ - 1) + top_;
        mouse_.push_back(e);
      }
      events_.insert(events_.end(), out.events.begin(), out.events.end());
    }
    api_.take_input(used);
    read_any = true;
  }
  if (read_any && look_at_window() && model_ != nullptr) draw(*model_);
}

bool WinConsole::key_waiting() {
  if (nothing_waits()) pump();
  return !keys_.empty();
}

int WinConsole::read_key() {
  while (!key_waiting()) api_.wait_input(kWindowLookMs);
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool WinConsole::take_mouse(MouseEvent& event) {
  if (nothing_waits()) pump();
  if (!keys_.empty() || mouse_.empty()) return false;
  event = mouse_.front();
  mouse_.pop_front();
  return true;
}

bool WinConsole::take_key_event(KeyEvent& event) {
  if (nothing_waits()) pump();
  if (!keys_.empty() || !mouse_.empty() || events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool WinConsole::take_dropped_key() {
  NamedKey which;
  return take_dropped(which);
}

bool WinConsole::take_dropped(NamedKey& which) {
  if (nothing_waits()) pump();
  if (dropped_.empty() || !keys_.empty()) return false;
  which = dropped_.front();
  dropped_.pop_front();
  return true;
}

bool WinConsole::take_resize() {
  if (look_at_window() && model_ != nullptr) draw(*model_);
  return std::exchange(resized_, false);
}

void WinConsole::window_size(int& cols, int& rows) const {
  cols = win_cols_;
  rows = win_rows_;
}

void WinConsole::set_min_size(int cols, int rows) {
  min_cols_ = cols;
  min_rows_ = rows;
}

void WinConsole::set_mouse(bool on) {
  mouse_on_ = on;
  reader_.set_mouse(on);
  // Events not taken by now belong to what has ended; the next run must not act on them.
  if (!on) mouse_.clear();
  if (taken_) set_mode();
}

void WinConsole::set_key_events(bool on) {
  reader_.set_key_events(on);
  // Events not taken by now belong to the play that ended.
  if (!on) events_.clear();
}

// Waits for an input, `ms` at most (-1: no limit), looking at the window every so often: a
// window that changed is drawn anew at once, and a new size is an input.
void WinConsole::wait_for(int ms) {
  pump();
  if (!nothing_waits() || resized_) return;
  const std::int64_t deadline = ms < 0 ? -1 : clock_ms() + ms;
  for (;;) {
    int slice = kWindowLookMs;
    if (deadline >= 0) {
      const std::int64_t left = deadline - clock_ms();
      if (left <= 0) return;
      slice = static_cast<int>(std::min<std::int64_t>(left, slice));
    }
    if (api_.wait_input(slice)) {
      pump();
    } else if (look_at_window() && model_ != nullptr) {
      draw(*model_);
    }
    if (!nothing_waits() || resized_) return;
  }
}

void WinConsole::pause(int ms) { api_.sleep(ms); }

bool WinConsole::read_line(std::string& line) {
  std::uint32_t mode = 0;
  api_.input_mode(mode);
  api_.set_input_mode((mode & (input_mode::insert | input_mode::quick_edit | input_mode::extended_flags)) |
                      input_mode::processed | input_mode::line | input_mode::echo);
  // A preset text is put in the console's input as typed keys (after any typed before), so the
  // console's own line editing echoes and edits it.
  if (!preset_.empty()) {
    std::vector<Record> keys;
    for (char16_t ch : utf8_to_utf16(preset_)) {
      Record r;
      r.type = Record::Type::key;
      r.key.ch = ch;
      keys.push_back(r);
      r.key.down = false;
      keys.push_back(r);
    }
    api_.write_input(keys);
    preset_.clear();
  }
  std::u16string text;
  bool ok = true;
  while (text.empty() || text.back() != u'\n') {
    std::u16string chunk;
    if (!api_.read_console(chunk) || chunk.empty()) {
      ok = false;
      break;
    }
    text += chunk;
  }
  if (taken_) api_.set_input_mode(mode);
  cursor_col_ = cursor_row_ = -1;  // the echo moved it
  // Ctrl-Z at the start of a line is the console's end of input.
  if (!ok || (!text.empty() && text.front() == u'\x1A')) return false;
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  line = utf16_to_utf8(text);
  return true;
}

void WinConsole::echoed(const Screen& screen) {
  // The console drew the echo itself; the model now holds the same text.
  if (too_small()) return;
  for (int row = 0; row < std::min(rows_, Screen::kRows - top_); ++row)
    for (int col = 0; col < cols_; ++col)
      if (screen.at(top_ + row, col) != kUnwritten) shown(row, col) = screen.at(top_ + row, col);
}

int run_console(WinConsole& console, const std::function<int()>& program,
                const std::function<void(std::string_view)>& say_error) {
  if (!console.open()) {
    say_error("quarvelo: " + std::string(tr("需要在 Windows 控制台中运行（标准输入和标准输出都必须是控制台）")) + "\n");
    return 2;
  }
  set_backend(&console);
  start_over_shown_screen();
  int status = 1;
  try {
    status = program();
    console.leave(screen());
  } catch (const std::exception& e) {
    console.restore();
    say_error("quarvelo: " + trf("内部错误: {1}", {e.what()}) + "\n");
  } catch (...) {
    console.restore();
    say_error("quarvelo: " + std::string(tr("内部错误")) + "\n");
  }
  console.restore();
  set_backend(nullptr);
  return status;
}

}  // namespace con::win
