// The save dialog on the scripted console: what each answer leads to, what the screen shows
// below the editor and what map.txt holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "in_english.h"
#include "catalog/catalog.h"
#include "faulting_file_ops.h"
#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "storage/append.h"

namespace {

constexpr int kFirstLine = 43;  // the line below the editor screen

// The record of an empty level under `name` (GBK bytes), as map.txt lays it out, with steel
// in the cell of grid index `steel` when one is given.
std::string empty_record(const std::string& name, int steel = -1) {
  std::string out = "\r\n" + name + "\r\n";
  for (int i = 0; i < 12; ++i) out += "0 0 0 0 0 0 0 0\r\n";
  for (int i = 0; i < 3; ++i) out += "0 0 0\r\n";
  for (int i = 0; i < 3000; ++i) out += i == steel ? " 1" : " 0";
  return out;
}

std::string records(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += empty_record(n);
  return out;
}

// The screen from the dialog's first line down to the last line written on.
std::vector<std::string> dialog_lines() {
  std::vector<std::string> lines;
  for (int r = kFirstLine; r < kFirstLine + 12; ++r) lines.push_back(con::screen().line(r));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    level_reset_for_test();
  }
  // One dialog where the last editor frame leaves the output position.
  void run(const std::vector<std::string>& answers) {
    for (const auto& a : answers) console.answer(a);
    gotoxy(0, kFirstLine);
    save_dialog("map.txt");
  }
  // The next editor run's dialog, after the clear that ends this one.
  void next_run(const std::vector<std::string>& answers) {
    con::cls();
    run(answers);
  }
  ScratchDir dir;
  con::ScriptedConsole console;
};

const std::string kChoice = "1.保存  2.不保存";
const std::string kLong = "名字太长（最多 30 字节）";
const std::string kNotGbk = "名字中有无法保存的字符";
const std::string kNotAFile = "保存失败：map.txt 不是普通文件";
const std::string k15 = "一二三四五六七八九十甲乙丙丁戊";  // 30 GBK bytes
const std::string k15Gbk =
    "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE"
    "\xBC\xD7\xD2\xD2\xB1\xFB\xB6\xA1\xCE\xEC";

struct Case {
  const char* name;
  std::vector<std::string> answers;   // then the input ends
  std::vector<std::string> saved;     // names in map.txt afterwards, as GBK
  std::vector<std::string> screen;    // from the line below the editor on
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class SaveDialogAnswers : public SaveDialog, public ::testing::WithParamInterface<Case> {};

TEST_P(SaveDialogAnswers, SaveOrLeave) {
  const Case& c = GetParam();
  console.end_input();
  run(c.answers);
  EXPECT_EQ(dialog_lines(), c.screen);
  if (c.saved.empty()) {
    EXPECT_FALSE(std::filesystem::exists("map.txt"));
    EXPECT_TRUE(console.pauses().empty());
  } else {
    EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records(c.saved)));
    EXPECT_EQ(console.pauses(), std::vector<int>{1000});
  }
  EXPECT_EQ(console.answers_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SaveDialog, SaveDialogAnswers,
    ::testing::Values(
        Case{"One", {"1", "name"}, {"name"},
             {kChoice, "请选择[1]", "请输入地图名：name", "已保存！"}},
        Case{"Two", {"2"}, {}, {kChoice, "请选择[2]"}},
        Case{"Zero", {"0"}, {}, {kChoice, "请选择[0]"}},
        Case{"MinusOne", {"-1"}, {}, {kChoice, "请选择[-1"}},
        Case{"PlusOne", {"+1", "n"}, {"n"}, {kChoice, "请选择[+1", "请输入地图名：n", "已保存！"}},
        Case{"LeadingZero", {"01", "n"}, {"n"},
             {kChoice, "请选择[01", "请输入地图名：n", "已保存！"}},
        // 2^32 + 1 would be 1 if the number wrapped instead of holding at the largest value.
        Case{"HugeNumber", {"4294967297"}, {}, {kChoice, "请选择[4294967297"}},
        Case{"NameOnTheSameLine", {"1 name"}, {"name"},
             {kChoice, "请选择[1 name", "请输入地图名：已保存！"}},
        Case{"NumberRightBeforeTheName", {"1x"}, {"x"},
             {kChoice, "请选择[1x", "请输入地图名：已保存！"}},
        Case{"EmptyLinesAreSkipped", {"", "  ", "1", "", "\t", "name"}, {"name"},
             {kChoice, "请选择[ ]", "", "1", "请输入地图名：", "", "name", "已保存！"}},
        Case{"TextIsAskedAgain", {"abc", "x 1", "1", "n"}, {"n"},
             {kChoice, "请选择[abc", "请选择[x 1", "请选择[1]", "请输入地图名：n", "已保存！"}},
        Case{"InputEndsAtTheChoice", {}, {}, {kChoice, "请选择[ ]"}},
        Case{"InputEndsAfterText", {"abc"}, {}, {kChoice, "请选择[abc", "请选择[ ]"}},
        Case{"InputEndsAtTheName", {"1", ""}, {}, {kChoice, "请选择[1]", "请输入地图名："}},
        Case{"OnlyTheFirstWordIsTheName", {"1", "two words"}, {"two"},
             {kChoice, "请选择[1]", "请输入地图名：two words", "只取第一个词：two", "已保存！"}},
        Case{"BlanksAfterTheNameAreNoCut", {"1", "  one \t "}, {"one"},
             {kChoice, "请选择[1]", "请输入地图名：  one", "已保存！"}},
        Case{"CutOnTheChoiceLine", {"1 foo 2"}, {"foo"},
             {kChoice, "请选择[1 foo 2", "请输入地图名：", "只取第一个词：foo", "已保存！"}},
        Case{"ChineseNameIsStoredAsGbk", {"1", "关卡一"}, {"\xB9\xD8\xBF\xA8\xD2\xBB"},
             {kChoice, "请选择[1]", "请输入地图名：关卡一", "已保存！"}},
        Case{"ThirtyGbkBytesFit", {"1", k15}, {k15Gbk},
             {kChoice, "请选择[1]", "请输入地图名：" + k15, "已保存！"}},
        Case{"ThirtyAsciiBytesFit", {"1", std::string(30, 'a')}, {std::string(30, 'a')},
             {kChoice, "请选择[1]", "请输入地图名：" + std::string(30, 'a'), "已保存！"}},
        Case{"ThirtyOneBytesAreRefused", {"1", k15 + "a rest", "ok"}, {"ok"},
             {kChoice, "请选择[1]", "请输入地图名：" + k15 + "a rest", kLong, "请输入地图名：ok",
              "已保存！"}},
        Case{"RefusedOnTheChoiceLine", {"1 " + std::string(31, 'b'), "ok"}, {"ok"},
             {kChoice, "请选择[1 " + std::string(31, 'b'), "请输入地图名：", kLong,
              "请输入地图名：ok", "已保存！"}},
        Case{"NotInGbkIsRefused", {"1", "a😀", "ok"}, {"ok"},
             {kChoice, "请选择[1]", "请输入地图名：a😀", kNotGbk, "请输入地图名：ok", "已保存！"}},
        Case{"InputEndsAfterARefusal", {"1", "a😀"}, {},
             {kChoice, "请选择[1]", "请输入地图名：a😀", kNotGbk, "请输入地图名："}}),
    [](const auto& info) { return std::string(info.param.name); });

// What is left of a line after a number stays for the next prompt; what is left after a name
// is dropped with it, so the next dialog waits for its own answer instead of taking "2" from the
// name line. Lines typed ahead after the Enter still reach the next reads.
TEST_F(SaveDialog, RestOfANameLineIsDropped) {
  run({"1 first 2 x", "1", "second"});
  EXPECT_EQ(dialog_lines(), (std::vector<std::string>{kChoice, "请选择[1 first 2 x",
                                                      "请输入地图名：", "只取第一个词：first",
                                                      "已保存！"}));
  next_run({});  // the lines typed ahead answer this dialog
  EXPECT_EQ(dialog_lines(), (std::vector<std::string>{kChoice, "请选择[1]",
                                                      "请输入地图名：second", "已保存！"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records({"first", "second"})));
  EXPECT_EQ(console.pauses(), (std::vector<int>{1000, 1000}));
}

TEST_F(SaveDialog, RestOfAChoiceLineWaitsForTheNextPrompt) {
  run({"2 x", "1", "n"});  // "x" is not a number: the next dialog asks again on a line of its own
  next_run({});
  EXPECT_EQ(dialog_lines(), (std::vector<std::string>{kChoice, "请选择[ ]", "请选择[1]",
                                                      "请输入地图名：n", "已保存！"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records({"n"})));
}

// Two saves into a new file: one empty line, then 17 lines per record, no line end at the end.
TEST_F(SaveDialog, TwoSavesAppendInOrder) {
  run({"1", "b"});
  next_run({"1", "a"});
  const std::string file = file_bytes("map.txt");
  EXPECT_TRUE(same_bytes(file, records({"b", "a"})));
  std::vector<std::string> lines;
  for (std::size_t pos = 0;;) {
    const std::size_t end = file.find("\r\n", pos);
    lines.push_back(file.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 1u + 17 * 2);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[18], "a");
  EXPECT_EQ(lines[34].size(), 6000u);
  EXPECT_NE(file.back(), '\n');
}

// A save that fails says why, writes nothing and asks the choice again; once the cause is gone
// answering 1 again saves.
TEST_F(SaveDialog, FailedSaveAsksAgain) {
  std::filesystem::create_directory("map.txt");
  bool fixed = false;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    for (int r = kFirstLine; r < kFirstLine + 12 && !fixed; ++r) {
      if (s.line(r).rfind("保存失败：", 0) == 0) fixed = std::filesystem::remove("map.txt");
    }
  };
  run({"1 n", "1", "m"});
  EXPECT_EQ(dialog_lines(),
            (std::vector<std::string>{kChoice, "请选择[1 n", "请输入地图名：",
                                      kNotAFile, kChoice, "请选择[1]",
                                      "请输入地图名：m", "已保存！"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records({"m"})));
  EXPECT_EQ(console.pauses(), std::vector<int>{1000});
}

TEST_F(SaveDialog, FailedSaveThenLeaving) {
  std::filesystem::create_directory("map.txt");
  run({"1", "n", "2"});
  EXPECT_EQ(dialog_lines(),
            (std::vector<std::string>{kChoice, "请选择[1]", "请输入地图名：n",
                                      kNotAFile, kChoice, "请选择[2]"}));
  EXPECT_TRUE(std::filesystem::is_empty("map.txt"));
  EXPECT_TRUE(console.pauses().empty());
}

// A file whose last record was cut off: the new record gets a line end of its own before it,
// and the dialog says that the last record was damaged before it confirms the save.
TEST_F(SaveDialog, AfterACutOffRecordTheNewOneStartsALineOfItsOwn) {
  const std::string cut = empty_record("old").substr(0, 100);
  write_file("map.txt", cut);
  run({"1", "n"});
  EXPECT_EQ(dialog_lines(),
            (std::vector<std::string>{kChoice, "请选择[1]", "请输入地图名：n",
                                      "注意：map.txt 的最后一条记录已损坏，新的记录另起一行保存",
                                      "已保存！"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), cut + "\r\n" + records({"n"})));
  EXPECT_EQ(console.pauses(), std::vector<int>{1000});
}

// A record that does not read back as written is taken back: the save fails as any failed
// save does, and asks again.
TEST_F(SaveDialog, ARecordThatDoesNotReadBackIsNotReportedSaved) {
  write_file("map.txt", records({"kept"}));
  use_faults(FileFaults{.damage_at = 10});
  run({"1", "n", "2"});
  use_faults({});
  EXPECT_EQ(dialog_lines(),
            (std::vector<std::string>{kChoice, "请选择[1]", "请输入地图名：n",
                                      "保存失败：写入 map.txt 的记录读回时与写入的不同", kChoice,
                                      "请选择[2]"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), records({"kept"})));
  EXPECT_TRUE(console.pauses().empty());
}

// The whole program: menu, editor, dialog, menu. Keys are typed ahead; the dialog reads only
// answer lines, so neither runs into the other.
class SaveFromTheEditor : public SaveDialog {
 protected:
  // Runs the program and keeps the dialog's lines as last shown before the screen clear.
  int run_program_keeping_dialog() {
    console.on_present = [&](const con::Screen& s, std::int64_t) {
      if (!s.line(kFirstLine).empty()) shown = dialog_lines();
    };
    return run_program();
  }
  std::vector<std::string> shown;
};

TEST_F(SaveFromTheEditor, SteelAndAChineseName) {
  console.type("sj\xE0Mdjp");  // edit; steel; one step right; place it; finish
  console.type("sj");           // back in the menu on its second entry: down, quit
  console.answer("1");
  console.answer("关卡一");
  EXPECT_EQ(run_program_keeping_dialog(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{kChoice, "请选择[1]", "请输入地图名：关卡一",
                                             "已保存！"}));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), empty_record("\xB9\xD8\xBF\xA8\xD2\xBB", 1)));
  ASSERT_FALSE(console.pauses().empty());
  EXPECT_EQ(console.pauses().back(), 1000);
}

TEST_F(SaveFromTheEditor, SecondRunAppends) {
  console.type("sjp");         // an empty level
  console.type("j\xE0Mjp");    // the editor again: steel at the top-left cell
  console.type("sj");
  console.answer("1");
  console.answer("first");
  console.answer("1 second rest");
  EXPECT_EQ(run_program_keeping_dialog(), 0);
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"),
                         empty_record("first") + empty_record("second", 0)));
}

}  // namespace

namespace {

struct EnglishCase {
  const char* name;
  std::vector<std::string> answers;  // then the input ends
  bool saved;
  std::vector<std::string> screen;
  friend void PrintTo(const EnglishCase& c, std::ostream* os) { *os << c.name; }
};

class SaveDialogInEnglish : public SaveDialog, public ::testing::WithParamInterface<EnglishCase> {};

// The dialog in English takes the same numbers: 1 saves, any other number leaves.
TEST_P(SaveDialogInEnglish, SameAnswersEnglishWords) {
  InEnglish english;
  const EnglishCase& c = GetParam();
  console.end_input();
  run(c.answers);
  EXPECT_EQ(dialog_lines(), c.screen);
  EXPECT_EQ(std::filesystem::exists("map.txt"), c.saved);
}

const std::string kEnglishChoice = "1.Save  2.Don't save";

INSTANTIATE_TEST_SUITE_P(
    SaveDialog, SaveDialogInEnglish,
    ::testing::Values(
        EnglishCase{"One", {"1", "name"}, true, {kEnglishChoice, "Choose [1]", "Level name: name", "Saved!"}},
        EnglishCase{"Two", {"2"}, false, {kEnglishChoice, "Choose [2]"}},
        EnglishCase{"TextIsAskedAgain", {"abc", "1", "n"}, true,
                    {kEnglishChoice, "Choose [abc", "Choose [1]", "Level name: n", "Saved!"}},
        EnglishCase{"OnlyTheFirstWordIsTheName", {"1", "two words"}, true,
                    {kEnglishChoice, "Choose [1]", "Level name: two words", "Took the first word only: two", "Saved!"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveDialog, CutOffRecordAndFailureInEnglish) {
  InEnglish english;
  write_file("map.txt", empty_record("old").substr(0, 100));
  run({"1", "n"});
  EXPECT_EQ(dialog_lines(),
            (std::vector<std::string>{kEnglishChoice, "Choose [1]", "Level name: n",
                                      "Note: the last record of map.txt was cut off; the new one starts on a new line",
                                      "Saved!"}));
  std::filesystem::remove("map.txt");
  std::filesystem::create_directory("map.txt");
  con::cls();
  run({"1", "n", "2"});
  const std::vector<std::string> lines = dialog_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3].rfind("Could not save: ", 0), 0u) << lines[3];
  EXPECT_EQ(lines.back(), "Choose [2]");
}

}  // namespace
