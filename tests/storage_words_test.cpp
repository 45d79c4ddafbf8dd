// The words for storage's reasons, the reader's findings and the placing faults: every code with
// its values as one sentence, in Chinese (the texts as the program has always printed them)
// and in English.
#include "editor/storage_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "catalog/catalog.h"
#include "console/encoding.h"

namespace {

// The language for one test, given back to Chinese at its end.
struct InLanguage {
  // The language is a setting of the whole catalog, not an argument of the text functions, so a
  // guard changes what every later text call returns until it goes out of scope. Keep it as a
  // named local: an unnamed temporary would be destroyed, and Chinese restored, at the end of its
  // own statement.
  explicit InLanguage(catalog::Language language) { catalog::use(language); }
  // Goes back to Chinese whatever was in use before, so guards do not nest: once an inner one
  // ends, the rest of the outer one's scope runs in Chinese.
  ~InLanguage() { catalog::use(catalog::Language::Chinese); }
};

// The system's reason in the given language, as every message with a system error words it.
std::string system_in(catalog::Language language, int error) {
  InLanguage in(language);
  // The returned string is built before `in` is destroyed, so it is worded in the asked language
  // although Chinese is in use again once the caller has it.
  return con::system_reason(error);
}

using SF = StorageFault;

// One row of the table below. The texts are std::string because some rows join a fixed part with
// the system's own words at run time.
struct ReasonCase {
  // Filled in the order code, two numbers, file name, system error; members left out at the end
  // keep their defaults. {SF::no_record, 7, 5} asks for level 7 of 5.
  StorageReason reason;
  std::string chinese, english;
};

// Builds the rows on each call, because system_in switches the language while it fetches the
// system's words. Each of those calls ends in Chinese, so the caller has Chinese in use when the
// list is finished, and must not hold an English guard across this call.
std::vector<ReasonCase> reason_cases() {
  using L = catalog::Language;
  // The system's words come from system_in and not from literals, since their wording belongs to
  // the platform. A code stands twice where English has a singular: no_record with 1 gives "1
  // level", with 5 "5 levels", while the Chinese keeps one form. The -9 row shows that a negative
  // position is printed as it was given.
  return {
      {{SF::system, 0, 0, {}, ENOSPC}, system_in(L::Chinese, ENOSPC), system_in(L::English, ENOSPC)},
      {{SF::not_regular, 0, 0, "map.txt"}, "map.txt 不是普通文件", "map.txt is not a regular file"},
      {{SF::read_back_differs, 0, 0, "map.txt"}, "写入 map.txt 的记录读回时与写入的不同",
       "The record written to map.txt read back differently"},
      {{SF::read_failed, 0, 0, {}, EACCES}, "无法读取文件：" + system_in(L::Chinese, EACCES),
       "Cannot read the file: " + system_in(L::English, EACCES)},
      {{SF::places_unknown}, "文件中关卡的位置无法确定，没有改动",
       "Cannot tell where the levels lie in the file; nothing changed"},
      {{SF::no_record, 7, 1}, "没有第 7 个关卡（共 1 个）", "There is no level 7 (the file has 1 level)"},
      {{SF::no_record, 7, 5}, "没有第 7 个关卡（共 5 个）", "There is no level 7 (the file has 5 levels)"},
      {{SF::record_unreadable, 3}, "第 3 个关卡无法读取，不能改动", "Level 3 cannot be read, so it cannot be changed"},
      {{SF::record_changed, 2}, "第 2 个关卡已不是原来的那个（文件刚被改动过），没有改动",
       "Level 2 is no longer the one it was (the file was just changed); nothing changed"},
      {{SF::stuck_at_end, 4}, "第 4 个关卡在无法读取的关卡之后、文件的末尾，不能移走",
       "Level 4 follows an unreadable level at the end of the file and cannot be taken out"},
      {{SF::stuck_between, 3}, "第 3 个关卡在两个无法读取的关卡之间，不能移走",
       "Level 3 lies between two unreadable levels and cannot be taken out"},
      {{SF::no_position, -9, 5}, "没有第 -9 个位置（共 5 个关卡）", "There is no position -9 (the file has 5 levels)"},
      {{SF::no_position, 2, 1}, "没有第 2 个位置（共 1 个关卡）", "There is no position 2 (the file has 1 level)"},
      {{SF::position_between, 2}, "第 2 个位置在无法读取的关卡之间，不能放在那里",
       "Position 2 lies between unreadable levels; nothing can go there"},
      {{SF::last_unreadable}, "文件的最后一个关卡无法读取，不能放在它之后",
       "The last level of the file cannot be read; nothing can go after it"},
      {{SF::first_unreadable}, "文件的第一个关卡无法读取，不能放在它之前",
       "The first level of the file cannot be read; nothing can go before it"},
      {{SF::check_mismatch}, "新文件读回时与预期的不同，没有改动",
       "The new file read back differently than planned; nothing changed"},
      {{SF::bad_record}, "关卡记录的格式不对，没有改动", "The level record is not in the right format; nothing changed"},
      {{SF::not_kept, 0, 0, "map.txt", EACCES}, "文件已改写，但改动前的文件没能保留为 map.txt~：" + system_in(L::Chinese, EACCES),
       "The file was rewritten, but the old one could not be kept as map.txt~: " + system_in(L::English, EACCES)},
      {{SF::not_flushed, 0, 0, {}, EIO}, "文件已改写，但无法确认它已写到磁盘：" + system_in(L::Chinese, EIO),
       "The file was rewritten, but it is not sure to be on the disk: " + system_in(L::English, EIO)},
      {{SF::name_unsavable}, "名字中有无法保存的字符", "The name has characters that cannot be saved"},
      {{SF::name_empty}, "名字不能为空", "The name cannot be empty"},
      {{SF::name_too_long}, "名字太长（最多 30 字节）", "The name is too long (30 bytes at most)"},
      {{SF::name_blank}, "名字中不能有空白字符", "The name cannot contain white space"},
  };
}

TEST(StorageWords, EveryReasonInChineseAndEnglish) {
  // A set, as some codes have several rows. The loop after the rows walks the numbers from
  // SF::system to SF::name_blank, so it relies on these two being the first and last codes; one
  // declared after name_blank needs the loop's end moved.
  std::set<SF> covered;
  for (const ReasonCase& c : reason_cases()) {
    covered.insert(c.reason.what);
    EXPECT_EQ(storage_text(c.reason), c.chinese) << static_cast<int>(c.reason.what);
    // Must come after the Chinese comparison. It lasts to the end of this turn, and its destructor
    // gives the next row Chinese again.
    InLanguage english(catalog::Language::English);
    EXPECT_EQ(storage_text(c.reason), c.english) << static_cast<int>(c.reason.what);
  }
  // Every code has its words here: a code added to storage gets its row.
  for (int f = static_cast<int>(SF::system); f <= static_cast<int>(SF::name_blank); ++f)
    EXPECT_TRUE(covered.count(static_cast<SF>(f))) << "no words tested for StorageFault " << f;
  // The last guard is gone, so these two run in Chinese. A reason with nothing filled in gives an
  // empty text.
  EXPECT_EQ(storage_text(StorageReason{}), "");
  // A bare code is accepted where a whole reason is, and gives the same words as its row.
  EXPECT_EQ(storage_text(SF::name_empty), "名字不能为空");
}

using RF = ReadFault;

// One finding with its full printed line. Plain literals are enough here, since no finding quotes
// the system.
struct FindingCase {
  // Filled in the order error (true) or warning (false), line, column, code, then up to two
  // values. {false, 3, 9, RF::centre_range, 0, 74} prints "f:3:9: warning" and names row 0, column
  // 74.
  Diagnostic d;
  const char* chinese;
  const char* english;
};

// No file is read for these rows: positions and values are samples put straight into words. A
// separator's value prints as two upper-case hex digits, so '\t' (9) becomes \x09 and 0xFF stays
// \xFF, with no sign creeping in. Counts of 1 have their own rows for the English singular: "1
// number", "1 more such code".
const FindingCase kFindings[] = {
    {{true, 1, 1, RF::no_blank_start}, "f:1:1: 错误：文件应以一个空行开始",
     "f:1:1: error: The file should start with an empty line"},
    {{true, 2, 4097, RF::name_too_long, 4096}, "f:2:4097: 错误：关卡名太长（超过 4096 字节）",
     "f:2:4097: error: Level name too long (over 4096 bytes)"},
    {{true, 3, 2, RF::separator, '\t'}, "f:3:2: 错误：这里应为一个空格，而不是 \\x09",
     "f:3:2: error: Expected a space here, not \\x09"},
    {{true, 3, 2, RF::separator, 0xFF}, "f:3:2: 错误：这里应为一个空格，而不是 \\xFF",
     "f:3:2: error: Expected a space here, not \\xFF"},
    {{true, 14, 1, RF::terrain_space}, "f:14:1: 错误：地形行的每个数前应有一个空格",
     "f:14:1: error: Each number of a terrain line should follow a space"},
    {{true, 3, 1, RF::leading_space}, "f:3:1: 错误：行首不应有空格", "f:3:1: error: No space is allowed at the start of a line"},
    {{true, 3, 3, RF::one_space}, "f:3:3: 错误：数之间只能有一个空格", "f:3:3: error: Numbers are separated by a single space"},
    {{true, 3, 16, RF::too_many_values, 8}, "f:3:16: 错误：这一行的数多于 8 个", "f:3:16: error: This line has more than 8 numbers"},
    {{true, 3, 16, RF::too_many_values, 1}, "f:3:16: 错误：这一行的数多于 1 个", "f:3:16: error: This line has more than 1 number"},
    {{true, 3, 5, RF::not_integer}, "f:3:5: 错误：这里应为一个十进制整数", "f:3:5: error: Expected a decimal integer here"},
    {{true, 3, 5, RF::out_of_range}, "f:3:5: 错误：数值超出 32 位整数的范围",
     "f:3:5: error: Number out of the 32-bit integer range"},
    {{true, 9, 1, RF::incomplete}, "f:9:1: 错误：关卡记录不完整：文件在这里结束",
     "f:9:1: error: Incomplete level record: the file ends here"},
    {{true, 3, 16, RF::trailing_space}, "f:3:16: 错误：行尾多了一个空格", "f:3:16: error: Extra space at the end of the line"},
    {{true, 31, 6, RF::value_count, 3, 8}, "f:31:6: 错误：这一行有 3 个数，应为 8 个",
     "f:31:6: error: This line has 3 numbers; it should have 8"},
    {{true, 31, 2, RF::value_count, 1, 3}, "f:31:2: 错误：这一行有 1 个数，应为 3 个",
     "f:31:2: error: This line has 1 number; it should have 3"},
    {{false, 1, 1, RF::byte_order_mark}, "f:1:1: 警告：文件开头有 UTF-8 字节顺序标记（已跳过）",
     "f:1:1: warning: UTF-8 byte order mark at the start of the file (skipped)"},
    {{false, 17, 1, RF::extra_blank}, "f:17:1: 警告：多余的空行", "f:17:1: warning: Extra empty line"},
    {{false, 18, 202, RF::terrain_code, 9}, "f:18:202: 警告：地形代码 9 不是编辑器使用的代码（0、1、2、4、5）",
     "f:18:202: warning: Terrain code 9 is not one the editor uses (0, 1, 2, 4, 5)"},
    {{false, 18, 222, RF::more_terrain, 1}, "f:18:222: 警告：这个关卡的地形中还有 1 个这样的代码",
     "f:18:222: warning: 1 more such code in this level's terrain"},
    {{false, 18, 222, RF::more_terrain, 12}, "f:18:222: 警告：这个关卡的地形中还有 12 个这样的代码",
     "f:18:222: warning: 12 more such codes in this level's terrain"},
    {{false, 2, 5, RF::lf_only}, "f:2:5: 警告：行尾只有 LF，缺少 CR（按 LF 行尾读取）",
     "f:2:5: warning: Line ends with LF only, no CR (read as a LF line end)"},
    {{false, 2, 3, RF::name_blank}, "f:2:3: 警告：关卡名中有空白字符", "f:2:3: warning: White space in the level name"},
    {{false, 2, 1, RF::name_utf8}, "f:2:1: 警告：关卡名是 UTF-8 而不是 GBK 编码（list 和编辑器会显示乱码）",
     "f:2:1: warning: Level name is UTF-8, not GBK (list and the editor will show it garbled)"},
    {{false, 19, 1, RF::extra_line_end}, "f:19:1: 警告：最后一个地形行之后多了换行",
     "f:19:1: warning: Extra line break after the last terrain line"},
    {{false, 3, 15, RF::live_value, 2}, "f:3:15: 警告：live 为 2，应为 0 或 1", "f:3:15: warning: live is 2; it should be 0 or 1"},
    {{false, 3, 9, RF::centre_range, 0, 74}, "f:3:9: 警告：坦克中心（行 0，列 74）不在可放置的范围内（行 2 到 38，列 1 到 73）",
     "f:3:9: warning: Tank centre (row 0, column 74) outside the placing range (rows 2 to 38, columns 1 to 73)"},
    {{false, 4, 9, RF::players_close, 4}, "f:4:9: 警告：两个玩家坦克相距太近（距离的平方为 4，应大于 16）",
     "f:4:9: warning: The two player tanks are too close (distance squared 4; it should be over 16)"},
};

TEST(StorageWords, EveryFindingOfTheReaderInChineseAndEnglish) {
  // RF::worded has no row in the table, so it has to lie outside the range from no_blank_start to
  // players_close that the loop below walks.
  std::set<RF> covered;
  for (const FindingCase& c : kFindings) {
    covered.insert(c.d.what);
    // "f" stands in front as the file's name; the reader's position and the words error or warning
    // follow it.
    EXPECT_EQ(diagnostic_text("f", c.d), c.chinese);
    InLanguage english(catalog::Language::English);
    EXPECT_EQ(diagnostic_text("f", c.d), c.english);
  }
  for (int f = static_cast<int>(RF::no_blank_start); f <= static_cast<int>(RF::players_close); ++f)
    EXPECT_TRUE(covered.count(static_cast<RF>(f))) << "no words tested for ReadFault " << f;
  // A finding of another reader brings its own words, in the same form.
  Diagnostic worded{true, 2, 7, RF::worded};
  // These words are printed untranslated: in both checks only the 错误 or error before them changes.
  worded.text = "replay words";
  EXPECT_EQ(diagnostic_text("r.txt", worded), "r.txt:2:7: 错误：replay words");
  // Placed between the two checks on purpose, as the one above it needs Chinese still in use.
  InLanguage english(catalog::Language::English);
  EXPECT_EQ(diagnostic_text("r.txt", worded), "r.txt:2:7: error: replay words");
}

// Unlike the two tests above, this one has no loop over the codes, so a new unit is noticed only
// if a row is added by hand.
TEST(StorageWords, EveryPlacingFaultInChineseAndEnglish) {
  using U = PlacingFault::Unit;
  const struct {
    // Unit, its number, row, column. Each row lies just past a limit: row 1 and column 0 are one
    // below 2 and 1, row 39 is one above 38. A base is held to the field itself, not to the tanks'
    // range.
    PlacingFault fault;
    const char* chinese;
    const char* english;
  } cases[] = {
      {{U::player, 2, 1, 0}, "玩家 2 的坦克中心（行 1，列 0）不在可放置的范围内（行 2 到 38，列 1 到 73）",
       "Player 2's tank centre (row 1, column 0) is outside the placing range (rows 2 to 38, columns 1 to 73)"},
      {{U::enemy, 0, 39, 5}, "敌人 0 的坦克中心（行 39，列 5）不在可放置的范围内（行 2 到 38，列 1 到 73）",
       "Enemy 0's tank centre (row 39, column 5) is outside the placing range (rows 2 to 38, columns 1 to 73)"},
      {{U::base, 1, 40, 0}, "基地 1（行 40，列 0）不在场地之内", "Base 1 (row 40, column 0) is outside the field"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placing_text(c.fault), c.chinese);
    InLanguage english(catalog::Language::English);
    EXPECT_EQ(placing_text(c.fault), c.english);
  }
}

// The checks hand over the values the words need: the unit, its number and its place.
TEST(StorageWords, APlacingFaultCarriesItsValues) {
  LevelData level;
  // Row 0, column 74, live: both lie outside the placing range, and the fault must carry them
  // unchanged.
  level.play1 = {0, 74, 1, 5, 0, 0, 0, 0};
  // placing_fault gives an optional; an empty one compares unequal to a fault, so a missed fault
  // fails here without being dereferenced.
  EXPECT_EQ(placing_fault(level), (PlacingFault{PlacingFault::Unit::player, 1, 0, 74}));
  level.play1.live = 0;  // a unit that is not live may hold any place
  // The place is still (0, 74). No fault at all also means that the other units of a fresh
  // LevelData raise none.
  EXPECT_EQ(placing_fault(level), std::nullopt);
  // play1 is no longer live, so the enemy's fault is the one reported. Column 5 is within range;
  // row 39 alone is enough. The number reported is the index in `enemy`, counted from 0, while
  // players count from 1.
  level.enemy[3] = {39, 5, 1, 3, 0, 0, 0, 0};
  EXPECT_EQ(placing_fault(level), (PlacingFault{PlacingFault::Unit::enemy, 3, 39, 5}));
}

}  // namespace
