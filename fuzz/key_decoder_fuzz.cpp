// The key decoder: any bytes, read in arbitrary pieces. The first input byte chooses the
// pieces, the rest is what the terminal sent. Checked: the pieces do not matter; the keys are
// the typed bytes with some left out and arrow pairs (0xE0 and 'H', 'P', 'K' or 'M') put in,
// each arrow in the place of at least one ESC; they are exactly what a reading of the whole
// input at once by the sequence rules gives; and an unfinished sequence always ends at the
// timeout, after which a key is a key again.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "console/key_decoder.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// Decodes `bytes` in pieces of 1 to 16 bytes, their lengths drawn from `seed` (0: one piece),
// then lets the wait for an unfinished sequence run out.
std::string decode(std::string_view bytes, unsigned seed) {
  con::KeyDecoder decoder;
  std::string keys;
  std::uint32_t state = seed;
  while (!bytes.empty()) {
    std::size_t piece = bytes.size();
    if (seed != 0) {
      state = state * 1664525u + 1013904223u;
      piece = std::min<std::size_t>(piece, 1 + (state >> 28));
    }
    decoder.feed(bytes.substr(0, piece), keys);
    bytes.remove_prefix(piece);
  }
  decoder.timeout(keys);
  FUZZ_CHECK(!decoder.pending());
  // After the timeout nothing is held back: a plain key comes through at once.
  std::string after;
  decoder.feed("w", after);
  FUZZ_CHECK(after == "w");
  return keys;
}

bool arrow_code(unsigned char c) { return c == 'H' || c == 'P' || c == 'K' || c == 'M'; }

// True when `keys` can be had from `typed` by leaving bytes out and putting arrow pairs in,
// each pair in the place of an ESC that is left out. Finds, for each length of a prefix of
// the keys, the shortest prefix of the typed bytes that can give it.
bool keys_come_from(const std::string& keys, std::string_view typed) {
  std::vector<int> at[256];
  for (std::size_t i = 0; i < typed.size(); ++i) at[static_cast<unsigned char>(typed[i])].push_back(static_cast<int>(i));
  auto next = [&](unsigned char b, int from) {  // first position >= from holding b, or -1
    const auto& list = at[b];
    const auto it = std::lower_bound(list.begin(), list.end(), from);
    return it == list.end() ? -1 : *it;
  };
  std::vector<int> used(keys.size() + 1, INT_MAX);
  used[0] = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (used[k] == INT_MAX) continue;
    const unsigned char key = static_cast<unsigned char>(keys[k]);
    if (const int p = next(key, used[k]); p >= 0) used[k + 1] = std::min(used[k + 1], p + 1);
    if (key == 0xE0 && k + 1 < keys.size() && arrow_code(static_cast<unsigned char>(keys[k + 1]))) {
      if (const int p = next(kEsc, used[k]); p >= 0) used[k + 2] = std::min(used[k + 2], p + 1);
    }
  }
  return used[keys.size()] != INT_MAX;
}

// The keys of the whole input read at once, sequence by sequence, by the rules the decoder
// follows: CSI (ESC [) and SS3 (ESC O) take parameter and intermediate bytes up to a final
// byte in 0x40..0x7E, and any other byte breaks them off and stands ("ESC [" or "ESC O" with
// nothing read after them then being the Escape key and '[' or 'O'); "ESC [ M" takes three
// raw bytes more (a mouse report), "ESC [ [" one (a Linux console F key); ESC before any other
// byte is the Escape key, and the byte is read afresh. At the end, a lone ESC is the Escape key,
// "ESC [" and "ESC O" are two keys, and any other unfinished sequence is dropped, as after the
// timeout.
std::string reference_keys(std::string_view in) {
  const std::size_t n = in.size();
  auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(in[k]) : -1; };
  std::string keys;
  std::size_t i = 0;
  while (i < n) {
    if (at(i) != kEsc) {
      keys += in[i++];
      continue;
    }
    const int c = at(i + 1);
    if (c < 0 || c == kEsc) {  // a lone ESC at the end, or one before another
      keys += static_cast<char>(kEsc);
      ++i;
    } else if (c == '[' && at(i + 2) == '[') {
      i = std::min(n, i + 4);
    } else if (c == '[' || c == 'O') {
      std::size_t k = i + 2;
      std::string params;
      while (at(k) >= 0x20 && at(k) <= 0x3F) params += in[k++];
      const int final_byte = at(k);
      if (final_byte >= 0x40 && final_byte <= 0x7E) {
        const char arrow = final_byte == 'A' ? 'H' : final_byte == 'B' ? 'P' : final_byte == 'C' ? 'M'
                           : final_byte == 'D' ? 'K' : 0;
        if (arrow != 0 && params.find_first_not_of("0123456789;") == std::string::npos) {
          keys += static_cast<char>(0xE0);
          keys += arrow;
        }
        i = k + 1;
        if (c == '[' && final_byte == 'M' && params.empty()) i = std::min(n, i + 3);
      } else {
        // Broken off (or unfinished at the end): the byte, if any, is read afresh. With nothing
        // after the '[' or 'O', they were the Escape key and that key.
        if (k == i + 2) {
          keys += static_cast<char>(kEsc);
          keys += static_cast<char>(c);
        }
        i = k;
      }
    } else {
      keys += static_cast<char>(kEsc);  // ESC before any other byte: both are keys
      ++i;
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned seed = data[0];
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string keys = decode(typed, 0);
  FUZZ_CHECK(decode(typed, seed | 1) == keys);
  FUZZ_CHECK(decode(typed, (seed << 8) | 0x5A) == keys);
  std::string one_by_one;
  {
    con::KeyDecoder decoder;
    for (char c : typed) decoder.feed(std::string_view(&c, 1), one_by_one);
    decoder.timeout(one_by_one);
  }
  FUZZ_CHECK(one_by_one == keys);

  FUZZ_CHECK(keys_come_from(keys, typed));
  FUZZ_CHECK(keys == reference_keys(typed));
  const std::size_t plain = std::min(typed.find(static_cast<char>(kEsc)), typed.size());
  FUZZ_CHECK(keys.compare(0, plain, typed.substr(0, plain)) == 0);
  return 0;
}
