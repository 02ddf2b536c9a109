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
#include <memory>
#include <vector>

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
struct PaintMap {
  explicit PaintMap(int count) : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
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
    theme = shape;

    std::vector<CMapObject*> level;
    for (int i = 0; i < kMainBranches && added < count; ++i) level.push_back(Add(theme));
    while (added < count) {
      std::vector<CMapObject*> next;
      for (CMapObject* parentTopic : level)
        for (int i = 0; i < 4 && added < count; ++i) next.push_back(Add(parentTopic));
      level = next;
    }
    moved = level.front();
    document->m_Drawing.GetUndoList()->Clear();
    for (int i = 0; i < root->GetMemberCount(); ++i) bounds.Union(bounds, root->GetMember(i)->m_ExtentRect);
  }
  ~PaintMap() {
    parent.DestroyWindow();
    document->SetMapOperations(nullptr);
    AfxSetResourceTables(nullptr);
  }

  CMapObject* Add(CMapObject* target) {
    ++added;
    return ops.AddTopic(target, 1);
  }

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

  UiTestDriver driver;
  branch_masters::BranchMasters masters;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations ops;
  CWnd parent;
  CPlexarView* view = nullptr;
  CGroupObject* root = nullptr;
  CMapObject* theme = nullptr;
  CMapObject* moved = nullptr;
  CDoubleRect bounds;
  int added = 0;
};

void BM_MapViewFullRepaint(benchmark::State& state) {
  PaintMap map(static_cast<int>(state.range(0)));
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

// One topic's old and new place (moved 50 units right) made dirty as an
// edit leaves them, then repainted in every view of the page.
void BM_MapViewPartialRepaint(benchmark::State& state) {
  PaintMap map(static_cast<int>(state.range(0)));
  map.ShowAt(true);
  CPageContext* context = map.view->GetPageContext();
  const CDoubleRect extent = map.moved->m_ExtentRect;
  for (auto _ : state) {
    context->SetOutputTargets(CDoubleRect(extent.left, extent.right + 50, extent.top, extent.bottom));
    map.view->RefreshPageViews();
  }
}
BENCHMARK(BM_MapViewPartialRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A line step is a tenth of the client height; down and up in turn so that
// the picture stays where it was.
void BM_MapViewScrollOneLine(benchmark::State& state) {
  PaintMap map(static_cast<int>(state.range(0)));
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
