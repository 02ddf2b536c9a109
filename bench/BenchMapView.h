// A map view for benchmarks: a 1280 x 800 view of a one-page document whose
// central theme carries count topics cloned from the real Branches masters,
// eight main branches, each level below them four to a parent.
#pragma once

#include <memory>
#include <vector>

#include "bench/BenchBoxes.h"
#include "bench/BenchTheme.h"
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
#include "view/mapview/CPlexarView.h"

namespace bench_map {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kMainBranches = 8;

struct BenchMapView {
  explicit BenchMapView(int count) : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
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

    theme = AddBenchTheme(root, context, page);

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
  ~BenchMapView() {
    parent.DestroyWindow();
    document->SetMapOperations(nullptr);
    AfxSetResourceTables(nullptr);
  }

  // Selects up to count leaves of the topic tree, the last added first, so
  // that no selected topic holds another.
  void SelectLeafTopics(int count) {
    view->ClearSelection(-1);
    for (int i = root->GetMemberCount() - 1, taken = 0; i >= 0 && taken < count; --i) {
      CMapObject* member = root->GetMember(i);
      if (member == nullptr || !member->IsBranchTopic() || member->m_Children.GetSize() != 0) continue;
      view->AddToSelection(member, 1, 1);
      ++taken;
    }
  }

  // Adds count plain 40 x 20 boxes in rows of 100 and makes them the
  // selection.
  void AddSelectedBoxes(int count) {
    CPageContext* context = view->GetPageContext();
    view->ClearSelection(-1);
    for (int i = 0; i < count; ++i) {
      view->AddToSelection(AddBenchBox(root, context, i), 1, 1);
    }
  }

  CMapObject* Add(CMapObject* target) {
    ++added;
    return ops.AddTopic(target, 1);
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

}  // namespace bench_map
