// The long soak: a million random keys through the editor on the scripted back end, in fifty
// runs of 20 000 keys, most of them saved to a temporary map.txt and each saved record read back
// and checked against the level on the screen (tests/soak.h). Prints keys per second, the peak
// resident memory, and the resident memory after the first five runs and at the end, which
// should be the same: nothing grows with the number of keys. A failed check ends it with an error.
#include <benchmark/benchmark.h>

#include <string>

#include "soak.h"

namespace {

void BM_SoakMillionKeys(benchmark::State& state) {
  SoakResult r;
  for (auto _ : state) r = run_soak(50, 20000, 20261222);
  if (!r.faults.empty()) {
    state.SkipWithError(("soak check failed: " + r.faults.front()).c_str());
    return;
  }
  state.counters["keys"] = static_cast<double>(r.keys);
  state.counters["keys_per_s"] = benchmark::Counter(static_cast<double>(r.keys),
                                                    benchmark::Counter::kIsRate);
  state.counters["saves"] = r.saves;
  state.counters["peak_rss_MiB"] = r.peak_rss_kib / 1024.0;
  state.counters["rss_early_MiB"] = r.rss_early_kib / 1024.0;
  state.counters["rss_end_MiB"] = r.rss_at_end_kib / 1024.0;
}
BENCHMARK(BM_SoakMillionKeys)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
