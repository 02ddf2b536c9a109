// Sort Branches, Auto Numeration and the arrow-key commands that move the
// selection from topic to topic; and the answers the structure operations
// get from the map commands (the Sort Branches dialog, ending the active
// view's edit).
#include <memory>
#include <new>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "dialogs/CSortBranchesDialog.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "view/commands/CMapCommandHost.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kSortAndNumberingCentralTheme = 1;
// The key data of the arrow keys passed on to the in-place editor: repeat
// count 1, scan code 83.
constexpr LPARAM kArrowKeyData = 0x530001;

}  // namespace

// ---- the structure operations' host ----

void CMapCommandHost::EndActiveTextEdit(CPlexarDoc* document) {
  if (document == nullptr) return;
  if (IDocMapView* view = document->GetActiveMapView()) view->EndTextEdit(TRUE, TRUE);
}

IMapCommandHost::SortDialogResult CMapCommandHost::RunSortBranchesDialog(CSortOptions& options) {
  std::unique_ptr<CSortBranchesDialog> dialog;
  try {
    dialog = std::make_unique<CSortBranchesDialog>(nullptr);
  } catch (const std::bad_alloc&) {
    return SortDialogNotCreated;
  }
  dialog->m_Options = options;
  const INT_PTR answer = dialog->DoModal();
  if (answer == -1) return SortDialogNotCreated;
  if (answer != IDOK) return SortDialogCancelled;
  options = dialog->m_Options;
  return SortDialogAccepted;
}

CMapObject* CMapCommandHost::GetActiveOutlineRoot(CPlexarDoc* document) {
  IDocOutlineView* outline = document != nullptr ? document->GetActiveOutlineView() : nullptr;
  return outline != nullptr ? outline->GetCurrentObject() : nullptr;
}

// ---- Sort Branches and Auto Numeration ----

void CPlexarView::OnSortBranches() {
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr) return;
  operations->SetPageContext(m_pPageContext);
  if (operations->SortBranches() != 0) OnViewWholeMap();
}

void CPlexarView::OnAutoNumeration() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  CMapOperations* operations = GetMapOperations();
  if (document == nullptr || operations == nullptr || m_pRootGroup == nullptr) return;
  operations->SetPageContext(m_pPageContext);
  CMapObject* root = m_pRootGroup;
  if (!operations->BeginOperation(&root, 1, true)) return;
  if (document->m_Drawing.IsAutoNumbering())
    operations->RemoveAutoNumbering(1);
  else
    operations->UpdateAutoNumbering(1);
  operations->EndOperation(1, 1, 0);
}

void CPlexarView::OnUpdateAutoNumeration(CCmdUI* cmdUI) {
  CPlexarDoc* document = GetDocument();
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(document != nullptr && document->m_Drawing.IsAutoNumbering() ? 1 : 0);
}

// ---- the arrow keys ----

void CPlexarView::OnSelectNeighbourTopic(UINT id) {
  const UINT key = VK_LEFT + (id - ID_SELECT_LEFT_TOPIC);
  // While a text is edited in place the arrows move its caret.
  if (m_pEditedShape != nullptr) {
    if (m_pTextEditor != nullptr) m_pTextEditor->SendMessage(WM_KEYDOWN, key, kArrowKeyData);
    return;
  }
  // The keys are taken before the keyboard handler sees them: selected
  // points, and a nudge under way, keep moving there.
  bool pointsSelected = false;
  for (int i = 0; i < m_selection.GetSize() && !pointsSelected; ++i) pointsSelected = m_selection[i]->m_nPointKind != -1;
  if (pointsSelected || m_nNudgeState != 0) {
    NudgeSelection(key, 1, 0);
    return;
  }
  NavigateTopics(key);
}

void CPlexarView::NavigateTopics(UINT key) {
  if (m_pPageContext->GetDragMode() != 0 || m_pRootGroup == nullptr || m_pRootGroup->GetMemberCount() == 0) return;
  CMapObject* chosen = nullptr;
  if (CSelectionEntry* entry = m_selection.GetEntry(0)) {
    CMapObject* selected = entry->m_pObject;
    CMapObject* focus = GetSelectionFocus(selected);
    // A member picked inside a group moves the focus within that group.
    const bool insideGroup = focus != nullptr && focus != selected;
    CMapObject* from = insideGroup ? focus : selected;
    chosen = from->FindObjectInDirection(static_cast<int>(key));
    if (chosen == nullptr || chosen == from) return;
    if (insideGroup) {
      InvalidateHandles(from);
      InvalidateHandles(chosen);
      CMapObject* top = from;
      while (top->GetOwningGroup() != nullptr && top->GetOwningGroup() != m_pRootGroup) top = top->GetOwningGroup();
      SetSelectionFocus(top, chosen);
    } else {
      ClearSelection(-1);
      AddToSelection(chosen, 1, 1);
    }
  } else {
    // Left and Up take the last central theme, Right and Down the first;
    // without one, the selectable object after the last or before the
    // first, wrapping.
    const bool backwards = key == VK_LEFT || key == VK_UP;
    const int count = m_pRootGroup->GetMemberCount();
    for (int n = 0; n < count && chosen == nullptr; ++n) {
      CMapObject* member = m_pRootGroup->GetMember(backwards ? count - 1 - n : n);
      if (member != nullptr && member->GetElementType() == kSortAndNumberingCentralTheme) chosen = member;
    }
    if (chosen == nullptr)
      chosen = backwards ? m_pRootGroup->FindNextSelectable(count - 1) : m_pRootGroup->FindPrevSelectable(0);
    if (chosen == nullptr) return;
    AddToSelection(chosen, 1, 1);
  }
  ScrollIntoView(chosen);
  InvalidateView();
}
