// Benchmark: the map view's selection on pages of 1k and 10k topics (cloned
// from the real Branches masters), built outside the timing: Select All
// (every top-level object through AddToSelection), clearing that selection,
// and drawing the handles of 10k selected objects onto the window. Select
// All and the clearing should grow with the page, not with its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kMainBranches = 8;

// A map view of a one-page document whose central theme carries count
// topics: eight main branches, each level below them four to a parent.
struct SelectionMap {
  explicit SelectionMap(int count) : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
    AfxSetResourceTables(&TessivoResourceTables());
    document->m_bAutoDelete = FALSE;
    document->SetMapOperations(&ops);
    parent.CreateEx(0, nullptr, "Bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    CCreateContext create;
    create.m_pCurrentDoc = document.get();
    view = new CPlexarView;
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, AFX_IDW_PANE_FIRST,
                 &create);
    CPageContext* context = view->GetPageContext();
    docfakes::ReplacePages(document->m_Drawing, *context);
    CMapPage* page = document->m_Drawing.GetPage(0);
    root = static_cast<CGroupObject*>(page->GetRootGroup());
    view->m_pRootGroup = root;

    auto* shape = docfakes::AddMember(root, new CShapeObject);
    shape->SetPageContext(context);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 200, 100), true);
    shape_scene::SetPlain(shape->m_Cells.Width, 200);
    shape_scene::SetPlain(shape->m_Cells.Height, 100);
    shape->SetObjectId(page->NewObjectId());

    int added = 0;
    std::vector<CMapObject*> level;
    for (int i = 0; i < kMainBranches && added < count; ++i, ++added) level.push_back(ops.AddTopic(shape, 1));
    while (added < count) {
      std::vector<CMapObject*> next;
      for (CMapObject* topic : level)
        for (int i = 0; i < 4 && added < count; ++i, ++added) next.push_back(ops.AddTopic(topic, 1));
      level = next;
    }
    document->m_Drawing.GetUndoList()->Clear();
    view->ClearSelection(-1);
  }
  ~SelectionMap() {
    view->ClearSelection(-1);
    parent.DestroyWindow();
    document->SetMapOperations(nullptr);
    AfxSetResourceTables(nullptr);
  }

  void SelectAll() {
    for (int i = 0; i < root->GetMemberCount(); ++i) view->AddToSelection(root->GetMember(i), 1, 1);
  }

  UiTestDriver driver;
  branch_masters::BranchMasters masters;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations ops;
  CWnd parent;
  CPlexarView* view = nullptr;
  CGroupObject* root = nullptr;
};

void BM_MapViewSelectAll(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    map.SelectAll();
    state.PauseTiming();
    map.view->ClearSelection(-1);
    map.view->GetPageContext()->SetOutputTargets(CDoubleRect());
    state.ResumeTiming();
  }
  state.counters["selected"] = map.root->GetMemberCount();
}
BENCHMARK(BM_MapViewSelectAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MapViewClearSelection(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    map.SelectAll();
    state.ResumeTiming();
    map.view->ClearSelection(-1);
  }
}
BENCHMARK(BM_MapViewClearSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Beyond 25 selected objects each shows one dotted frame.
void BM_MapViewDrawSelection(benchmark::State& state) {
  SelectionMap map(static_cast<int>(state.range(0)));
  map.SelectAll();
  CPageContext* context = map.view->GetPageContext();
  CDC* dc = map.view->GetDC();
  auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
  for (auto _ : state) map.view->DrawSelection(dc, 0);
  if (device != nullptr) device->SetDC(nullptr);
  map.view->ReleaseDC(dc);
}
BENCHMARK(BM_MapViewDrawSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
