// Benchmark: the pointer resting over a map view of 1k and 10k topics
// (cloned from the real Branches masters), built outside the timing. Each
// idle pointer move asks the view for the cursor at the pointer: one
// SetCursorForHit with the select tool and no drag, at points spread over
// the map (on topics, on branches and between them). Reported in µs per
// move.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchMapView.h"

namespace {

constexpr int kPointsAcross = 16;

void BM_MapViewIdlePointerMove(benchmark::State& state) {
  bench_map::BenchMapView map(static_cast<int>(state.range(0)));
  CPageContext* context = map.view->GetPageContext();
  context->m_Tool = ToolSelect;
  context->SetDragMode(DragNone);
  std::vector<CDoublePoint> points;
  const CDoubleRect& bounds = map.bounds;
  for (int row = 0; row < kPointsAcross; ++row)
    for (int column = 0; column < kPointsAcross; ++column)
      points.emplace_back(bounds.left + (bounds.right - bounds.left) * (column + 0.5) / kPointsAcross,
                          bounds.top + (bounds.bottom - bounds.top) * (row + 0.5) / kPointsAcross);
  size_t next = 0;
  for (auto _ : state) {
    map.view->SetCursorForHit(0, points[next], 0);
    next = (next + 1) % points.size();
  }
  state.counters["topics"] = static_cast<double>(map.added);
}
BENCHMARK(BM_MapViewIdlePointerMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
