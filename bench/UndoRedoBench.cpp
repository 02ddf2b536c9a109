// Benchmark: Undo and Redo of one step through the document, on a page of
// shapes shown by a map view so that the step replays inside one batch
// edit: a step that deleted 1k or 10k objects, and a step that set the
// line weight of 10k objects. Also deleting a topic's whole sub-tree from
// a topic map of 1k and 10k topics, and its Undo.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchMapView.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/framework/CView.h"
#include "tests/support/SectionBuilders.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The least of a map view: it shows the page's root through the context.
class ShowingView : public CView, public IDocMapView {
 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override {}
  CMapObject* GetShownObject() override { return shown; }
  CPageContext* GetPageContext() override { return context; }
  int GetPageIndex() override { return 0; }
  ILayerBar* GetLayerBar() override { return nullptr; }
  void InvalidateView() override {}
  int RepaintDirtyRect() override { return 0; }
  void UpdateScrollBars() override {}
  void ApplyLoadedViewSettings() override {}
  void SetUpPage(int) override {}
  void GoToPage(int) override {}
  void GetViewState(CPendingViewState&) override {}
  CMapObject* shown = nullptr;
  CPageContext* context = nullptr;
};

// A document of one page of count rectangles in rows, shown by a view.
struct Map {
  explicit Map(int count) : document(std::make_unique<CPlexarDoc>()) {
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    while (drawing.GetPageCount() > 0) {
      CMapPage* page = drawing.GetPage(0);
      drawing.RemovePage(page);
      delete page;
    }
    auto* page = new CMapPage;
    root = new CGroupObject;
    page->SetRootGroup(root);
    drawing.AddPage(page);
    context.SetDrawing(&drawing);
    context.SetCurrentPage(page);
    root->SetPageContext(&context);
    for (int i = 0; i < count; ++i) {
      auto* shape = AddMember(*root, new CShapeObject);
      AddSection(*shape, 5);
      shape->m_Cells.OriginX.SetDouble(60.0 * (i % 100));
      shape->m_Cells.OriginY.SetDouble(40.0 * (i / 100));
      shape->SetObjectId(i + 1);
      shape->SetPageContext(&context);
    }
    page->SetHighestObjectId(count);
    root->RefreshGeometry();
    view.shown = root;
    view.context = &context;
    document->AddView(&view);
  }
  ~Map() { document->RemoveView(&view); }

  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  ShowingView view;
  CGroupObject* root = nullptr;
};

// Each iteration undoes the step and redoes it: two replays. The step is
// recorded as the Delete command records it: the objects taken out from
// the last, each action owning its object and the index it left.
void BM_UndoRedoDeletionStep(benchmark::State& state) {
  Map map(static_cast<int>(state.range(0)));
  map.document->BeginUndoStep();
  for (int index = map.root->GetMemberCount() - 1; index >= 0; --index) {
    CMapObject* shape = map.root->GetMember(index);
    map.root->RemoveMember(index);
    auto record = std::make_unique<CReinsertUndoRecord>();
    record->m_GroupHandle = map.root->GetHandle();
    record->m_Index = index;
    map.document->AddUndoAction(std::make_unique<CUndoAction>(UndoReinsertObject, shape, std::move(record)));
  }
  map.document->EndUndoStep();
  for (auto _ : state) {
    map.document->Undo();
    map.document->Redo();
  }
  state.counters["step_seconds"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoRedoDeletionStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The step as the Line dialog records it: one transient action per object,
// whose setter records the old weight.
void BM_UndoRedoLineWeightStep(benchmark::State& state) {
  Map map(static_cast<int>(state.range(0)));
  map.document->BeginUndoStep();
  for (int i = 0; i < map.root->GetMemberCount(); ++i) {
    CUndoAction change(UndoLineWeight, map.root->GetMember(i), 7);
    map.document->ApplyUndoAction(&change, FALSE);
  }
  map.document->EndUndoStep();
  for (auto _ : state) {
    map.document->Undo();
    map.document->Redo();
  }
  state.counters["step_seconds"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoRedoLineWeightStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first main branch and every topic below it (125 topics of a 1k map,
// 1,250 of a 10k one) selected and deleted as one step, then the step
// undone: the two are timed together, and apart in processor time, which
// other work on a busy machine does not stretch.
void BM_DeleteSubTreeAndUndo(benchmark::State& state) {
  bench_map::BenchMapView map(static_cast<int>(state.range(0)));
  std::vector<CMapObject*> subTree{map.theme->m_Children[0]};
  for (std::size_t i = 0; i < subTree.size(); ++i)
    for (int c = 0; c < subTree[i]->m_Children.GetSize(); ++c) subTree.push_back(subTree[i]->m_Children[c]);
  const int members = map.root->GetMemberCount();
  auto cpuSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  };
  double deleting = 0;
  double undoing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    map.view->ClearSelection(-1);
    for (CMapObject* topic : subTree) map.view->AddToSelection(topic, 1, 1);
    state.ResumeTiming();
    const double start = cpuSeconds();
    map.view->DeleteSelection(1, 0);
    const double deleted = cpuSeconds();
    map.document->Undo();
    const double undone = cpuSeconds();
    deleting += deleted - start;
    undoing += undone - deleted;
    if (map.root->GetMemberCount() != members) {
      state.SkipWithError("the Undo did not bring every topic back");
      break;
    }
  }
  const auto runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["topics"] = static_cast<double>(subTree.size());
  state.counters["delete_ms"] = 1000 * deleting / runs;
  state.counters["undo_ms"] = 1000 * undoing / runs;
}
BENCHMARK(BM_DeleteSubTreeAndUndo)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
