// Benchmark: pasting native clipboard data of 1k and 10k objects into a map
// view: reading the stream, new ids, formulas bound to the page, the move
// to the paste point and the selection. Plain boxes stand in for topics,
// whose line-end binding would make setting up 10k of them take minutes.
#include <benchmark/benchmark.h>

#include "bench/BenchMapView.h"
#include "platform/ui/framework/ole/COleDataSource.h"

namespace {

// Each round pastes what was copied, checks that every object came, and
// takes the paste back outside the timing.
void PasteAndUndoEachRound(benchmark::State& state, bench_map::BenchMapView& map, int pasted) {
  CPlexarView* view = map.view;
  view->ClearSelection(-1);
  const int members = map.root->GetMemberCount();
  for (auto _ : state) {
    view->OnEditPaste();
    state.PauseTiming();
    if (map.root->GetMemberCount() != members + pasted) {
      state.SkipWithError("the paste did not add every object");
      break;
    }
    map.document->Undo();
    view->ClearSelection(-1);
    state.ResumeTiming();
  }
  COleDataSource::ClearClipboard();
  state.counters["objects"] = pasted;
}

void BM_PasteNative(benchmark::State& state) {
  bench_map::BenchMapView map(1);
  CPlexarView* view = map.view;
  const int count = static_cast<int>(state.range(0));
  map.AddSelectedBoxes(count);
  view->CopySelectionAsOle(1);
  if (COleDataSource::GetClipboardOwner() == nullptr) {
    state.SkipWithError("nothing was copied");
    return;
  }
  PasteAndUndoEachRound(state, map, count);
}
BENCHMARK(BM_PasteNative)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole map of count topics copied and pasted: each topic's branch
// line looks for the point its ends lie on among the pasted objects.
void BM_PasteNativeTopics(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench_map::BenchMapView map(count);
  CPlexarView* view = map.view;
  view->SelectAllObjects();
  view->CopySelectionAsOle(1);
  if (COleDataSource::GetClipboardOwner() == nullptr) {
    state.SkipWithError("nothing was copied");
    return;
  }
  PasteAndUndoEachRound(state, map, map.root->GetMemberCount());
}
BENCHMARK(BM_PasteNativeTopics)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
