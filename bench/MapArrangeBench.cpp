// Benchmark: the map view's whole-map commands on maps of 1k and 10k topics
// grown from the real Branches masters: Arrange Map (one step with the
// topic tree, every level laid out again, the pending layout and the
// redraw) and a map style applied to the page (every topic formatted again
// and each main branch given another form). Each command's Undo runs
// outside the timing, so that every run meets the same map.
#include <benchmark/benchmark.h>

#include "bench/BenchMapView.h"
#include "core/CDrawing.h"
#include "core/CMapStyle.h"

namespace {

using bench_map::BenchMapView;

void BM_MapViewArrangeMap(benchmark::State& state) {
  BenchMapView map(static_cast<int>(state.range(0)));
  int mode = 1;
  for (auto _ : state) {
    map.view->ArrangeMap(mode);
    state.PauseTiming();
    map.document->Undo();
    mode = mode % 4 + 1;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapViewArrangeMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MapViewApplyMapStyle(benchmark::State& state) {
  BenchMapView map(static_cast<int>(state.range(0)));
  // The document's style with another line colour for every topic and the
  // Cloudy form for the main branches.
  CMapStyle style(map.document->m_Drawing.GetMapStyle());
  style.topic_line_color.Assign(style.topic_line_color.Get() + 1);
  style.sub_line_color.Assign(style.sub_line_color.Get() + 1);
  style.topic_shape.Assign(7);
  for (auto _ : state) {
    map.view->ApplyMapStyle(&style, 0, 0);
    state.PauseTiming();
    map.document->Undo();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapViewApplyMapStyle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
