// An item of an OLE document: the common base of client and server items.
#pragma once

#include "platform/base/CObject.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/framework/ole/OleTypes.h"

class COleDocument;

class COleDocItem : public CCmdTarget {
  DECLARE_DYNAMIC(COleDocItem)

 public:
  ~COleDocItem() override;

  COleDocument* GetDocument() const { return m_pDocument; }
  virtual BOOL IsBlank() const { return FALSE; }
  // Items taken out with their document's contents are deleted then.
  BOOL m_bAutoDelete = TRUE;

 protected:
  COleDocItem() = default;

 private:
  friend class COleDocument;
  COleDocument* m_pDocument = nullptr;
};
