// The one digest of bytes the program keeps: 64-bit FNV-1a. It names record names apart, the
// level a replay was recorded on, the recovery files and the game's state; quick, the same on
// every build and platform, and not meant to stand against anyone who wants a collision.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint64_t kDigestStart = 14695981039346656037ull;

// The digest `h` so far, with one more byte.
inline constexpr std::uint64_t digest_byte(std::uint64_t h, unsigned char b) { return (h ^ b) * 1099511628211ull; }

// The digest of `bytes`, after whatever `h` holds so far.
inline std::uint64_t digest_bytes(std::string_view bytes, std::uint64_t h = kDigestStart) {
  for (const char c : bytes) h = digest_byte(h, static_cast<unsigned char>(c));
  return h;
}

// A digest as 16 lower-case hex digits.
inline std::string digest_text(std::uint64_t digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, digest >>= 4) out[static_cast<std::size_t>(i)] = kDigits[digest & 15];
  return out;
}
