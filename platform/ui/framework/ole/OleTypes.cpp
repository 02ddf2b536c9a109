// The application lock count of the OLE stand-ins.
#include "platform/ui/framework/ole/OleTypes.h"

namespace {
long g_lockCount = 0;
}

void AfxOleLockApp() { ++g_lockCount; }

void AfxOleUnlockApp() {
  if (g_lockCount > 0) --g_lockCount;
}

BOOL AfxOleCanExitApp() { return g_lockCount == 0; }
