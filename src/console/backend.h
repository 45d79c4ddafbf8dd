// What a back end gives the console model: a way to show the screen, key bytes, pauses and an
// echoed line input. One back end is active at a time; the program installs the platform's,
// tests install the scripted one. Game code never includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "console/input.h"
#include "console/screen.h"

namespace con {

class Backend {
 public:
  virtual ~Backend() = default;

  // Makes the real screen show `screen`, with the output position where the screen has it.
  // hide_cursor: send the cursor-hide request along with this present.
  virtual void present(const Screen& screen, bool hide_cursor) = 0;

  // True when a key byte waits; never blocks.
  virtual bool key_waiting() = 0;

  // The next key byte, 0..255. Only called after key_waiting() returned true.
  virtual int read_key() = 0;

  // Called by kbhit() when no key waits and the last present changed nothing: the program is
  // idle until a key arrives, so a back end may block here until something happens (a key,
  // a resize, a signal). It may also return at once.
  virtual void wait_idle() = 0;

  // As wait_idle, but back after at most `ms` milliseconds even when nothing happens. A back end
  // that never blocks may return at once.
  virtual void wait_idle_for(int ms) { (void)ms; }

  // The clock the wakes of wake_at go by, in milliseconds: the system's steady clock unless a
  // back end keeps time of its own.
  virtual std::int64_t clock_ms() const;

  // Pauses; the screen has just been presented.
  virtual void pause(int ms) = 0;

  // Reads one echoed line, as UTF-8 without the line end; false at end of input. The screen
  // has just been presented, the output position is where the echo starts.
  virtual bool read_line(std::string& line) = 0;

  // The next read_line starts with this text typed (UTF-8); "" for none.
  virtual void preset_line(const std::string& utf8) { (void)utf8; }

  // The echo of a line read by read_line is now in `screen` as well; the back end may take
  // it as what the real screen shows there.
  virtual void echoed(const Screen& screen) { (void)screen; }

  // Mouse reports on or off, and the next mouse event that no key typed before it still waits
  // ahead of; a back end without a mouse reports none.
  virtual void set_mouse(bool on) { (void)on; }
  virtual bool take_mouse(MouseEvent& event) {
    (void)event;
    return false;
  }

  // Key events on or off, and the next key event that no key byte or mouse event still waits
  // ahead of; a back end that cannot tell releases reports none.
  virtual void set_key_events(bool on) { (void)on; }
  virtual bool take_key_event(KeyEvent& event) {
    (void)event;
    return false;
  }

  // The window's size; a back end without one is as large as the widest screen.
  virtual void window_size(int& cols, int& rows) const {
    cols = kFullCols;
    rows = kFullRows;
  }
  // True once for each key without a character that was dropped (it gives no key bytes).
  virtual bool take_dropped_key() { return false; }
  // The same, with which key it was where a back end tells Home, End and the page keys apart
  // (`which` none for the others, and on a back end that does not).
  virtual bool take_dropped(NamedKey& which) {
    which = NamedKey::none;
    return take_dropped_key();
  }

  // True once after the window's size changed.
  virtual bool take_resize() { return false; }
  // How many times the program came back from being stopped (Ctrl-Z, then fg); a back end
  // whose program is never stopped says 0.
  virtual int resumes() const { return 0; }
  // The size below which the back end shows its notice instead of the screen.
  virtual void set_min_size(int cols, int rows) {
    (void)cols;
    (void)rows;
  }

  // True when the real screen can show the cells' colours.
  virtual bool has_colours() const { return false; }
};

// Installs the back end that the console model uses from now on (not owned).
void set_backend(Backend* backend);

// Puts what was written so far on the real screen (the moments of positioning, clearing,
// pausing, prompting and exiting call this).
void present();

// Forgets the console's state between whole-program runs in one test process.
void reset_model();

// The program starts over what the real screen shows instead of a cleared screen: every cell
// of the model is unwritten (kUnwritten) until something is written there or the screen is
// cleared, and a back end leaves the real screen's content in such cells.
void start_over_shown_screen();

}  // namespace con
