// The Sort Branches dialog: the options shown as its buttons at opening,
// read back from them on OK, and its help page.
#include "dialogs/CSortBranchesDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// In the order of the Control enum, which indexes m_controls; a change to one order needs the same
// change to the other.
constexpr int kControlIds[] = {IDC_SORT_BY_PRIORITY, IDC_SORT_A_TO_Z, IDC_SORT_Z_TO_A, IDC_SORT_BY_NUMBER,
                               IDC_SORT_MAIN_ONLY};

// The sorting methods of the options record.
constexpr BYTE kByNameAToZ = 1;
constexpr BYTE kByNameZToA = 2;
constexpr BYTE kByPriority = 3;
constexpr BYTE kByNumber = 4;

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state and is
// masked out.
bool IsHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool ModifierHeld() { return IsHeld(VK_SHIFT) || IsHeld(VK_CONTROL) || IsHeld(VK_MENU); }

}  // namespace

BEGIN_MESSAGE_MAP(CSortBranchesDialog, CItemDialog)
ON_WM_DESTROY()
ON_COMMAND(ID_HELP, OnHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CSortBranchesDialog::CSortBranchesDialog(CWnd* parent) : CItemDialog(IDD, parent) {}

CSortBranchesDialog::~CSortBranchesDialog() { DeleteControls(); }

// Runs from OnDestroy and again from the destructor; the nulled pointers make the second run
// harmless.
void CSortBranchesDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

// A control that was not created counts as unchecked.
bool CSortBranchesDialog::IsChecked(Control control) const {
  return m_controls[control] != nullptr && m_controls[control]->GetValue() == BST_CHECKED;
}

BOOL CSortBranchesDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  if (!AttachDlgControlsOrEnd(*this, kControlIds, kControlCount, CDlgControl::kButton, m_controls)) return TRUE;
  // kControlCount stands for no button. The switch is needed because method numbers and control
  // positions differ: method 3, by priority, is control 0, while method 1, A to Z, is control 1.
  Control checked = kControlCount;
  switch (m_Options.method) {
    case kByPriority: checked = kPriority; break;
    case kByNameAToZ: checked = kAToZ; break;
    case kByNameZToA: checked = kZToA; break;
    case kByNumber: checked = kNumber; break;
    default: break;
  }
  if (checked != kControlCount) m_controls[checked]->SetValue(BST_CHECKED);
  // The box is the opposite of the option: allLevels 0 checks it and any other value clears it.
  // OnOK turns it round again, writing 0 or 1.
  m_controls[kMainOnly]->SetValue(m_Options.allLevels == 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CSortBranchesDialog::OnOK() {
  if (IsChecked(kPriority))
    m_Options.method = kByPriority;
  else if (IsChecked(kNumber))
    m_Options.method = kByNumber;
  else if (IsChecked(kAToZ))
    m_Options.method = kByNameAToZ;
  else
    m_Options.method = kByNameZToA;
  m_Options.allLevels = IsChecked(kMainOnly) ? 0 : 1;
  CItemDialog::OnOK();
}

void CSortBranchesDialog::OnHelp() {
  SendHelpRequest(AfxGetMainWnd(), kHelpContext);
}

BOOL CSortBranchesDialog::PreTranslateMessage(MSG* msg) {
  // Takes the key only when it was meant for the dialog or one of its child windows, and returns
  // TRUE so that it is not handled a second time.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !ModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnHelp();
    return TRUE;
  }
  return CItemDialog::PreTranslateMessage(msg);
}

LRESULT CSortBranchesDialog::OnHelpInfo(WPARAM, LPARAM) {
  // The same modifier test as for the F1 key, so a help request arriving as WM_HELP follows the
  // same rule.
  if (ModifierHeld()) return Default();
  OnHelp();
  return TRUE;
}

void CSortBranchesDialog::OnDestroy() {
  DeleteControls();
  CItemDialog::OnDestroy();
}
