// The key decoder: a small state machine over the escape sequences terminals send for keys.
// CSI sequences (ESC [) end at their first byte in 0x40..0x7E; SS3 sequences (ESC O) at the
// byte after the O (some terminals put modifier digits before it).
#include "console/key_decoder.h"

#include <algorithm>

namespace con {
namespace {

constexpr char kPrefixByte = static_cast<char>(kArrowPrefix);

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_param(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }

// The code byte of an arrow's final letter, or 0 for any other letter.
char arrow_code(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': return 'H';  // up
    case 'B': return 'P';  // down
    case 'C': return 'M';  // right
    case 'D': return 'K';  // left
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::string& keys, std::vector<MouseEvent>* mouse,
                      std::vector<CursorReport>* reports, std::vector<KeyEvent>* events) {
  mouse_ = mouse;
  reports_ = reports;
  events_ = events;
  for (char c : bytes) feed_byte(static_cast<unsigned char>(c), keys);
  mouse_ = nullptr;
  reports_ = nullptr;
  events_ = nullptr;
}

// A key reported with its event type: true when the sequence was one (handed out, or a key
// such as Shift alone that no one reads), false to treat it as any other sequence. The code is
// the key's Unicode value, or a value of the private use area for keys without a character;
// the modifiers are 1 plus 1 Shift, 2 Alt, 4 Ctrl and higher bits (Caps Lock, Num Lock) that
// change nothing here.
bool KeyDecoder::finish_key_event(unsigned char final_byte) {
  if (events_ == nullptr || !params_fields_ || private_ || number_count_ > 1) return false;
  const int event = subs_[1] < 0 ? 1 : subs_[1];
  if (event < 1 || event > 3) return false;
  KeyEvent e;
  e.action = event == 1 ? KeyEvent::press : event == 2 ? KeyEvent::repeat : KeyEvent::release;
  const int mods = number_count_ == 1 && numbers_[1] > 0 ? numbers_[1] - 1 : 0;
  if (final_byte != 'u') {
    // An arrow: only the form that carries an event type comes here, the others are as ever.
    if (subs_[1] < 0 || (numbers_[0] != 1 && digits_before_semicolon_)) return false;
    e.code = arrow_code(final_byte);
    e.arrow = true;
    events_->push_back(e);
    return true;
  }
  int code = numbers_[0];
  // The keypad's digits, Enter and arrows, which report codes of their own.
  if (code >= 57399 && code <= 57408) code = '0' + (code - 57399);
  else if (code == 57414) code = kEnter;
  else if (code >= 57417 && code <= 57420) {
    static constexpr char kKeypadArrows[] = {'K', 'M', 'H', 'P'};  // left, right, up, down
    e.code = kKeypadArrows[code - 57417];
    e.arrow = true;
    events_->push_back(e);
    return true;
  }
  if (code >= 57344 && code <= 63743) return true;  // Shift alone, a media key: no key byte
  if (code >= 128 || code == 0 || (mods & 2)) {
    // A character beyond ASCII or Alt and a key: nothing the play reads, as without reports.
    if (e.action == KeyEvent::press) dropped_.push_back(NamedKey::none);
    return true;
  }
  if ((mods & 4) && code >= 0x40 && code < 0x80) {
    code &= 0x1F;  // Ctrl and a letter: its control byte
  } else if ((mods & 1) && code >= 'a' && code <= 'z') {
    code -= 'a' - 'A';
  }
  e.code = code;
  events_->push_back(e);
  return true;
}

// Button codes as terminals report them: the low two bits the button (3: released, in the
// classic form), 32 for motion with a button held, 64 for the wheel.
void KeyDecoder::report_mouse(int code, int col, int row, bool released) {
  if (mouse_ == nullptr || col < 0 || row < 0) return;
  MouseEvent e;
  e.button = code & 3;
  e.col = col;
  e.row = row;
  if (code & 64) {
    if (e.button > 1) return;  // wheel left and right: nothing here
    e.kind = e.button == 0 ? MouseEvent::wheel_up : MouseEvent::wheel_down;
    e.button = 0;
  } else if (released || e.button == 3) {
    e.kind = MouseEvent::release;
    if (e.button == 3) e.button = 0;
  } else {
    e.kind = code & 32 ? MouseEvent::drag : MouseEvent::press;
  }
  mouse_->push_back(e);
}

void KeyDecoder::timeout(std::string& keys) {
  if (state_ == State::escape) keys += static_cast<char>(kEscape);
  // "ESC [" or "ESC O" with nothing after it is no sequence either: Escape, then '[' or 'O'.
  if ((state_ == State::csi || state_ == State::ss3) && params_empty_) {
    keys += static_cast<char>(kEscape);
    keys += state_ == State::csi ? '[' : 'O';
  }
  state_ = State::ground;
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::string& keys) {
  if (extended_mouse_) {
    if ((final_byte == 'M' || final_byte == 'm') && number_count_ == 2)  // three numbers
      report_mouse(numbers_[0], numbers_[1] - 1, numbers_[2] - 1, final_byte == 'm');
    state_ = State::ground;
    return;
  }
  if (state_ == State::csi && private_) {
    // The terminal's answers: which key reports it makes, and its device attributes.
    if (final_byte == 'u') keyboard_answer_ = true;
    if (final_byte == 'c') device_answer_ = true;
    if (final_byte == 'u' || final_byte == 'c') {
      state_ = State::ground;
      return;
    }
  }
  if (state_ == State::csi && (final_byte == 'u' || (arrow_code(final_byte) != 0 && subs_[1] >= 0)) &&
      finish_key_event(final_byte)) {
    state_ = State::ground;
    return;
  }
  if (final_byte == 'R' && state_ == State::csi && params_plain_ && number_count_ == 1 && digits_) {
    if (reports_ != nullptr && numbers_[0] >= 1 && numbers_[1] >= 1) reports_->push_back({numbers_[0], numbers_[1]});
    state_ = State::ground;
    return;
  }
  const char code = arrow_code(final_byte);
  if (code != 0 && params_plain_) {
    keys += kPrefixByte;
    keys += code;
  }
  // A classic mouse report is "ESC [ M" and three raw bytes: drop those too.
  if (final_byte == 'M' && params_empty_ && state_ == State::csi) {
    state_ = State::mouse;
    mouse_left_ = 3;
    return;
  }
  if (code == 0 || !params_plain_) dropped_.push_back(params_plain_ ? named_key(final_byte) : NamedKey::none);
  state_ = State::ground;
}

// Home, End and the page keys in the forms terminals send them: "ESC [ H" and "ESC [ F",
// "ESC O H" and "ESC O F", "ESC [ 1 ~" (7 on rxvt) and "ESC [ 4 ~" (8), "ESC [ 5 ~" and
// "ESC [ 6 ~", each with or without modifiers ("ESC [ 1 ; 5 H"); none for every other sequence.
NamedKey KeyDecoder::named_key(unsigned char final_byte) const {
  const int first = numbers_[0];
  if (final_byte == 'H' || final_byte == 'F') {
    if (first > 1) return NamedKey::none;  // a position, which no key sends
    return final_byte == 'H' ? NamedKey::home : NamedKey::end;
  }
  if (final_byte != '~' || state_ != State::csi) return NamedKey::none;
  switch (first) {
    case 1: case 7: return NamedKey::home;
    case 4: case 8: return NamedKey::end;
    case 5: return NamedKey::page_up;
    case 6: return NamedKey::page_down;
    default: return NamedKey::none;
  }
}

void KeyDecoder::feed_byte(unsigned char b, std::string& keys) {
  switch (state_) {
    case State::ground:
      if (b == kEscape) {
        state_ = State::escape;
      } else {
        keys += static_cast<char>(b);
      }
      return;

    case State::escape:
      params_empty_ = params_plain_ = params_fields_ = true;
      private_ = false;
      subs_[0] = subs_[1] = subs_[2] = -1;
      colons_ = 0;
      digits_before_semicolon_ = false;
      extended_mouse_ = false;
      numbers_[0] = numbers_[1] = numbers_[2] = 0;
      number_count_ = 0;
      digits_ = false;
      if (b == '[') {
        state_ = State::csi;
      } else if (b == 'O') {
        state_ = State::ss3;
      } else if (b == kEscape) {
        keys += static_cast<char>(kEscape);  // the first ESC was the key itself
      } else {
        // Any other byte after ESC: a letter, a digit, a blank, a control byte, the first byte
        // of a Chinese character. It is what Alt and that key send, and what Escape and the key
        // typed quickly send; the program gives Alt no meaning, so it is the Escape key and
        // then the key, both kept.
        keys += static_cast<char>(kEscape);
        state_ = State::ground;
        feed_byte(b, keys);
      }
      return;

    case State::csi:
    case State::ss3:
      if (state_ == State::csi && b == '[' && params_empty_) {
        state_ = State::linux_fkey;  // the Linux console's F1..F5: "ESC [ [" and a letter
        return;
      }
      if (state_ == State::csi && b == '<' && params_empty_) extended_mouse_ = true;
      if (state_ == State::csi && b == '?' && params_empty_) private_ = true;
      if (b >= '0' && b <= '9') {
        if (number_count_ < 3 && colons_ == 0)
          numbers_[number_count_] = std::min(numbers_[number_count_] * 10 + (b - '0'), 100000);
        if (number_count_ < 3 && colons_ == 1)
          subs_[number_count_] = std::min(std::max(subs_[number_count_], 0) * 10 + (b - '0'), 100000);
        if (number_count_ == 0) digits_before_semicolon_ = true;
        digits_ = true;
      } else if (b == ';') {
        if (number_count_ < 3) ++number_count_;  // a fourth number makes it no report
        digits_ = false;
        colons_ = 0;
      } else if (extended_mouse_ && b != '<' && (is_param(b) || is_intermediate(b))) {
        extended_mouse_ = false;  // not a mouse report after all: dropped as any sequence
      }
      if (b == ':') ++colons_;
      if (is_intermediate(b) || (is_param(b) && !((b >= '0' && b <= '9') || b == ';' || b == ':')))
        params_fields_ = false;
      if (is_param(b) || is_intermediate(b)) {
        params_empty_ = false;
        params_plain_ = params_plain_ && ((b >= '0' && b <= '9') || b == ';');
        return;
      }
      if (is_final(b)) {
        finish_csi(b, keys);
        return;
      }
      // Anything else breaks the sequence off: drop what was read of it, the byte stands. Broken
      // off right after its '[' or 'O', it was none: Escape, then that key.
      if (params_empty_) {
        keys += static_cast<char>(kEscape);
        keys += state_ == State::csi ? '[' : 'O';
      }
      state_ = State::ground;
      feed_byte(b, keys);
      return;

    case State::linux_fkey:
      state_ = State::ground;
      dropped_.push_back(NamedKey::none);
      return;

    case State::mouse:
      // The classic report: the button code, the column and the row, each plus 32.
      numbers_[3 - mouse_left_] = b - 32;
      if (--mouse_left_ == 0) {
        state_ = State::ground;
        report_mouse(numbers_[0], numbers_[1] - 1, numbers_[2] - 1, false);
      }
      return;
  }
}

}  // namespace con
