// The map commands' operations that the view's own areas call, doing the
// least those callers need until the command code takes them over.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/ui/VirtualKeys.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnSelectNeighbourTopic(UINT id) {
  // While a text is edited in place the arrows belong to the editor.
  if (m_pEditedShape != nullptr) return;
  NavigateTopics(VK_LEFT + (id - ID_SELECT_LEFT_TOPIC));
}

void CPlexarView::NavigateTopics(UINT key) {
  if (m_pPageContext->GetDragMode() != 0 || m_pRootGroup == nullptr || m_pRootGroup->GetMemberCount() == 0) return;
  const bool backwards = key == VK_LEFT || key == VK_UP;
  const int count = m_pRootGroup->GetMemberCount();
  CMapObject* chosen = nullptr;
  if (m_selection.GetSize() == 0) {
    // The central theme first; else the first or last object that can be
    // selected.
    for (int n = 0; n < count && chosen == nullptr; ++n) {
      CMapObject* member = m_pRootGroup->GetMember(backwards ? count - 1 - n : n);
      if (member != nullptr && member->GetElementType() == 1) chosen = member;
    }
    for (int n = 0; n < count && chosen == nullptr; ++n) {
      CMapObject* member = m_pRootGroup->GetMember(backwards ? n : count - 1 - n);
      if (member != nullptr && member->IsHidden(3) == 0) chosen = member;
    }
    if (chosen == nullptr) return;
    AddToSelection(chosen, 1, 1);
  } else {
    CSelectionEntry* entry = m_selection[0];
    CMapObject* from = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    chosen = from->FindObjectInDirection(static_cast<int>(key));
    if (chosen == nullptr || chosen == from) return;
    if (from != entry->m_pObject && chosen->GetOwningGroup() == from->GetOwningGroup()) {
      SetSelectionFocus(entry->m_pObject, chosen);
    } else {
      ClearSelection(-1);
      AddToSelection(chosen, 1, 1);
    }
  }
  ScrollIntoView(chosen);
  InvalidateView();
}

void CPlexarView::UpdateTextNoteBar(CMapObject* object, int force) {
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  if (bar == nullptr || !bar->IsCreated()) return;
  if (force != 0) bar->ShowBar();
  if (CMapObject* topic = GetFirstSelectedTopic()) bar->SetNote(this, topic, topic->m_Description, FALSE);
}

// Until pictures can be taken apart, a metafile picture stays whole.
CGroupObject* CPlexarView::ConvertMetafileToObjects(CMapObject*) { return nullptr; }

// The main frame offers no page combo box yet: there is nothing to refill.
void CPlexarView::UpdatePageCombo() {}

namespace {

constexpr int kLinkToPage = 4;
constexpr int kFollowHyperlink = 5;
constexpr int kGoToPage = 9;

// Records action 68 and puts the object's double-click action back to its
// kind's default.
void ResetDoubleClickAction(CPlexarDoc& document, CMapObject& object) {
  const int action = object.m_DblClickAction;
  object.InitDblClickAction();
  const int reset = object.m_DblClickAction;
  object.m_DblClickAction = action;
  CUndoAction change(UndoDblClickAction, &object, std::make_unique<CDblClickUndoRecord>(reset, -1));
  document.ApplyUndoAction(&change, FALSE);
}

}  // namespace

void CPlexarView::ClearLinksToPage(int pageId, CMapObjectArray& objects) {
  CPlexarDoc& document = *GetDocument();
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr) continue;
    const CHyperlink* link = object->m_pHyperlink;
    if (link != nullptr && link->m_Kind == kLinkToPage && link->m_PageId == pageId) {
      CMapObject* owner = object->GetOwningGroup();
      if (owner != nullptr && owner->IsBranchTopic() && owner->m_DblClickAction == kFollowHyperlink)
        ResetDoubleClickAction(document, *owner);
      // The text stays; only what it led to goes.
      auto cleared = std::make_unique<CHyperlink>();
      cleared->m_Kind = -1;
      cleared->SetTarget(link->m_Target);
      cleared->m_LinkFlag = link->m_LinkFlag;
      cleared->m_PageId = -1;
      CUndoAction replace(UndoEditHyperlink, object, std::make_unique<CHyperlinkUndoRecord>(std::move(cleared)));
      document.ApplyUndoAction(&replace, FALSE);
      if (object->m_DblClickAction == kFollowHyperlink) ResetDoubleClickAction(document, *object);
    }
    if (object->m_DblClickAction == kGoToPage && object->GetActionTarget() == pageId)
      ResetDoubleClickAction(document, *object);
  }
}

// ---- Stood in for the context menu's commands ----

void CPlexarView::ApplyMapStyle(CMapStyle* style, int selectionOnly, int allPages) {
  if (style == nullptr) return;
  // Only the document's current style changes, as one undo step; the
  // topics take it with the map-style commands.
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(
      UndoMapStyle, nullptr, std::make_unique<CMapStyleUndoRecord>(std::make_unique<CMapStyle>(drawing.GetMapStyle()))));
  drawing.GetMapStyle().CopyFrom(*style);
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

IDocOutlineView* CPlexarView::OpenOutlineView(CMapObject* theme) { return nullptr; }
