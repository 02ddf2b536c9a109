// The item through which a server document would show itself in a
// container; here a shell that draws on request and is never linked.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/framework/ole/COleDocItem.h"

class CDC;
class COleServerDoc;

class COleServerItem : public COleDocItem {
  DECLARE_DYNAMIC(COleServerItem)

 public:
  COleServerItem(COleServerDoc* serverDoc, BOOL autoDelete);

  COleServerDoc* GetServerDoc() const;
  // Draws the item's picture in the size it gives back.
  virtual BOOL OnDraw(CDC* dc, CSize& size) = 0;
  virtual BOOL OnGetExtent(DVASPECT aspect, CSize& size);
  virtual void OnUpdate(COleServerItem* sender, LPARAM hint, CObject* hintObject, DVASPECT aspect);
  // There is no container to tell.
  void NotifyChanged(DVASPECT) {}
  BOOL IsLinkedItem() const { return FALSE; }
  BOOL IsConnected() const { return FALSE; }
  const CString& GetItemName() const { return m_strItemName; }
  void SetItemName(LPCTSTR name) { m_strItemName = name; }

  CSize m_sizeExtent;

 protected:
  CString m_strItemName;
};
