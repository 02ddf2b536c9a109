// Benchmark: one pointer movement of a move drag (TrackDrag) with 1, 12, 13,
// 1k and 10k selected topics of a page of as many topics (at least 1k),
// outlines or the common frame XORed onto the window. The drag's first
// movement, which takes the snapshots, runs outside the timing. Above 12
// objects the feedback is one frame, so the cost per movement should grow
// with the moved objects' own steps only, not with their outlines.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchMapView.h"
#include "core/CGdiOutputDevice.h"
#include "objects/mapobject/CConnectorSnapshot.h"

namespace {

constexpr int kDragMove = 34;
constexpr int kDragMovePending = 1;

void BM_MapViewTrackMoveDrag(benchmark::State& state) {
  const int selected = static_cast<int>(state.range(0));
  bench_map::BenchMapView map(std::max(selected, 1000));
  CPlexarView* view = map.view;
  map.SelectLeafTopics(selected);
  view->m_snapOptions[0] = 0;

  CPageContext* context = view->GetPageContext();
  CDC* dc = view->GetDC();
  auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
  if (device != nullptr) device->SetDC(dc);
  const CDoublePoint start(400, 300);
  CDoublePoint page = start;
  context->DeviceToPagePoint(page);
  view->m_ptDragStart = view->m_ptSavedStart = view->m_ptDragCur = view->m_ptDragPrev = view->m_ptPointer = page;
  context->SetDragMode(kDragMovePending);
  view->TrackDrag(0, CDoublePoint(410, 310), TRUE);

  bool away = false;
  for (auto _ : state) {
    view->m_ptDragPrev = view->m_ptDragCur;
    view->m_ptSavedPrev = view->m_ptPointer;
    view->TrackDrag(0, away ? CDoublePoint(410, 310) : CDoublePoint(430, 320), TRUE);
    away = !away;
  }
  state.counters["selected"] = view->GetSelectionCount();
  state.counters["moved"] = static_cast<double>(view->m_connectorSnapshots.GetSize());
  state.counters["framed"] = view->m_nDragCount > 12 ? 1 : 0;

  if (context->GetDragMode() == kDragMove) {
    for (int i = 0; i < view->m_connectorSnapshots.GetSize(); ++i) {
      const auto* snapshot = static_cast<const CConnectorSnapshot*>(view->m_connectorSnapshots[i]);
      if (CMapObject* object = CMapObject::FromHandle(snapshot->object)) object->SetDragPart(-1);
    }
  }
  view->FreeConnectorSnapshots();
  view->StopHoverTimer();
  context->SetDragMode(0);
  if (CMapPage* page0 = context->GetCurrentPage()) page0->SetSuspended(0);
  if (device != nullptr) device->SetDC(nullptr);
  view->ReleaseDC(dc);
  view->ClearSelection(-1);
}
BENCHMARK(BM_MapViewTrackMoveDrag)->Arg(1)->Arg(12)->Arg(13)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
