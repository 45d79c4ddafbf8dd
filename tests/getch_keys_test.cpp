// The keys of the Windows C runtime's _getch as the program reads them: over every prefix and
// code byte pair, only the four arrows come through (as 0xE0 and their code byte), every other
// two-byte key is gone whole, and single bytes pass.
#include <gtest/gtest.h>

#include <string>

#include "console/getch_keys.h"

namespace {

// The key bytes the program reads from `raw`, the bytes _getch gives one after the other, one
// byte per pass as the loops read them; a pass that finds nothing waiting ends the list.
std::string passes(const std::string& raw) {
  con::GetchKeys keys;
  std::string out;
  std::size_t at = 0;
  for (;;) {
    while (!keys.ready() && at < raw.size()) {
      keys.feed(static_cast<unsigned char>(raw[at++]));
      if (keys.needs_code() && at < raw.size()) keys.feed(static_cast<unsigned char>(raw[at++]));
    }
    if (!keys.ready()) return out;
    out += static_cast<char>(keys.next());
  }
}

std::string pair(int prefix, int code) {
  return std::string{static_cast<char>(prefix), static_cast<char>(code)};
}

TEST(GetchKeys, EveryPairIsAnArrowOrNothing) {
  for (int prefix : {0x00, 0xE0}) {
    for (int code = 0; code < 256; ++code) {
      const bool arrow = code == 'H' || code == 'P' || code == 'K' || code == 'M';
      const std::string want = arrow ? pair(0xE0, code) : "";
      EXPECT_EQ(passes(pair(prefix, code)), want) << "prefix " << prefix << ", code " << code;
      EXPECT_EQ(con::getch_arrow(prefix, code), arrow ? code : 0);
      // A pair that gives nothing is counted as a key dropped, so the program can say so.
      con::GetchKeys keys;
      keys.feed(prefix);
      keys.feed(code);
      EXPECT_EQ(keys.take_dropped(), arrow ? 0 : 1) << "prefix " << prefix << ", code " << code;
      EXPECT_EQ(keys.take_dropped(), 0);
    }
  }
}

TEST(GetchKeys, KeysByName) {
  struct Case {
    const char* key;
    int prefix, code;
    std::string want;
  };
  const Case cases[] = {
      {"up", 0xE0, 'H', "\xE0H"},        {"down", 0xE0, 'P', "\xE0P"},
      {"left", 0xE0, 'K', "\xE0K"},      {"right", 0xE0, 'M', "\xE0M"},
      {"keypad up", 0x00, 'H', "\xE0H"}, {"keypad left", 0x00, 'K', "\xE0K"},
      {"delete", 0xE0, 'S', ""},         {"keypad delete", 0x00, 'S', ""},
      {"home", 0xE0, 'G', ""},           {"end", 0xE0, 'O', ""},
      {"page up", 0xE0, 'I', ""},        {"page down", 0xE0, 'Q', ""},
      {"insert", 0xE0, 'R', ""},         {"F1", 0x00, ';', ""},
      {"F7", 0x00, 'A', ""},             {"F8", 0x00, 'B', ""},
      {"F9", 0x00, 'C', ""},             {"F10", 0x00, 'D', ""},
      {"F11", 0xE0, 0x85, ""},           {"F12", 0xE0, 0x86, ""},
      {"ctrl up", 0xE0, 0x8D, ""},       {"alt a", 0x00, 0x1E, ""},
      {"a prefix after a prefix", 0xE0, 0xE0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(passes(pair(c.prefix, c.code)), c.want) << c.key;
}

// Single bytes pass one per pass; a dropped key leaves no pass behind, so the byte after it is
// read by the very next pass; an arrow takes two passes.
TEST(GetchKeys, KeysInARow) {
  const std::string raw = "w" + pair(0xE0, 'S') + pair(0x00, 'D') + "s" + pair(0x00, 'P') + "\r" +
                          std::string(1, '\0');
  EXPECT_EQ(passes(raw), "ws\xE0P\r");
  EXPECT_EQ(passes("HPKMA"), "HPKMA") << "the capital letters are the letters";
  EXPECT_EQ(passes("\xB0\xA1\x80\xFF"), "\xB0\xA1\x80\xFF") << "other high bytes pass";
}

TEST(GetchKeys, AnArrowWaitsForItsCodeByte) {
  con::GetchKeys keys;
  keys.feed(0xE0);
  EXPECT_TRUE(keys.needs_code());
  EXPECT_FALSE(keys.ready()) << "no pass may see the prefix before the code byte is known";
  keys.feed('P');
  EXPECT_FALSE(keys.needs_code());
  ASSERT_TRUE(keys.ready());
  EXPECT_EQ(keys.next(), 0xE0);
  ASSERT_TRUE(keys.ready());
  EXPECT_EQ(keys.next(), 'P');
  EXPECT_FALSE(keys.ready());
}

}  // namespace

// Home, End and the page keys alone, from the grey keys (0xE0) or the keypad (0x00), by name;
// with Ctrl (their own codes) and every other pair, no name.
TEST(GetchKeys, HomeEndAndThePageKeysByName) {
  const struct {
    int prefix, code;
    con::NamedKey named;
  } cases[] = {{0xE0, 0x47, con::NamedKey::home},      {0x00, 0x47, con::NamedKey::home},
               {0xE0, 0x4F, con::NamedKey::end},       {0xE0, 0x49, con::NamedKey::page_up},
               {0x00, 0x51, con::NamedKey::page_down}, {0xE0, 0x77, con::NamedKey::none},
               {0xE0, 0x53, con::NamedKey::none},      {0x00, 0x3B, con::NamedKey::none},
               {0x41, 0x47, con::NamedKey::none}};
  for (const auto& c : cases) {
    EXPECT_EQ(con::getch_named(c.prefix, c.code), c.named) << c.prefix << " " << c.code;
    if (c.prefix != 0x00 && c.prefix != 0xE0) continue;
    con::GetchKeys keys;
    keys.feed(c.prefix);
    keys.feed(c.code);
    std::vector<con::NamedKey> dropped;
    keys.take_dropped(dropped);
    EXPECT_EQ(dropped, std::vector<con::NamedKey>{c.named});
    EXPECT_FALSE(keys.ready());
  }
}
