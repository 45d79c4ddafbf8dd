// The copy's text and its file. The text takes the level record's lines, so whoever reads a
// level file reads a copy; its file goes where the recovery files go, written the same safe way.
#include "storage/level_copy.h"

#include <charconv>
#include <vector>

#include "level/level_format.h"
#include "storage/recovery.h"
#include "storage/replace_file.h"

namespace {

constexpr std::string_view kHeader = "quarvelo-copy 1";
// A copy's text is some 6 KB at most; anything much longer is no copy of ours.
constexpr std::size_t kCopyFileMax = 64 * 1024;

// The integers of a line separated by blanks, or none when anything else is on it or a value
// does not fit 32 bits.
std::optional<std::vector<std::int32_t>> numbers(std::string_view line) {
  std::vector<std::int32_t> out;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    std::int32_t v = 0;
    const char* begin = line.data() + at;
    const char* end = line.data() + line.size();
    const auto [next, error] = std::from_chars(begin, end, v);
    if (error != std::errc() || (next != end && *next != ' ' && *next != '\t')) return std::nullopt;
    out.push_back(v);
    at += static_cast<std::size_t>(next - begin);
  }
  return out;
}

// The terrain codes a copy may hold; anything else is empty ground.
std::int32_t terrain_code(std::int32_t v) {
  return v == kSteel || v == kBrick || v == kRiver || v == kForest ? v : kEmpty;
}

}  // namespace

std::string level_copy_text(const LevelCopy& copy) {
  std::string out = std::string(kHeader) + " " + std::to_string(copy.rows) + " " + std::to_string(copy.cols) + "\n";
  auto tank_line = [&out](const tank& t) {
    for (int i = 0; i < kTankValues; ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(t.*kTankLineOrder[i]);
    }
    out += '\n';
  };
  tank_line(copy.play1);
  tank_line(copy.play2);
  for (const tank& e : copy.enemy) tank_line(e);
  for (const base& b : copy.jidi) {
    for (int i = 0; i < kBaseValues; ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(b.*kBaseLineOrder[i]);
    }
    out += '\n';
  }
  for (int r = 0; r < copy.rows; ++r)
    for (int c = 0; c < copy.cols; ++c) out += " " + std::to_string(copy.terrain[r][c]);
  out += '\n';
  return out;
}

std::optional<LevelCopy> level_copy_parse(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (lines.empty() || lines[0].size() <= kHeader.size() || lines[0].substr(0, kHeader.size()) != kHeader ||
      lines[0][kHeader.size()] != ' ')
    return std::nullopt;
  const auto size = numbers(lines[0].substr(kHeader.size()));
  if (!size || size->size() != 2) return std::nullopt;
  LevelCopy copy;
  copy.rows = (*size)[0];
  copy.cols = (*size)[1];
  if (copy.rows < 1 || copy.rows > kRows || copy.cols < 1 || copy.cols > kCols) return std::nullopt;
  auto line_values = [&lines](int index, std::size_t count) {
    std::optional<std::vector<std::int32_t>> v;
    if (static_cast<std::size_t>(index) < lines.size()) v = numbers(lines[static_cast<std::size_t>(index)]);
    if (v && v->size() != count) v.reset();
    return v;
  };
  auto inside = [&copy](std::int32_t x, std::int32_t y) { return x >= 0 && x < copy.rows && y >= 0 && y < copy.cols; };
  // Line 0 is the header, where a record has its name: the rest are numbered as a record's.
  int enemies = 0;
  for (int i = 0; i < kTankLines; ++i) {
    const auto v = line_values(kFirstTankLine + i, kTankValues);
    if (!v) continue;
    tank t{};
    for (int f = 0; f < kTankValues; ++f) t.*kTankLineOrder[f] = (*v)[static_cast<std::size_t>(f)];
    if (t.live != 1 || !inside(t.x, t.y)) continue;
    t = tank{t.x, t.y, 1, i < 2 ? 5 : 3, i < 2 ? 0 : (t.dir >= 0 && t.dir <= 3 ? t.dir : 0), 0, 0, 0};
    if (i == 0) copy.play1 = t;
    else if (i == 1) copy.play2 = t;
    else copy.enemy[enemies++] = t;
  }
  for (int i = 0; i < kBases; ++i) {
    const auto v = line_values(kFirstBaseLine + i, kBaseValues);
    if (!v) continue;
    base b{};
    for (int f = 0; f < kBaseValues; ++f) b.*kBaseLineOrder[f] = (*v)[static_cast<std::size_t>(f)];
    if (b.live == 1 && inside(b.x, b.y)) copy.jidi[i] = b;
  }
  // The terrain: as many values as the line holds whole, up to the copy's size.
  if (static_cast<std::size_t>(kTerrainLine) < lines.size()) {
    std::string_view line = lines[static_cast<std::size_t>(kTerrainLine)];
    int cell = 0;
    std::size_t at = 0;
    while (cell < copy.rows * copy.cols && at < line.size()) {
      if (line[at] == ' ') {
        ++at;
        continue;
      }
      std::int32_t v = 0;
      const auto [next, error] = std::from_chars(line.data() + at, line.data() + line.size(), v);
      if (error != std::errc() || (next != line.data() + line.size() && *next != ' ')) break;
      copy.terrain[cell / copy.cols][cell % copy.cols] = terrain_code(v);
      ++cell;
      at = static_cast<std::size_t>(next - line.data());
    }
  }
  return copy;
}

std::filesystem::path level_copy_path() {
  const std::filesystem::path folder = recovery_detail::state_folder();
  return folder.empty() ? folder : folder / "copy.txt";
}

bool level_copy_store(const LevelCopy& copy) {
  const std::filesystem::path path = level_copy_path();
  if (path.empty() || !recovery_detail::make_folder(path.parent_path())) return false;
  // The folder's clean-up at the start of every editor run takes away a temporary file whose
  // lock nobody holds (a killed writer's), naming the lock by the file's name up to its first
  // dot: copy.lock, held while the copy is written, keeps this one there until it is renamed. Two programs copying at once each write a temporary of their
  // own, so one that finds the lock held writes all the same.
  const std::filesystem::path lock = path.parent_path() / "copy.lock";
  const bool locked = recovery_detail::hold_lock(lock);
  const bool written = replace_file(path, level_copy_text(copy));
  if (locked) recovery_detail::release_lock(lock);
  return written;
}

std::optional<LevelCopy> level_copy_load(CopyLoad& found) {
  found = CopyLoad::none;
  const std::filesystem::path path = level_copy_path();
  if (path.empty()) return std::nullopt;
  std::error_code e;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, e))) return std::nullopt;
  const std::optional<std::string> bytes = recovery_detail::read_bounded(path, kCopyFileMax, nullptr);
  std::optional<LevelCopy> copy;
  if (bytes) copy = level_copy_parse(*bytes);
  found = copy ? CopyLoad::loaded : CopyLoad::damaged;
  return copy;
}
