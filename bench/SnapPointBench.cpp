// Benchmark: the map view's point snapping asks every object near a dragged
// point for its nearest snap point; here 10k boxes with four connection
// points each answer for one pointer position.
#include <benchmark/benchmark.h>

#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

constexpr int kObjects = 10000;

void BM_FindNearestSnapPointOverPage(benchmark::State& state) {
  KindsPage page;
  for (int i = 0; i < kObjects; ++i) {
    auto* box = page.root.Add<TestBox>(i + 1);
    box->m_Cells.Width.SetDouble(80);
    box->m_Cells.Height.SetDouble(40);
    box->m_Cells.OriginX.SetDouble((i % 100) * 120.0);
    box->m_Cells.OriginY.SetDouble((i / 100) * 60.0);
    box->m_Cells.Angle.SetDouble(0.01 * (i % 7));
    box->UpdateHandlePoints();
    for (const CDoublePoint& p :
         {CDoublePoint(0, 20), CDoublePoint(80, 20), CDoublePoint(40, 0), CDoublePoint(40, 40)}) {
      auto* row = new CConnectionPointRow;
      row->X.SetDouble(p.x);
      row->Y.SetDouble(p.y);
      box->AddConnectionPoint(row);
    }
  }
  const CDoublePoint pointer(6001, 2999);
  for (auto _ : state) {
    double best = -1;
    CDoublePoint kept;
    for (CMapObject* object : page.root.m_Members) {
      CDoublePoint out;
      if (object->FindNearestSnapPoint(pointer, out) == 0) continue;
      const double d = (out.x - pointer.x) * (out.x - pointer.x) + (out.y - pointer.y) * (out.y - pointer.y);
      if (best < 0 || d < best) {
        best = d;
        kept = out;
      }
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_FindNearestSnapPointOverPage)->Unit(benchmark::kMillisecond);

}  // namespace
