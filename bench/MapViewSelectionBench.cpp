// Benchmark: the map view's selection on pages of 1k and 10k topics (cloned
// from the real Branches masters), built outside the timing: Select All
// (every top-level object through AddToSelection), clearing that selection,
// and drawing the handles of 10k selected objects onto the window. Select
// All and the clearing should grow with the page, not with its square.
#include <benchmark/benchmark.h>

#include "bench/BenchMapView.h"
#include "core/CGdiOutputDevice.h"

namespace {

struct SelectionMap : bench_map::BenchMapView {
  explicit SelectionMap(int count) : BenchMapView(count) { view->ClearSelection(-1); }
  ~SelectionMap() { view->ClearSelection(-1); }

  void SelectAll() {
    for (int i = 0; i < root->GetMemberCount(); ++i) view->AddToSelection(root->GetMember(i), 1, 1);
  }
};

void BM_MapViewSelectAll(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    map.SelectAll();
    state.PauseTiming();
    map.view->ClearSelection(-1);
    map.view->GetPageContext()->SetOutputTargets(CDoubleRect());
    state.ResumeTiming();
  }
  state.counters["selected"] = map.root->GetMemberCount();
}
BENCHMARK(BM_MapViewSelectAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MapViewClearSelection(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    map.SelectAll();
    state.ResumeTiming();
    map.view->ClearSelection(-1);
  }
}
BENCHMARK(BM_MapViewClearSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Beyond 25 selected objects each shows one dotted frame.
void BM_MapViewDrawSelection(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  map.SelectAll();
  CPageContext* context = map.view->GetPageContext();
  CDC* dc = map.view->GetDC();
  auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
  for (auto _ : state) map.view->DrawSelection(dc, 0);
  if (device != nullptr) device->SetDC(nullptr);
  map.view->ReleaseDC(dc);
}
BENCHMARK(BM_MapViewDrawSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
