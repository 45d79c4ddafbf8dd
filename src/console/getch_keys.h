// The keys as the Windows C runtime's _getch gives them, turned into the key bytes the program
// reads: a key without a character comes as a prefix byte (0x00 or 0xE0) and a code byte; the
// four arrows go on as 0xE0 and their code byte, every other such key is dropped whole, as the
// terminal back end drops its escape sequences. Pure, so the rule is tested on every build.
#pragma once

#include <vector>

#include "console/console.h"

namespace con {

// The code byte of the arrow that a prefix and code byte stand for ('H', 'P', 'K', 'M'), or 0
// when they stand for any other key.
int getch_arrow(int prefix, int code);

// Home, End, Page Up or Page Down, where a prefix and code byte stand for one of them as it is
// pressed alone (with Ctrl or Alt they have codes of their own); none for every other key.
NamedKey getch_named(int prefix, int code);

class GetchKeys {
 public:
  // Takes one byte as _getch returned it; only while no key bytes wait (ready() is false).
  void feed(int byte);
  // True after a prefix byte: its code byte must be fed next (the C runtime holds it already,
  // so reading it never waits).
  bool needs_code() const { return prefix_ >= 0; }
  // True while key bytes wait for the program.
  bool ready() const { return at_ < count_; }
  // The next key byte; only while ready().
  int next() { return bytes_[at_++]; }
  // How many keys without a character other than the arrows were dropped since the last call.
  int take_dropped() {
    const int n = static_cast<int>(dropped_.size());
    dropped_.clear();
    return n;
  }
  // The same keys, each as which it was, appended to `out`, oldest first.
  void take_dropped(std::vector<NamedKey>& out) {
    out.insert(out.end(), dropped_.begin(), dropped_.end());
    dropped_.clear();
  }

 private:
  int prefix_ = -1;
  unsigned char bytes_[2] = {};
  int count_ = 0, at_ = 0;
  std::vector<NamedKey> dropped_;
};

}  // namespace con
