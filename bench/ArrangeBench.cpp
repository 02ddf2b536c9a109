// Benchmark: arranging whole maps of 1k and 10k topics in three modes with
// every level laid out again, in two shapes (eight main branches over
// several levels; one theme with every topic a main branch), Sort Branches
// on the same maps, and in the 10k map the re-layout that an indent asks
// for and a whole Indent command.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mapstructure/CSortOptions.h"
#include "mapstructure/IMapCommandHost.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/ArrangeScene.h"

namespace {

using arrange_scene::Scene;

enum class Shape { Deep, Flat };

// A theme at the page origin and count topics: Deep hangs them four to a
// parent below eight main branches, Flat hangs every one on the theme.
struct Map {
  Map(int count, Shape shape) {
    theme = scene.Theme();
    std::vector<CMapObject*> topics;
    for (int i = 0; i < count; ++i) {
      const bool main = shape == Shape::Flat || i < 8;
      CMapObject* parent = main ? theme : topics[static_cast<size_t>((i - 8) / 4)];
      const double side = i % 2 == 0 ? 1 : -1;
      topics.push_back(scene.Topic(parent, {side * (300 + 10 * (i % 13)), 40.0 * (i % 29)}, main ? 3 : 2));
    }
    crowded = topics.front();
  }
  Scene scene;
  CMapObject* theme = nullptr;
  CMapObject* crowded = nullptr;
};

using ArrangeCall = void (CMapOperations::*)(CMapObject*, IProgressStepper*, BYTE, const CSortOptions*, BYTE);

// Each timed arrangement starts from the map as another arrangement, run
// outside the timing, left it: arranging a map already so arranged moves
// nothing, and a mean over one moving round and many still ones would hide
// what the moving round costs, the more so the smaller the map.
void RunArrangement(benchmark::State& state, Shape shape, ArrangeCall timed, ArrangeCall before) {
  Map map(static_cast<int>(state.range(0)), shape);
  for (auto _ : state) {
    state.PauseTiming();
    (map.scene.ops.*before)(map.theme, nullptr, 1, nullptr, 1);
    state.ResumeTiming();
    (map.scene.ops.*timed)(map.theme, nullptr, 1, nullptr, 1);
    benchmark::DoNotOptimize(map.theme->m_Children.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArrangeRadialDeep(benchmark::State& state) {
  RunArrangement(state, Shape::Deep, &CMapOperations::ArrangeRadial, &CMapOperations::ArrangeLeft);
}
void BM_ArrangeRadialFlat(benchmark::State& state) {
  RunArrangement(state, Shape::Flat, &CMapOperations::ArrangeRadial, &CMapOperations::ArrangeLeft);
}
void BM_ArrangeLeftDeep(benchmark::State& state) {
  RunArrangement(state, Shape::Deep, &CMapOperations::ArrangeLeft, &CMapOperations::ArrangeRadial);
}
void BM_ArrangeLeftFlat(benchmark::State& state) {
  RunArrangement(state, Shape::Flat, &CMapOperations::ArrangeLeft, &CMapOperations::ArrangeRadial);
}
void BM_ArrangeTopDeep(benchmark::State& state) {
  RunArrangement(state, Shape::Deep, &CMapOperations::ArrangeTop, &CMapOperations::ArrangeLeft);
}
void BM_ArrangeTopFlat(benchmark::State& state) {
  RunArrangement(state, Shape::Flat, &CMapOperations::ArrangeTop, &CMapOperations::ArrangeLeft);
}
BENCHMARK(BM_ArrangeRadialDeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeRadialFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeLeftDeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeLeftFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeTopDeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeTopFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What an indent asks for: the children of the topic that took the
// indented one re-stacked, their sub-trees moving whole.
void BM_RelayoutBranchesOfOneTopic(benchmark::State& state) {
  Map map(static_cast<int>(state.range(0)), Shape::Deep);
  CMapObjectArray objects;
  objects.Add(map.crowded);
  for (auto _ : state) {
    map.scene.ops.RelayoutBranches(objects);
    benchmark::DoNotOptimize(map.crowded->m_Children.GetSize());
  }
}
BENCHMARK(BM_RelayoutBranchesOfOneTopic)->Arg(10000)->Unit(benchmark::kMillisecond);

// Sort Branches as the command runs it: the dialog accepted at once, every
// level sorted by name and the theme laid out again. The themes come from
// the root the host names, as for an outline view.
struct AcceptingHost : IMapCommandHost {
  explicit AcceptingHost(CMapObject* shown) : root(shown) {}
  void EndActiveTextEdit(CPlexarDoc*) override {}
  SortDialogResult RunSortBranchesDialog(CSortOptions& options) override {
    options.method = 1;
    options.allLevels = 1;
    return SortDialogAccepted;
  }
  CMapObject* GetActiveOutlineRoot(CPlexarDoc*) override { return root; }
  CMapObject* root;
};

void RunSort(benchmark::State& state, Shape shape) {
  Map map(static_cast<int>(state.range(0)), shape);
  AcceptingHost host(map.scene.root());
  IMapCommandHost* previous = SetMapCommandHost(&host);
  // As for the arrangements: the map is laid out otherwise outside the
  // timing, so that each round's lay-out moves it as the first did.
  for (auto _ : state) {
    state.PauseTiming();
    map.scene.ops.ArrangeLeft(map.theme, nullptr, 1, nullptr, 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.scene.ops.SortBranches());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  SetMapCommandHost(previous);
}
void BM_SortBranchesDeep(benchmark::State& state) { RunSort(state, Shape::Deep); }
void BM_SortBranchesFlat(benchmark::State& state) { RunSort(state, Shape::Flat); }
BENCHMARK(BM_SortBranchesDeep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBranchesFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole Indent command on the second child of a crowded topic, which
// re-lays the branches of its new parent; Undo, outside the timing, puts
// the map back for the next round.
void BM_IndentInTheLargeMap(benchmark::State& state) {
  Map map(static_cast<int>(state.range(0)), Shape::Deep);
  docfakes::RecordingMapView view;
  view.shown = map.scene.root();
  view.context = &map.scene.context;
  map.scene.document->AddView(&view);
  CMapObject* second = map.crowded->m_Children.GetSize() > 1 ? map.crowded->m_Children[1] : map.crowded;
  for (auto _ : state) {
    CMapObject* objects[] = {second};
    map.scene.ops.IndentTopics(objects, 1);
    state.PauseTiming();
    map.scene.document->Undo();
    state.ResumeTiming();
  }
  map.scene.document->RemoveView(&view);
}
BENCHMARK(BM_IndentInTheLargeMap)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
