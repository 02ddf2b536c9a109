/*
 * Copies m_PageName into a wrapped edit when the dialog opens and reads it back only in OnOK, so
 * any other way out leaves the string as it was.
 */
#include "dialogs/CPagePropDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CPagePropDialog, CContextHelpDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPagePropDialog::CPagePropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CPagePropDialog::~CPagePropDialog() { delete m_pNameEdit; }

BOOL CPagePropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  const int nameEditId = IDC_PAGE_NAME;
  if (!AttachDlgControlsOrEnd(*this, &nameEditId, 1, CDlgControl::kEdit, &m_pNameEdit)) return TRUE;
  CWnd* edit = GetDlgItem(IDC_PAGE_NAME);
  if (edit != nullptr) GotoDlgCtrl(edit);
  m_pNameEdit->SetText(m_PageName);
  // 0 to -1 selects the whole name, so the first key typed replaces it.
  if (edit != nullptr) edit->SendMessage(EM_SETSEL, 0, -1);
  // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
  return FALSE;
}

void CPagePropDialog::OnOK() {
  if (m_pNameEdit != nullptr) m_pNameEdit->GetText(m_PageName);
  CContextHelpDialog::OnOK();
}

void CPagePropDialog::OnDestroy() {
  delete m_pNameEdit;
  // The destructor deletes this pointer too, so it must not keep the old address.
  m_pNameEdit = nullptr;
  CContextHelpDialog::OnDestroy();
}
