// Every text shown in a place of fixed room fits it, in Chinese and in English, at 80 and at 176
// columns: the texts say their place in a comment for translators (see catalog/catalog.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "catalog_po.h"
#include "console/screen.h"

namespace {

struct Room {
  int at_80;   // columns the place has on a terminal 80 columns wide
  int at_176;  // and on one 176 columns wide
  // The place cuts a text wider than its room at 80 columns (the status line cuts its message
  // at a glyph's edge): there a translation may be as wide as its id, never wider, so that it
  // loses no more of itself than the Chinese does.
  bool cut_at_80 = false;
};

// The places and their room. A place added to the screens gets its row here.
const std::map<std::string, Room>& rooms() {
  static const std::map<std::string, Room> table = {
      // The key help: a box of 68 columns, the same on every window, over the field from
      // column 21 or in the middle of the small picture: "| " 64 columns " |". A key line gives
      // the keys 12 columns (11 and a blank) and what they do the other 52.
      {"help_title", {64, 64}},
      {"help_keys", {11, 11}},
      {"help_line", {52, 52}},
      // The small picture's panel beside the field is 28 columns; a hint shares a key line with
      // up to two others (key_panel_line, measured whole in keys_test), the widest alone 18.
      {"panel_hint", {18, 18}},
      // The small picture's first lines: beside the field, or at 80 columns on one header line
      // with a key line of 28 ("title  module  keys" in 79 columns).
      {"small_title", {14, 14}},
      {"small_module", {28, 28}},
      // The symmetry's place on the editor screen's panel.
      {"symmetry_name", {8, 8}},
      // The status line's message beside the cursor's "12,34  " (7), a terrain's name (2) and
      // its two blanks, before "  ?=帮助" (8): 79 columns at 80, 164 below the full screen. A
      // longer cell name or a symmetry's name takes from the message, which is then cut.
      {"status", {60, 145}},
      // The status line's other parts: a notice longer than the message's room at 80 columns
      // (the line cuts it there), what lies under the cursor (a tank's part, widest), the
      // counts and the tools' state (which yield to the message) and the hint at the end.
      {"status_notice", {60, 145, true}},
      {"status_cell", {16, 16}},
      {"status_counts", {60, 145}},
      {"status_tools", {14, 14}},
      {"status_hint", {8, 8}},
      // A playability finding inside the status line's notice before a play ("{1}" of it).
      {"status_finding", {90, 90}},
      // A reason the symmetry left a cell out, inside a status message ({2}=30 there).
      {"status_part", {30, 30}},
      // The save dialog's choices after "1.保存  2.不保存" (16): 63 columns at 80, shared by
      // the replace choice and the back choice.
      {"save_choice", {48, 48}},
      // A question on a line of its own below the editor: the whole line but its last column.
      {"dialog_line", {79, 164}},
      // The level list's box: 77 columns inside at 80 (the small picture's box in 79); on the
      // full screen 150, or 74 beside the marked level's picture. The title's long form shows
      // only where it fits, the short one always. The heads: the number right-aligned in 8,
      // the name's column at least 8, the seven counts in 42. The foot takes its row after a
      // blank, over the picture too (149 at 176).
      {"list_title_long", {77, 150}},
      {"list_title", {77, 74}},
      {"list_number_head", {8, 8}},
      {"list_name_head", {8, 8}},
      {"list_count_heads", {42, 42}},
      {"list_row", {77, 74}},
      {"list_foot", {76, 149}},
      {"list_prompt", {76, 149}},
      // The picture of a level that cannot be read: one line across the field's 75 columns.
      {"list_preview", {75, 75}},
      // The play: its line below the field (the window's width but its last column, at most
      // the status line's 164), the head above a small field (the same room), the keys that the
      // head shows after "--试玩--  " (46 of it), the panel beside a full field (from column 152
      // to the last but one), the title in the editor's title (12), the banner's inner room (32).
      {"play_line", {79, 164}},
      {"play_head", {79, 164}},
      {"play_keys", {46, 46}},
      {"play_panel", {23, 23}},
      {"play_title", {12, 12}},
      {"play_banner", {32, 32}},
      // The editor screen at its one size (a smaller window shows the small picture): the panel
      // from column 152 of 176; the title's twelve columns between the field's two halves; the
      // module's label before the widest module name (10 columns).
      {"editor_panel", {24, 24}},
      {"editor_title", {12, 12}},
      {"editor_module_label", {14, 14}},
      // A kind's or module's name (the editor's panel, the small picture's legend, the status
      // line's messages); a legend's item stands above the module pointer, two columns each.
      {"kind_name", {10, 10}},
      {"legend_item", {2, 2}},
      // The main menu is 22 columns wide at any size: an entry starts at column 7, after its
      // marker; the heading's word stands between "--" and "----", where the Chinese has 6.
      {"menu_entry", {15, 15}},
      {"menu_heading", {6, 6}},
  };
  return table;
}

// The text's width with each placeholder at the widest its comment gives, or -1 where the
// comment leaves a placeholder's width out.
int widest(const std::string& text, const std::map<char, int>& widths) {
  int width = 0;
  std::string rest;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
        text[i + 1] <= '9') {
      const auto w = widths.find(text[i + 1]);
      if (w == widths.end()) return -1;
      width += w->second;
      i += 2;
      continue;
    }
    rest += text[i];
  }
  return width + con::text_width(rest);
}

TEST(CatalogRooms, EveryPlacedTextFitsItsRoomInBothLanguages) {
  const std::regex slot(R"(^TRANSLATORS: slot (\S+)(.*)$)");
  const std::regex value(R"(\{([1-9])\}=(\d+))");
  int placed = 0;
  for (const PoEntry& entry : read_po(QUARVELO_SOURCE_DIR "/po/en.po")) {
    for (const std::string& comment : entry.comments) {
      std::smatch m;
      if (!std::regex_match(comment, m, slot)) continue;
      ++placed;
      const auto room = rooms().find(m[1]);
      ASSERT_NE(room, rooms().end()) << "po/en.po:" << entry.line << ": no room known for " << m[1];
      std::map<char, int> widths;
      const std::string values = m[2];
      for (std::sregex_iterator v(values.begin(), values.end(), value), end; v != end; ++v)
        widths[(*v)[1].str()[0]] = std::stoi((*v)[2]);
      std::vector<std::string> texts = entry.forms;
      texts.push_back(entry.id);
      const int id_width = widest(entry.id, widths);
      for (const std::string& text : texts) {
        const int width = widest(text, widths);
        ASSERT_GE(width, 0) << "po/en.po:" << entry.line << ": a placeholder's width is not given";
        const int at_80 = room->second.cut_at_80 ? std::max(room->second.at_80, id_width) : room->second.at_80;
        EXPECT_LE(width, at_80) << "po/en.po:" << entry.line << " at 80: " << text;
        EXPECT_LE(width, room->second.at_176) << "po/en.po:" << entry.line << " at 176: " << text;
      }
    }
  }
  RecordProperty("placed_texts", placed);
}

}  // namespace
