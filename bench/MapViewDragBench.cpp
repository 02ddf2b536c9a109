// Benchmark: one pointer movement of a move drag (TrackDrag) with 1, 12, 13,
// 1k and 10k selected topics of a page of as many topics (at least 1k),
// outlines or the common frame XORed onto the window. The drag's first
// movement, which takes the snapshots, runs outside the timing. Above 12
// objects the feedback is one frame, so the cost per movement should grow
// with the moved objects' own steps only, not with their outlines. Also the
// drag's first movement, which picks the moved objects out of the page and
// takes their snapshots: it should grow with the page, not with the page
// times the selection.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchMapView.h"
#include "core/CGdiOutputDevice.h"
#include "objects/mapobject/CConnectorSnapshot.h"

namespace {

constexpr int kDragMove = 34;
constexpr int kDragMovePending = 1;

const CDoublePoint kDragStart(400, 300);

// A view with selected leaf topics, drawing on its own DC, ready for a move
// drag from kDragStart.
struct MoveDragMap {
  explicit MoveDragMap(int selected) : map(std::max(selected, 1000)) {
    map.SelectLeafTopics(selected);
    view->m_snapOptions[0] = 0;
    if (device != nullptr) device->SetDC(dc);
  }
  ~MoveDragMap() {
    EndDrag();
    if (device != nullptr) device->SetDC(nullptr);
    view->ReleaseDC(dc);
    view->ClearSelection(-1);
  }

  void BeginDrag(const CDoublePoint& to) {
    CDoublePoint page = kDragStart;
    context->DeviceToPagePoint(page);
    view->m_ptDragStart = view->m_ptSavedStart = view->m_ptDragCur = view->m_ptDragPrev = view->m_ptPointer = page;
    context->SetDragMode(kDragMovePending);
    view->TrackDrag(0, to, TRUE);
  }
  void DragTo(const CDoublePoint& to) {
    view->m_ptDragPrev = view->m_ptDragCur;
    view->m_ptSavedPrev = view->m_ptPointer;
    view->TrackDrag(0, to, TRUE);
  }
  // Lets the objects go without dropping them.
  void EndDrag() {
    if (context->GetDragMode() == kDragMove) {
      for (int i = 0; i < view->m_connectorSnapshots.GetSize(); ++i) {
        const auto* snapshot = static_cast<const CConnectorSnapshot*>(view->m_connectorSnapshots[i]);
        if (CMapObject* object = CMapObject::FromHandle(snapshot->object)) object->SetDragPart(-1);
      }
    }
    view->FreeConnectorSnapshots();
    view->StopHoverTimer();
    context->SetDragMode(0);
    if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  }

  bench_map::BenchMapView map;
  CPlexarView* view = map.view;
  CPageContext* context = view->GetPageContext();
  CDC* dc = view->GetDC();
  CGdiOutputDevice* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
};

void BM_MapViewTrackMoveDrag(benchmark::State& state) {
  MoveDragMap drag(static_cast<int>(state.range(0)));
  CPlexarView* view = drag.view;
  drag.BeginDrag(CDoublePoint(410, 310));

  bool away = false;
  for (auto _ : state) {
    drag.DragTo(away ? CDoublePoint(410, 310) : CDoublePoint(430, 320));
    away = !away;
  }
  state.counters["selected"] = view->GetSelectionCount();
  state.counters["moved"] = static_cast<double>(view->m_connectorSnapshots.GetSize());
  state.counters["framed"] = view->m_nDragCount > 12 ? 1 : 0;
}
BENCHMARK(BM_MapViewTrackMoveDrag)->Arg(1)->Arg(12)->Arg(13)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first movement of a drag of every leaf topic; the pointer goes back
// to the start and the drag is let go outside the timing, so that every
// iteration starts from the same map.
void BM_MapViewBeginMoveDrag(benchmark::State& state) {
  MoveDragMap drag(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    drag.BeginDrag(CDoublePoint(410, 310));
    state.PauseTiming();
    drag.DragTo(kDragStart);
    drag.EndDrag();
    state.ResumeTiming();
  }
  state.counters["selected"] = drag.view->GetSelectionCount();
}
BENCHMARK(BM_MapViewBeginMoveDrag)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
