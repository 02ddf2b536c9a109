// The document's container item: its policies over the framework's item.
#include "document/CVexaCntrItem.h"

#include "document/CPlexarDoc.h"
#include "objects/oleobject/COleObject.h"
#include "platform/base/CArchive.h"
#include "platform/ui/framework/CView.h"

// Adapts the framework's container item to this document, mostly by adding steps around the base
// class's own handling. Activation and deactivation go through the document, which knows the item
// active in a view and the map object that holds this one. Drawing and extent requests pass
// straight to the framework with the aspect cast to its type.
IMPLEMENT_SERIAL(CVexaCntrItem, COleClientItem, 0)

CVexaCntrItem::CVexaCntrItem(CPlexarDoc* document) : COleClientItem(document) {}

CPlexarDoc* CVexaCntrItem::GetPlexarDocument() const { return dynamic_cast<CPlexarDoc*>(GetDocument()); }

void CVexaCntrItem::Serialize(CArchive& ar) { COleClientItem::Serialize(ar); }

void CVexaCntrItem::OnChange(OLE_NOTIFICATION notification, DWORD param) {
  COleClientItem::OnChange(notification, param);
  if (COleDocument* document = GetDocument()) document->UpdateAllViews(nullptr);
}

void CVexaCntrItem::OnGetItemPosition(CRect& position) { position = m_Position; }

BOOL CVexaCntrItem::OnChangeItemPosition(const CRect& position) {
  return COleClientItem::OnChangeItemPosition(position) ? TRUE : FALSE;
}

void CVexaCntrItem::OnActivate() {
  if (COleDocument* document = GetDocument()) {
    // The lookup is per view, so an item active in another view stays open; the test against this
    // keeps a repeated activation from closing the item itself.
    COleClientItem* active = document->GetInPlaceActiveItem(m_pView);
    if (active != nullptr && active != this) active->Close();
  }
  COleClientItem::OnActivate();
}

BOOL CVexaCntrItem::CanActivate() {
  CPlexarDoc* document = GetPlexarDocument();
  if (document != nullptr && document->IsInPlaceActive()) return FALSE;
  return COleClientItem::CanActivate();
}

void CVexaCntrItem::OnDeactivateUI(BOOL undoable) {
  COleClientItem::OnDeactivateUI(undoable);
  // An inside-out object may keep its window showing after its user interface is gone, so it is
  // told to hide.
  if ((GetMiscStatus(GetDrawAspect()) & OLEMISC_INSIDEOUT) != 0) DoVerb(OLEIVERB_HIDE, nullptr);
  CPlexarDoc* document = GetPlexarDocument();
  COleObject* holder = document != nullptr ? document->FindOleObjectOfItem(this) : nullptr;
  // Leaving before BeginUndoStep means an item without a holder opens no undo step.
  if (holder == nullptr) return;
  document->BeginUndoStep();
  try {
    holder->ResetToItemSize();
  } catch (...) {
    // A failed resize cancels the step before the exception travels on, so no step stays open.
    document->CancelUndoStep();
    throw;
  }
  document->EndUndoStep();
}

BOOL CVexaCntrItem::DrawItem(CDC* dc, const RECT& rect, DWORD aspect) {
  return Draw(dc, &rect, static_cast<DVASPECT>(aspect));
}

BOOL CVexaCntrItem::GetItemExtent(SIZE* extent, DWORD aspect) {
  return GetExtent(extent, static_cast<DVASPECT>(aspect));
}

BOOL CVexaCntrItem::GetIconExtent(SIZE* extent) { return GetExtent(extent, DVASPECT_ICON); }
