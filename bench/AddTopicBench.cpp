// Benchmark: adding a topic through the controller, as the Add Branch and
// Add Subtopic commands do, in maps of 1k and 10k topics built from the
// real Branches masters: a main branch beside the last one, and a sub-topic
// under a branch at the deepest level. Each add is one whole operation
// (clone, style, glue, placement and the batch's recalculation); its Undo
// runs outside the timing so that the map keeps its size. Also building the
// benchmarks' map view of 1k, 2k, 4k and 10k topics from nothing, and the
// Undo and Redo of the one step that generated 1k or 10k topics.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchMapView.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"

namespace {

// The benchmarks' map view of count topics: eight main branches, each level
// filled four to a parent.
struct AddTopicMap {
  // With oneStep, the step that made every topic is kept for Undo.
  explicit AddTopicMap(int count, bool oneStep = false) : map(count, oneStep) {
    lastMain = map.theme != nullptr && map.theme->m_Children.GetSize() > 0
                   ? map.theme->m_Children[map.theme->m_Children.GetSize() - 1]
                   : nullptr;
    deepest = map.moved;
  }

  bench_map::BenchMapView map;
  CPlexarDoc* document = map.document.get();
  CMapOperations& ops = map.ops;
  CMapObject* lastMain = nullptr;
  CMapObject* deepest = nullptr;
};

void Run(benchmark::State& state, bool subTopic) {
  AddTopicMap map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CMapObject* topic = subTopic ? map.ops.AddTopic(map.deepest, 1) : map.ops.AddTopic(map.lastMain, 0);
    benchmark::DoNotOptimize(topic);
    state.PauseTiming();
    map.document->Undo();
    state.ResumeTiming();
  }
}

void BM_AddMainBranchBesideTheLast(benchmark::State& state) { Run(state, false); }
void BM_AddSubTopicUnderTheDeepest(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_AddMainBranchBesideTheLast)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSubTopicUnderTheDeepest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole map view the paint benchmarks use, generated in one step; its
// cost per topic should stay flat as the map grows.
void BM_MapBuildBenchMapView(benchmark::State& state) {
  for (auto _ : state) {
    bench_map::BenchMapView map(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(map.moved);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Undo takes every topic of the generating step off the page again and
// Redo puts them back: two replays per iteration.
void BM_UndoRedoAddedTopics(benchmark::State& state) {
  AddTopicMap map(static_cast<int>(state.range(0)), true);
  for (auto _ : state) {
    map.document->Undo();
    map.document->Redo();
  }
  state.counters["step_seconds"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoRedoAddedTopics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MapBuildBenchMapView)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
