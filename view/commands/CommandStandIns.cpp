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
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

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

IDocOutlineView* CPlexarView::OpenOutlineView(CMapObject* theme) { return nullptr; }
