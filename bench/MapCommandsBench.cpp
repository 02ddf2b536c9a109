// Benchmark: the map view's commands on maps of 1k and 10k topics grown
// from the real Branches masters, carried out as the user's command reaches
// the view (its message map, its worker, the controller and the redraw).
// Each case undoes what it changed outside the timing, so that the map
// keeps its size.
#include <benchmark/benchmark.h>

#include "bench/BenchMapView.h"
#include "core/CUndoList.h"
#include "platform/ui/WinMessages.h"

namespace {

constexpr UINT kAddBranch = 1237;

// A map view with count topics and helpers the command cases share.
struct MapCommandsView : bench_map::BenchMapView {
  explicit MapCommandsView(int count) : BenchMapView(count) { view->m_pMapOperations = &ops; }

  void SelectOnly(CMapObject* object) {
    view->ClearSelection(-1);
    view->AddToSelection(object, 1, 1);
  }
  void SelectAllTopics() {
    view->ClearSelection(-1);
    for (int i = 0; i < root->GetMemberCount(); ++i)
      if (root->GetMember(i)->IsBranchTopic()) view->AddToSelection(root->GetMember(i), 0, 1);
  }
  void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  // Ends what a command left open and takes its step back.
  void TakeBack() {
    if (view->m_pEditedShape != nullptr) view->EndTextEdit(FALSE, FALSE);
    document->Undo();
    document->m_Drawing.GetUndoList()->Clear();
  }
};

// Add Branch with the deepest topic selected: a sibling beside it, its text
// opened for editing.
void BM_AddBranchCommand(benchmark::State& state) {
  MapCommandsView map(static_cast<int>(state.range(0)));
  map.SelectOnly(map.moved);
  for (auto _ : state) {
    map.Command(kAddBranch);
    state.PauseTiming();
    map.TakeBack();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddBranchCommand)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The selected topics in tree order with every topic of the map selected.
void BM_CollectSelectedTopics(benchmark::State& state) {
  MapCommandsView map(static_cast<int>(state.range(0)));
  map.SelectAllTopics();
  for (auto _ : state) {
    CMapObjectArray topics;
    benchmark::DoNotOptimize(map.view->CollectSelectedTopics(topics));
  }
}
BENCHMARK(BM_CollectSelectedTopics)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
