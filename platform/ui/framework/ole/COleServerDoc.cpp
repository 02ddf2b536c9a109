// Server documents on a platform without containers.
#include "platform/ui/framework/ole/COleServerDoc.h"

#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/ole/COleServerItem.h"

// Caches the embedded item and passes updates on to the items and show requests on to the first
// view's frame. COleServerItem's destructor calls ItemGone, which clears m_pEmbeddedItem so that
// the pointer does not outlive its item.
IMPLEMENT_DYNAMIC(COleServerDoc, COleLinkingDoc)

COleServerItem* COleServerDoc::GetEmbeddedItem() {
  // A null answer is not remembered: OnGetEmbeddedItem is asked again on the next call.
  if (m_pEmbeddedItem == nullptr) m_pEmbeddedItem = OnGetEmbeddedItem();
  return m_pEmbeddedItem;
}

void COleServerDoc::ItemGone(COleServerItem* item) {
  if (m_pEmbeddedItem == item) m_pEmbeddedItem = nullptr;
}

COleServerItem* COleServerDoc::OnGetEmbeddedItem() { return nullptr; }

// With a null sender no item is skipped.
void COleServerDoc::UpdateAllItems(COleServerItem* sender, LPARAM hint, CObject* hintObject, DVASPECT aspect) {
  POSITION position = GetStartPosition();
  while (COleServerItem* item = GetNextServerItem(position))
    if (item != sender) item->OnUpdate(sender, hint, hintObject, aspect);
}

void COleServerDoc::OnShowDocument(BOOL show) {
  if (!show) return;
  POSITION position = GetFirstViewPosition();
  if (CView* view = GetNextView(position))
    if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
}

BOOL COleServerDoc::ActivateInPlace() { return FALSE; }

BOOL COleServerDoc::OnUpdateDocument() { return FALSE; }

BOOL COleServerDoc::SaveModified() { return COleLinkingDoc::SaveModified(); }
