/*
 * Fills a dialog's edits from its public fields when it opens and reads them back when OK is
 * pressed. Only OnOK writes those fields, so a dialog closed another way leaves them as the caller
 * set them.
 */
#include "dialogs/CLibraryPropertyDialogs.h"

#include "resources/resource.h"

CLibItemPropDialog::CLibItemPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

BOOL CLibItemPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  SetDlgItemText(IDC_LIBRARY_ITEM_NAME, m_Name);
  SetDlgItemText(IDC_LIBRARY_ITEM_PROMPT, m_Prompt);
  return TRUE;
}

// The edits are read before the base OnOK, which closes the dialog.
void CLibItemPropDialog::OnOK() {
  GetDlgItemText(IDC_LIBRARY_ITEM_NAME, m_Name);
  GetDlgItemText(IDC_LIBRARY_ITEM_PROMPT, m_Prompt);
  CContextHelpDialog::OnOK();
}

CLibPropDialog::CLibPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

BOOL CLibPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  SetDlgItemText(IDC_LIBRARY_TITLE, m_Title);
  SetDlgItemText(IDC_LIBRARY_SUBJECT, m_Subject);
  SetDlgItemText(IDC_LIBRARY_AUTHOR, m_Author);
  SetDlgItemText(IDC_LIBRARY_COMPANY, m_Company);
  SetDlgItemText(IDC_LIBRARY_DESCRIPTION, m_Description);
  return TRUE;
}

// As above, the reading comes first; an emptied edit gives an empty field.
void CLibPropDialog::OnOK() {
  GetDlgItemText(IDC_LIBRARY_TITLE, m_Title);
  GetDlgItemText(IDC_LIBRARY_SUBJECT, m_Subject);
  GetDlgItemText(IDC_LIBRARY_AUTHOR, m_Author);
  GetDlgItemText(IDC_LIBRARY_COMPANY, m_Company);
  GetDlgItemText(IDC_LIBRARY_DESCRIPTION, m_Description);
  CContextHelpDialog::OnOK();
}
