// Items leave their document's list when they are destroyed.
#include "platform/ui/framework/ole/COleDocItem.h"

#include "platform/ui/framework/ole/COleDocument.h"

IMPLEMENT_DYNAMIC(COleDocItem, CCmdTarget)

COleDocItem::~COleDocItem() {
  if (m_pDocument) m_pDocument->RemoveItem(this);
}
