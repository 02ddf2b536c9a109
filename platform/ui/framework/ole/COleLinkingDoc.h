// A compound-file document that would be reachable by links through the
// running-object table; there is no such table here, so registration only
// remembers the name.
#pragma once

#include "platform/ui/framework/ole/COleDocument.h"

class COleObjectFactory;

class COleLinkingDoc : public COleDocument {
  DECLARE_DYNAMIC(COleLinkingDoc)

 public:
  // FALSE: nothing is registered, though the name is kept for Revoke.
  BOOL Register(COleObjectFactory* factory, LPCTSTR pathName);
  void Revoke();
  BOOL IsRegistered() const { return FALSE; }
  const CString& GetRegisteredName() const { return m_strMoniker; }

  // Withdraws the registration and registers again under the path before
  // the compound file is opened.
  BOOL OnOpenDocument(LPCTSTR pathName) override;
  BOOL OnSaveDocument(LPCTSTR pathName) override;
  void OnCloseDocument() override;

 protected:
  CString m_strMoniker;
};
