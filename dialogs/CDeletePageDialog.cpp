/*
 * Lets the user pick a page from a list and decide about the names, and leaves both answers in
 * public fields. OnInitDialog fills the controls from those fields, OnOK copies them back while
 * the controls still exist, and OnDestroy frees the check box object.
 */
#include "dialogs/CDeletePageDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CDeletePageDialog, CContextHelpDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDeletePageDialog::CDeletePageDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CDeletePageDialog::~CDeletePageDialog() { delete m_pUpdateNames; }

BOOL CDeletePageDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_DELETE_PAGE_LIST, this);
  // Stops at the smaller of the two counts: a page count of 5 with 3 names lists 3.
  if (m_pPageNames != nullptr)
    for (int i = 0; i < m_PageCount && i < m_pPageNames->GetSize(); ++i) m_List.AddString(m_pPageNames->GetAt(i));
  m_List.SetCurSel(m_SelectedPage);
  const int updateNamesId = IDC_DELETE_PAGE_UPDATE_NAMES;
  if (!AttachDlgControlsOrEnd(*this, &updateNamesId, 1, CDlgControl::kButton, &m_pUpdateNames)) return TRUE;
  m_pUpdateNames->SetValue(m_UpdateNames != 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDeletePageDialog::OnOK() {
  const int selected = m_List.GetCurSel();
  if (selected >= 0) m_SelectedPage = selected;
  if (m_pUpdateNames != nullptr) m_UpdateNames = m_pUpdateNames->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void CDeletePageDialog::OnDestroy() {
  delete m_pUpdateNames;
  // Set to null so that the delete in the destructor does nothing afterwards.
  m_pUpdateNames = nullptr;
  CContextHelpDialog::OnDestroy();
}
