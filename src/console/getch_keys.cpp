// The key bytes of the Windows C runtime's _getch, turned into the program's (see getch_keys.h).
#include "console/getch_keys.h"

#include "console/console.h"

namespace con {

int getch_arrow(int prefix, int code) {
  // The grey arrows come with 0xE0; the keypad's, on some consoles, with 0x00.
  if (prefix != 0x00 && prefix != kArrowPrefix) return 0;
  switch (code) {
    case 'H':  // up
    case 'P':  // down
    case 'K':  // left
    case 'M':  // right
      return code;
    default:
      return 0;
  }
}

NamedKey getch_named(int prefix, int code) {
  if (prefix != 0x00 && prefix != kArrowPrefix) return NamedKey::none;
  switch (code) {
    case 0x47: return NamedKey::home;
    case 0x4F: return NamedKey::end;
    case 0x49: return NamedKey::page_up;
    case 0x51: return NamedKey::page_down;
    default: return NamedKey::none;
  }
}

void GetchKeys::feed(int byte) {
  byte &= 0xFF;
  at_ = count_ = 0;  // nothing waits: the program has read all of the last key
  if (prefix_ >= 0) {
    const int arrow = getch_arrow(prefix_, byte);
    const NamedKey named = getch_named(prefix_, byte);
    prefix_ = -1;
    if (arrow != 0) {
      bytes_[count_++] = static_cast<unsigned char>(kArrowPrefix);
      bytes_[count_++] = static_cast<unsigned char>(arrow);
    } else {
      dropped_.push_back(named);
    }
    return;
  }
  if (byte == 0x00 || byte == kArrowPrefix) {
    prefix_ = byte;
    return;
  }
  bytes_[count_++] = static_cast<unsigned char>(byte);
}

}  // namespace con
