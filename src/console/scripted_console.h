// A back end for tests: keys and answer lines come from a script, pauses advance a virtual
// clock, and every present can be looked at. A script that runs dry throws ScriptDry, so a
// test fails instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"

namespace con {

struct ScriptDry : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedConsole : public Backend {
 public:
  // Installs itself as the console's back end and starts from a blank screen.
  ScriptedConsole();
  ~ScriptedConsole() override;

  // Key bytes, all typed ahead: they wait in order until a loop reads them.
  void type(std::string_view bytes);
  // Key bytes typed when the virtual clock reaches `at_ms` (not before any typed earlier): a
  // wait for an input moves the clock on to them instead of failing.
  void type_at(std::int64_t at_ms, std::string_view bytes);
  // Keys typed a turn at a time, as a user types the next key once the screen has answered the
  // last: the first turn left is typed when the program waits and no typed key is left.
  std::deque<std::string> turns;
  // A wait that would take the virtual clock past this fails the test instead of running on.
  std::int64_t clock_limit_ms = 24 * 3600 * 1000;
  // A key without a character (Home, Delete): reported once no typed key waits, named as
  // `which` (Home, End, the page keys) or not.
  void press_dropped_key(NamedKey which = NamedKey::none) { dropped_.push_back(which); }
  bool take_dropped_key() override {
    NamedKey which;
    return take_dropped(which);
  }
  bool take_dropped(NamedKey& which) override {
    if (dropped_.empty() || key_waiting()) return false;
    which = dropped_.front();
    dropped_.pop_front();
    return true;
  }
  // A mouse event: reported once no typed key waits.
  void click(const MouseEvent& event) { mouse_.push_back(event); }
  // A key event when the virtual clock reaches `at_ms`, in line with the typed keys: reported
  // while the program has key events on (set_key_events), and lost, as a terminal that does
  // not make them was never asked, while it has them off.
  void stroke_at(std::int64_t at_ms, const KeyEvent& event);
  bool key_events_on() const { return key_events_on_; }
  int key_events_switches() const { return key_events_switches_; }
  void set_key_events(bool on) override {
    if (on != key_events_on_) ++key_events_switches_;
    key_events_on_ = on;
  }
  bool take_key_event(KeyEvent& event) override;
  // Answer lines for the prompts, without line ends.
  void answer(std::string line);
  // After the last answer line, the next prompt read sees end of input instead of failing.
  void end_input() { input_ends_ = true; }

  // Whether the console says its screen shows colours; no, unless a test says so.
  bool colours = false;

  // The window: as large as the widest screen unless a test makes it smaller. resize() changes
  // it and lets the program hear of it as an input, as a terminal's resize does.
  int cols = kFullCols, rows = kFullRows;
  void resize(int new_cols, int new_rows) {
    cols = new_cols;
    rows = new_rows;
    resized_ = true;
  }
  // The program stopped (Ctrl-Z) for `ms` of the clock and brought back: it hears of it as a
  // terminal's back end tells it, a resize and one more resume.
  void stop_for(std::int64_t ms) {
    now_ms_ += ms;
    ++resumes_;
    resized_ = true;
  }
  int resumes() const override { return resumes_; }
  int min_cols() const { return min_cols_; }
  int min_rows() const { return min_rows_; }

  // Called at every present, with the screen and the virtual clock.
  std::function<void(const Screen&, std::int64_t now_ms)> on_present;

  std::int64_t now_ms() const { return now_ms_; }
  const std::vector<int>& pauses() const { return pauses_; }
  int presents() const { return presents_; }
  int cursor_hides() const { return cursor_hides_; }
  std::size_t keys_left() const { return keys_.size(); }
  std::size_t answers_left() const { return lines_.size(); }

  void present(const Screen& screen, bool hide_cursor) override;
  bool key_waiting() override {
    drop_lost_events();
    return !keys_.empty() && !keys_.front().is_event && keys_.front().at <= now_ms_;
  }
  int read_key() override;
  void wait_idle() override;
  void wait_idle_for(int ms) override;
  std::int64_t clock_ms() const override { return now_ms_; }
  void pause(int ms) override;
  bool read_line(std::string& line) override;
  bool has_colours() const override { return colours; }
  void window_size(int& c, int& r) const override {
    c = cols;
    r = rows;
  }
  bool take_mouse(MouseEvent& event) override {
    if (mouse_.empty() || key_waiting()) return false;
    event = mouse_.front();
    mouse_.pop_front();
    return true;
  }
  void preset_line(const std::string& utf8) override { preset_ = utf8; }
  bool take_resize() override {
    const bool was = resized_;
    resized_ = false;
    return was;
  }
  void set_min_size(int c, int r) override {
    min_cols_ = c;
    min_rows_ = r;
  }

 private:
  struct TimedKey {
    std::int64_t at;
    unsigned char key;
    bool is_event = false;
    KeyEvent event;
  };
  void drop_lost_events();
  bool event_waiting() {
    drop_lost_events();
    return !keys_.empty() && keys_.front().is_event && keys_.front().at <= now_ms_;
  }
  bool key_events_on_ = false;
  int key_events_switches_ = 0;
  std::deque<TimedKey> keys_;
  void advance_to(std::int64_t ms);
  std::deque<std::string> lines_;
  bool input_ends_ = false;
  std::int64_t now_ms_ = 0;
  std::vector<int> pauses_;
  int presents_ = 0;
  int cursor_hides_ = 0;
  bool resized_ = false;
  std::string preset_;
  std::deque<MouseEvent> mouse_;
  std::deque<NamedKey> dropped_;
  int resumes_ = 0;
  int min_cols_ = kFullCols, min_rows_ = kFullRows;
};

}  // namespace con
