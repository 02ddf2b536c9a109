// Command lookup through the message map chain.
#include "platform/ui/CCmdTarget.h"

#include "platform/ui/Cursors.h"

// Routes commands, update requests and control notifications to handlers by walking the message
// maps from the object's own class towards its bases. The map defined here has no handlers and
// ends the chain, so an unclaimed id returns FALSE.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The null pfn stops the entry loop in OnCmdMsg.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  UINT message = WM_COMMAND;
  // The update code is compared whole. Other codes may carry a message in the high word:
  // 0x01110300 splits into WM_COMMAND and code 0x0300.
  if (nCode != CN_UPDATE_COMMAND_UI) {
    const UINT packed = static_cast<UINT>(nCode);
    if (HIWORD(packed) != 0) message = HIWORD(packed);
    nCode = static_cast<int>(LOWORD(packed));
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message || nID < e->nID || nID > e->nLastID) continue;
      // Notification codes are 16-bit quantities, negative ones included.
      const bool codeMatches = message == WM_NOTIFY
                                   ? static_cast<WORD>(e->nCode) == static_cast<WORD>(nCode)
                                   : e->nCode == static_cast<UINT>(nCode);
      if (!codeMatches) continue;
      if (handlerInfo) {
        handlerInfo->pTarget = this;
        return TRUE;
      }
      AFX_MSGCALL call{message, 0, 0, nID, extra, 0};
      // The first match ends the search even if its handler returns FALSE.
      return e->pfn(this, call);
    }
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() { AfxBeginWaitCursor(); }
void CCmdTarget::EndWaitCursor() { AfxEndWaitCursor(); }
void CCmdTarget::RestoreWaitCursor() { AfxRestoreWaitCursor(); }
