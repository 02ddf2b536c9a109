// A map view for benchmarks: a 1280 x 800 view of a one-page document whose
// central theme carries count topics cloned from the real Branches masters,
// eight main branches, each level below them four to a parent.
#pragma once

#include <memory>
#include <vector>

#include "bench/BenchBoxes.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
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
  // With keepStep, the generation stays on the undo list as one step.
  explicit BenchMapView(int count, bool keepStep = false)
      : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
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

    // The map is generated in one step, not added topic by topic: an added
    // topic is centred among its siblings, so an add amid a full map pushes
    // about half of it aside, and building n topics by adds moves some
    // n * n / 5 topics (10k topics: several minutes).
    GenerateMap(view, MakeTree(count).get());
    theme = GeneratedTheme(root);
    std::vector<CMapObject*> level;
    for (int i = 0; theme != nullptr && i < theme->m_Children.GetSize(); ++i) level.push_back(theme->m_Children[i]);
    added = static_cast<int>(level.size());
    while (!level.empty()) {
      std::vector<CMapObject*> next;
      for (CMapObject* topic : level)
        for (int i = 0; i < topic->m_Children.GetSize(); ++i) next.push_back(topic->m_Children[i]);
      if (next.empty()) break;
      added += static_cast<int>(next.size());
      level = next;
    }
    moved = level.empty() ? nullptr : level.front();
    if (!keepStep) document->m_Drawing.GetUndoList()->Clear();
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

  // A tree of count topics from the real masters under a text-box theme:
  // eight main branches, each level below them four to a parent.
  static std::unique_ptr<CTopicTree> MakeTree(int count) {
    auto tree = std::make_unique<CTopicTree>(branch_masters::CloneMaster("TextBox").release());
    std::vector<CTopicTreeNode*> level;
    int made = 0;
    for (int i = 0; i < kMainBranches && made < count; ++i, ++made) {
      tree->GetRoot()->AddChild(branch_masters::CloneMaster("MainBranchCurved").release());
      level.push_back(tree->GetRoot()->GetChild(i));
    }
    while (made < count) {
      std::vector<CTopicTreeNode*> next;
      for (CTopicTreeNode* parentNode : level)
        for (int i = 0; i < 4 && made < count; ++i, ++made) {
          parentNode->AddChild(branch_masters::CloneMaster("SubBranchCurved").release());
          next.push_back(parentNode->GetChild(parentNode->GetSize() - 1));
        }
      level = next;
    }
    return tree;
  }

  // Generates the tree on the view's page; generating shows the whole map,
  // so the view then goes back to the zoom and scroll a new view starts at.
  static void GenerateMap(CPlexarView* view, CTopicTree* tree) {
    CMapPage* page = view->GetPageContext()->GetCurrentPage();
    view->SavePageViewState(page);
    view->GenerateMap(tree, 1);
    view->RestorePageViewState();
    view->ForgetPage(page);
  }

  // The generated central theme: the page's one topic that is no branch.
  static CMapObject* GeneratedTheme(CGroupObject* root) {
    for (int i = 0; i < root->GetMemberCount(); ++i) {
      CMapObject* member = root->GetMember(i);
      if (member != nullptr && !member->IsBranchTopic() && member->m_Children.GetSize() != 0) return member;
    }
    return nullptr;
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
