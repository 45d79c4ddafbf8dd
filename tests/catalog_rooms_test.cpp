// Every text shown in a place of fixed room fits it, in Chinese and in English, at 80 and at 176
// columns: the texts say their place in a comment for translators (see catalog/catalog.h).
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "catalog_po.h"
#include "console/screen.h"

namespace {

struct Room {
  int at_80;   // columns the place has on a terminal 80 columns wide
  int at_176;  // and on one 176 columns wide
};

// The places and their room. A place added to the screens gets its row here.
const std::map<std::string, Room>& rooms() {
  static const std::map<std::string, Room> table = {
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
      for (const std::string& text : texts) {
        const int width = widest(text, widths);
        ASSERT_GE(width, 0) << "po/en.po:" << entry.line << ": a placeholder's width is not given";
        EXPECT_LE(width, room->second.at_80) << "po/en.po:" << entry.line << " at 80: " << text;
        EXPECT_LE(width, room->second.at_176) << "po/en.po:" << entry.line << " at 176: " << text;
      }
    }
  }
  RecordProperty("placed_texts", placed);
}

}  // namespace
