// The key decoder over tables of byte sequences: arrows in every form become 0xE0 and a code
// byte, other escape sequences vanish whole, plain bytes pass, and reads may split anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace {

// Runs byte strings through con::KeyDecoder and compares what comes out with tables of expected
// results. Key bytes are appended to a string the caller owns, while mouse events, cursor reports
// and key events go to vectors passed by pointer, and without such a vector those sequences are
// dropped. The decoder keeps an unfinished sequence between calls to feed(), so a fresh one is
// made for each run and the tables are fed both whole and in pieces. What is still pending is
// settled by timeout(), and the take_ calls hand over counts and flags gathered along the way.
std::string decode(const std::vector<std::string>& reads) {
  con::KeyDecoder decoder;
  std::string keys;
  for (const std::string& r : reads) decoder.feed(r, keys);
  return keys;
}

// The hex escape ends after E0 because H, P, M and K are no hex digits, so each string is two
// bytes. Later tables at namespace scope are built from these strings, and initialisation runs
// from top to bottom, so the strings must stay above them.
const std::string kUp = "\xE0H", kDown = "\xE0P", kRight = "\xE0M", kLeft = "\xE0K";

struct Case {
  const char* what;
  // A std::string and not a C string, so that the row with a NUL can state its length of 4; built
  // from the bare literal it would end before that byte.
  std::string bytes;
  std::string keys;
};

TEST(KeyDecoder, WholeSequences) {
  const Case cases[] = {
      {"letters pass", "wasdjkp", "wasdjkp"},
      {"enter is CR", "\r", "\r"},
      {"controls pass", std::string("\x03\x7f\t\0", 4), std::string("\x03\x7f\t\0", 4)},
      {"utf-8 bytes pass", "文", "文"},
      {"CSI up", "\x1b[A", kUp},
      {"CSI down", "\x1b[B", kDown},
      {"CSI right", "\x1b[C", kRight},
      {"CSI left", "\x1b[D", kLeft},
      {"SS3 up", "\x1bOA", kUp},
      {"SS3 down", "\x1bOB", kDown},
      {"SS3 right", "\x1bOC", kRight},
      {"SS3 left", "\x1bOD", kLeft},
      {"ctrl up", "\x1b[1;5A", kUp},
      {"shift left", "\x1b[1;2D", kLeft},
      {"alt down", "\x1b[1;3B", kDown},
      {"SS3 with modifier", "\x1bO5C", kRight},
      {"F1", "\x1bOP", ""},
      {"F2 F3 F4", "\x1bOQ\x1bOR\x1bOS", ""},
      {"F5", "\x1b[15~", ""},
      {"F12 with ctrl", "\x1b[24;5~", ""},
      {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", ""},
      {"insert delete pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", ""},
      {"linux console F1 F5", "\x1b[[A\x1b[[E", ""},
      {"bracketed paste", "\x1b[200~hi\x1b[201~", "hi"},
      {"sgr mouse report", "\x1b[<0;12;5M", ""},
      {"classic mouse report", "\x1b[M !!", ""},
      {"focus in and out", "\x1b[I\x1b[O", ""},
      {"private-marker arrow is no arrow", "\x1b[?A", ""},
      {"cursor position report", "\x1b[12;40R", ""},
      {"ESC ESC: first is the key", "\x1b\x1b[A", "\x1b" + kUp},
      {"ESC then CR", "\x1b\r", "\x1b\r"},
      {"control byte breaks a CSI off", "\x1b[1\rj", "\rj"},
      {"mixed", "s\x1b[Bj\x1bOPq", "s" + kDown + "jq"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode({c.bytes}), c.keys) << c.what;
}

// Every split of each sequence into two reads gives the same keys as one read.
TEST(KeyDecoder, SplitAnywhereAcrossReads) {
  const Case cases[] = {
      {"arrow", "a\x1b[1;5Ab", "a" + kUp + "b"},
      {"F1 never becomes P", "\x1bOPx", "x"},
      {"SS3 arrow", "\x1bOD", kLeft},
      {"F5", "\x1b[15~z", "z"},
      {"paste markers", "\x1b[200~ab\x1b[201~", "ab"},
      {"classic mouse", "\x1b[M!!!w", "w"},
      {"linux console F2", "\x1b[[Bs", "s"},
  };
  for (const Case& c : cases) {
    // Both ends are included, so the first or the second read is empty once per row, and an empty
    // read must change nothing. In "a\x1b[1;5Ab" cut 2 leaves an ESC at the end of the first read,
    // which has to be held back and not given out as the Escape key.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.keys)
          << c.what << " cut at " << cut;
    }
    // Two reads can interrupt a sequence only once; single bytes make the decoder carry its state
    // over every step of it.
    std::vector<std::string> bytewise;
    for (char ch : c.bytes) bytewise.emplace_back(1, ch);
    EXPECT_EQ(decode(bytewise), c.keys) << c.what << " byte by byte";
  }
}

TEST(KeyDecoder, LoneEscapeIsTheEscapeKeyOnlyAfterTheWait) {
  con::KeyDecoder decoder;
  std::string keys;
  // At this point the ESC may be the Escape key or the start of a sequence, so no key is given out
  // until either more bytes or timeout() decide it.
  decoder.feed("\x1b", keys);
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(decoder.lone_escape());
  EXPECT_EQ(keys, "");
  // No time passes in the test: the caller measures the wait, and this call tells the decoder that
  // it is over.
  decoder.timeout(keys);
  EXPECT_EQ(keys, "\x1b");
  EXPECT_FALSE(decoder.pending());
  // If the ESC were still held, this would read as Alt and s and vanish, as ESC x does in the
  // first table.
  decoder.feed("s", keys);
  EXPECT_EQ(keys, "\x1bs");
}

// A sequence that stops half way is pending but no lone ESC (it gets the longer wait); when
// that wait is over it is dropped, and the next byte is a key of its own again.
TEST(KeyDecoder, UnfinishedSequenceIsDroppedAfterTheWait) {
  for (const std::string start : {"\x1b[1;5", "\x1bO5", "\x1b[M!", "\x1b[[", "\x1b[<0;1"}) {
    con::KeyDecoder decoder;
    std::string keys;
    decoder.feed(start, keys);
    EXPECT_TRUE(decoder.pending()) << start.substr(1);
    EXPECT_FALSE(decoder.lone_escape()) << start.substr(1);
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending()) << start.substr(1);
    decoder.feed("w", keys);
    EXPECT_EQ(keys, "w") << start.substr(1);
  }
}

// Escape and a key that starts no sequence, as Escape typed just before the key sends them
// (and Alt and the key, which means nothing more here): the Escape key, then the key. Read at
// once, byte by byte, and with the wait for more over at the end.
TEST(KeyDecoder, EscapeThenAKeyIsTwoKeys) {
  const Case cases[] = {
      {"a letter", "\x1bx", "\x1bx"},
      {"a capital", "\x1bW", "\x1bW"},
      {"the finish key", "\x1bp", "\x1bp"},
      {"a digit", "\x1b" "1", "\x1b" "1"},
      {"a blank", "\x1b ", "\x1b "},
      {"a sign", "\x1b#", "\x1b#"},
      {"a Chinese character", "\x1b文", "\x1b文"},
      {"Enter", "\x1b\r", "\x1b\r"},
      {"Escape twice, then a letter", "\x1b\x1bs", "\x1b\x1bs"},
      {"Escape, then an arrow", "\x1b\x1b[C", "\x1b" + kRight},
      {"Escape alone", "\x1b", "\x1b"},
      {"Escape, then '[' alone", "\x1b[", "\x1b["},
      {"Escape, then 'O' alone", "\x1bO", "\x1bO"},
      {"Escape, '[' and Enter", "\x1b[\r", "\x1b[\r"},
      {"Escape, 'O' and a Chinese character", "\x1bO文", "\x1bO文"},
      {"letters either side", "a\x1bsd", "a\x1bsd"},
      {"an arrow is still one arrow", "\x1b[A", kUp},
      {"an SS3 arrow is still one arrow", "\x1bOD", kLeft},
      {"F1 is still swallowed whole", "\x1bOP", ""},
      {"F5 is still swallowed whole", "\x1b[15~", ""},
      {"a sequence cut off is still dropped", "\x1b[1;5", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> bytewise;
    for (char ch : c.bytes) bytewise.emplace_back(1, ch);
    for (const auto& reads : {std::vector<std::string>{c.bytes}, bytewise}) {
      con::KeyDecoder decoder;
      std::string keys;
      for (const std::string& r : reads) decoder.feed(r, keys);
      if (decoder.pending()) decoder.timeout(keys);
      EXPECT_EQ(keys, c.keys) << c.what << (reads.size() > 1 ? ", byte by byte" : "");
      // The Escape key given is no key dropped.
      if (c.keys.find('\x1b') != std::string::npos) {
        EXPECT_EQ(decoder.take_dropped_keys(), 0) << c.what << ": counted as dropped";
      }
    }
  }
}

}  // namespace

namespace {

struct MouseCase {
  const char* name;
  std::string bytes;
  std::string keys;
  std::vector<con::MouseEvent> events;
};

using M = con::MouseEvent;
const MouseCase kMouse[] = {
    {"left press, extended form", "\x1b[<0;12;6M", "", {{M::press, 0, 11, 5}}},
    {"left release", "\x1b[<0;12;6m", "", {{M::release, 0, 11, 5}}},
    {"drag with the left button", "\x1b[<32;200;50M", "", {{M::drag, 0, 199, 49}}},
    {"right press", "\x1b[<2;1;1M", "", {{M::press, 2, 0, 0}}},
    {"wheel up and down", "\x1b[<64;5;5M\x1b[<65;5;5M", "",
     {{M::wheel_up, 0, 4, 4}, {M::wheel_down, 0, 4, 4}}},
    {"classic form: press, then release", "\x1b[M +!\x1b[M#+!", "",
     {{M::press, 0, 10, 0}, {M::release, 0, 10, 0}}},
    {"keys around a report keep their order", "a\x1b[<0;3;4Mb", "ab", {{M::press, 0, 2, 3}}},
    {"four numbers are no report", "\x1b[<0;1;2;3M", "", {}},
    {"wheel left and right give nothing", "\x1b[<66;5;5M\x1b[<67;5;5M", "", {}},
    {"a column or a row of 0 is no place", "\x1b[<0;0;5M\x1b[<0;5;0M", "", {}},
    // A number too long for any screen stays one past every screen, and never wraps round
    // to a small one.
    {"an overlong number", "\x1b[<0;4294967297;5M", "", {{M::press, 0, 99999, 4}}},
    {"a report with no numbers is dropped", "\x1b[<M", "", {}},
    {"an unfinished report takes no key after it", "\x1b[<0;1w", "", {}},
};

TEST(KeyDecoder, MouseReports) {
  for (const MouseCase& c : kMouse) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      con::KeyDecoder decoder;
      std::string keys;
      std::vector<con::MouseEvent> events;
      for (std::size_t i = 0; i < c.bytes.size(); i += piece) decoder.feed(c.bytes.substr(i, piece), keys, &events);
      EXPECT_EQ(keys, c.keys) << c.name;
      // The loop below indexes both vectors by the same i, so a difference in length must end the
      // test here.
      ASSERT_EQ(events.size(), c.events.size()) << c.name;
      for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, c.events[i].kind) << c.name;
        EXPECT_EQ(events[i].button, c.events[i].button) << c.name;
        EXPECT_EQ(events[i].col, c.events[i].col) << c.name;
        EXPECT_EQ(events[i].row, c.events[i].row) << c.name;
      }
    }
  }
  // Without a place for them, reports are dropped whole as before.
  con::KeyDecoder decoder;
  std::string keys;
  decoder.feed("\x1b[<0;12;6Mq", keys);
  EXPECT_EQ(keys, "q");
}

}  // namespace

namespace {

struct ReportCase {
  const char* name;
  std::string bytes;
  std::string keys;
  std::vector<con::CursorReport> reports;
};

// Unlike mouse coordinates, the two numbers are kept as sent, counted from 1, which is why a zero
// makes the report invalid. Rejected forms still vanish whole, so none of their digits may show up
// among the keys.
const ReportCase kReports[] = {
    {"one report", "\x1b[12;40R", "", {{12, 40}}},
    {"two in a row", "\x1b[3;1R\x1b[3;13R", "", {{3, 1}, {3, 13}}},
    {"keys typed before and after keep their order", "j\x1b[2;7Rk\x1b[A", "jk" + kUp, {{2, 7}}},
    {"an arrow between two reports", "\x1b[5;1R\x1b[C\x1b[5;7R", kRight, {{5, 1}, {5, 7}}},
    {"large numbers", "\x1b[9999;65535R", "", {{9999, 65535}}},
    {"one number is no report", "\x1b[5R", "", {}},
    {"three numbers are no report", "\x1b[1;2;3R", "", {}},
    {"an empty number is no report", "\x1b[;5R\x1b[5;R", "", {}},
    {"a zero is no position", "\x1b[0;5R", "", {}},
    {"a private marker is no report", "\x1b[?5;1R", "", {}},
    {"SS3 R is F3", "\x1bOR", "", {}},
    {"another final byte", "\x1b[5;1H", "", {}},
    {"cut off by a control byte", "\x1b[5;\rx", "\rx", {}},
    {"mouse and report apart", "\x1b[<0;3;4M\x1b[4;3R", "", {{4, 3}}},
};

TEST(KeyDecoder, CursorPositionReports) {
  for (const ReportCase& c : kReports) {
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      con::KeyDecoder decoder;
      std::string keys;
      std::vector<con::CursorReport> reports;
      // Gives the mouse report in the last row a place of its own; the test checks only that it
      // does not end up among the cursor reports.
      std::vector<con::MouseEvent> mouse;
      for (std::size_t i = 0; i < c.bytes.size(); i += piece)
        decoder.feed(c.bytes.substr(i, piece), keys, &mouse, &reports);
      EXPECT_EQ(keys, c.keys) << c.name << " in pieces of " << piece;
      EXPECT_EQ(reports, c.reports) << c.name << " in pieces of " << piece;
      EXPECT_FALSE(decoder.pending()) << c.name;
    }
  }
  // Without a place for them, reports are dropped whole, never keys.
  EXPECT_EQ(decode({"a\x1b[12;40Rb"}), "ab");
}

}  // namespace

// Keys without a character are dropped whole, and counted, so the program can say they did
// nothing; arrows, mouse reports and cursor reports are not counted.
TEST(KeyDecoder, CountsTheKeysItDrops) {
  const struct {
    const char* name;
    std::string bytes;
    int dropped;
  } cases[] = {
      {"Home", "\x1b[H", 1},
      {"Delete", "\x1b[3~", 1},
      {"F1 (SS3)", "\x1bOP", 1},
      {"F5", "\x1b[15~", 1},
      {"Linux console F1", "\x1b[[A", 1},
      {"Escape and a letter: two keys", "\x1bx", 0},
      {"an arrow", "\x1b[C", 0},
      {"a mouse report", "\x1b[<0;1;1M", 0},
      {"a cursor report", "\x1b[5;9R", 0},
      {"two of them between letters", "a\x1b[2~b\x1b[6~c", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con::KeyDecoder d;
    std::string keys;
    std::vector<con::MouseEvent> mouse;
    std::vector<con::CursorReport> reports;
    d.feed(c.bytes, keys, &mouse, &reports);
    EXPECT_EQ(d.take_dropped_keys(), c.dropped);
    EXPECT_EQ(d.take_dropped_keys(), 0);
  }
}

// Home, End and the page keys are told apart in every form terminals send them, modifiers or
// not; they still give no key bytes, and every other dropped key is named none.
TEST(KeyDecoder, NamesHomeEndAndThePageKeys) {
  using con::NamedKey;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<NamedKey> named;
  } cases[] = {
      {"Home", "\x1b[H", {NamedKey::home}},
      {"End", "\x1b[F", {NamedKey::end}},
      {"Home, application mode", "\x1bOH", {NamedKey::home}},
      {"End, application mode", "\x1bOF", {NamedKey::end}},
      {"Home, the Linux console", "\x1b[1~", {NamedKey::home}},
      {"End, the Linux console", "\x1b[4~", {NamedKey::end}},
      {"Home and End, rxvt", "\x1b[7~\x1b[8~", {NamedKey::home, NamedKey::end}},
      {"Page Up and Page Down", "\x1b[5~\x1b[6~", {NamedKey::page_up, NamedKey::page_down}},
      {"Ctrl-Home, Shift-Page Down", "\x1b[1;5H\x1b[6;2~", {NamedKey::home, NamedKey::page_down}},
      {"Delete and Insert", "\x1b[3~\x1b[2~", {NamedKey::none, NamedKey::none}},
      {"F1 is no Home", "\x1bOP", {NamedKey::none}},
      {"a position is no key", "\x1b[10;20H", {NamedKey::none}},
      {"the up arrow is no page key", "\x1b[A", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    con::KeyDecoder d;
    std::string keys;
    d.feed(c.bytes, keys);
    std::vector<NamedKey> named;
    d.take_dropped_keys(named);
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(keys.find('~'), std::string::npos);
    if (c.named.size() > 0) EXPECT_EQ(keys, "") << "a dropped key gave key bytes";
    EXPECT_EQ(d.take_dropped_keys(), 0);
  }
}

namespace {

// A key event as text, to compare tables by: "p", "r" or "x" (press, repeat, release), then
// the code byte, with ">" in front for an arrow's.
std::string show(const con::KeyEvent& e) {
  std::string s = e.action == con::KeyEvent::press ? "p" : e.action == con::KeyEvent::repeat ? "r" : "x";
  // An arrow's code byte is also a capital letter: without the mark, Up (H) would show the same as
  // a shifted h.
  if (e.arrow) s += '>';
  s += static_cast<char>(e.code);
  return s;
}

struct EventCase {
  const char* what;
  std::string bytes;
  std::string keys;    // legacy key bytes
  std::string events;  // the key events, shown one after the other
  bool keyboard_answer = false;
  bool device_answer = false;
};

const EventCase kEventCases[] = {
    {"letter press", "\x1b[119u", "", "pw"},
    {"letter press with the press said", "\x1b[119;1:1u", "", "pw"},
    {"letter repeat", "\x1b[119;1:2u", "", "rw"},
    {"letter release", "\x1b[119;1:3u", "", "xw"},
    {"shifted letter with its alternate", "\x1b[119:87;2u", "", "pW"},
    {"caps lock changes nothing", "\x1b[119;65:3u", "", "xw"},
    {"ctrl and c is its control byte", "\x1b[99;5u", "", std::string("p\x03")},
    {"enter escape space", "\x1b[13u\x1b[27;1:3u\x1b[32u", "", "p\rx\x1bp "},
    {"keypad 0 and enter", "\x1b[57399u\x1b[57414;1:3u", "", "p0x\r"},
    {"keypad 9", "\x1b[57408u", "", "p9"},
    {"ctrl and @ is NUL", "\x1b[64;5u", "", std::string("p\0", 2)},
    {"an overlong code is no key", "\x1b[4294967415u", "", ""},
    {"keypad up", "\x1b[57419;1:2u", "", "r>H"},
    {"shift alone gives nothing", "\x1b[57441;2u\x1b[57441;1:3u", "", ""},
    {"alt and letter gives nothing", "\x1b[119;3u", "", ""},
    {"arrow release", "\x1b[1;1:3A", "", "x>H"},
    {"arrow repeats", "\x1b[1;1:2B\x1b[1;1:2C\x1b[1;1:2D", "", "r>Pr>Mr>K"},
    {"arrow press plain stays a legacy arrow", "\x1b[A", kUp, ""},
    {"ctrl arrow without event stays a legacy arrow", "\x1b[1;5A", kUp, ""},
    {"keys between events pass", "a\x1b[97;1:3ub", "ab", "xa"},
    {"the keyboard's answer", "\x1b[?0u", "", "", true},
    {"the device attributes", "\x1b[?62;22;52c", "", "", false, true},
    {"both answers", "\x1b[?15u\x1b[?1;2c", "", "", true, true},
    {"release of delete is dropped", "\x1b[3;1:3~", "", ""},
    {"an unknown event type is dropped", "\x1b[119;1:4u", "", ""},
    {"three fields are dropped", "\x1b[119;1;2u", "", ""},
    {"four fields are dropped", "\x1b[119;1;119;1u", "", ""},
};

void check_events(const EventCase& c, bool byte_by_byte) {
  con::KeyDecoder decoder;
  std::string keys;
  std::vector<con::KeyEvent> events;
  bool keyboard = false, device = false;
  const auto feed = [&](std::string_view bytes) {
    decoder.feed(bytes, keys, nullptr, nullptr, &events);
    // The take call stands on the left so that it runs after every feed; the other way round, ||
    // would skip it once the flag is set. Keeping the old value matters byte by byte, where the
    // answer shows up after just one of many feeds.
    keyboard = decoder.take_keyboard_answer() || keyboard;
    device = decoder.take_device_answer() || device;
  };
  if (byte_by_byte) {
    // The view points at the loop variable, so it is valid only during the call, and the decoder
    // has to store what it still needs.
    for (char b : c.bytes) feed(std::string_view(&b, 1));
  } else {
    feed(c.bytes);
  }
  std::string shown;
  for (const con::KeyEvent& e : events) shown += show(e);
  EXPECT_EQ(keys, c.keys) << c.what;
  EXPECT_EQ(shown, c.events) << c.what;
  EXPECT_EQ(keyboard, c.keyboard_answer) << c.what;
  EXPECT_EQ(device, c.device_answer) << c.what;
  EXPECT_FALSE(decoder.pending()) << c.what;
}

TEST(KeyDecoder, KeyEventsWhole) {
  for (const EventCase& c : kEventCases) check_events(c, false);
}

TEST(KeyDecoder, KeyEventsByteByByte) {
  for (const EventCase& c : kEventCases) check_events(c, true);
}

// Keys without a character (the private use area, U+E000 to U+F8FF, from its first code to its
// last) are no key typed in vain; a character beyond ASCII is, even right after that area.
TEST(KeyDecoder, KeyEventsWithoutACharacterAreNotCountedAsDropped) {
  const struct {
    const char* bytes;
    int dropped;
  } cases[] = {{"\x1b[57344u", 0}, {"\x1b[63743u", 0}, {"\x1b[63744u", 1}, {"\x1b[20013u", 1}};
  for (const auto& c : cases) {
    con::KeyDecoder decoder;
    std::string keys;
    std::vector<con::KeyEvent> events;
    decoder.feed(c.bytes, keys, nullptr, nullptr, &events);
    EXPECT_EQ(decoder.take_dropped_keys(), c.dropped) << c.bytes + 2;
    EXPECT_TRUE(events.empty() && keys.empty()) << c.bytes + 2;
  }
}

// Without a place for key events they are dropped as any other sequence, as they always were.
TEST(KeyDecoder, KeyEventsWithoutTheirPlaceAreDropped) {
  con::KeyDecoder decoder;
  std::string keys;
  decoder.feed("\x1b[119;1:3ux\x1b[1;1:3A", keys);
  EXPECT_EQ(keys, "x");
  // Both releases count, the arrow's too: a release must not turn into a legacy arrow key when
  // there is no place for events.
  EXPECT_EQ(decoder.take_dropped_keys(), 2);
}

}  // namespace
