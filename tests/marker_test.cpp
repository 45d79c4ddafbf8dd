// The default program in English with the marker catalog (tests/marker_catalog.h): every text
// that goes through the catalog shows as a marker, so any Chinese left on a screen is a text
// that does not. The run goes through the menu, the editor, its help, the list, a play, a save
// and the menu's play; level names (ASCII here) and the field's glyphs aside, no screen may show
// a Chinese character.
#include <gtest/gtest.h>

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
  std::set<std::string> found;
  for (const auto& screen : screens)
    for (const std::string& line : screen) {
      // Times and other decimals that change from screen to screen count once.
      const std::string seen = std::regex_replace(without_field_glyphs(line), std::regex("[0-9]+\\.[0-9]+"), "N.N");
      for (const char32_t c : code_points(seen))
        if (chinese(c)) {
          found.insert(seen.substr(seen.find_first_not_of(' ') == std::string::npos ? 0 : seen.find_first_not_of(' ')));
          break;
        }
    }
  return found;
}

// Types each turn once the program waits for a key, keeping every screen presented.
class MarkerUser : public con::ScriptedConsole {
 public:
  std::deque<std::string> turns;
  std::vector<std::vector<std::string>> screens;

  void wait_idle() override {
    if (keys_left() == 0 && !turns.empty()) {
      type(turns.front());
      turns.pop_front();
      return;
    }
    ScriptedConsole::wait_idle();
  }
  void present(const con::Screen& s, bool hide) override {
    ScriptedConsole::present(s, hide);
    std::vector<std::string> lines;
    for (int r = 0; r < rows; ++r) lines.push_back(s.line(r));
    if (screens.empty() || screens.back() != lines) screens.push_back(lines);
  }
};

// The program as it runs with no command, in English with the markers, at the given size.
std::set<std::string> chinese_left_in_a_run(int cols, int rows) {
  ScratchDir dir;
  StateFolder state(dir.path() / "state");
  level_reset_for_test();
  facing_rand_reset();
  catalog::MarkersInstalled markers;
  menu_play_install("map.txt", ColourMode::never);
  Workbench bench(WorkbenchOptions{});
  bench.install();
  MarkerUser user;
  user.cols = cols;
  user.rows = rows;
  user.clock_limit_ms = 600000;
  // The editor from the menu; its help and back; a refusal (a base's key twice); the player's
  // tank; a mark and its drop; a play and its end; the list and back; the finish, a save as
  // "mk"; the menu's play of the saved level and back.
  user.turns = {"s", "j", "?", " ", "8", "j", "j", "5", "ss", "d", "j", "v", "\x1b", "t", "q", "o", "\x1b", "p",
                "w", "j", "\x1b", "\x1b"};
  user.answer("1");
  user.answer("mk");
  user.end_input();
  try {
    run_program();
  } catch (const con::ScriptDry&) {
  }
  menu_additions = nullptr;
  editor_additions = nullptr;
  con::set_min_window(con::kFullCols, con::kFullRows);
  EXPECT_GT(user.screens.size(), 10u);
  return chinese_lines(user.screens);
}

std::string listed(const std::set<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// Fails until every text of the default program goes through the catalog; its message lists
// each line that still shows Chinese. Enabled once the wording of every part is in.
TEST(Markers, DISABLED_NoChineseLeftOnAnyScreenInEnglish) {
  for (const auto& [cols, rows] : {std::pair{con::kFullCols, con::kFullRows}, std::pair{80, 24}}) {
    const std::set<std::string> left = chinese_left_in_a_run(cols, rows);
    EXPECT_TRUE(left.empty()) << cols << " x " << rows << ": " << left.size() << " lines show Chinese:\n"
                              << listed(left);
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
    EXPECT_EQ(marker.find_first_not_of("~{}0123456789\n"), std::string::npos) << marker;
    EXPECT_EQ(catalog::placeholders(marker), catalog::placeholders(entry.id)) << entry.id;
  }
}

}  // namespace
