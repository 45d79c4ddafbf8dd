// The level reader on a file of 10 000 records (about 62 MB), beside `wc -l` on the same file
// in the same run: what it costs just to read the bytes. Records and bytes per second of both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "storage/level_file.h"
#include "storage/level_reader.h"

namespace {

constexpr int kRecords = 10000;

// Levels as the editor makes them: terrain in patches of each kind, live and stale tanks with
// one- and two-digit fields, bases.
LevelData editor_like(std::mt19937& random, int i) {
  LevelData lv;
  lv.name = "level-" + std::to_string(i);
  static const int kinds[] = {kEmpty, kEmpty, kEmpty, kSteel, kBrick, kRiver, kForest};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) lv.map_down[r][c] = kinds[(r / 4 * 7 + c / 9 + random() % 2) % 7];
  auto place = [&](tank& t, int life) {
    t = tank{static_cast<std::int32_t>(2 + random() % 37), static_cast<std::int32_t>(1 + random() % 73),
             static_cast<std::int32_t>(random() % 2), life, static_cast<std::int32_t>(random() % 4), 0, 0, 0};
  };
  place(lv.play1, 5);
  place(lv.play2, 5);
  for (tank& e : lv.enemy) place(e, 3);
  for (base& b : lv.jidi)
    b = base{static_cast<std::int32_t>(random() % 40), static_cast<std::int32_t>(random() % 75),
             static_cast<std::int32_t>(random() % 2)};
  return lv;
}

// The file, made once per run and removed at its end.
struct LevelFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("quarvelo-reader-bench-" + std::to_string(std::random_device{}()) + ".txt");
  LevelFile() {
    std::mt19937 random(1);
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) save_level(bytes, editor_like(random, i));
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
    std::fclose(out);
  }
  ~LevelFile() {
    std::error_code e;
    std::filesystem::remove(path, e);
  }
};

const std::filesystem::path& level_file() {
  static const LevelFile file;
  return file.path;
}

void BM_WcLines(benchmark::State& state) {
  const std::string command = "wc -l '" + level_file().string() + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc -l failed");
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(level_file()));
  state.SetBytesProcessed(state.iterations() * size);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WcLines)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadLevels(benchmark::State& state) {
  int records = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen(level_file().string().c_str(), "rb");
    LevelReader reader(file_source(in), nullptr);
    ReadLevel level;
    records = 0;
    while (reader.next(level)) ++records;
    std::fclose(in);
    if (records != kRecords || reader.errors() != 0) state.SkipWithError("the file did not read back whole");
  }
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(level_file()));
  state.SetBytesProcessed(state.iterations() * size);
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ReadLevels)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
