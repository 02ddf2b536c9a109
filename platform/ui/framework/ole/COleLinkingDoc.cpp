// Linking documents without a running-object table.
#include "platform/ui/framework/ole/COleLinkingDoc.h"

// Keeps the document's path in m_strMoniker through open, save and close. The name is set before
// the base class loads and cleared if loading fails.
IMPLEMENT_DYNAMIC(COleLinkingDoc, COleDocument)

BOOL COleLinkingDoc::Register(COleObjectFactory*, LPCTSTR pathName) {
  m_strMoniker = pathName ? pathName : "";
  return FALSE;
}

void COleLinkingDoc::Revoke() { m_strMoniker.Empty(); }

BOOL COleLinkingDoc::OnOpenDocument(LPCTSTR pathName) {
  Revoke();
  Register(nullptr, pathName);
  if (!COleDocument::OnOpenDocument(pathName)) {
    Revoke();
    return FALSE;
  }
  return TRUE;
}

BOOL COleLinkingDoc::OnSaveDocument(LPCTSTR pathName) {
  if (!COleDocument::OnSaveDocument(pathName)) return FALSE;
  // The name changes only after a successful save; a null path or one differing only in letter
  // case keeps it.
  if (pathName && m_strMoniker.CompareNoCase(pathName) != 0) {
    Revoke();
    Register(nullptr, pathName);
  }
  return TRUE;
}

void COleLinkingDoc::OnCloseDocument() {
  Revoke();
  COleDocument::OnCloseDocument();
}
