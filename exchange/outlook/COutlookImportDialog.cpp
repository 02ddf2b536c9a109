/*
 * Lets the user choose which tasks to import, with m_nMode as the shared state: 0 for all, 1 by
 * begin date, 2 by due date, 3 by priority. OnInitDialog ties wrapper objects to the controls and
 * shows the current mode. Each mode handler stores its number and enables just the field that
 * belongs to it, and OnOK copies that field into the members.
 */
#include "exchange/outlook/COutlookImportDialog.h"

#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CDateTimeCtrl.h"
#include "platform/ui/controls/CButton.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The high bit of GetKeyState means the key is down; the low bit is only its toggle state.
bool TaskDialogModifierHeld() {
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if ((::GetKeyState(key) & 0x8000) != 0) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(COutlookImportDialog, CDialog)
ON_COMMAND(IDC_TASKS_ALL, OnAll)
ON_COMMAND(IDC_TASKS_BEGIN_DATE, OnBeginDate)
ON_COMMAND(IDC_TASKS_DUE_DATE, OnDueDate)
ON_COMMAND(IDC_TASKS_PRIORITY, OnPriority)
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

COutlookImportDialog::COutlookImportDialog(CWnd* parent) : CDialog(IDD_OUTLOOK_IMPORT, parent) {}

COutlookImportDialog::~COutlookImportDialog() { DestroyAccessors(); }

// Detaches each wrapper before freeing it, so no living control stays tied to a deleted object.
// Copes with wrappers that were never made or never attached, and may be called repeatedly.
void COutlookImportDialog::DestroyAccessors() {
  for (CWnd* accessor : std::initializer_list<CWnd*>{m_pAll.get(), m_pBeginDate.get(), m_pDueDate.get(),
                                                     m_pPriority.get(), m_pPriorityList.get(), m_pBeginPicker.get(),
                                                     m_pDuePicker.get()}) {
    if (accessor != nullptr && accessor->m_hWnd != nullptr) accessor->UnsubclassWindow();
  }
  m_pAll.reset();
  m_pBeginDate.reset();
  m_pDueDate.reset();
  m_pPriority.reset();
  m_pPriorityList.reset();
  m_pBeginPicker.reset();
  m_pDuePicker.reset();
}

void COutlookImportDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_TASKS_INCLUDE_COMPLETED, m_bIncludeCompleted);
}

BOOL COutlookImportDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Drops wrappers left from an earlier showing of the same dialog object.
  DestroyAccessors();
  m_pAll = std::make_unique<CButton>();
  m_pBeginDate = std::make_unique<CButton>();
  m_pDueDate = std::make_unique<CButton>();
  m_pPriority = std::make_unique<CButton>();
  m_pPriorityList = std::make_unique<CComboBox>();
  m_pBeginPicker = std::make_unique<CDateTimeCtrl>();
  m_pDuePicker = std::make_unique<CDateTimeCtrl>();
  // Stops at the first control that fails to attach; the later wrappers then have no window, which
  // DestroyAccessors allows for.
  const bool attached = m_pAll->SubclassDlgItem(IDC_TASKS_ALL, this) &&
                        m_pBeginDate->SubclassDlgItem(IDC_TASKS_BEGIN_DATE, this) &&
                        m_pDueDate->SubclassDlgItem(IDC_TASKS_DUE_DATE, this) &&
                        m_pPriority->SubclassDlgItem(IDC_TASKS_PRIORITY, this) &&
                        m_pPriorityList->SubclassDlgItem(IDC_TASKS_PRIORITY_LIST, this) &&
                        m_pBeginPicker->SubclassDlgItem(IDC_TASKS_BEGIN_PICKER, this) &&
                        m_pDuePicker->SubclassDlgItem(IDC_TASKS_DUE_PICKER, this);
  if (!attached) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The position in this array is the mode number, so its order must match the values the handlers
  // store. A mode outside 0 to 3 checks no button and leaves the three fields disabled.
  CButton* modeButtons[] = {m_pAll.get(), m_pBeginDate.get(), m_pDueDate.get(), m_pPriority.get()};
  if (m_nMode >= 0 && m_nMode < 4) modeButtons[m_nMode]->SetCheck(BST_CHECKED);
  EnableModeControls();
  for (const CString& name : m_strPriority) m_pPriorityList->AddString(name);
  // Must follow the filling of the list, since an empty list has no entry to select.
  m_pPriorityList->SetCurSel(m_nPriority);
  return TRUE;
}

void COutlookImportDialog::EnableModeControls() {
  // One test covers the three fields, because the wrappers are created together and released
  // together.
  if (m_pBeginPicker == nullptr) return;
  m_pBeginPicker->EnableWindow(m_nMode == 1);
  m_pDuePicker->EnableWindow(m_nMode == 2);
  m_pPriorityList->EnableWindow(m_nMode == 3);
}

void COutlookImportDialog::OnAll() {
  m_nMode = 0;
  EnableModeControls();
}

void COutlookImportDialog::OnBeginDate() {
  m_nMode = 1;
  EnableModeControls();
}

void COutlookImportDialog::OnDueDate() {
  m_nMode = 2;
  EnableModeControls();
}

void COutlookImportDialog::OnPriority() {
  m_nMode = 3;
  EnableModeControls();
}

void COutlookImportDialog::OnOK() {
  // Both date modes share m_dtDate, and fields of the modes not chosen are not read. This comes
  // before the base OnOK, which closes the dialog.
  if (m_nMode == 1 && m_pBeginPicker != nullptr) m_pBeginPicker->GetTime(m_dtDate);
  if (m_nMode == 2 && m_pDuePicker != nullptr) m_pDuePicker->GetTime(m_dtDate);
  if (m_nMode == 3 && m_pPriorityList != nullptr) m_nPriority = m_pPriorityList->GetCurSel();
  CDialog::OnOK();
}

// The dialog has no help page: F1 alone is swallowed, and the help command
// does nothing.
void COutlookImportDialog::OnHelp() {}

BOOL COutlookImportDialog::PreTranslateMessage(MSG* msg) {
  // Returning TRUE stops the key before it is dispatched. The window test limits this to the
  // dialog and its descendants.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !TaskDialogModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// Handles a help request that arrives as a message instead of a key press; TRUE reports it as
// dealt with, while a held modifier leaves it to default processing.
LRESULT COutlookImportDialog::OnHelpInfo(WPARAM, LPARAM) {
  if (TaskDialogModifierHeld()) return Default();
  return TRUE;
}
