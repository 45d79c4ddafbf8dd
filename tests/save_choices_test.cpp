// The save dialog for a level that came from a record: the choice to replace it, the name
// prompt starting with its name, the note for an appended name the file holds already, and
// where the save went; for a level of its own, the dialog of the classic program.
#include "workbench/save_choices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "additions_fixture.h"
#include "editor/save_dialog.h"
#include "level_record.h"
#include "scratch_dir.h"
#include "storage/level_list.h"
#include "workbench/status.h"

namespace {

struct DialogRun {
  std::vector<std::string> lines;  // every line the dialog showed, in order, without repeats
  std::string status;              // the status line of the last editor frame
  std::string saved_where;         // where the workbench says the save went
};

// The level in the state before the run, typed keys, then the dialog's answers.
DialogRun run(const std::optional<LevelOrigin>& origin, const std::string& keys, const std::vector<std::string>& answers) {
  AdditionsInstalled additions(WorkbenchOptions{"map.txt", true, ColourMode::never, origin});
  if (origin) {
    std::FILE* in = open_read("map.txt");
    ReadLevel r;
    EXPECT_TRUE(fetch_level(file_source(in), static_cast<int>(origin->record), r));
    std::fclose(in);
    level_restore(r.level);
  }
  con::ScriptedConsole console;
  console.type(keys);
  for (const auto& a : answers) console.answer(a);
  DialogRun out;
  console.on_present = [&](const con::Screen& s, std::int64_t) {
    for (int r = kStatusLine; r < kStatusLine + 6; ++r) {
      const std::string line = s.line(r);
      if (!line.empty() && std::find(out.lines.begin(), out.lines.end(), line) == out.lines.end())
        out.lines.push_back(line);
    }
    if (s.line(1).starts_with("####") && !s.line(kStatusLine).empty() && s.line(kStatusLine + 1).empty())
      out.status = s.line(kStatusLine);
  };
  bianji_level("map.txt");
  out.saved_where = additions.bench.save_choices().saved_where();
  return out;
}

bool shows(const DialogRun& r, const std::string& text) {
  for (const auto& l : r.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class SaveChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    alpha.name = "alpha";
    beta.name = "beta";
    write_file("map.txt", alpha.bytes() + beta.bytes());
  }
  ScratchDir dir;
  Record alpha, beta;
  // The level the keys make: steel at 0,0 (the right arrow to steel, j), then p.
  const std::string keys = "\xE0Mjp";
  Record changed(const std::string& name) const {
    Record r;
    r.name = name;
    r.terrain = terrain_line({{0, 1}});
    return r;
  }
};

TEST_F(SaveChoices, ReplacingTheRecordItCameFrom) {
  const DialogRun r = run(LevelOrigin{"map.txt", 2, "beta"}, keys, {"3", ""});
  EXPECT_TRUE(shows(r, "1.保存  2.不保存  3.替换 beta #2")) << r.lines[0];
  EXPECT_NE(r.status.find("beta #2"), std::string::npos) << r.status;
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), alpha.bytes() + changed("beta").bytes()));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt~"), alpha.bytes() + beta.bytes()));
  EXPECT_EQ(r.saved_where, "map.txt #2");
}

// The replace writes a new file under the name map.txt alone: a hard link keeps the old one,
// and the dialog says so before "已保存！"; without one it says nothing more.
TEST_F(SaveChoices, ReplacingSaysThatAHardLinkKeepsTheOldFile) {
  std::filesystem::create_hard_link("map.txt", "other.txt");
  const std::string note = "注意：map.txt 的其他硬链接仍是改动前的内容";
  const DialogRun r = run(LevelOrigin{"map.txt", 2, "beta"}, keys, {"3", ""});
  EXPECT_TRUE(shows(r, note));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), alpha.bytes() + changed("beta").bytes()));
  EXPECT_TRUE(same_bytes(file_bytes("other.txt"), alpha.bytes() + beta.bytes()));
  const DialogRun again = run(LevelOrigin{"map.txt", 2, "beta"}, keys, {"3", ""});
  EXPECT_FALSE(shows(again, note));
}

TEST_F(SaveChoices, AppendingUnderANameTheFileHoldsSaysSo) {
  // The name prompt starts with "beta"; the user adds to it.
  const DialogRun r = run(LevelOrigin{"map.txt", 2, "beta"}, keys, {"1", ""});
  EXPECT_TRUE(shows(r, "已有同名关卡 #2"));
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), alpha.bytes() + beta.bytes() + changed("beta").bytes()));
  EXPECT_EQ(r.saved_where, "map.txt #3");
  const DialogRun renamed = run(LevelOrigin{"map.txt", 1, "alpha"}, keys, {"1", "2"});
  EXPECT_FALSE(shows(renamed, "已有同名关卡"));
  EXPECT_EQ(renamed.saved_where, "map.txt #4");
  EXPECT_TRUE(file_bytes("map.txt").ends_with(changed("alpha2").bytes()));
}

TEST_F(SaveChoices, EnterKeepsTheNameTypedInAdvanceByteForByte) {
  // Names that are not plain GBK text show as text that stands for them; taken back unedited,
  // each is its own bytes again, for the replace choice and for appending alike.
  struct Case {
    const char* what;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"a control byte", "X\x1bY"},
      {"a UTF-8 character", "\xE5\x85\xB3"},
      {"a lone byte past ASCII", "a\xFF"},
      {"GBK characters", "\xB9\xD8\xBF\xA8"},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"3", "1"}) {
      Record named = beta;
      named.name = c.stored;
      write_file("map.txt", alpha.bytes() + named.bytes());
      const DialogRun r = run(LevelOrigin{"map.txt", 2, c.stored}, keys, {answer, ""});
      EXPECT_TRUE(shows(r, "请输入地图名：" + name_text(c.stored))) << c.what;
      const std::string want = std::string(answer) == "3" ? alpha.bytes() + changed(c.stored).bytes()
                                                          : alpha.bytes() + named.bytes() + changed(c.stored).bytes();
      EXPECT_TRUE(same_bytes(file_bytes("map.txt"), want)) << c.what << ", answer " << answer;
    }
  }
}

TEST_F(SaveChoices, ALevelOfItsOwnGetsTheDialogAsItIs) {
  const DialogRun r = run(std::nullopt, keys, {"3", "1", "gamma"});
  EXPECT_TRUE(shows(r, "1.保存  2.不保存"));
  EXPECT_FALSE(shows(r, "替换"));
  // 3 leaves without saving, as any number but 1 does.
  EXPECT_TRUE(same_bytes(file_bytes("map.txt"), alpha.bytes() + beta.bytes()));
  EXPECT_EQ(r.saved_where, "");
}

}  // namespace
