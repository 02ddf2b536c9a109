/*
 * Shows a set of on/off switches as check boxes and reads them back on OK. The id table, m_Snap
 * and m_controls share one index, so a box and its switch must keep the same position in all of
 * them. OnInitDialog fills m_controls, OnOK reads them before the dialog closes, and OnDestroy
 * deletes them.
 */
#include "dialogs/CSnapDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The boxes in the order of the switches.
constexpr int kSnapBoxIds[CSnapDialog::kSwitchCount] = {IDC_SNAP_ON,      IDC_SNAP_RULER,   IDC_SNAP_GRID,
                                                        IDC_SNAP_GEOMETRY, IDC_SNAP_GUIDES, IDC_SNAP_HANDLES,
                                                        IDC_SNAP_VERTICES, IDC_SNAP_CONNECTIONS};

}  // namespace

BEGIN_MESSAGE_MAP(CSnapDialog, CContextHelpDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSnapDialog::CSnapDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CSnapDialog::~CSnapDialog() { DeleteControls(); }

// Each pointer is nulled, so the destructor can run this again after OnDestroy has done so.
void CSnapDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CSnapDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  if (!AttachDlgControlsOrEnd(*this, kSnapBoxIds, kSwitchCount, CDlgControl::kButton, m_controls)) return TRUE;
  for (int i = 0; i < kSwitchCount; ++i) m_controls[i]->SetValue(m_Snap[i] != 0 ? BST_CHECKED : BST_UNCHECKED);
  // With snapping off the Guides box stays as the template has it.
  if (m_Snap[0] != 0) EnableItem(IDC_SNAP_GUIDES, m_bGuidesEnabled);
  return TRUE;
}

void CSnapDialog::OnOK() {
  // A switch without a control keeps its value; a nonzero value such as 2, shown as checked, comes
  // back as 1.
  for (int i = 0; i < kSwitchCount; ++i)
    if (m_controls[i] != nullptr) m_Snap[i] = m_controls[i]->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void CSnapDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
