// Digests of every byte the terminal presenter sends while the whole program (banner, menu,
// editor runs, the save prompt) takes long runs of random keys: in UTF-8, in GBK, in a
// terminal that is now too small for the screens and now large enough again, and in UTF-8 to
// terminals that have said they draw the ambiguous-width glyphs narrow and wide; as the classic
// program (mode:0), with the additions (1) and with the additions in colours (2). A change made
// for speed in the console model or the presenter must leave the digests as they were; run this
// before and after it and compare. Prints the digests and the bytes they cover.
#include <benchmark/benchmark.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/presenter.h"
#include "workbench/workbench.h"
#include "workbench/colours.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "scratch_dir.h"
#include "shell/program.h"
#include "storage/digest.h"
#include "soak.h"

namespace {

struct KeysRanOut : std::runtime_error {
  KeysRanOut() : std::runtime_error("keys ran out") {}
};

// FNV-1a over a stream of byte strings.
struct Digest {
  std::uint64_t hash = kDigestStart;
  std::uint64_t bytes = 0;
  void add(const std::string& s) {
    hash = digest_bytes(s, hash);
    bytes += s.size();
  }
};

// A back end that presents through five presenters at once and takes its keys from a script;
// every prompt is answered "2" (do not save), so nothing is written to disk.
class DigestBackend : public con::Backend {
 public:
  explicit DigestBackend(std::string keys) : keys_(std::move(keys)) {
    narrow_.set_ambiguous_width(con::AmbiguousWidth::narrow);
    wide_.set_ambiguous_width(con::AmbiguousWidth::wide);
    for (con::Presenter* p : all()) p->assume_unknown();
  }

  void present(const con::Screen& screen, bool hide_cursor) override {
    // The third terminal changes size every 97 keys read: too small, then large enough. By
    // keys, not by presents: a playtest presents on its clock, as many times as the machine's
    // speed gives, while what it shows is the same.
    if (const bool small = next_ / 97 % 2 == 1; small != small_) {
      small_ = small;
      resized_.resize(small_ ? 100 : 180, small_ ? 30 : 50);
    }
    digests_[0].add(utf8_.frame(screen, hide_cursor));
    digests_[1].add(gbk_.frame(screen, hide_cursor));
    digests_[2].add(resized_.frame(screen, hide_cursor));
    digests_[3].add(narrow_.frame(screen, hide_cursor));
    digests_[4].add(wide_.frame(screen, hide_cursor));
  }
  bool key_waiting() override { return next_ < keys_.size(); }
  int read_key() override { return static_cast<unsigned char>(keys_[next_++]); }
  void wait_idle() override {
    if (next_ >= keys_.size()) throw KeysRanOut();
  }
  void pause(int) override {}
  bool read_line(std::string& line) override {
    if (next_ >= keys_.size()) throw KeysRanOut();
    const con::Screen& s = con::screen();
    digests_[0].add(utf8_.place_cursor(s));
    digests_[1].add(gbk_.place_cursor(s));
    digests_[2].add(resized_.place_cursor(s));
    digests_[3].add(narrow_.place_cursor(s));
    digests_[4].add(wide_.place_cursor(s));
    line = "2";
    return true;
  }
  void echoed(const con::Screen&) override {
    for (con::Presenter* p : all()) p->after_echo(true);
  }

  const Digest& digest(int i) const { return digests_[i]; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  con::Presenter utf8_{con::Charset::utf8, 200, 60};
  con::Presenter gbk_{con::Charset::gbk, 200, 60};
  con::Presenter resized_{con::Charset::utf8, 180, 50};
  con::Presenter narrow_{con::Charset::utf8, 200, 60};
  con::Presenter wide_{con::Charset::utf8, 200, 60};
  bool small_ = false;
  Digest digests_[5];

  std::array<con::Presenter*, 5> all() { return {&utf8_, &gbk_, &resized_, &narrow_, &wide_}; }
};

// Menu keys into the editor, a run of random editor keys, the finish key; many times over.
std::string script(unsigned seed, int runs, std::size_t keys_per_run) {
  std::mt19937 random(seed);
  std::string keys, run;
  for (int i = 0; i < runs; ++i) {
    // To "编辑关卡", where the selection stays between runs; now and then down and back first.
    if (i == 0) keys += 's';
    if (i % 3 == 0) keys += "sw";
    keys += 'j';
    soak_detail::editor_keys(random, keys_per_run, run);
    keys += run;
    keys += 'p';
  }
  return keys;
}

void BM_PresentedBytesDigest(benchmark::State& state) {
  ScratchDir dir;
  for (auto _ : state) {
    DigestBackend backend(script(20260101, 40, 3000));
    con::set_backend(&backend);
    con::reset_model();
    con::start_over_shown_screen();
    level_reset_for_test();
    facing_rand_reset();
    EditorAdditions* const classic = editor_additions;
    std::optional<Workbench> bench;
    if (state.range(0) >= 1) {
      WorkbenchOptions options;
      options.colours = state.range(0) == 2 ? ColourMode::always : ColourMode::never;
      bench.emplace(options);
      bench->install();
    }
    try {
      run_program();
    } catch (const KeysRanOut&) {
    }
    editor_additions = classic;
    con::set_min_window(con::kFullCols, con::kFullRows);
    con::set_backend(nullptr);
    const char* names[] = {"utf8", "gbk", "resized", "narrow", "wide"};
    for (int i = 0; i < 5; ++i)
      std::printf("mode %d digest %-8s %016" PRIx64 "  over %" PRIu64 " bytes\n", static_cast<int>(state.range(0)),
                  names[i], backend.digest(i).hash, backend.digest(i).bytes);
  }
}
BENCHMARK(BM_PresentedBytesDigest)->ArgName("mode")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
