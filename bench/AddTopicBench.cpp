// Benchmark: adding a topic through the controller, as the Add Branch and
// Add Subtopic commands do, in maps of 1k and 10k topics built from the
// real Branches masters: a main branch beside the last one, and a sub-topic
// under a branch at the deepest level. Each add is one whole operation
// (clone, style, glue, placement and the batch's recalculation); its Undo
// runs outside the timing so that the map keeps its size. Also building the
// benchmarks' map view of 1k, 2k, 4k and 10k topics from nothing, one
// AddTopic after another, and the Undo and Redo of one step that added
// 1k or 10k topics.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchMapView.h"
#include "bench/BenchTheme.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"

namespace {

constexpr int kMainBranches = 8;

// A one-page document whose central theme carries count topics: eight main
// branches, each level below them filled four to a parent.
struct AddTopicMap {
  // With oneStep, every add joins one undo step, which is kept.
  explicit AddTopicMap(int count, bool oneStep = false)
      : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
    document->m_bAutoDelete = FALSE;
    document->SetMapOperations(&ops);
    docfakes::ReplacePages(document->m_Drawing, context);
    CMapPage* page = document->m_Drawing.GetPage(0);
    auto* root = static_cast<CGroupObject*>(page->GetRootGroup());

    theme = AddBenchTheme(root, &context, page);

    if (oneStep) document->BeginUndoStep();
    std::vector<CMapObject*> level;
    for (int i = 0; i < kMainBranches && Count() < count; ++i) level.push_back(Add(theme, true));
    lastMain = level.back();
    while (Count() < count) {
      std::vector<CMapObject*> next;
      for (CMapObject* parent : level)
        for (int i = 0; i < 4 && Count() < count; ++i) next.push_back(Add(parent, true));
      level = next;
    }
    deepest = level.front();
    if (oneStep)
      document->EndUndoStep();
    else
      document->m_Drawing.GetUndoList()->Clear();
  }
  ~AddTopicMap() { document->SetMapOperations(nullptr); }

  int Count() const { return added; }
  CMapObject* Add(CMapObject* target, bool asChild) {
    ++added;
    return ops.AddTopic(target, asChild ? 1 : 0);
  }

  branch_masters::BranchMasters masters;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations ops;
  CPageContext context;
  CMapObject* theme = nullptr;
  CMapObject* lastMain = nullptr;
  CMapObject* deepest = nullptr;
  int added = 0;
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

// The whole map view the paint benchmarks use, built topic by topic; its
// cost per topic should stay flat as the map grows.
void BM_MapBuildBenchMapView(benchmark::State& state) {
  for (auto _ : state) {
    bench_map::BenchMapView map(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(map.moved);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Undo takes every topic of the step off the page again and Redo puts them
// back: two replays per iteration.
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
