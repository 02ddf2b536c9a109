/*
 * Turns F1 and help commands into one request that carries the dialog's help context to the main
 * window. A plain F1 is caught before normal key handling, while WM_HELP messages take a second
 * route; both end in OnHelp.
 */
#include "dialogs/CContextHelpDialog.h"

#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"

namespace {

bool ContextHelpKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool ContextHelpModifierHeld() {
  return ContextHelpKeyHeld(VK_SHIFT) || ContextHelpKeyHeld(VK_CONTROL) || ContextHelpKeyHeld(VK_MENU);
}

}  // namespace

BEGIN_MESSAGE_MAP(CContextHelpDialog, CItemDialog)
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

void CContextHelpDialog::OnHelp() { SendHelpRequest(AfxGetMainWnd(), m_helpContext); }

BOOL CContextHelpDialog::PreTranslateMessage(MSG* msg) {
  // IsChild makes F1 count when the focus is in a control of the dialog; a key meant for another
  // window goes on to the base class.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !ContextHelpModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnHelp();
    return TRUE;
  }
  return CItemDialog::PreTranslateMessage(msg);
}

LRESULT CContextHelpDialog::OnHelpInfo(WPARAM, LPARAM) {
  if (ContextHelpModifierHeld()) return Default();
  OnHelp();
  return TRUE;
}
