// The console model's operations, shared by every back end: it keeps the screen of cells and
// decides when the back end must present it. Knows nothing of terminals.
#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console/backend.h"

namespace con {
namespace {

struct Model {
  Backend* backend = nullptr;
  Screen screen;
  // The last present found the screen as the one before it.
  bool last_present_unchanged = false;
  // A key was read since the cursor was last hidden, so the next HideCursor must be sent.
  bool key_since_hide = true;
  bool hide_pending = false;
  // The screen was just cleared between two loops (after the banner, after an editor run). The
  // next present, at the start of a loop's first pass, finds nothing new although that loop has
  // not drawn yet, so it must not count as an idle pass.
  bool just_cleared = false;
  // Key bytes read from the back end to look at a whole input (an arrow's two bytes) and not
  // taken yet: getch returns them first, in the order they came.
  int ahead[2] = {-1, -1};
  int ahead_count = 0;
  // The input peek_input reported last: a mouse event or a resize is already out of the back
  // end; a key or an arrow still holds its bytes in `ahead`.
  bool peeked = false;
  Input peeked_input;
  int min_cols = kFullCols, min_rows = kFullRows;
  // The clock time wake_at asked for, or -1.
  std::int64_t wake = -1;
  // gotoxy only moves: the frames end with frame_done.
  bool self_presenting = false;
  // The last present was a frame's end (frame_done) and nothing was drawn or read since: the
  // real screen shows the whole frame, so the next poll may wait although that present changed
  // cells, and a hide of the cursor that the next frame asks for goes out with its present.
  bool frame_shown = false;
  LineReading line_reading;
};

Model& model() {
  static Model* m = new Model;  // lives for the whole process, also during exit handlers
  return *m;
}

Backend& backend() {
  Backend* b = model().backend;
  if (b == nullptr) {
    std::fputs("quarvelo: no console back end installed\n", stderr);
    std::abort();
  }
  return *b;
}

}  // namespace

std::int64_t Backend::clock_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_backend(Backend* b) {
  model().backend = b;
  if (b != nullptr) b->set_min_size(model().min_cols, model().min_rows);
}

const Screen& screen() { return model().screen; }

void reset_model() {
  Model& m = model();
  m.line_reading = LineReading{};
  m.screen.clear();
  m.screen.clear_dirty();
  m.last_present_unchanged = false;
  m.key_since_hide = true;
  m.hide_pending = false;
  m.just_cleared = false;
  m.ahead_count = 0;
  m.peeked = false;
  m.wake = -1;
  m.self_presenting = false;
  m.frame_shown = false;
}

void set_mouse(bool on) { backend().set_mouse(on); }
void set_key_events(bool on) { backend().set_key_events(on); }

void window_size(int& cols, int& rows) { backend().window_size(cols, rows); }

int resumes() { return backend().resumes(); }

void set_min_window(int cols, int rows) {
  model().min_cols = cols;
  model().min_rows = rows;
  if (model().backend != nullptr) model().backend->set_min_size(cols, rows);
}

void start_over_shown_screen() { model().screen.forget_contents(); }

void present() {
  Model& m = model();
  m.frame_shown = false;
  m.last_present_unchanged = !m.screen.any_dirty() && !m.hide_pending && !m.just_cleared;
  m.just_cleared = false;
  backend().present(m.screen, m.hide_pending);
  m.hide_pending = false;
  m.screen.clear_dirty();
}

namespace {

// One idle wait per pass, and only when the real screen shows everything: a loop that draws
// after its poll (the editor's frame) may still hold a changed picture that the next pass
// presents. Woken without a key (a resize, a signal, a mouse event), the pass goes on, and a
// second poll in it does not wait again, so what comes next is offered to the first poll of the
// next pass, as every input is. Only a poll that reports ticks (peek_input) waits for the wake;
// the key polls of the menu, the editor commands and the dialog wait as they always did.
void wait_if_idle(bool until_wake) {
  Model& m = model();
  if (m.screen.any_dirty()) return;
  if (m.frame_shown || (m.last_present_unchanged && !m.hide_pending)) {
    if (m.wake < 0 || !until_wake) {
      backend().wait_idle();
    } else if (const std::int64_t left = m.wake - backend().clock_ms(); left > 0) {
      backend().wait_idle_for(static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    }
    m.last_present_unchanged = false;
    m.frame_shown = false;
  }
}

// Reads one more key byte from the back end into the bytes ahead.
bool read_ahead() {
  Model& m = model();
  if (m.ahead_count == 2 || !backend().key_waiting()) return false;
  m.ahead[m.ahead_count++] = backend().read_key();
  return true;
}

// The whole input that waits now, without waiting for one.
bool input_now(Input& in) {
  Model& m = model();
  if (m.peeked) {
    in = m.peeked_input;
    return true;
  }
  if (m.ahead_count == 0 && backend().take_resize()) {
    // A new size first: what follows is drawn for it.
    in = Input{};
    in.kind = Input::resize;
  } else if (m.ahead_count > 0 || read_ahead()) {
    in = Input{};
    in.code = m.ahead[0];
    // Both back ends deliver an arrow's two bytes together, and the editor commands read the
    // byte after a prefix as an arrow's code byte whatever it is; a prefix alone is a key byte.
    if (m.ahead[0] == kArrowPrefix && (m.ahead_count == 2 || read_ahead())) {
      in.kind = Input::arrow;
      in.code = m.ahead[1];
    }
  } else if (backend().take_mouse(in.event)) {
    in.kind = Input::mouse;
    in.code = 0;
  } else if (KeyEvent k; backend().take_key_event(k)) {
    in = Input{};
    in.kind = Input::key_event;
    in.stroke = k;
    in.code = k.code;
  } else if (NamedKey named; backend().take_dropped(named)) {
    in = Input{};
    in.kind = Input::dropped;
    in.named = named;
  } else if (m.wake >= 0 && backend().clock_ms() >= m.wake) {
    in = Input{};
    in.kind = Input::tick;
  } else {
    return false;
  }
  m.peeked = true;
  m.peeked_input = in;
  return true;
}

}  // namespace

bool peek_input(Input& in) {
  if (input_now(in)) return true;
  wait_if_idle(true);
  return input_now(in);
}

void take_input() {
  Model& m = model();
  if (!m.peeked) return;
  m.peeked = false;
  if (m.peeked_input.kind == Input::tick) {
    // Time is no key: the cursor needs hiding no more than it did.
    m.wake = -1;
    m.last_present_unchanged = false;
    m.frame_shown = false;
    return;
  }
  m.key_since_hide = true;
  m.last_present_unchanged = false;
  m.frame_shown = false;
  if (m.peeked_input.kind == Input::key) {
    m.ahead[0] = m.ahead[1];
    --m.ahead_count;
  } else if (m.peeked_input.kind == Input::arrow) {
    m.ahead_count = 0;
  }
}

bool input_held() { return model().ahead_count > 0 || (model().peeked && model().peeked_input.kind != Input::tick); }

std::int64_t now_ms() { return backend().clock_ms(); }

void wake_at(std::int64_t deadline_ms) {
  Model& m = model();
  m.wake = deadline_ms;
  // A tick looked at and not taken belongs to the deadline it came for.
  if (m.peeked && m.peeked_input.kind == Input::tick) m.peeked = false;
}

void wake_cancel() { wake_at(-1); }

// A loop that polls for key bytes alone (the menu, the specified editor) has passed over every
// key without a character that waits when no byte does: such a key was typed for that loop,
// which it does nothing in, and is not left for whoever reads whole inputs next (the editor's
// Home or End typed in the menu would move the cursor once the editor starts).
namespace {
void forget_dropped_keys() {
  Model& m = model();
  if (m.peeked && m.peeked_input.kind == Input::dropped) m.peeked = false;
  NamedKey which;
  while (backend().take_dropped(which)) {
  }
}
}  // namespace

int kbhit() {
  Model& m = model();
  if (m.ahead_count > 0) return 1;
  Backend& b = backend();
  if (b.key_waiting()) return 1;
  forget_dropped_keys();
  wait_if_idle(false);
  return b.key_waiting() ? 1 : 0;
}

int getch() {
  Model& m = model();
  m.key_since_hide = true;
  m.last_present_unchanged = false;
  m.frame_shown = false;
  // A key looked at whole and left is read byte by byte, as it came.
  m.peeked = m.peeked && m.peeked_input.kind != Input::key && m.peeked_input.kind != Input::arrow;
  if (m.ahead_count > 0) {
    const int key = m.ahead[0];
    m.ahead[0] = m.ahead[1];
    --m.ahead_count;
    return key;
  }
  return backend().read_key();
}

void pause_ms(int ms) {
  present();
  backend().pause(ms);
}

void cls() {
  model().screen.clear();
  present();
  model().just_cleared = true;
}

void set_frames_present_themselves(bool on) { model().self_presenting = on; }
bool frames_present_themselves() { return model().self_presenting; }

void frame_done() {
  present();
  model().frame_shown = true;
}

void move_to(int col, int row) { model().screen.move(col, row); }

void print(std::string_view utf8) { model().screen.write(utf8); }

void puts(std::string_view utf8) {
  Screen& s = model().screen;
  s.write(utf8);
  s.write("\n");
}

void paint(int row, int col, int width, Colour colour) {
  model().screen.paint(row, col, width, colour);
}

bool terminal_has_colours() { return backend().has_colours(); }

LineReading& line_reading() { return model().line_reading; }

void preset_line(std::string_view utf8) { backend().preset_line(std::string(utf8)); }

bool read_line(std::string& line) {
  present();
  line.clear();
  if (!backend().read_line(line)) return false;
  Screen& s = model().screen;
  s.write(line);
  s.write("\n");
  backend().echoed(s);
  s.clear_dirty();
  return true;
}

}  // namespace con

void HideCursor() {
  con::Model& m = con::model();
  if (m.key_since_hide) {
    m.hide_pending = true;
    m.key_since_hide = false;
  }
}

void gotoxy(int x, int y) {
  if (!con::model().self_presenting) con::present();
  // The console takes each coordinate as a 16-bit value.
  con::model().screen.move(static_cast<short>(x), static_cast<short>(y));
}
