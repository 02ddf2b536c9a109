// Benchmark: the freehand simplification of the Spline Segment tool over a
// long wavy stroke of 10,000 collected pointer points, reported in points
// per second with the knots it fixed; Escape during a move of 1k and 10k
// topics, which puts every moved object back from its snapshot; one
// drag-over step of native data of 1k objects dragged over a map view (the
// band moving, the objects shifted, the drop target searched and the
// timers armed again).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchMapView.h"
#include "core/CGdiOutputDevice.h"
#include "core/ToolsAndDragModes.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "view/interaction/FreehandPath.h"

namespace {

constexpr int kStrokePoints = 10000;

// A stroke across the page that swings up and down, one page unit a step.
std::vector<CDoublePoint> WavyStroke() {
  std::vector<CDoublePoint> stroke;
  stroke.reserve(kStrokePoints);
  for (int i = 0; i < kStrokePoints; ++i) stroke.emplace_back(i, 120.0 * std::sin(i / 150.0));
  return stroke;
}

void FreehandSimplification(benchmark::State& state) {
  const std::vector<CDoublePoint> stroke = WavyStroke();
  CDoublePoint points[kFreehandMostPoints];
  int knots = 0;
  for (auto _ : state) {
    int count = 1;
    points[0] = stroke[0];
    knots = 0;
    CDoublePoint knot;
    for (int i = 1; i < kStrokePoints; ++i)
      if (CollectFreehandPoint(points, count, stroke[i], 0.4, 0.4, &knot)) ++knots;
    benchmark::DoNotOptimize(knot);
  }
  state.counters["points_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStrokePoints, benchmark::Counter::kIsRate);
  state.counters["knots"] = knots;
}
BENCHMARK(FreehandSimplification);

// Each iteration starts a move of the selected topics outside the timing
// (the press's undo step, the first movement that takes the snapshots and
// one more step) and times the Escape that takes it back.
void EscapeOfAMove(benchmark::State& state) {
  const int selected = static_cast<int>(state.range(0));
  bench_map::BenchMapView map(selected);
  CPlexarView* view = map.view;
  map.SelectLeafTopics(selected);
  view->m_snapOptions[0] = 0;
  CPageContext* context = view->GetPageContext();
  int moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CDoublePoint page(400, 300);
    context->DeviceToPagePoint(page);
    view->m_ptDragStart = view->m_ptSavedStart = view->m_ptDragCur = view->m_ptDragPrev = view->m_ptPointer = page;
    map.document->BeginUndoStep();
    context->SetDragMode(DragMovePending);
    CDC* dc = view->GetDC();
    auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
    if (device != nullptr) device->SetDC(dc);
    view->TrackDrag(0, CDoublePoint(410, 310), TRUE);
    view->m_ptDragPrev = view->m_ptDragCur;
    view->m_ptSavedPrev = view->m_ptPointer;
    view->TrackDrag(0, CDoublePoint(450, 330), TRUE);
    moved = view->m_connectorSnapshots.GetSize();
    if (device != nullptr) device->SetDC(nullptr);
    view->ReleaseDC(dc);
    state.ResumeTiming();
    view->OnEscape();
  }
  state.counters["selected"] = view->GetSelectionCount();
  state.counters["moved"] = moved;
  view->ClearSelection(-1);
}
BENCHMARK(EscapeOfAMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The native bytes of count plain boxes copied from the view, which then
// holds none of them selected.
std::string CopiedBoxes(bench_map::BenchMapView& map, int count) {
  CPlexarView* view = map.view;
  map.AddSelectedBoxes(count);
  view->OnEditCopy();
  view->ClearSelection(-1);
  COleDataObject clipboard;
  if (!clipboard.AttachClipboard()) return std::string();
  HGLOBAL block = clipboard.GetGlobalData(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()));
  if (block == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  COleDataSource::ClearClipboard();
  return bytes;
}

void BM_DropDragOverStep(benchmark::State& state) {
  bench_map::BenchMapView map(1);
  const int count = static_cast<int>(state.range(0));
  const std::string bytes = CopiedBoxes(map, count);
  if (bytes.empty()) {
    state.SkipWithError("nothing was copied");
    return;
  }
  auto* source = new COleDataSource;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  source->CacheGlobalData(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()), block);
  COleDataObject data;
  data.Attach(source, TRUE);
  CPlexarView* view = map.view;
  view->OnDragEnter(&data, 0, CPoint(400, 300));
  if (view->m_dropObjects.GetSize() != count) state.SkipWithError("the drop objects were not built");
  int step = 0;
  for (auto _ : state) {
    ++step;
    view->OnDragOver(&data, 0, CPoint(400 + (step % 2) * 7, 300 + (step % 3) * 5));
  }
  view->OnDragLeave();
  data.Release();
  source->InternalRelease();
  state.counters["objects"] = count;
}
BENCHMARK(BM_DropDragOverStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
