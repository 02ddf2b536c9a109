// Template servers that only remember their template.
#include "platform/ui/framework/ole/COleTemplateServer.h"

// Stores what ConnectTemplate is given. The template is kept as a plain pointer and not deleted
// here; a second call replaces all three values.
IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)
IMPLEMENT_DYNAMIC(COleTemplateServer, COleObjectFactory)

void COleTemplateServer::ConnectTemplate(REFCLSID clsid, CDocTemplate* docTemplate, BOOL multiInstance) {
  m_clsid = clsid;
  m_pDocTemplate = docTemplate;
  m_bMultiInstance = multiInstance;
}

void COleTemplateServer::UpdateRegistry(OLE_APPTYPE, LPCTSTR*, LPCTSTR*) {}
