// Benchmark: painting the page-tab bar of a map window whose document has
// 200 pages, scrolled to its last tab, as a resize or a page switch does;
// reported per paint to set beside one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "app/controls/CLayerBar.h"
#include "app/controls/MapFrameView.h"
#include "platform/ui/framework/CFrameWnd.h"

namespace {

void BM_PaintPageTabBarOf200Pages(benchmark::State& state) {
  CFrameWnd frame;
  if (!frame.CreateEx(0, nullptr, "Map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200, 200, nullptr, nullptr)) {
    state.SkipWithError("no frame window");
    return;
  }
  CLayerBar bar;
  if (!bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, CLayerBar::kScrollBarId)) {
    state.SkipWithError("no page-tab bar");
    return;
  }
  bar.SetCommandId(ID_SET_ACTIVE_PAGE);
  bar.MoveWindow(0, 0, 1200, 17);
  for (int page = 0; page < 200; ++page) bar.AddTab(("Page-" + std::to_string(page + 1)).c_str(), page, FALSE);
  bar.SelectTab(199);
  for (auto _ : state) {
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintPageTabBarOf200Pages)->Unit(benchmark::kMicrosecond);

}  // namespace
