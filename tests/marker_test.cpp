// The default program in English with the marker catalog (tests/marker_catalog.h): every text
// that goes through the catalog shows as a marker, so any Chinese left on a screen is a text
// that does not. The run goes through the menu, the editor, its help, the list, a play, a save
// and the menu's play; level names (ASCII here) and the field's glyphs aside, no screen may show
// a Chinese character.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/level.h"
#include "catalog_po.h"
#include "marker_catalog.h"
#include "scratch_dir.h"
#include "shell/menu_hooks.h"
#include "shell/menu_play.h"
#include "shell/program.h"
#include "state_folder.h"
#include "workbench/workbench.h"

namespace {

// The code points of the lines' UTF-8, for the ranges below.
std::u32string code_points(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Chinese writing: the CJK radicals, symbols and punctuation, ideographs and the full-width forms
// (the Chinese colon and brackets among them).
bool chinese(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// The line with the field's glyphs (the kinds' and the cursor mark) taken out.
std::string without_field_glyphs(std::string line) {
  std::vector<std::string_view> glyphs = {kCursorGlyph};
  for (const KindLook& look : kKindLooks) glyphs.push_back(look.glyph_utf8);
  for (const std::string_view glyph : glyphs)
    for (std::size_t at; (at = line.find(glyph)) != std::string::npos;) line.replace(at, glyph.size(), "  ");
  return line;
}

// Every line of the screens that still shows Chinese, each once, as the test's message.
std::set<std::string> chinese_lines(const std::vector<std::vector<std::string>>& screens) {
  std::set<std::string> found, lines;
  for (const auto& screen : screens) lines.insert(screen.begin(), screen.end());
  // Times and other decimals that change from screen to screen count once.
  const std::regex decimal("[0-9]+\\.[0-9]+");
  for (const std::string& line : lines) {
    const std::string seen = std::regex_replace(without_field_glyphs(line), decimal, "N.N");
    for (const char32_t c : code_points(seen))
      if (chinese(c)) {
        const std::size_t start = seen.find_first_not_of(' ');
        found.insert(seen.substr(start == std::string::npos ? 0 : start));
        break;
      }
  }
  return found;
}

// Types each turn once the program waits for a key, keeping every screen presented.
class MarkerUser : public con::ScriptedConsole {
 public:
  std::vector<std::vector<std::string>> screens;

  void present(const con::Screen& s, bool hide) override {
    ScriptedConsole::present(s, hide);
    // The dialog writes below the window's last line at the full size: the lines below it count.
    std::vector<std::string> lines;
    for (int r = 0; r < std::min(con::Screen::kRows, rows + 16); ++r) lines.push_back(s.line(r));
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
    if (screens.empty() || screens.back() != lines) screens.push_back(lines);
  }
};

// The program as it runs with no command, in English (from the catalog given, the built-in
// one for nullptr) at the given size, through the turns and answers; every screen it showed.
std::vector<std::vector<std::string>> english_run(const catalog::Compiled* english, int cols, int rows,
                                                  std::deque<std::string> turns,
                                                  const std::vector<std::string>& answers) {
  ScratchDir dir;
  StateFolder state(dir.path() / "state");
  level_reset_for_test();
  facing_rand_reset();
  catalog::use_english_catalog(english);
  catalog::use(catalog::Language::English);
  menu_play_install("map.txt", ColourMode::never);
  Workbench bench(WorkbenchOptions{});
  bench.install();
  MarkerUser user;
  user.cols = cols;
  user.rows = rows;
  user.clock_limit_ms = 600000;
  user.turns = std::move(turns);
  for (const std::string& answer : answers) user.answer(answer);
  user.end_input();
  try {
    run_program();
  } catch (const con::ScriptDry&) {
  }
  menu_additions = nullptr;
  editor_additions = nullptr;
  con::set_min_window(con::kFullCols, con::kFullRows);
  catalog::use(catalog::Language::Chinese);
  catalog::use_english_catalog(nullptr);
  return user.screens;
}

// The markers' run at the given size: every line still Chinese.
std::set<std::string> chinese_left_in_a_run(int cols, int rows) {
  // The editor from the menu; its help and back; a refusal (a base's key twice); the player's
  // tank; a mark and its drop; a play and its end; the list and back; the finish, a save as
  // "mk"; the menu's play of the saved level and back.
  const auto screens = english_run(&catalog::marker_catalog(), cols, rows,
                                   {"s", "j", "?", " ", "8", "j", "j", "5", "ss", "d", "j", "v", "\x1b", "t", "q",
                                    "o", "\x1b", "p", "w", "j", "\x1b", "\x1b"},
                                   {"1", "mk"});
  EXPECT_GT(screens.size(), 10u);
  return chinese_lines(screens);
}

// Whether some screen of the run has a line that starts with `text` (after leading blanks).
bool shown(const std::vector<std::vector<std::string>>& screens, const std::string& text) {
  for (const auto& screen : screens)
    for (const std::string& line : screen) {
      const std::size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, text.size(), text) == 0) return true;
    }
  return false;
}

std::string listed(const std::set<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// Every text of the default program goes through the catalog: under the markers no screen shows
// Chinese (level names and the field's glyphs aside); the message lists each line that does.
TEST(Markers, NoChineseLeftOnAnyScreenInEnglish) {
  for (const auto& [cols, rows] : {std::pair{con::kFullCols, con::kFullRows}, std::pair{80, 24}}) {
    const std::set<std::string> left = chinese_left_in_a_run(cols, rows);
    EXPECT_TRUE(left.empty()) << cols << " x " << rows << ": " << left.size() << " lines show Chinese:\n"
                              << listed(left);
  }
}

// The default program in English with its own catalog: the editor's panel at the full size,
// the save dialog at 80 x 24 and at the full size, its answers the same numbers.
TEST(EnglishRun, EditorPanelAndSaveDialog) {
  for (const auto& [cols, rows] : {std::pair{con::kFullCols, con::kFullRows}, std::pair{80, 24}}) {
    const auto screens = english_run(nullptr, cols, rows, {"s", "j", "8", "p"}, {"1", "en"});
    const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
    EXPECT_TRUE(shown(screens, "1.Save  2.Don't save")) << size;
    EXPECT_TRUE(shown(screens, "Choose [1]")) << size;
    EXPECT_TRUE(shown(screens, "Level name: en")) << size;
    EXPECT_TRUE(shown(screens, "Saved!")) << size;
    EXPECT_FALSE(shown(screens, "请选择[")) << size;
    if (cols == con::kFullCols) {
      EXPECT_TRUE(shown(screens, "-- Editor --")) << size;
      bool panel = false;
      for (const auto& screen : screens)
        panel = panel || (screen.size() > 5 && screen[5].find("|Module: 1p HQ") == 151);
      EXPECT_TRUE(panel) << "the module's line of the panel at " << size;
    }
  }
}

// The scan itself: it finds Chinese where it is, and nothing in markers, ASCII or the field.
TEST(Markers, ScanFindsChineseAndOnlyChinese) {
  const std::set<std::string> found =
      chinese_lines({{"~~ ~{1}~ 3,8", "|＋田■※◎□1b  |", "  保存失败：~~", "name：x", "→~~"}});
  EXPECT_EQ(found, (std::set<std::string>{"保存失败：~~", "name：x"}));
}

// Every text of the template has its marker: ASCII, with the placeholders of its id.
TEST(Markers, EveryTextOfTheTemplateHasItsMarker) {
  ASSERT_TRUE(catalog::marker_catalog().valid());
  catalog::MarkersInstalled markers;
  const std::vector<PoEntry> entries = read_po(QUARVELO_SOURCE_DIR "/po/quarvelo.pot");
  EXPECT_EQ(catalog::marker_catalog().size(), entries.size() + 1);  // and the header
  for (const PoEntry& entry : entries) {
    const std::string marker = !entry.plural_id.empty() ? trn(entry.id.c_str(), 2, {"{1}"})
                               : entry.context.empty()  ? tr(entry.id.c_str())
                                                        : trc(entry.context.c_str(), entry.id.c_str());
    EXPECT_NE(marker, entry.id);
    EXPECT_EQ(marker.find_first_not_of("~{}0123456789\n|"), std::string::npos) << marker;
    EXPECT_EQ(catalog::placeholders(marker), catalog::placeholders(entry.id)) << entry.id;
  }
}

}  // namespace
