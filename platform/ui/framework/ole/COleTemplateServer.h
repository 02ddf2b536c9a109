// The factory through which other programs would create documents of a
// template. Without OLE peers it registers nothing and creates nothing.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/framework/ole/OleTypes.h"

class CDocTemplate;

class COleObjectFactory : public CCmdTarget {
  DECLARE_DYNAMIC(COleObjectFactory)

 public:
  COleObjectFactory() = default;
  // FALSE: there is no class registry to enter.
  BOOL Register() { return FALSE; }
  void Revoke() {}
  BOOL IsRegistered() const { return FALSE; }
  REFCLSID GetClassID() const { return m_clsid; }
  static BOOL RegisterAll() { return FALSE; }
  static void RevokeAll() {}
  // Called when a peer asks for a new object; never, here.
  virtual CCmdTarget* OnCreateObject() { return nullptr; }

 protected:
  CLSID m_clsid;
};

class COleTemplateServer : public COleObjectFactory {
  DECLARE_DYNAMIC(COleTemplateServer)

 public:
  void ConnectTemplate(REFCLSID clsid, CDocTemplate* docTemplate, BOOL multiInstance);
  // Writes nothing: shell registration is the application's own step.
  virtual void UpdateRegistry(OLE_APPTYPE appType = OAT_INPLACE_SERVER, LPCTSTR* registration = nullptr,
                              LPCTSTR* overwrite = nullptr);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  CCmdTarget* OnCreateObject() override { return nullptr; }

 protected:
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bMultiInstance = FALSE;
};
