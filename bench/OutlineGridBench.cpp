// The outline grid on large maps of two shapes (8 main branches five levels
// deep; one central theme with every topic a main branch): expanding all
// rows from the root, collapsing the root, painting one 1280 x 1024 screen
// at the top and in the middle, one page-down step, Shift+End over every
// row with one report, hit tests, and printing: the pagination of every
// row at 600 dpi and one page from the middle on a recording printer. Each map is built once, by the
// indented-outline import, and shared by the benchmarks of its shape.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/LargeMap.h"
#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"

namespace {

constexpr int kOutlineBenchDeep = large_map::kDeepBranches;
constexpr int kOutlineBenchFlat = large_map::kFlatBranches;

// One map per shape and size with a grid in a host window over its view.
struct OutlineBenchMap {
  large_map::LargeMapWindow window;
  CGridCrossWnd host;
  std::unique_ptr<CGridCross> grid;
  CMapObject* theme = nullptr;
  bool ready = false;

  OutlineBenchMap(int shape, int count) {
    if (!window.Ready() || !window.Session().Open()) return;
    CPlexarView* view = window.Session().View();
    if (view == nullptr || view->FindOrMakeCentralTheme(TRUE) == nullptr) return;
    view->BuildMapFromIndentedText(CString(large_map::BranchesOutline(shape, count).c_str()));
    theme = view->FindOrMakeCentralTheme(FALSE);
    if (theme == nullptr || !host.Create(RECT{0, 0, 1280, 1024}, view)) return;
    grid = std::make_unique<CGridCross>(&host, &host, &host.m_mouseSinks, &host.m_keySinks, &host.m_editSinks);
    grid->AppendColumn(32, CString("T"));
    grid->AppendColumn(32, CString("H"));
    grid->AppendColumn(192, CString("Symbols"));
    grid->AppendColumn(1000, CString("Topics"));
    host.m_nHeaderHeight = grid->GetFixedRowsHeight();
    ready = true;
  }

  // The outline's rows: the root, then every expanded topic's children.
  int ExpandAll() {
    grid->DeleteAllRows();
    const int at = grid->AppendRow(false, false);
    CGridCrossRow* row = grid->GetRow(at);
    row->m_pData = theme;
    row->m_HasChildren = true;
    int index = at;
    grid->SuspendRedraw();
    grid->ExpandRow(row, true, &index);
    grid->UpdateLayout();
    grid->ResumeRedraw();
    return grid->GetRowCount() - 1;
  }
};

// The maps outlive the benchmarks on purpose: destroyed at exit, they
// would close their windows after the program's own services are gone.
// A change of size replaces a map while everything still runs.
OutlineBenchMap* SharedOutlineMap(int shape, int count) {
  static OutlineBenchMap* maps[2] = {nullptr, nullptr};
  static int counts[2] = {0, 0};
  if (maps[shape] == nullptr || counts[shape] != count) {
    delete maps[shape];
    maps[shape] = new OutlineBenchMap(shape, count);
    counts[shape] = count;
  }
  return maps[shape]->ready ? maps[shape] : nullptr;
}

void BM_OutlineExpandAll(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  int rows = 0;
  for (auto _ : state) rows = map->ExpandAll();
  state.counters["rows"] = rows;
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_OutlineCollapseRoot(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rows = map->ExpandAll();
    state.ResumeTiming();
    map->grid->CollapseRow(map->grid->GetRow(1));
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// range(2): 0 at the top, 1 in the middle; the cost must not grow with the
// rows of the map.
void BM_OutlinePaintScreen(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  const int rows = map->ExpandAll();
  map->grid->VertThumb(state.range(2) != 0 ? map->grid->GetContentHeight() / 2 : 0);
  for (auto _ : state) {
    map->grid->SetDirtyRect(RECT{});
    map->grid->Paint();
  }
  state.counters["rows"] = rows;
}

void BM_OutlinePageDown(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  map->ExpandAll();
  for (auto _ : state) {
    state.PauseTiming();
    map->grid->VertThumb(0);
    state.ResumeTiming();
    map->grid->PageDown(0);
  }
}

void BM_OutlineShiftEnd(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  const int rows = map->ExpandAll();
  for (auto _ : state) {
    state.PauseTiming();
    map->grid->SetCurrentCell(1, 3, true, true, false, false);
    map->grid->AnchorCell() = CGridCrossCellPos();
    state.ResumeTiming();
    map->grid->OnKeyDown(35, 1);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_OutlineHitTest(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  map->ExpandAll();
  map->grid->VertThumb(map->grid->GetContentHeight() / 2);
  long long hits = 0;
  for (auto _ : state) {
    for (int y = 0; y < 1024; y += 16) hits += map->grid->HitTest(600, y, true).row >= 0 ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * 64);
}

// A letter page's printable area at 600 dpi.
constexpr RECT kOutlineBenchPage{0, 0, 4800, 6600};

void BM_OutlinePaginatePrint(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  const int rows = map->ExpandAll();
  int pages = 0;
  int down = 0;
  for (auto _ : state) pages = map->grid->PaginatePrint(600, kOutlineBenchPage, &down);
  state.counters["rows"] = rows;
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_OutlinePrintPage(benchmark::State& state) {
  OutlineBenchMap* map = SharedOutlineMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (map == nullptr) return state.SkipWithError("the map was not built");
  map->ExpandAll();
  int down = 0;
  const int pages = map->grid->PaginatePrint(600, kOutlineBenchPage, &down);
  CDC dc;
  dc.Attach(CreateRecordingDC(kOutlineBenchPage.right, kOutlineBenchPage.bottom));
  CGdiOutputDevice device(&dc);
  for (auto _ : state) {
    ClearRecordedCalls(dc.GetSafeHdc());
    map->grid->PrintPage(&device, (pages + 1) / 2, kOutlineBenchPage, down);
  }
  device.SetDC(nullptr);
  state.counters["pages"] = pages;
}

void OutlineBenchSizes(benchmark::internal::Benchmark* bench) {
  for (int shape : {kOutlineBenchDeep, kOutlineBenchFlat})
    for (int count : {1000, 10000}) bench->Args({shape, count});
}

void OutlineBenchScreens(benchmark::internal::Benchmark* bench) {
  for (int shape : {kOutlineBenchDeep, kOutlineBenchFlat})
    for (int count : {1000, 10000})
      for (int place : {0, 1}) bench->Args({shape, count, place});
}

}  // namespace

BENCHMARK(BM_OutlineExpandAll)->Apply(OutlineBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineCollapseRoot)->Apply(OutlineBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinePaintScreen)->Apply(OutlineBenchScreens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinePageDown)->Apply(OutlineBenchSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineShiftEnd)->Apply(OutlineBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineHitTest)->Apply(OutlineBenchSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlinePaginatePrint)->Apply(OutlineBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinePrintPage)->Apply(OutlineBenchSizes)->Unit(benchmark::kMillisecond);
