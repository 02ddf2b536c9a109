// The base of every object that receives commands: its message map and the
// routing of commands and update requests through it.
#pragma once

#include <utility>

#include "platform/base/CObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/MessageMap.h"

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;

  // Looks nID up in the message map chain and calls its handler. nCode is
  // CN_COMMAND, CN_UPDATE_COMMAND_UI (extra is the CCmdUI*), or a control
  // notification code with WM_COMMAND or WM_NOTIFY in its high word. With
  // handlerInfo it only reports whether and where a handler exists.
  // Classes that route further (views to documents, frames to views)
  // override this and pass the command on.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

  // Wait cursor around long commands.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Calls an update handler and says whether routing stops here.
template <class Fn>
BOOL AfxDispatchUpdate(AFX_MSGCALL& call, Fn&& fn) {
  auto* ui = static_cast<CCmdUI*>(call.extra);
  fn(ui);
  const BOOL handled = !ui->m_bContinueRouting;
  ui->m_bContinueRouting = FALSE;
  return handled;
}
