// The key decoder: a small state machine over the escape sequences terminals send for keys.
// CSI sequences (ESC [) end at their first byte in 0x40..0x7E; SS3 sequences (ESC O) at the
// byte after the O (some terminals put modifier digits before it).
#include "console/key_decoder.h"

#include <algorithm>

namespace con {
namespace {

constexpr unsigned char kEsc = 0x1B;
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
                      std::vector<CursorReport>* reports) {
  mouse_ = mouse;
  reports_ = reports;
  for (char c : bytes) feed_byte(static_cast<unsigned char>(c), keys);
  mouse_ = nullptr;
  reports_ = nullptr;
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
  if (state_ == State::escape) keys += static_cast<char>(kEsc);
  state_ = State::ground;
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::string& keys) {
  if (extended_mouse_) {
    if ((final_byte == 'M' || final_byte == 'm') && number_count_ == 2)  // three numbers
      report_mouse(numbers_[0], numbers_[1] - 1, numbers_[2] - 1, final_byte == 'm');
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
  if (code == 0 || !params_plain_) ++dropped_keys_;
  state_ = State::ground;
}

void KeyDecoder::feed_byte(unsigned char b, std::string& keys) {
  switch (state_) {
    case State::ground:
      if (b == kEsc) {
        state_ = State::escape;
      } else {
        keys += static_cast<char>(b);
      }
      return;

    case State::escape:
      params_empty_ = params_plain_ = true;
      extended_mouse_ = false;
      numbers_[0] = numbers_[1] = numbers_[2] = 0;
      number_count_ = 0;
      digits_ = false;
      if (b == '[') {
        state_ = State::csi;
      } else if (b == 'O') {
        state_ = State::ss3;
      } else if (b == kEsc) {
        keys += static_cast<char>(kEsc);  // the first ESC was the key itself
      } else if (is_intermediate(b)) {
        state_ = State::escape_intermediate;
      } else if (b >= 0x30 && b <= 0x7E) {
        state_ = State::ground;  // a two-byte sequence such as Alt and a letter
        ++dropped_keys_;
      } else {
        // A control byte after ESC: the ESC was the key, the byte is its own key.
        keys += static_cast<char>(kEsc);
        state_ = State::ground;
        feed_byte(b, keys);
      }
      return;

    case State::escape_intermediate:
      if (is_intermediate(b)) return;
      state_ = State::ground;
      if (b < 0x30 || b > 0x7E) feed_byte(b, keys);
      return;

    case State::csi:
    case State::ss3:
      if (state_ == State::csi && b == '[' && params_empty_) {
        state_ = State::linux_fkey;  // the Linux console's F1..F5: "ESC [ [" and a letter
        return;
      }
      if (state_ == State::csi && b == '<' && params_empty_) extended_mouse_ = true;
      if (b >= '0' && b <= '9') {
        if (number_count_ < 3)
          numbers_[number_count_] = std::min(numbers_[number_count_] * 10 + (b - '0'), 100000);
        digits_ = true;
      } else if (b == ';') {
        if (number_count_ < 3) ++number_count_;  // a fourth number makes it no report
        digits_ = false;
      } else if (extended_mouse_ && b != '<' && (is_param(b) || is_intermediate(b))) {
        extended_mouse_ = false;  // not a mouse report after all: dropped as any sequence
      }
      if (is_param(b) || is_intermediate(b)) {
        params_empty_ = false;
        params_plain_ = params_plain_ && ((b >= '0' && b <= '9') || b == ';');
        return;
      }
      if (is_final(b)) {
        finish_csi(b, keys);
        return;
      }
      // Anything else breaks the sequence off: drop what was read of it, the byte stands.
      state_ = State::ground;
      feed_byte(b, keys);
      return;

    case State::linux_fkey:
      state_ = State::ground;
      ++dropped_keys_;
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
