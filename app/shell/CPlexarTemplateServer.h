// The template server through which other programs would create embedded maps.
#pragma once

#include "platform/ui/framework/ole/COleTemplateServer.h"

// The program's own class identifier, under which the map template serves.
extern const CLSID kPlexarClassId;

class CPlexarTemplateServer : public COleTemplateServer {
  DECLARE_DYNAMIC(CPlexarTemplateServer)

 public:
  // A new, invisible and modified document of the map template; null while
  // an OLE drag is over a map view of the main frame, or when none could be
  // made.
  CCmdTarget* OnCreateObject() override;
  // The server's rows under HKEY_CLASSES_ROOT from the template's document
  // strings; nothing when the template has no registry file type id. A
  // failed write is not reported.
  void UpdateRegistry(OLE_APPTYPE appType = OAT_INPLACE_SERVER, LPCTSTR* registration = nullptr,
                      LPCTSTR* overwrite = nullptr) override;
  // Removes the rows UpdateRegistry writes.
  void UnregisterServer();
};
