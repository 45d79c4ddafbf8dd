// The title banner: how title.txt is read into the terrain layer, the 38 frames and their
// pauses on the scripted console, keys typed meanwhile, and the shipped picture.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/scripted_console.h"
#include "level/level.h"
#include "shell/banner.h"
#include "shell/program.h"
#include "shell/title_picture.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh empty working directory, where the banner looks for title.txt.
class Banner : public ::testing::Test {
 protected:
  void SetUp() override {
    level_reset_for_test();
    home_ = fs::current_path();
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("quarvelo-banner-" + std::to_string(random()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  static void write_title(const std::string& text) {
    std::ofstream(fs::path("title.txt"), std::ios::binary) << text;
  }

 private:
  fs::path home_;
  fs::path dir_;
};

// A picture file of 3000 values, all 0 but the given cells.
std::string picture_text(const std::vector<std::pair<int, int>>& cells) {
  std::vector<int> values(kRows * kCols, 0);
  for (auto [index, value] : cells) values[index] = value;
  std::string text;
  for (int i = 0; i < kRows * kCols; ++i)
    text += std::to_string(values[i]) + ((i + 1) % kCols == 0 ? "\n" : " ");
  return text;
}

// --- Reading title.txt -------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::int32_t>> cells;  // row-major index and value; the rest is 0
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class BannerReads : public Banner, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BannerReads, FillsTheTerrainLayerAsDecimalReadsWould) {
  write_title(GetParam().text);
  for (auto& row : map_down)
    for (auto& cell : row) cell = 9;  // the cells after a stop must not keep anything old
  con::ScriptedConsole console;
  title_banner();
  std::vector<std::int32_t> expected(kRows * kCols, 0);
  for (auto [index, value] : GetParam().cells) expected[index] = value;
  std::vector<std::int32_t> got(&map_down[0][0], &map_down[0][0] + kRows * kCols);
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    TitleFile, BannerReads,
    ::testing::Values(
        ReadCase{"AllZeros", picture_text({}), {}},
        ReadCase{"OneAtRow0Column37", picture_text({{37, 1}}), {{37, 1}}},
        ReadCase{"RowMajor", picture_text({{74, 1}, {75, 2}, {2999, 3}}),
                 {{74, 1}, {75, 2}, {2999, 3}}},
        ReadCase{"Empty", "", {}},
        ReadCase{"Short", "1 2 3\n", {{0, 1}, {1, 2}, {2, 3}}},
        ReadCase{"NonIntegerInTheMiddle", "1 2 x 4 5", {{0, 1}, {1, 2}}},
        ReadCase{"LetterRightAfterDigits", "5 7a 9", {{0, 5}, {1, 7}}},
        ReadCase{"DecimalPoint", "1.5 2", {{0, 1}}},
        ReadCase{"Signs", "+4 -5 +0 -0 6", {{0, 4}, {1, -5}, {4, 6}}},
        ReadCase{"SignWithoutDigits", "6 - 7", {{0, 6}}},
        ReadCase{"DoubleSign", "8 +-3 9", {{0, 8}}},
        ReadCase{"SignRightAfterDigits", "3-4+5", {{0, 3}, {1, -4}, {2, 5}}},
        ReadCase{"TabsAndLineBreaks", "\t1\t2\n3\r\n4\v5\f6   \n\n7",
                 {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
        ReadCase{"OutOfRangeClampsAndReadingGoesOn",
                 "99999999999 1 -99999999999 2147483648 -2147483649 2147483647 -2147483648 "
                 "000000000000000000000012 2",
                 {{0, INT32_MAX},
                  {1, 1},
                  {2, INT32_MIN},
                  {3, INT32_MAX},
                  {4, INT32_MIN},
                  {5, INT32_MAX},
                  {6, INT32_MIN},
                  {7, 12},
                  {8, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Banner, ReadsNoMoreThan3000Values) {
  std::string text;
  for (int i = 1; i <= kRows * kCols + 5; ++i) text += std::to_string(i) + " ";
  write_title(text);
  map_mid[0][0] = 77;  // the grid right after the terrain layer must not be touched
  con::ScriptedConsole console;
  title_banner();
  for (int x = 0; x < kRows; ++x)
    for (int y = 0; y < kCols; ++y) ASSERT_EQ(map_down[x][y], x * kCols + y + 1) << x << "," << y;
  EXPECT_EQ(map_mid[0][0], 77);
}

TEST_F(Banner, WithoutAReadableTitleFileShowsTheBuiltInPicture) {
  std::int32_t builtin[kRows][kCols];
  title_picture_copy(builtin);
  auto same_as_builtin = [&] {
    return std::equal(&map_down[0][0], &map_down[0][0] + kRows * kCols, &builtin[0][0]);
  };
  {
    con::ScriptedConsole console;
    title_banner();  // no title.txt at all
    EXPECT_TRUE(same_as_builtin());
  }
  level_reset_for_test();
  fs::create_directory("title.txt");  // exists, but cannot be read as a file
  {
    con::ScriptedConsole console;
    title_banner();
    EXPECT_TRUE(same_as_builtin());
  }
}

// --- The shipped picture ------------------------------------------------------------------------

TEST(TitlePicture, RepositoryFileIsTheBuiltInPicture) {
  std::int32_t builtin[kRows][kCols];
  title_picture_copy(builtin);
  std::ifstream in(fs::path(QUARVELO_SOURCE_DIR) / "title.txt", std::ios::binary);
  ASSERT_TRUE(in) << "title.txt is missing from the source tree";
  std::string line;
  int x = 0;
  for (; std::getline(in, line); ++x) {
    ASSERT_LT(x, kRows) << "title.txt has more than 40 lines";
    std::istringstream values(line);
    std::vector<std::string> cells;
    for (std::string v; values >> v;) cells.push_back(v);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kCols)) << "line " << x;
    for (int y = 0; y < kCols; ++y) {
      ASSERT_TRUE(cells[y] == "0" || cells[y] == "1") << x << "," << y << ": " << cells[y];
      EXPECT_EQ(cells[y] == "1" ? 1 : 0, builtin[x][y]) << x << "," << y;
    }
  }
  EXPECT_EQ(x, kRows);
}

TEST(TitlePicture, AllItsInkIsWhereTheBannerShowsIt) {
  std::int32_t builtin[kRows][kCols];
  title_picture_copy(builtin);
  int ink = 0;
  for (int x = 0; x < kRows; ++x)
    for (int y = 0; y < kCols; ++y) {
      if (builtin[x][y] == 0) continue;
      EXPECT_TRUE(x < 25 && y >= 1) << x << "," << y;
      ++ink;
    }
  EXPECT_GT(ink, 300);
}

// --- Frames -------------------------------------------------------------------------------------

constexpr int kSeen = 80;  // columns looked at; a frame line is at most 74

// One screen row, one character per column: '#' for either half of "■", ASCII as it is, '?' for
// any other glyph.
std::string columns(const con::Screen& s, int row) {
  std::string out;
  for (int c = 0; c < kSeen; ++c) {
    const char32_t ch = s.at(row, c).ch;
    out += ch == U'■' ? '#' : ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return out;
}

using Shot = std::vector<std::string>;  // rows 0 to 39

// The screen as last presented at each moment of the virtual clock. Frame k is presented just
// before its pause, at (k - 1) * 100 ms.
struct Recorder {
  std::map<std::int64_t, Shot> at;
  explicit Recorder(con::ScriptedConsole& console) {
    console.on_present = [this](const con::Screen& s, std::int64_t now) {
      Shot shot;
      for (int r = 0; r < kRows; ++r) shot.push_back(columns(s, r));
      at[now] = shot;
    };
  }
  const Shot& frame(int k) { return at.at((k - 1) * 100); }
};

// Fills the start of the screen with X, as if the console held something before the program.
void fill_screen_with_x(int rows) {
  for (int r = 0; r < rows; ++r) con::puts(std::string(kSeen, 'X'));
}

std::string blanks(int n) { return std::string(n, ' '); }

TEST_F(Banner, APointMovesTwoColumnsLeftPerFrame) {
  write_title(picture_text({{37, 1}, {74 + 5 * kCols, 1}}));  // row 0 column 37, row 5 column 74
  con::ScriptedConsole console;
  Recorder shots(console);
  title_banner();
  for (int k = 1; k <= 38; ++k) {
    std::string row0 = blanks(74) + blanks(kSeen - 74);
    if (k <= 37) row0.replace(2 * (37 - k), 2, "##");
    std::string row5 = blanks(kSeen);
    if (k == 38) row5.replace(72, 2, "##");
    EXPECT_EQ(shots.frame(k)[0], row0) << "frame " << k;
    EXPECT_EQ(shots.frame(k)[5], row5) << "frame " << k;
  }
}

TEST_F(Banner, ZerosAreBlanksAndColumn0AndRowsFrom25AreNeverDrawn) {
  std::vector<std::pair<int, int>> ink;
  for (int x = 0; x < kRows; ++x) ink.push_back({x * kCols, 1});
  for (int i = 25 * kCols; i < kRows * kCols; ++i) ink.push_back({i, 1});
  write_title(picture_text(ink));
  con::ScriptedConsole console;
  fill_screen_with_x(30);
  Recorder shots(console);
  title_banner();
  const std::string drawn = blanks(74) + std::string(kSeen - 74, 'X');
  const std::string untouched(kSeen, 'X');
  for (int k = 1; k <= 38; ++k) {
    const Shot& shot = shots.frame(k);
    for (int r = 0; r < 25; ++r) ASSERT_EQ(shot[r], drawn) << "frame " << k << " row " << r;
    for (int r = 25; r < 30; ++r) ASSERT_EQ(shot[r], untouched) << "frame " << k << " row " << r;
  }
}

TEST_F(Banner, OtherValuesTakeNoColumnsAndTheLineEndKeepsWhatWasThere) {
  // Row 0: a 2 at column 10 and a 1 at column 37. Row 1: a -1 at column 1 only.
  write_title(picture_text({{10, 2}, {37, 1}, {kCols + 1, -1}}));
  con::ScriptedConsole console;
  fill_screen_with_x(2);
  Recorder shots(console);
  title_banner();
  auto row0 = [](int point, const char* tail) {
    std::string row = blanks(72) + tail + std::string(kSeen - 74, 'X');
    row.replace(point, 2, "##");
    return row;
  };
  EXPECT_EQ(shots.frame(1)[0], row0(70, "XX"));   // the 2 is in the window: all moves left
  EXPECT_EQ(shots.frame(10)[0], row0(52, "XX"));  // still in it, the last columns still kept
  EXPECT_EQ(shots.frame(11)[0], row0(52, "  "));  // gone: the line is full width again
  EXPECT_EQ(shots.frame(1)[1], blanks(72) + std::string(kSeen - 72, 'X'));
  EXPECT_EQ(shots.frame(2)[1], blanks(74) + std::string(kSeen - 74, 'X'));
}

TEST_F(Banner, PausesHoldTheLastFrameThenClear) {
  write_title(picture_text({{74, 1}}));
  con::ScriptedConsole console;
  Recorder shots(console);
  title_banner();
  std::vector<int> expected(38, 100);
  expected.push_back(2000);
  EXPECT_EQ(console.pauses(), expected);
  EXPECT_EQ(console.now_ms(), 5800);
  // Frame 38 is first shown at 3700 ms and stays until the clear at 5800 ms.
  const Shot last = shots.frame(38);
  EXPECT_EQ(last[0].substr(72, 2), "##");
  EXPECT_NE(shots.frame(37), last);
  for (auto& [now, shot] : shots.at) {
    if (now >= 3700 && now < 5800) {
      EXPECT_EQ(shot, last) << now << " ms";
    }
  }
  for (const std::string& row : shots.at.at(5800)) EXPECT_EQ(row, blanks(kSeen));
  EXPECT_EQ(con::screen().col(), 0);
  EXPECT_EQ(con::screen().row(), 0);
  EXPECT_EQ(map_down[0][74], 1);  // the picture stays in the terrain layer
}

TEST_F(Banner, KeysTypedMeanwhileAreLeftForTheMenu) {
  con::ScriptedConsole console;
  console.type("ssj");  // typed before the first frame: down, down, choose "退出游戏"
  // Keys still waiting at the first present of each moment; the one at 5800 ms is the clear
  // that ends the banner, before the menu's first pass.
  std::map<std::int64_t, std::size_t> keys_waiting;
  console.on_present = [&](const con::Screen&, std::int64_t now) {
    keys_waiting.emplace(now, console.keys_left());
  };
  EXPECT_EQ(run_program(), 0);
  ASSERT_EQ(keys_waiting.rbegin()->first, 5800);
  for (auto [now, keys] : keys_waiting) EXPECT_EQ(keys, 3u) << now << " ms";
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(con::screen().line(6), "     →退出游戏");
}

}  // namespace
