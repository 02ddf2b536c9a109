/*
 * Assembles three property pages into one sheet, owns them for the sheet's whole life and answers
 * help for the page in front. The Help button, a bare F1 and WM_HELP all end in OnSheetHelp, which
 * picks the context number from the active page. After construction the caller has to ask
 * IsIncomplete before running the sheet, since a failed allocation leaves it without pages.
 */
#include "dialogs/CTextSheet.h"

#include <new>

#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"

namespace {

// The high bit of GetKeyState is set while a key is down; one of Shift, Ctrl or Alt is enough.
bool TextSheetModifierHeld() {
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if ((::GetKeyState(key) & 0x8000) != 0) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTextSheet, CPropertySheet)
ON_COMMAND(IDHELP, OnSheetHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CTextSheet::CTextSheet(const CString& caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(static_cast<LPCTSTR>(caption), parent, firstPage) {
  m_psh.dwFlags |= PSH_HASHELP;
  try {
    m_pParagraphPage = new CParagraphPage;
    m_pTextBlockPage = new CTextBlockPage;
    m_pFontPage = new CFontPage;
  } catch (const std::bad_alloc&) {
    // Pages made before the failure keep their pointers for the destructor, and none has been
    // added to the sheet yet.
    return;
  }
  AddPage(m_pFontPage);
  AddPage(m_pParagraphPage);
  AddPage(m_pTextBlockPage);
}

CTextSheet::~CTextSheet() {
  // The window goes before the pages it shows.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pFontPage;
  delete m_pParagraphPage;
  delete m_pTextBlockPage;
}

BOOL CTextSheet::IsIncomplete() const {
  return m_pFontPage == nullptr || m_pParagraphPage == nullptr || m_pTextBlockPage == nullptr;
}

void CTextSheet::OnSheetHelp() {
  const CPropertyPage* active = GetActivePage();
  DWORD context = kFontHelpContext;
  if (active != nullptr && active == m_pParagraphPage) context = kParagraphHelpContext;
  if (active != nullptr && active == m_pTextBlockPage) context = kTextBlockHelpContext;
  SendHelpRequest(AfxGetMainWnd(), context);
}

BOOL CTextSheet::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !TextSheetModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnSheetHelp();
    // TRUE marks the key as handled, so it is not dispatched to the focused control as well.
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(msg);
}

LRESULT CTextSheet::OnHelpInfo(WPARAM, LPARAM) {
  if (TextSheetModifierHeld()) return Default();
  OnSheetHelp();
  return TRUE;
}
