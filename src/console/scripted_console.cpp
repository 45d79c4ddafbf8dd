// The scripted back end: the whole program runs against it in tests, without a terminal and
// without waiting.
#include "console/scripted_console.h"

namespace con {

ScriptedConsole::ScriptedConsole() {
  reset_model();
  set_backend(this);
}

ScriptedConsole::~ScriptedConsole() { set_backend(nullptr); }

void ScriptedConsole::type(std::string_view bytes) { type_at(0, bytes); }

void ScriptedConsole::type_at(std::int64_t at_ms, std::string_view bytes) {
  if (!keys_.empty() && keys_.back().at > at_ms) at_ms = keys_.back().at;
  for (char c : bytes) keys_.push_back({at_ms, static_cast<unsigned char>(c), false, {}});
}

void ScriptedConsole::stroke_at(std::int64_t at_ms, const KeyEvent& event) {
  if (!keys_.empty() && keys_.back().at > at_ms) at_ms = keys_.back().at;
  keys_.push_back({at_ms, 0, true, event});
}

void ScriptedConsole::drop_lost_events() {
  while (!key_events_on_ && !keys_.empty() && keys_.front().is_event && keys_.front().at <= now_ms_) keys_.pop_front();
}

bool ScriptedConsole::take_key_event(KeyEvent& event) {
  if (!event_waiting()) return false;
  event = keys_.front().event;
  keys_.pop_front();
  return true;
}

void ScriptedConsole::advance_to(std::int64_t ms) {
  if (ms > clock_limit_ms) throw ScriptDry("the program runs on past the script's time limit");
  if (ms > now_ms_) now_ms_ = ms;
}

void ScriptedConsole::answer(std::string line) { lines_.push_back(std::move(line)); }

void ScriptedConsole::present(const Screen& screen, bool hide_cursor) {
  ++presents_;
  if (hide_cursor) ++cursor_hides_;
  if (on_present) on_present(screen, now_ms_);
}

int ScriptedConsole::read_key() {
  if (!key_waiting()) throw ScriptDry("a key was read while none was waiting");
  const int key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void ScriptedConsole::wait_idle() {
  if (keys_.empty() && !turns.empty()) {
    type(turns.front());
    turns.pop_front();
    return;
  }
  if (key_waiting() || event_waiting() || resized_ || !mouse_.empty() || !dropped_.empty()) return;
  // The next key typed later comes after as long as it takes.
  if (!keys_.empty()) return advance_to(keys_.front().at);
  // Idle with no key left: a real user would type now, a script has nothing more to say.
  throw ScriptDry("the program waits for a key and the script has none left");
}

void ScriptedConsole::wait_idle_for(int ms) {
  if (key_waiting() || event_waiting() || resized_ || !mouse_.empty() || !dropped_.empty()) return;
  std::int64_t until = now_ms_ + ms;
  if (!keys_.empty() && keys_.front().at < until) until = keys_.front().at;
  advance_to(until);
}

void ScriptedConsole::pause(int ms) {
  pauses_.push_back(ms);
  now_ms_ += ms;
}

bool ScriptedConsole::read_line(std::string& line) {
  if (lines_.empty()) {
    if (input_ends_) return false;
    throw ScriptDry("the program waits for an answer line and the script has none left");
  }
  // A preset text stands before what the script types on the line.
  line = preset_ + lines_.front();
  preset_.clear();
  lines_.pop_front();
  return true;
}

}  // namespace con
