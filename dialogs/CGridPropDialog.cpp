/*
 * Lets the user choose between a fixed grid, given by two spacing texts, and a grid given by two
 * densities. OnInitDialog wraps the controls and fills them from the members; ShowFixed enables
 * just the pair that belongs to the chosen kind. A spacing is reformatted as its edit loses the
 * focus, and OnOK reads the controls back, keeping the dialog open on a bad spacing while the grid
 * is fixed. The wrappers are gone after OnDestroy, so handlers test for null before using them.
 */
#include "dialogs/CGridPropDialog.h"

#include "app/controls/CDlgControl.h"
#include "core/MeasureText.h"
#include "dialogs/DialogControls.h"
#include "document/LoadText.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"

namespace {

// Indexes into m_controls; the id and kind tables below must keep this same order.
enum GridSlot { kFixedSlot, kNonFixedSlot, kVerticalDensitySlot, kHorizontalDensitySlot, kHorizontalSlot, kVerticalSlot };
constexpr int kGridControlIds[CGridPropDialog::kControlCount] = {
    IDC_GRID_FIXED,              IDC_GRID_NON_FIXED,          IDC_GRID_VERTICAL_DENSITY,
    IDC_GRID_HORIZONTAL_DENSITY, IDC_GRID_HORIZONTAL_SPACING, IDC_GRID_VERTICAL_SPACING};
constexpr int kGridControlKinds[CGridPropDialog::kControlCount] = {CDlgControl::kButton,   CDlgControl::kButton,
                                                                   CDlgControl::kComboBox, CDlgControl::kComboBox,
                                                                   CDlgControl::kEdit,     CDlgControl::kEdit};

}  // namespace

BEGIN_MESSAGE_MAP(CGridPropDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_CONTROL(BN_CLICKED, IDC_GRID_FIXED, OnFixed)
ON_CONTROL(BN_CLICKED, IDC_GRID_NON_FIXED, OnNonFixed)
ON_CONTROL(EN_KILLFOCUS, IDC_GRID_HORIZONTAL_SPACING, OnHorizontalKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_GRID_VERTICAL_SPACING, OnVerticalKillFocus)
END_MESSAGE_MAP()

CGridPropDialog::CGridPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CGridPropDialog::~CGridPropDialog() { DeleteControls(); }

// Runs from OnDestroy and again from the destructor; setting the pointers to null makes the second
// pass do nothing.
void CGridPropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CGridPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  m_Message = LoadText(IDS_GRID_SPACING_INVALID);
  if (!AttachDlgControlsOrEnd(*this, kGridControlIds, kGridControlKinds, kControlCount, m_controls)) return TRUE;
  m_controls[kHorizontalDensitySlot]->SetValue(m_HorizontalDensity);
  m_controls[kVerticalDensitySlot]->SetValue(m_VerticalDensity);
  m_controls[kFixedSlot]->SetValue(m_Fixed != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kNonFixedSlot]->SetValue(m_NonFixed != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kHorizontalSlot]->SetText(m_HorizontalSpacing);
  m_controls[kVerticalSlot]->SetText(m_VerticalSpacing);
  ShowFixed(m_Fixed != 0);
  return TRUE;
}

void CGridPropDialog::ShowFixed(bool fixed) {
  for (int slot : {kHorizontalSlot, kVerticalSlot}) fixed ? m_controls[slot]->Enable() : m_controls[slot]->Disable();
  for (int slot : {kHorizontalDensitySlot, kVerticalDensitySlot})
    fixed ? m_controls[slot]->Disable() : m_controls[slot]->Enable();
}

void CGridPropDialog::OnFixed() {
  if (m_controls[kFixedSlot] == nullptr) return;
  m_controls[kFixedSlot]->SetValue(BST_CHECKED);
  m_controls[kNonFixedSlot]->SetValue(BST_UNCHECKED);
  ShowFixed(true);
}

void CGridPropDialog::OnNonFixed() {
  // DeleteControls clears the slots together, so one slot is tested for the whole set.
  if (m_controls[kFixedSlot] == nullptr) return;
  m_controls[kFixedSlot]->SetValue(BST_UNCHECKED);
  m_controls[kNonFixedSlot]->SetValue(BST_CHECKED);
  ShowFixed(false);
}

// Stores the normalised text in the member as well as in the edit, so the member changes as soon
// as the focus leaves, before OK.
void CGridPropDialog::Reformat(int slot, CString& member) {
  if (m_controls[slot] == nullptr) return;
  CString text;
  m_controls[slot]->GetText(text);
  member = FormatMeasure(ParseMeasure(text, m_Unit), m_Unit, true);
  m_controls[slot]->SetText(member);
}

void CGridPropDialog::OnHorizontalKillFocus() { Reformat(kHorizontalSlot, m_HorizontalSpacing); }
void CGridPropDialog::OnVerticalKillFocus() { Reformat(kVerticalSlot, m_VerticalSpacing); }

bool CGridPropDialog::CheckSpacing(int slot, CString& member) {
  CString text;
  m_controls[slot]->GetText(text);
  const double value = ParseMeasure(text, m_Unit);
  // The limit grows with the drawing scale: at scale 2 it is 3200 * 2 = 6400 tenths of a
  // millimetre, and the warning names it in the dialog's unit.
  const double limit = kSpacingLimit * m_DrawingScale;
  // Written so that a value that is no number is refused as well.
  if (value > 0.0 && value <= limit) {
    // The member takes the text as typed, and only once it has passed; a refused text leaves the
    // member as it was.
    member = text;
    return true;
  }
  AfxMessageBox(m_Message + " " + FormatMeasure(limit, m_Unit, true), MB_OK | MB_ICONEXCLAMATION);
  m_controls[slot]->SetFocus();
  return false;
}

void CGridPropDialog::OnOK() {
  if (m_controls[kFixedSlot] == nullptr) return;
  m_HorizontalDensity = m_controls[kHorizontalDensitySlot]->GetValue();
  m_VerticalDensity = m_controls[kVerticalDensitySlot]->GetValue();
  m_Fixed = m_controls[kFixedSlot]->GetValue() == BST_CHECKED ? 1 : 0;
  m_NonFixed = m_controls[kNonFixedSlot]->GetValue() == BST_CHECKED ? 1 : 0;
  // A refusal returns before the base OnOK, so the dialog stays open. Horizontal is checked first,
  // so it is already stored when vertical is refused.
  if (m_Fixed == 1) {
    if (!CheckSpacing(kHorizontalSlot, m_HorizontalSpacing)) return;
    if (!CheckSpacing(kVerticalSlot, m_VerticalSpacing)) return;
  } else {
    // Not checked: the caller parses what stands there.
    m_controls[kHorizontalSlot]->GetText(m_HorizontalSpacing);
    m_controls[kVerticalSlot]->GetText(m_VerticalSpacing);
  }
  CContextHelpDialog::OnOK();
}

void CGridPropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
