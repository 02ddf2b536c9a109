// Benchmark: Undo and Redo of one step through the document, on a page of
// shapes shown by a map view so that the step replays inside one batch
// edit: a step that deleted 1k or 10k objects, and a step that set the
// line weight of 10k objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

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

}  // namespace
