// Identifiers, aspects and application locks shared by the OLE document stand-ins.
#pragma once

#include "platform/base/WinTypes.h"
#include "storage/CClassId.h"

// Class identifiers are the storage engine's, so one type names a class
// in a compound file and in the framework.
using CLSID = CClassId;
using REFCLSID = const CClassId&;

enum DVASPECT : DWORD {
  DVASPECT_CONTENT = 1,
  DVASPECT_THUMBNAIL = 2,
  DVASPECT_ICON = 4,
  DVASPECT_DOCPRINT = 8,
};

// What a server tells a client item of its object.
enum OLE_NOTIFICATION {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_CHANGED_STATE = 4,
  OLE_CHANGED_ASPECT = 5,
};

// The verb that hides an active object, and the status bit of an object
// that is active whenever it is shown.
constexpr LONG OLEIVERB_HIDE = -3;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;

enum OLE_APPTYPE {
  OAT_INPLACE_SERVER = 0,
  OAT_SERVER = 1,
  OAT_CONTAINER = 2,
  OAT_DISPATCH_OBJECT = 3,
  OAT_DOC_OBJECT_SERVER = 4,
  OAT_DOC_OBJECT_CONTAINER = 5,
};

// The application lock that documents and objects take while they live.
void AfxOleLockApp();
void AfxOleUnlockApp();
// No lock is held.
BOOL AfxOleCanExitApp();
// There is no container on this platform, so the program is never started
// as an embedding or automation server.
inline BOOL AfxOleGetUserCtrl() { return TRUE; }
inline void AfxOleSetUserCtrl(BOOL) {}
