// The map view's Arrange Map and Branch Ordering commands: the drawing's
// arrangement mode and branch order changed as one named step, the central
// themes laid out again behind a progress window, the menu checks and the
// images of the drop-down buttons; and the topic tree of a whole map that
// the layouts work on.
#include <memory>
#include <new>
#include <vector>

#include "app/controls/CToolBarEasy.h"
#include "app/controls/PlexarApplication.h"
#include "core/CBatchPointerSet.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CScaledProgress.h"
#include "mapstructure/CTopicTree.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IProgressStepper.h"
#include "platform/ui/CCmdUI.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kCentralTheme = 1;
constexpr int kArrangeModes = 5;
constexpr int kBranchOrders = 6;
constexpr UINT kFirstArrangeMenu = 33387;
constexpr UINT kFirstArrangeList = 33295;
constexpr UINT kFirstOrderMenu = 35244;
constexpr UINT kFirstOrderList = 35238;
// The arrange button's strip shows Right before Left.
constexpr int kArrangeImages[kArrangeModes] = {0, 2, 1, 3, 4};

// Counts the steps of a layout on their way to the progress window.
class CStepCounter final : public IProgressStepper {
 public:
  CStepCounter(IProgressStepper* window, int& steps) : m_pWindow(window), m_Steps(steps) {}
  void StepIt() override {
    ++m_Steps;
    if (m_pWindow != nullptr) m_pWindow->StepIt();
  }

 private:
  IProgressStepper* m_pWindow;
  int& m_Steps;
};

// A drop-down button shows the list command and image of the value, unless
// it carries that command already.
void ShowChoiceOnButton(CCmdUI* cmdUI, UINT listCommand, int image) {
  cmdUI->Enable(TRUE);
  if (cmdUI->m_nID == listCommand) return;
  IPlexarApplication* application = GetPlexarApplication();
  CToolBarEasy* bar = application != nullptr ? application->GetMapToolBar() : nullptr;
  if (bar == nullptr) return;
  bar->SetDropDownImage(listCommand, static_cast<int>(cmdUI->m_nIndex), image);
}

// The value of a command of a menu range or of its list range.
int ValueOfCommand(UINT id, UINT firstMenu, UINT firstList) {
  return static_cast<int>(id >= firstMenu ? id - firstMenu : id - firstList);
}

// The topics reachable from root, root among them: the nodes of its topic
// tree, counted without building one. Building the tree sorts every
// topic's children into display order; the layout sorts them again, from
// the same places, before it reads them, and a second stable sort of an
// ordered list changes nothing, except where a central theme lists a side
// reversed: topics level by the branch end stay in the order the first
// sort left them. So a theme's children are sorted here as the tree would.
int CountLayoutTopics(CMapObject* root) {
  CBatchPointerSet<const CMapObject> seen;
  seen.Insert(root);
  std::vector<CMapObject*> pending{root};
  int count = 1;
  while (!pending.empty()) {
    CMapObject* topic = pending.back();
    pending.pop_back();
    const CMapObjectArray& children =
        topic->GetElementType() == kCentralTheme ? topic->ArrangeChildren(true) : topic->m_Children;
    for (int i = 0; i < children.GetSize(); ++i) {
      CMapObject* child = children[i];
      if (child == nullptr || !seen.Insert(child)) continue;
      ++count;
      pending.push_back(child);
    }
  }
  return count;
}

}  // namespace

CMapOperations* CPlexarView::GetMapOperations() {
  return m_pMapOperations != nullptr ? m_pMapOperations : CMapOperations::Of(GetDocument());
}

int CPlexarView::GetShownArrangeMode() {
  CPlexarDoc* document = GetDocument();
  const int mode = document != nullptr ? document->m_Drawing.GetArrangementMode() : 0;
  return mode >= 0 && mode < kArrangeModes ? mode : 0;
}

int CPlexarView::GetShownBranchOrder() {
  CPlexarDoc* document = GetDocument();
  const int order = document != nullptr ? document->m_Drawing.GetMainTopicOrder() : 0;
  return order >= 0 && order < kBranchOrders ? order : 0;
}

CTopicTree* CPlexarView::BuildTopicTreeOf(CMapObject* object) { return CMapOperations::BuildTopicTree(object); }

void CPlexarView::ArrangeTopicTree(CTopicTree* tree, int& steps, IProgressStepper* progress, BYTE reorder) {
  CTopicTreeNode* root = tree != nullptr ? tree->GetRoot() : nullptr;
  if (root == nullptr || root->GetSize() == 0) return;
  ArrangeFromTheme(static_cast<CMapObject*>(root->GetPayload()), steps, progress, reorder);
}

void CPlexarView::ArrangeFromTheme(CMapObject* theme, int& steps, IProgressStepper* progress, BYTE reorder) {
  CMapOperations* operations = GetMapOperations();
  CPlexarDoc* document = GetDocument();
  if (theme == nullptr || operations == nullptr || document == nullptr) return;
  operations->SetPageContext(m_pPageContext);
  CStepCounter counter(progress, steps);
  switch (document->m_Drawing.GetArrangementMode()) {
    case 1: operations->ArrangeLeft(theme, &counter, reorder, nullptr, 1); break;
    case 2: operations->ArrangeRight(theme, &counter, reorder, nullptr, 1); break;
    case 3: operations->ArrangeTop(theme, &counter, reorder, nullptr, 1); break;
    case 4: operations->ArrangeBottom(theme, &counter, reorder, nullptr, 1); break;
    default: operations->ArrangeRadial(theme, &counter, reorder, nullptr, 1); break;
  }
}

namespace {

// The central themes a command lays out: the selected ones in selection
// order, else every one of the page's top-level objects in drawing order.
std::vector<CMapObject*> ThemesToLayOut(const CSelectionList& selection, CGroupObject* root) {
  std::vector<CMapObject*> themes;
  for (int i = 0; i < selection.GetSize(); ++i) {
    CMapObject* object = selection[i]->m_pObject;
    if (object != nullptr && object->GetElementType() == kCentralTheme) themes.push_back(object);
  }
  if (!themes.empty() || root == nullptr) return themes;
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member != nullptr && member->GetElementType() == kCentralTheme) themes.push_back(member);
  }
  return themes;
}

}  // namespace

void CPlexarView::ArrangeMap(int mode) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  if (CMapOperations* operations = GetMapOperations()) operations->SetPageContext(m_pPageContext);
  document->BeginUndoStep();
  m_pPageContext->SetArrangeMode(mode);
  const std::vector<CMapObject*> themes = ThemesToLayOut(m_selection, m_pRootGroup);
  if (themes.empty()) {
    // The new mode stays, as a step of its own.
    document->EndUndoStep();
    return;
  }
  SetFocus();
  const CString text = LoadText(IDS_ARRANGE_MAP) + "...";
  for (CMapObject* theme : themes) {
    // The layout starts from the root of the map the theme belongs to.
    CMapObject* root = theme->GetRoot();
    if (root == nullptr) continue;
    const int nodes = CountLayoutTopics(root);
    if (nodes <= 1) continue;
    // The window lives for this theme's layout only.
    const std::unique_ptr<IProgressStepper> window = OpenProgressWindow(GetSafeHwnd());
    std::unique_ptr<CScaledProgress> progress;
    if (window != nullptr) {
      progress = std::make_unique<CScaledProgress>(window.get(), nodes - 1);
      progress->SetText(text);
    }
    int steps = 0;
    ArrangeFromTheme(root, steps, progress.get(), 1);
  }
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_ARRANGE_MAP));
  document->EndUndoStep();
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(FALSE, FALSE);
  OnViewWholeMap();
}

void CPlexarView::SetBranchOrdering(int order) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  if (CMapOperations* operations = GetMapOperations()) operations->SetPageContext(m_pPageContext);
  document->BeginUndoStep();
  m_pPageContext->SetMainTopicOrder(order);
  if (ThemesToLayOut(m_selection, m_pRootGroup).empty()) {
    document->EndUndoStep();
    return;
  }
  SetFocus();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_ORDER_BRANCHES));
  document->EndUndoStep();
  // Nothing is laid out here: the page's pending layout and the numbering
  // take the new order.
  m_pPageContext->SetPendingLayout(m_pRootGroup);
  if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(FALSE, TRUE);
  OnViewWholeMap();
}

void CPlexarView::OnArrangeMap(UINT id) { ArrangeMap(ValueOfCommand(id, kFirstArrangeMenu, kFirstArrangeList)); }

void CPlexarView::OnBranchOrdering(UINT id) {
  SetBranchOrdering(ValueOfCommand(id, kFirstOrderMenu, kFirstOrderList));
}

void CPlexarView::OnUpdateArrangeMap(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(ValueOfCommand(cmdUI->m_nID, kFirstArrangeMenu, kFirstArrangeList) == GetShownArrangeMode() ? 1 : 0);
}

void CPlexarView::OnUpdateBranchOrdering(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(ValueOfCommand(cmdUI->m_nID, kFirstOrderMenu, kFirstOrderList) == GetShownBranchOrder() ? 1 : 0);
}

void CPlexarView::OnUpdateArrangeButton(CCmdUI* cmdUI) {
  const int mode = GetShownArrangeMode();
  ShowChoiceOnButton(cmdUI, kFirstArrangeList + static_cast<UINT>(mode), kArrangeImages[mode]);
}

void CPlexarView::OnUpdateOrderingButton(CCmdUI* cmdUI) {
  const int order = GetShownBranchOrder();
  ShowChoiceOnButton(cmdUI, kFirstOrderList + static_cast<UINT>(order), order);
}
