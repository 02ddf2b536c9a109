#include "dialogs/CDeletePageDialog.h"

#include <new>

#include "app/controls/CDlgControl.h"
#include "document/LoadText.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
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
  if (m_pPageNames != nullptr)
    for (int i = 0; i < m_PageCount && i < m_pPageNames->GetSize(); ++i) m_List.AddString(m_pPageNames->GetAt(i));
  m_List.SetCurSel(m_SelectedPage);
  try {
    m_pUpdateNames = new CDlgControl(IDC_DELETE_PAGE_UPDATE_NAMES, CDlgControl::kButton, this);
    m_pUpdateNames->Attach();
  } catch (const std::bad_alloc&) {
    delete m_pUpdateNames;
    m_pUpdateNames = nullptr;
  } catch (const CException&) {
    delete m_pUpdateNames;
    m_pUpdateNames = nullptr;
  }
  if (m_pUpdateNames == nullptr) {
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return TRUE;
  }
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
  m_pUpdateNames = nullptr;
  CContextHelpDialog::OnDestroy();
}
