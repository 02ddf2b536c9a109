/*
 * Shows the caller's page names in a list and hands the chosen index back in m_SelectedPage when
 * OK or a double click closes the dialog.
 */
#include "dialogs/CGoToPageDialog.h"

#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CGoToPageDialog, CContextHelpDialog)
ON_CONTROL(LBN_DBLCLK, IDC_GOTO_PAGE_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CGoToPageDialog::CGoToPageDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

BOOL CGoToPageDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_GOTO_PAGE_LIST, this);
  if (m_pPageNames != nullptr)
    for (int i = 0; i < m_PageCount && i < m_pPageNames->GetSize(); ++i) m_List.AddString(m_pPageNames->GetAt(i));
  m_List.SetCurSel(0);
  return TRUE;
}

void CGoToPageDialog::OnOK() {
  m_SelectedPage = m_List.GetCurSel();
  // With nothing selected, as in an empty list, the index is negative and becomes -1.
  if (m_SelectedPage < 0) m_SelectedPage = -1;
  CContextHelpDialog::OnOK();
}

void CGoToPageDialog::OnDoubleClick() { OnOK(); }
