/*
 * Lets the user move a page up or down by exchanging it with its neighbour. Every move changes the
 * name array, the order array and the list box together, so one index means the same page in all
 * three. The arrays are reached through pointers and change at once, whereas the check box reaches
 * m_UpdateNames only in OnOK.
 */
#include "dialogs/CReorderPagesDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CReorderPagesDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_COMMAND(IDC_REORDER_MOVE_UP, OnMoveUp)
ON_COMMAND(IDC_REORDER_MOVE_DOWN, OnMoveDown)
ON_CONTROL(LBN_SELCHANGE, IDC_REORDER_PAGE_LIST, OnSelectionChange)
END_MESSAGE_MAP()

CReorderPagesDialog::CReorderPagesDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CReorderPagesDialog::~CReorderPagesDialog() { delete m_pUpdateNames; }

BOOL CReorderPagesDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_REORDER_PAGE_LIST, this);
  if (m_pPageNames != nullptr)
    for (int i = 0; i < m_PageCount && i < m_pPageNames->GetSize(); ++i) m_List.AddString(m_pPageNames->GetAt(i));
  m_List.SetCurSel(m_SelectedPage);
  // Reads the selection from the list, so it must follow SetCurSel.
  UpdateButtons();
  const int updateNamesId = IDC_REORDER_UPDATE_NAMES;
  if (!AttachDlgControlsOrEnd(*this, &updateNamesId, 1, CDlgControl::kButton, &m_pUpdateNames)) return TRUE;
  m_pUpdateNames->SetValue(m_UpdateNames != 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// Both arrays and the list must hold entries first and first + 1; a click
// without a selection or past either end changes nothing.
bool CReorderPagesDialog::CanExchange(int first) const {
  // Without a selection GetCurSel gives -1, so Move Down passes -1 and Move Up -2; Move Up on the
  // top row passes -1. With three pages, Move Down on row 2 fails because 3 >= 3.
  if (first < 0 || first + 1 >= m_PageCount || first + 1 >= m_List.GetCount()) return false;
  if (m_pPageNames == nullptr || first + 1 >= m_pPageNames->GetSize()) return false;
  return m_pPageOrder != nullptr && first + 1 < m_pPageOrder->GetSize();
}

// Needs a first that CanExchange accepted, as nothing is checked here. With order 0, 1, 2 and
// first = 1 the result is 0, 2, 1; select is the row where the moved page ends up.
void CReorderPagesDialog::Exchange(int first, int select) {
  CStringArray& names = *m_pPageNames;
  CArray<int, int>& order = *m_pPageOrder;
  const CString name = names.GetAt(first);
  names.SetAt(first, names.GetAt(first + 1));
  names.SetAt(first + 1, name);
  const int index = order.GetAt(first);
  order.SetAt(first, order.GetAt(first + 1));
  order.SetAt(first + 1, index);
  // The lower row goes first, so that first still names the upper one. Both are then inserted
  // again from the exchanged names.
  m_List.DeleteString(static_cast<UINT>(first + 1));
  m_List.DeleteString(static_cast<UINT>(first));
  m_List.InsertString(first, names.GetAt(first));
  m_List.InsertString(first + 1, names.GetAt(first + 1));
  // Deleting the selected row dropped the selection. Setting it by code sends no LBN_SELCHANGE,
  // hence the call to UpdateButtons below.
  m_List.SetCurSel(select);
  // The focus leaves the clicked button before UpdateButtons may disable it at either end of the
  // list.
  GotoDlgCtrl(&m_List);
  UpdateButtons();
}

void CReorderPagesDialog::OnMoveDown() {
  const int selected = m_List.GetCurSel();
  if (!CanExchange(selected)) return;
  Exchange(selected, selected + 1);
}

void CReorderPagesDialog::OnMoveUp() {
  const int selected = m_List.GetCurSel();
  // Moving up is the same exchange seen from the row above, so the pair starts at selected - 1 and
  // the page ends there.
  if (!CanExchange(selected - 1)) return;
  Exchange(selected - 1, selected - 1);
}

void CReorderPagesDialog::UpdateButtons() {
  const int selected = m_List.GetCurSel();
  EnableItem(IDC_REORDER_MOVE_UP, selected > 0);
  // The test for >= 0 matters: without a selection, -1 + 1 is 0, which would pass as below the
  // page count.
  EnableItem(IDC_REORDER_MOVE_DOWN, selected >= 0 && selected + 1 < m_PageCount);
}

void CReorderPagesDialog::OnSelectionChange() { UpdateButtons(); }

void CReorderPagesDialog::OnOK() {
  // Read before the base class closes the dialog, because OnDestroy deletes the wrapper. If the
  // wrapper was never attached, m_UpdateNames keeps its value.
  if (m_pUpdateNames != nullptr) m_UpdateNames = m_pUpdateNames->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void CReorderPagesDialog::OnDestroy() {
  delete m_pUpdateNames;
  m_pUpdateNames = nullptr;
  CContextHelpDialog::OnDestroy();
}
