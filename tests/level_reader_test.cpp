// The level record reader: what the writer writes comes back field for field; a table of bad
// files, each fault at its line and column; and the bounds of a streaming read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/storage_words.h"
#include "level_record.h"
#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

// Any level: every field and cell a 32-bit value, small ones more often, as the editor's are.
LevelData random_level(std::mt19937& random) {
  // About a quarter of the values span all 32 bits, a quarter lie in -100 to 99 and half in 0 to
  // 74. The cast comes before the subtraction, since the generator's type is unsigned and would
  // wrap below zero.
  auto value = [&]() -> std::int32_t {
    switch (random() % 4) {
      case 0: return static_cast<std::int32_t>(random());
      case 1: return static_cast<std::int32_t>(random() % 200) - 100;
      default: return static_cast<std::int32_t>(random() % 75);
    }
  };
  LevelData lv;
  // From 1 to 40 bytes, so the name is never empty.
  const std::size_t len = 1 + random() % 40;
  while (lv.name.size() < len) {
    const char c = static_cast<char>(random() % 256);
    // White space is left out because a line end would close the name early and a blank draws a
    // warning. Other bytes, NUL included, may occur, so a name need not be valid GBK and can cause
    // warnings; the tests on random levels therefore count errors, not diagnostics.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') lv.name += c;
  }
  // Braces evaluate the calls from left to right, so one seed gives the same level with any
  // compiler; arguments in parentheses would not promise that order.
  for (tank* t : {&lv.play1, &lv.play2}) *t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (tank& t : lv.enemy) t = tank{value(), value(), value(), value(), value(), value(), value(), value()};
  for (base& b : lv.jidi) b = base{value(), value(), value()};
  // About two thirds of the cells take 0 to 5, the rest any value. Code 3 and values past 5 are
  // readable and bring only warnings.
  for (auto& row : lv.map_down)
    for (std::int32_t& cell : row) cell = random() % 3 ? static_cast<std::int32_t>(random() % 6) : value();
  return lv;
}

std::string file_of(const std::vector<LevelData>& levels) {
  std::string bytes;
  // save_level appends, so the records stand one behind the other as in a real file.
  for (const LevelData& lv : levels) save_level(bytes, lv);
  return bytes;
}

// Reads in pieces of the given size.
ReadAll read_in_pieces(const std::string& bytes, std::size_t piece) {
  ReadAll all;
  LevelReader reader(bytes_source(bytes, piece), [&](const Diagnostic& d) { all.diagnostics.push_back(d); });
  ReadLevel r;
  while (reader.next(r)) all.levels.push_back(r);
  // Taken after the loop, when the reader has seen everything; it also counts records that could
  // not be read, so it can exceed the number of levels.
  all.records = reader.records();
  return all;
}

std::size_t errors_in(const ReadAll& all) {
  return static_cast<std::size_t>(std::count_if(all.diagnostics.begin(), all.diagnostics.end(),
                                                [](const Diagnostic& d) { return d.error; }));
}

TEST(LevelReader, WhatTheWriterWritesComesBackFieldForField) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(112358);
  for (int round = 0; round < 30; ++round) {
    std::vector<LevelData> levels(1 + random() % 4);
    for (LevelData& lv : levels) lv = random_level(random);
    const std::string bytes = file_of(levels);
    // The sizes put the cuts between reads at different places: 7 and 4093 are odd primes, so the
    // cuts drift through the records and fall inside numbers, names and line ends.
    for (std::size_t piece : {std::size_t{1} << 16, std::size_t{1}, std::size_t{7}, std::size_t{4093}}) {
      if (piece == 1 && round % 10 != 0) continue;  // a byte at a time is slow; a few rounds do
      const ReadAll all = read_in_pieces(bytes, piece);
      // The message is built only when the check fails, and then there is at least one diagnostic
      // to index.
      ASSERT_EQ(errors_in(all), 0u) << diagnostic_text("f", all.diagnostics[0]);
      ASSERT_EQ(all.levels.size(), levels.size());
      for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(all.levels[i].level, levels[i]) << "round " << round << " record " << i;
        EXPECT_EQ(all.levels[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(all.levels[i].line, 2 + 17 * static_cast<std::int64_t>(i));
      }
      // What it read, written again, is the same bytes.
      std::vector<LevelData> back;
      for (const ReadLevel& r : all.levels) back.push_back(r.level);
      EXPECT_TRUE(same_bytes(file_of(back), bytes));
    }
  }
}

TEST(LevelReader, LostCarriageReturnsAndATrailingLineEndReadWithAWarningEach) {
  std::mt19937 random(7);
  const std::vector<LevelData> levels = {random_level(random), random_level(random)};
  std::string lf = file_of(levels);
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  for (const std::string& bytes : {lf, file_of(levels) + "\r\n", lf + "\n"}) {
    const ReadAll all = read_all_levels(bytes);
    ASSERT_EQ(all.levels.size(), 2u);
    EXPECT_EQ(all.levels[0].level, levels[0]);
    EXPECT_EQ(all.levels[1].level, levels[1]);
    EXPECT_EQ(errors_in(all), 0u);
  }
  auto messages = [](const ReadAll& all, const char* text) {
    return std::count_if(all.diagnostics.begin(), all.diagnostics.end(), [&](const Diagnostic& d) {
      return read_fault_text(d).find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(messages(read_all_levels(lf), "缺少 CR"), 1);  // once for the file, not per line
  EXPECT_EQ(messages(read_all_levels(lf + "\n"), "多了换行"), 1);
}

// Line and column of a byte offset, counted from 1.
std::pair<std::int64_t, std::int64_t> place(const std::string& bytes, std::size_t offset) {
  const std::int64_t line = 1 + std::count(bytes.begin(), bytes.begin() + offset, '\n');
  // The search starts one byte before the offset, so a line end at the offset itself still belongs
  // to its own line. Offset 0 is handled apart, as 0 - 1 would wrap to the largest value.
  const std::size_t start = bytes.rfind('\n', offset == 0 ? 0 : offset - 1);
  // In "ab\ncd" the c is at offset 3 and the line end at 2, which gives column 1. On the first
  // line there is no line end before it, so the column is the offset plus 1.
  const std::int64_t col = offset == 0 || start == std::string::npos ? offset + 1 : offset - start;
  return {line, col};
}

struct Case {
  const char* what;
  std::string bytes;
  // True for an error, which costs the record; false for a warning, which leaves it readable.
  bool error;
  std::int64_t line, column;
  const char* message;  // a part of it
  // How many levels must still come out of the whole file, those of intact records beside the
  // faulty one included.
  std::size_t readable;
};

// A file of one record, changed: line 1 empty, 2 the name, 3 and 4 the players, 5 to 14 the
// enemies, 15 to 17 the bases, 18 the terrain.
std::string with_tank(int i, const std::string& line) {
  Record r;
  r.tanks[i] = line + "\r\n";
  return r.bytes();
}

TEST(LevelReader, EachFaultAtItsLineAndColumn) {
  const std::string good = Record{}.bytes();
  std::string cut = good + good.substr(0, 1000);
  const auto cut_at = place(cut, cut.size());
  Record code3;
  code3.terrain = terrain_line({{76, 3}});
  Record codes;
  std::vector<std::pair<int, int>> many;
  for (int k = 0; k < 13; ++k) many.push_back({100 + k, 9});
  codes.terrain = terrain_line(many);
  Record close;
  close.tanks[0] = "0 0 0 0 5 10 10 1\r\n";
  close.tanks[1] = "0 0 0 0 5 10 14 1\r\n";
  Record apart = close;
  apart.tanks[1] = "0 0 0 0 5 11 14 1\r\n";  // 1 + 16 = 17: far enough
  Record base_live;
  base_live.bases[1] = "7 9 3\r\n";
  Record spaced_name;
  spaced_name.name = "a b";
  Record blanks_name;
  blanks_name.name = "a b\tc";  // the first blank is the one shown
  Record no_blank;
  no_blank.terrain = terrain_line().substr(1);
  Record trailing_blank;
  trailing_blank.terrain = terrain_line() + " ";
  Record utf8_name;
  utf8_name.name = "\xE4\xB8\xAD";  // 中 in UTF-8: its last byte is no GBK character
  Record long_name;
  long_name.name = std::string(LevelReader::kNameMax + 1, 'n');

  const Case cases[] = {
      {"no empty first line", good.substr(2) + good, true, 1, 1, "空行开始", 1},
      {"cut in the middle of a record", cut, true, cut_at.first, cut_at.second, "不完整", 1},
      {"cut in the name line", good + "\r\nab", true, 19, 3, "不完整", 1},
      {"too few values", with_tank(0, "0 0 0 0 0 0 0"), true, 3, 14, "有 7 个数，应为 8 个", 0},
      {"too many values", with_tank(1, "0 0 0 0 0 0 0 0 0"), true, 4, 17, "多于 8 个", 0},
      {"an empty tank line", with_tank(2, ""), true, 5, 1, "有 0 个数", 0},
      {"a word for a value", with_tank(0, "0 0 x 0 0 0 0 0"), true, 3, 5, "十进制整数", 0},
      {"digits then a letter", with_tank(0, "0 0 1a 0 0 0 0 0"), true, 3, 5, "十进制整数", 0},
      {"a sign alone", with_tank(0, "- 0 0 0 0 0 0 0"), true, 3, 1, "十进制整数", 0},
      {"past 32 bits", with_tank(0, "0 2147483648 0 0 0 0 0 0"), true, 3, 3, "32 位", 0},
      {"below 32 bits", with_tank(0, "0 -2147483649 0 0 0 0 0 0"), true, 3, 3, "32 位", 0},
      // Twenty digits, past what even a 64-bit number holds: still out of range, never wrapped.
      {"a number far too long", with_tank(0, "0 18446744073709551621 0 0 0 0 0 0"), true, 3, 3, "32 位", 0},
      {"two blanks", with_tank(0, "0  0 0 0 0 0 0 0"), true, 3, 3, "只能有一个空格", 0},
      {"a tab", with_tank(0, "0\t0 0 0 0 0 0 0"), true, 3, 2, "\\x09", 0},
      {"a CR inside a line", with_tank(0, "0\r0 0 0 0 0 0 0"), true, 3, 2, "\\x0D", 0},
      {"a blank at the start", with_tank(0, " 0 0 0 0 0 0 0 0"), true, 3, 1, "行首", 0},
      {"a blank at the end", with_tank(0, "0 0 0 0 0 0 0 0 "), true, 3, 16, "行尾多了一个空格", 0},
      {"terrain without its first blank", no_blank.bytes(), true, 18, 1, "每个数前应有一个空格", 0},
      {"a blank after the last terrain value", trailing_blank.bytes(), true, 18, 6001, "行尾多了一个空格", 0},
      {"a name too long", long_name.bytes(), true, 2, LevelReader::kNameMax + 1, "太长", 0},
      {"a terrain code the editor never writes", code3.bytes(), false, 18, 2 * 76 + 2, "地形代码 3", 1},
      {"a live of 2", with_tank(0, "0 0 0 0 5 3 10 2"), false, 3, 16, "live 为 2", 1},
      {"a live enemy outside the placing range", with_tank(2, "0 0 0 0 3 1 10 1"), false, 5, 11, "不在可放置的范围内", 1},
      {"a live player in the last column", with_tank(1, "0 0 0 0 5 20 74 1"), false, 4, 11, "列 74", 1},
      {"players four cells apart", close.bytes(), false, 4, 11, "距离的平方为 16", 1},
      {"a base live of 3", base_live.bytes(), false, 16, 5, "live 为 3", 1},
      {"blanks in the name", spaced_name.bytes(), false, 2, 2, "空白", 1},
      {"two blanks in the name", blanks_name.bytes(), false, 2, 2, "空白", 1},
      {"an empty line between records", good + "\r\n" + good, false, 19, 1, "多余的空行", 2},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + good, false, 1, 1, "字节顺序标记", 1},
      {"half a byte-order mark", "\xEF\xBB" + good, true, 1, 1, "空行开始", 0},
      {"a name in UTF-8, not GBK", utf8_name.bytes(), false, 2, 1, "UTF-8", 1},
  };
  for (const Case& c : cases) {
    const ReadAll all = read_all_levels(c.bytes);
    EXPECT_EQ(all.levels.size(), c.readable) << c.what;
    ASSERT_EQ(all.diagnostics.size(), 1u) << c.what << ": "
        << (all.diagnostics.empty() ? "none" : diagnostic_text("f", all.diagnostics[1 % all.diagnostics.size()]));
    const Diagnostic& d = all.diagnostics[0];
    EXPECT_EQ(d.error, c.error) << c.what;
    const std::string message = read_fault_text(d);
    EXPECT_EQ(d.line, c.line) << c.what << ": " << message;
    EXPECT_EQ(d.column, c.column) << c.what << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }

  EXPECT_TRUE(read_all_levels(apart.bytes()).diagnostics.empty());
  // Ten terrain warnings one by one, then one line for the rest, at the first of those.
  const ReadAll all = read_all_levels(codes.bytes());
  ASSERT_EQ(all.diagnostics.size(), 11u);
  EXPECT_EQ(all.diagnostics[10].column, 2 * 110 + 2);
  EXPECT_NE(read_fault_text(all.diagnostics[10]).find("还有 3 个"), std::string::npos);
  EXPECT_EQ(diagnostic_text("map.txt", all.diagnostics[0]),
            "map.txt:18:202: 警告：地形代码 9 不是编辑器使用的代码（0、1、2、4、5）");
}

TEST(LevelReader, AnUnreadableRecordCostsOnlyItselfAndKeepsItsNumber) {
  Record bad;
  // Seven values instead of eight, which makes the middle record unreadable.
  bad.tanks[3] = "0 0 0 0 0 0 0\r\n";
  Record second;
  second.name = "second";
  second.terrain = terrain_line({{0, 1}});
  const ReadAll all = read_all_levels(Record{}.bytes() + bad.bytes() + second.bytes());
  EXPECT_EQ(all.records, 3);
  ASSERT_EQ(all.levels.size(), 2u);
  EXPECT_EQ(all.levels[1].number, 3);
  EXPECT_EQ(all.levels[1].line, 36);
  EXPECT_EQ(all.levels[1].level.name, "second");
  EXPECT_EQ(all.levels[1].level.map_down[0][0], 1);
  ASSERT_EQ(all.diagnostics.size(), 1u);
  EXPECT_EQ(all.diagnostics[0].line, 17 + 5 + 1);
}

TEST(LevelReader, EveryValueAsDecimalWithinThirtyTwoBits) {
  // The reader takes forms the writer never produces: a plus sign, leading zeros and -0. The
  // values follow the file's order, which starts with spare3, spare1, spare2, dir and life.
  const ReadAll all = read_all_levels(with_tank(0, "-2147483648 2147483647 +5 007 -0 0 0 0"));
  ASSERT_EQ(all.levels.size(), 1u);
  const tank& t = all.levels[0].level.play1;
  EXPECT_EQ(t.spare3, INT32_MIN);
  EXPECT_EQ(t.spare1, INT32_MAX);
  EXPECT_EQ(t.spare2, 5);
  EXPECT_EQ(t.dir, 7);
  EXPECT_EQ(t.life, 0);
}

// A source that makes its bytes as they are asked for, so nothing holds the whole file.
LevelReader::Source generated(std::function<char(std::uint64_t)> byte_at, std::uint64_t size) {
  // The position lives in the lambda, which is why it is mutable: each call goes on where the last
  // one stopped and returns 0 once size is reached.
  return [=, at = std::uint64_t{0}](char* buf, std::size_t want) mutable -> std::ptrdiff_t {
    std::size_t n = 0;
    for (; n < want && at < size; ++n) buf[n] = byte_at(at++);
    return static_cast<std::ptrdiff_t>(n);
  };
}

TEST(LevelReader, MemoryStaysBoundedByOneRecordWhateverTheFile) {
  // One line of 16 MiB where a name belongs, then a long terrain line: an error each, and the
  // reader never holds more than its buffer and a record.
  const std::uint64_t size = std::uint64_t{16} << 20;
  int errors = 0;
  // Two bytes open the record and everything after them is n, so the name line never ends and no
  // later record can be found.
  LevelReader reader(generated([](std::uint64_t i) { return i < 2 ? "\r\n"[i] : 'n'; }, size),
                     [&](const Diagnostic& d) { errors += d.error; });
  ReadLevel r;
  EXPECT_FALSE(reader.next(r));
  EXPECT_EQ(errors, 1);
  EXPECT_LE(reader.held_bytes(), std::size_t{1} << 17);
  // Twice the limit leaves room for a string that doubles its capacity as it grows.
  EXPECT_LE(r.level.name.capacity(), 2 * LevelReader::kNameMax);

  // Many records in a row: the held memory does not grow with them.
  const std::string one = Record{}.bytes();
  const std::uint64_t count = 3000;
  // The index modulo the record's length repeats one record 3000 times, more than 18 million
  // bytes, without storing them.
  LevelReader many(generated([&](std::uint64_t i) { return one[i % one.size()]; }, one.size() * count), nullptr);
  std::uint64_t read = 0;
  std::size_t most = 0;
  while (many.next(r)) {
    ++read;
    most = std::max(most, many.held_bytes());
  }
  EXPECT_EQ(read, count);
  EXPECT_LE(most, std::size_t{1} << 17);
}

TEST(LevelReader, AFailingReadEndsTheReading) {
  int calls = 0;
  LevelReader reader([&](char* buf, std::size_t) -> std::ptrdiff_t {
    // The first call gives an opening, a name and the start of a tank line, 9 bytes without the
    // literal's NUL. It ignores the size asked for, so the reader has to offer room for at least
    // 9. Later calls return -1, a failed read, where 0 would mean the end.
    if (calls++ == 0) {
      std::memcpy(buf, "\r\nlv\r\n0 0", 9);
      return 9;
    }
    return -1;
  }, nullptr);
  ReadLevel r;
  EXPECT_FALSE(reader.next(r));
  // next() returns false at the end of the bytes as well, so only this tells a caller that the
  // source failed.
  EXPECT_TRUE(reader.read_failed());
}

}  // namespace

// Text quoting a file's bytes, made safe for a terminal: control bytes and what is no UTF-8 as
// \xNN, the way the reader's own messages write a byte; printable text, Chinese too, as it is.
TEST(ShownBytes, ControlBytesAndBrokenUtf8Escaped) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"未知的输入：1p-up", "未知的输入：1p-up"},
      {"a\x1b[2Jb\x07", "a\\x1B[2Jb\\x07"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"del\x7f", "del\\x7F"},
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},  // a C1 control, as UTF-8
      {"\xc2\xa0", "\xc2\xa0"},            // a no-break space is printable
      {"\xe4\xb8", "\\xE4\\xB8"},          // a character cut short
      {"\xc0\xaf", "\\xC0\\xAF"},          // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"\xff", "\\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_bytes(c.in), c.out) << c.in;
}
