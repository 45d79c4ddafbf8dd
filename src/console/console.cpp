// The console model's operations, shared by every back end: it keeps the screen of cells and
// decides when the back end must present it. Knows nothing of terminals.
#include "console/console.h"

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
  // A key byte given back by ungetch, or -1.
  int given_back = -1;
  SmallView small_view = nullptr;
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

void set_backend(Backend* b) { model().backend = b; }

const Screen& screen() { return model().screen; }

void reset_model() {
  Model& m = model();
  m.screen.clear();
  m.screen.clear_dirty();
  m.last_present_unchanged = false;
  m.key_since_hide = true;
  m.hide_pending = false;
  m.just_cleared = false;
  m.given_back = -1;
}

void set_mouse(bool on) { backend().set_mouse(on); }

bool take_mouse(MouseEvent& event) {
  // A key given back comes before any mouse event.
  if (model().given_back >= 0) return false;
  return backend().take_mouse(event);
}

void set_small_view(SmallView view) { model().small_view = view; }

SmallView small_view() { return model().small_view; }

void start_over_shown_screen() { model().screen.forget_contents(); }

void present() {
  Model& m = model();
  m.last_present_unchanged = !m.screen.any_dirty() && !m.hide_pending && !m.just_cleared;
  m.just_cleared = false;
  backend().present(m.screen, m.hide_pending);
  m.hide_pending = false;
  m.screen.clear_dirty();
}

int kbhit() {
  if (model().given_back >= 0) return 1;
  Backend& b = backend();
  if (b.key_waiting()) return 1;
  // Idle only when the real screen shows everything: a loop that draws after its poll (the
  // editor's frame) may still hold a changed picture that the next pass presents.
  // One wait per pass: woken without a key (a resize, a signal, a mouse event), the pass goes
  // on, and a second poll in it (an addition's, then the editor commands') does not wait again,
  // so the key that comes next is offered to the first poll of the next pass, as every key is.
  Model& m = model();
  if (m.last_present_unchanged && !m.screen.any_dirty() && !m.hide_pending) {
    b.wait_idle();
    m.last_present_unchanged = false;
  }
  return b.key_waiting() ? 1 : 0;
}

int getch() {
  Model& m = model();
  m.key_since_hide = true;
  m.last_present_unchanged = false;
  if (m.given_back >= 0) {
    const int key = m.given_back;
    m.given_back = -1;
    return key;
  }
  return backend().read_key();
}

void ungetch(int key) { model().given_back = key & 0xFF; }

void pause_ms(int ms) {
  present();
  backend().pause(ms);
}

void cls() {
  model().screen.clear();
  present();
  model().just_cleared = true;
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
  con::present();
  // The console takes each coordinate as a 16-bit value.
  con::model().screen.move(static_cast<short>(x), static_cast<short>(y));
}
