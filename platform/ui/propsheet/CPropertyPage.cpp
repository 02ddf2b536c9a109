// Property page creation from its template and the page side of the
// sheet's notifications.
#include "platform/ui/propsheet/CPropertyPage.h"

#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"

// Builds a property sheet page from a dialog template and answers the sheet's notifications. The
// constructor records the template and an optional title, and CreatePage later makes the child
// window from an adjusted copy of the template. From then on the sheet, which is the page's parent
// window, drives it through OnNotify, which calls the matching virtual handler and turns its
// answer into the result code. In the other direction the page reports changes and queries by
// sending messages to that parent.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) { Construct(templateId, captionId); }

void CPropertyPage::Construct(UINT templateId, UINT captionId) {
  m_nIDTemplate = templateId;
  m_nIDHelp = templateId;
  m_lpszTemplateName = nullptr;
  m_psp.pszTemplate = MAKEINTRESOURCE(templateId);
  // Without a caption id, or if the string fails to load, the flag stays unset and GetCaption uses
  // the template's caption.
  if (captionId && m_strCaption.LoadString(captionId)) {
    m_psp.dwFlags |= PSP_USETITLE;
    // Points into m_strCaption, so changing that string later means setting this pointer again.
    m_psp.pszTitle = m_strCaption.c_str();
  }
}

const ResourceDialog* CPropertyPage::GetPageTemplate() const { return AfxFindResourceDialog(m_nIDTemplate); }

CString CPropertyPage::GetCaption() const {
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return CString(m_psp.pszTitle);
  const ResourceDialog* t = GetPageTemplate();
  return CString(t && t->caption ? t->caption : "");
}

BOOL CPropertyPage::CreatePage(CWnd* sheet) {
  const ResourceDialog* source = GetPageTemplate();
  if (!source || !sheet) return FALSE;
  // A page is a control-parent child of the sheet whatever frame its
  // template was drawn with.
  ResourceDialog page = *source;
  // Removing WS_VISIBLE creates the page hidden, whatever the template says; styles not listed
  // here are kept.
  page.style = (page.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER |
                               WS_VISIBLE | WS_DISABLED)) |
               WS_CHILD | DS_CONTROL;
  page.exStyle |= WS_EX_CONTROLPARENT;
  page.x = 0;
  page.y = 0;
  // Only the copy loses its caption; GetCaption reads the template itself and still finds it.
  page.caption = "";
  return CreateIndirect(&page, sheet);
}

void CPropertyPage::SetModified(BOOL changed) {
  // The flag is kept even before the window exists, but then no message reaches the sheet.
  m_modified = changed != FALSE;
  HWND sheet = ::IsWindow(m_hWnd) ? ::GetParent(m_hWnd) : nullptr;
  if (sheet) ::SendMessage(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  HWND sheet = ::IsWindow(m_hWnd) ? ::GetParent(m_hWnd) : nullptr;
  // Without a window or parent the answer is 0, the same as a sheet's own 0.
  return sheet ? ::SendMessage(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

void CPropertyPage::CancelToClose() {
  if (HWND sheet = ::IsWindow(m_hWnd) ? ::GetParent(m_hWnd) : nullptr) ::SendMessage(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Fetches the control values into the members; if that fails, the page refuses to lose the
// activation.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  // Applying goes through OnOK, so an override of OnOK runs on every apply that reaches this
  // default.
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
// Clears only the page's own flag; no PSM_UNCHANGED is sent.
void CPropertyPage::OnOK() { m_modified = false; }
void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG* msg) {
  // Enter, Escape and Ctrl+Tab belong to the sheet's buttons and tabs,
  // not to the page's own dialog keys.
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
    const auto key = static_cast<UINT>(msg->wParam);
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // WM_KEYDOWN carries virtual keys and WM_CHAR carries characters, so each needs its own test.
    // Ctrl+Page Up and Ctrl+Page Down are left to the sheet as well.
    const bool sheetKey = msg->message == WM_KEYDOWN
                              ? key == VK_RETURN || key == VK_ESCAPE || (control && (key == VK_TAB || key == VK_PRIOR ||
                                                                                       key == VK_NEXT))
                              : key == '\r' || key == 0x1B || (control && key == '\t');
    if (sheetKey) return FALSE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only the parent's notifications are page events; those from the page's controls take the
  // normal dialog route.
  if (!header || header->hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case PSN_SETACTIVE:
      *result = OnSetActive() ? 0 : -1;
      return TRUE;
    // The result says whether to refuse, so the handler's answer is inverted: OnKillActive
    // returning FALSE gives TRUE, and the page stays active. PSN_QUERYCANCEL and PSN_WIZFINISH
    // follow the same pattern.
    case PSN_KILLACTIVE:
      *result = OnKillActive() ? FALSE : TRUE;
      return TRUE;
    case PSN_APPLY:
      *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      return TRUE;
    case PSN_RESET:
      OnReset();
      *result = 0;
      return TRUE;
    case PSN_QUERYCANCEL:
      *result = OnQueryCancel() ? FALSE : TRUE;
      return TRUE;
    // The handler's value passes through unchanged: 0 lets the wizard move and -1 keeps it on this
    // page.
    case PSN_WIZBACK:
      *result = OnWizardBack();
      return TRUE;
    case PSN_WIZNEXT:
      *result = OnWizardNext();
      return TRUE;
    case PSN_WIZFINISH:
      *result = OnWizardFinish() ? FALSE : TRUE;
      return TRUE;
    default:
      return CDialog::OnNotify(wParam, lParam, result);
  }
}
