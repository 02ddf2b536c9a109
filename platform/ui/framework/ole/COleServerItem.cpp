// Server items: counted in their document, with nothing to notify.
#include "platform/ui/framework/ole/COleServerItem.h"

#include "platform/ui/framework/ole/COleServerDoc.h"

IMPLEMENT_DYNAMIC(COleServerItem, COleDocItem)

COleServerItem::COleServerItem(COleServerDoc* serverDoc, BOOL autoDelete) {
  m_bAutoDelete = autoDelete;
  if (serverDoc) serverDoc->AddItem(this);
}

COleServerDoc* COleServerItem::GetServerDoc() const { return static_cast<COleServerDoc*>(GetDocument()); }

BOOL COleServerItem::OnGetExtent(DVASPECT aspect, CSize& size) {
  if (aspect != DVASPECT_CONTENT || (m_sizeExtent.cx == 0 && m_sizeExtent.cy == 0)) return FALSE;
  size = m_sizeExtent;
  return TRUE;
}

void COleServerItem::OnUpdate(COleServerItem*, LPARAM, CObject*, DVASPECT) {}
