// The outline view on large maps of two shapes (8 main branches five levels
// deep; one central theme with every topic a main branch), 1k and 10k
// topics, each built once by the indented-outline import: the first build
// of the rows, the rebuild that takes in one new topic, the refresh of the
// row texts, the pagination of every row at 600 dpi with the view's own
// adapter measuring, and, on the deep 10k map, one typed character from
// the key to the topic's text, the undo step and the rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/LargeMap.h"
#include "mapstructure/CMapOperations.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineTextEditor.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// One map per shape and size with its outline window open on the central
// theme, every topic expanded.
struct OutlineViewBenchMap {
  large_map::LargeMapWindow window;
  COutlineViewOpener opener;
  IOutlineViewOpener* previousOpener = nullptr;
  COutlineView* outline = nullptr;
  CGridCross* grid = nullptr;
  CMapObject* theme = nullptr;
  bool ready = false;

  OutlineViewBenchMap(int shape, int count) {
    if (!window.Ready() || !window.Session().Open()) return;
    CPlexarView* view = window.Session().View();
    if (view == nullptr || view->FindOrMakeCentralTheme(TRUE) == nullptr) return;
    view->BuildMapFromIndentedText(CString(large_map::BranchesOutline(shape, count).c_str()));
    theme = view->FindOrMakeCentralTheme(FALSE);
    if (theme == nullptr) return;
    auto* outlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc),
                                                  RUNTIME_CLASS(COutlineFrame), RUNTIME_CLASS(COutlineView));
    AfxGetApp()->AddDocTemplate(outlineTemplate);
    opener.SetTemplate(outlineTemplate);
    previousOpener = SetOutlineViewOpener(&opener);
    outline = dynamic_cast<COutlineView*>(view->OpenOutlineView(theme));
    grid = outline != nullptr ? outline->GetGrid() : nullptr;
    ready = grid != nullptr && grid->GetRowCount() - grid->GetFixedRowCount() == count;
  }
  ~OutlineViewBenchMap() { SetOutlineViewOpener(previousOpener); }
  OutlineViewBenchMap(const OutlineViewBenchMap&) = delete;
  OutlineViewBenchMap& operator=(const OutlineViewBenchMap&) = delete;

  int Rows() const { return grid->GetRowCount() - grid->GetFixedRowCount(); }
  void DeleteBodyRows() {
    for (int last = grid->GetRowCount() - 1; last >= grid->GetFixedRowCount(); --last)
      grid->DeleteRow(last, false, false);
  }
};

// The maps outlive the benchmarks on purpose, as the grid benchmark's do; a
// change of shape or size replaces the map while everything still runs.
OutlineViewBenchMap* SharedOutlineViewMap(int shape, int count) {
  static OutlineViewBenchMap* map = nullptr;
  static int madeShape = -1;
  static int madeCount = 0;
  if (map == nullptr || madeShape != shape || madeCount != count) {
    delete map;
    map = new OutlineViewBenchMap(shape, count);
    madeShape = shape;
    madeCount = count;
  }
  return map->ready ? map : nullptr;
}

OutlineViewBenchMap* MapOf(benchmark::State& state) {
  return SharedOutlineViewMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_OutlineViewFirstBuildRows(benchmark::State& state) {
  OutlineViewBenchMap* map = MapOf(state);
  if (map == nullptr) return state.SkipWithError("the outline was not opened");
  for (auto _ : state) {
    state.PauseTiming();
    map->DeleteBodyRows();
    state.ResumeTiming();
    map->outline->RefreshOutline(TRUE);
  }
  state.counters["rows"] = map->Rows();
  state.SetItemsProcessed(state.iterations() * map->Rows());
}

// The new topic goes under the theme's first child, so every row after it
// moves down one; the rows are as they were before the document's refresh.
void BM_OutlineViewRebuildAfterOneTopic(benchmark::State& state) {
  OutlineViewBenchMap* map = MapOf(state);
  if (map == nullptr) return state.SkipWithError("the outline was not opened");
  CMapOperations* operations = map->outline->GetMapOperations();
  CMapObject* parent = map->grid->GetRow(map->grid->GetFixedRowCount() + 1)->m_pData;
  if (operations == nullptr || parent == nullptr) return state.SkipWithError("no map operations");
  for (auto _ : state) {
    state.PauseTiming();
    CMapObject* topic = operations->AddTopic(parent, 1);
    const int row = topic != nullptr ? map->grid->FindObjectRow(topic) : -1;
    if (row > 0) map->grid->DeleteRow(row, false, false);
    state.ResumeTiming();
    map->outline->RefreshOutline(TRUE);
  }
  state.counters["rows"] = map->Rows();
}

void BM_OutlineViewUpdateRowTexts(benchmark::State& state) {
  OutlineViewBenchMap* map = MapOf(state);
  if (map == nullptr) return state.SkipWithError("the outline was not opened");
  for (auto _ : state) map->outline->UpdateRowTexts();
  state.counters["rows"] = map->Rows();
  state.SetItemsProcessed(state.iterations() * map->Rows());
}

void BM_OutlineViewPaginatePrint(benchmark::State& state) {
  OutlineViewBenchMap* map = MapOf(state);
  if (map == nullptr) return state.SkipWithError("the outline was not opened");
  // A4 at 600 dpi.
  const RECT page{0, 0, 4961, 7016};
  int pages = 0;
  int down = 0;
  for (auto _ : state) pages = map->grid->PaginatePrint(600, page, &down);
  state.counters["rows"] = map->Rows();
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * map->Rows());
}

// One key into the editor open on a topic in the middle of the outline:
// the protected-change notice, the text written back with its undo step,
// the map's topic and the row.
void BM_OutlineViewTypedCharacter(benchmark::State& state) {
  OutlineViewBenchMap* map = MapOf(state);
  if (map == nullptr) return state.SkipWithError("the outline was not opened");
  const int row = map->grid->GetFixedRowCount() + map->Rows() / 2;
  map->grid->SetCurrentCell(row, COutlineView::kTopicsColumn, true, true, false, false);
  map->outline->SendMessage(WM_COMMAND, 32851, 0);
  CRichEditEx* editor = map->outline->GetTextEditor()->GetRichEdit();
  if (!map->outline->IsEditingText() || editor == nullptr) return state.SkipWithError("the row did not open");
  UiTestDriver& driver = map->window.Window().Driver();
  for (auto _ : state) {
    driver.TypeText(editor->GetSafeHwnd(), "x");
    driver.Pump();
  }
  map->grid->EndEdit();
}

void OutlineViewBenchSizes(benchmark::internal::Benchmark* bench) {
  for (int shape : {large_map::kDeepBranches, large_map::kFlatBranches})
    for (int count : {1000, 10000}) bench->Args({shape, count});
}

BENCHMARK(BM_OutlineViewFirstBuildRows)->Apply(OutlineViewBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineViewRebuildAfterOneTopic)->Apply(OutlineViewBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineViewUpdateRowTexts)->Apply(OutlineViewBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineViewPaginatePrint)->Apply(OutlineViewBenchSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineViewTypedCharacter)->Args({large_map::kDeepBranches, 10000})->Unit(benchmark::kMillisecond);

}  // namespace
