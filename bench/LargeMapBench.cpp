// Benchmark: maps of 1k, 10k and 100k topics in the shape of long-kept maps
// (one central topic, ten main topics, sub-topics and leaves), each case
// reporting its time per size so that a reader sees how it grows.
#include <benchmark/benchmark.h>

#include "bench/LargeMap.h"

namespace {

// Building the map through its own "Add Branch" step, one topic at a time.
void BM_LargeMapBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    large_map::LargeMapWindow window;
    if (!window.Ready() || !window.Build(count)) state.SkipWithError("the map was not built");
    state.PauseTiming();
    window.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LargeMapBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
