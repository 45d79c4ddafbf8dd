// The key decoder: a small state machine over the escape sequences terminals send for keys.
// CSI sequences (ESC [) end at their first byte in 0x40..0x7E; SS3 sequences (ESC O) at the
// byte after the O (some terminals put modifier digits before it).
#include "console/key_decoder.h"

namespace con {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr char kArrowPrefix = static_cast<char>(0xE0);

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

void KeyDecoder::feed(std::string_view bytes, std::string& keys) {
  for (char c : bytes) feed_byte(static_cast<unsigned char>(c), keys);
}

void KeyDecoder::timeout(std::string& keys) {
  if (state_ == State::escape) keys += static_cast<char>(kEsc);
  state_ = State::ground;
}

void KeyDecoder::finish_csi(unsigned char final_byte, std::string& keys) {
  const char code = arrow_code(final_byte);
  if (code != 0 && params_plain_) {
    keys += kArrowPrefix;
    keys += code;
  }
  // A classic mouse report is "ESC [ M" and three raw bytes: drop those too.
  if (final_byte == 'M' && params_empty_ && state_ == State::csi) {
    state_ = State::mouse;
    mouse_left_ = 3;
    return;
  }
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
      return;

    case State::mouse:
      if (--mouse_left_ == 0) state_ = State::ground;
      return;
  }
}

}  // namespace con
