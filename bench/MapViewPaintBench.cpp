// Benchmark: the map view's repaints on the raster backend in a 1280 x 800
// view of a page with 1k and 10k topics (cloned from the real Branches
// masters, each with its line of text and its connector to its parent),
// built outside the timing: a full repaint through the back buffer at the
// whole-map zoom and at 100 %, the partial repaint after one topic moved,
// and a scroll by one line step. Reported per repaint, to set beside one
// 60 Hz frame (16.7 ms); the partial repaint should grow from 1k to 10k
// topics only by a bounds test per topic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/BenchMapView.h"

namespace {

using bench_map::kHeight;
using bench_map::kWidth;

struct PaintMap : bench_map::BenchMapView {
  using BenchMapView::BenchMapView;

  // The whole map in the window, or 100 % with the map's centre at the
  // window's centre.
  void ShowAt(bool wholeMap) {
    CPageContext* context = view->GetPageContext();
    const double width = std::max(bounds.right - bounds.left, 1.0);
    const double height = std::max(bounds.bottom - bounds.top, 1.0);
    double zoom = 1.0;
    if (wholeMap) {
      const double unitsPerPixelAtOne = context->GetDrawing()->GetScale() / context->GetResolutionX();
      zoom = std::min(kWidth * 0.95 / width, kHeight * 0.95 / height) * unitsPerPixelAtOne;
    }
    context->SetZoom(zoom);
    context->UpdateScale();
    const double perUnit = context->GetPixelsPerUnitX();
    context->SetPageOrigin(kWidth / 2.0 - (bounds.left + width / 2) * perUnit,
                           kHeight / 2.0 - (bounds.top + height / 2) * perUnit);
    context->SetWindowOrigin(0, 0);
    view->m_ptLastOrigin = CDoublePoint(0, 0);
    view->UpdatePageExtent();
    FullRepaint();
  }
  void FullRepaint() {
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }

  int count = 0;
};

// Building 10k topics takes seconds and Google Benchmark calls a case's
// function more than once, so the last map built serves the next call of
// any case with as many topics. It goes at exit before the toolkit does,
// since the hook is set after the first map started the toolkit.
PaintMap& MapOf(int count) {
  static PaintMap* kept = nullptr;
  if (kept != nullptr && kept->count == count) return *kept;
  delete kept;
  kept = new PaintMap(count);
  kept->count = count;
  static const int atExit = std::atexit([] { delete kept; });
  (void)atExit;
  return *kept;
}


void BM_MapViewFullRepaint(benchmark::State& state) {
  PaintMap& map = MapOf(static_cast<int>(state.range(0)));
  map.ShowAt(state.range(1) == 0);
  for (auto _ : state) map.FullRepaint();
  state.SetLabel(state.range(1) == 0 ? "whole map" : "100 %");
}
BENCHMARK(BM_MapViewFullRepaint)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// One topic moved 50 units right and back in turn: its parts' extents
// change as an edit leaves them, its old and new place are made dirty, and
// every view of the page repaints them.
void BM_MapViewPartialRepaint(benchmark::State& state) {
  PaintMap& map = MapOf(static_cast<int>(state.range(0)));
  map.ShowAt(true);
  CPageContext* context = map.view->GetPageContext();
  const CDoubleRect extent = map.moved->m_ExtentRect;
  std::vector<CMapObject*> parts;
  for (int i = 0; i < map.moved->GetMemberCount(); ++i) parts.push_back(map.moved->GetMember(i));
  double step = 50;
  for (auto _ : state) {
    for (CMapObject* part : parts) {
      CDoubleRect moved = part->m_ExtentRect;
      moved.left += step;
      moved.right += step;
      part->SetExtentRect(moved);
    }
    step = -step;
    context->SetOutputTargets(CDoubleRect(extent.left, extent.right + 50, extent.top, extent.bottom));
    map.view->RefreshPageViews();
  }
}
BENCHMARK(BM_MapViewPartialRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A line step is a tenth of the client height; down and up in turn so that
// the picture stays where it was.
void BM_MapViewScrollOneLine(benchmark::State& state) {
  PaintMap& map = MapOf(static_cast<int>(state.range(0)));
  map.ShowAt(false);
  CPageContext* context = map.view->GetPageContext();
  int step = -kHeight / 10;
  for (auto _ : state) {
    const CDoublePoint origin = context->GetWindowOrigin();
    context->SetWindowOrigin(origin.x, origin.y + step);
    map.view->UpdateFromBackBuffer(0, nullptr);
    step = -step;
  }
}
BENCHMARK(BM_MapViewScrollOneLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
