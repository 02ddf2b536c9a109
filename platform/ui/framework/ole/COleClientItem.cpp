// Client items as counted shells: with no server there is nothing to run.
#include "platform/ui/framework/ole/COleClientItem.h"

#include "platform/base/CArchive.h"
#include "platform/ui/framework/ole/COleDocument.h"

IMPLEMENT_DYNAMIC(COleClientItem, COleDocItem)

COleClientItem::COleClientItem(COleDocument* container) {
  AfxOleLockApp();
  if (container) {
    container->AddItem(this);
    m_dwItemNumber = container->GetNewItemNumber();
  }
}

COleClientItem::~COleClientItem() { AfxOleUnlockApp(); }

BOOL COleClientItem::CanCreateFromData(const COleDataObject*) { return FALSE; }

BOOL COleClientItem::CreateFromData(COleDataObject*) { return FALSE; }

BOOL COleClientItem::CreateStaticFromData(COleDataObject*) { return FALSE; }

BOOL COleClientItem::DoVerb(LONG, CWnd*) { return FALSE; }

BOOL COleClientItem::GetExtent(LPSIZE, DVASPECT) { return FALSE; }

BOOL COleClientItem::Draw(CDC*, LPCRECT, DVASPECT) { return FALSE; }

void COleClientItem::Close() {
  if (m_nItemState != emptyState) m_nItemState = loadedState;
}

void COleClientItem::Release() { m_nItemState = emptyState; }

CString COleClientItem::GetStorageName() const {
  CString name;
  name.Format("Embedding %lu", static_cast<unsigned long>(m_dwItemNumber));
  return name;
}

void COleClientItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwItemNumber << static_cast<DWORD>(m_nDrawAspect);
    return;
  }
  DWORD aspect = 0;
  ar >> m_dwItemNumber >> aspect;
  switch (aspect) {
    case DVASPECT_CONTENT:
    case DVASPECT_THUMBNAIL:
    case DVASPECT_ICON:
    case DVASPECT_DOCPRINT:
      m_nDrawAspect = static_cast<DVASPECT>(aspect);
      break;
    default:
      AfxThrowArchiveException(CArchiveException::badIndex);
  }
  // Numbers handed out later must not reuse a stored item's sub-storage.
  if (COleDocument* doc = GetDocument()) doc->NoteItemNumber(m_dwItemNumber);
  m_nItemState = loadedState;
}
