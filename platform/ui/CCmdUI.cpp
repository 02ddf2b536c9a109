// Recording and applying command interface state.
#include "platform/ui/CCmdUI.h"

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CWnd.h"

// Records a command's enabled, check and text state, and passes enabling and text on to m_pOther
// when that is a live window. DoUpdate collects the state by sending an update request through the
// target.
void CCmdUI::Enable(BOOL on) {
  m_enabled = on ? TRUE : FALSE;
  m_bEnableChanged = TRUE;
  if (m_pOther && ::IsWindow(m_pOther->m_hWnd)) m_pOther->EnableWindow(on);
}

void CCmdUI::SetCheck(int check) {
  m_check = check;
  m_radio = FALSE;
}

void CCmdUI::SetRadio(BOOL on) {
  m_check = on ? 1 : 0;
  m_radio = TRUE;
}

void CCmdUI::SetText(LPCTSTR text) {
  m_text = text ? text : "";
  m_textSet = TRUE;
  if (m_pOther && ::IsWindow(m_pOther->m_hWnd)) m_pOther->SetWindowText(m_text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  const BOOL answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // Only Enable sets m_bEnableChanged, so a handler that set just a check or text still gets this
  // fallback.
  if (disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr};
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return answered;
}
