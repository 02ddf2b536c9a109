// Export to Outline.
#include "export/pictures/COutlineExportDialog.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// These values index both the identifier table below and m_controls, so the two orders must stay
// the same. A new control also changes the array size in the header and the count given in
// OnInitDialog.
enum OutlineControl : int { kIndents, kTab, kSpace, kLinks, kNotes, kNumeration, kFormatting };
constexpr int kOutlineControlIds[] = {IDC_OUTLINE_USE_INDENTS, IDC_OUTLINE_TABULATION, IDC_OUTLINE_SPACE,
                                      IDC_OUTLINE_HYPERLINKS,  IDC_OUTLINE_NOTES,      IDC_OUTLINE_NUMERATION,
                                      IDC_OUTLINE_FORMATTING};

int OutlineCheck(int on) { return on != 0 ? BST_CHECKED : BST_UNCHECKED; }

}  // namespace

BEGIN_MESSAGE_MAP(COutlineExportDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_CONTROL(BN_CLICKED, IDC_OUTLINE_USE_INDENTS, OnUseIndents)
END_MESSAGE_MAP()

COutlineExportDialog::COutlineExportDialog() : CContextHelpDialog(IDD, nullptr, kHelpContext) {}

COutlineExportDialog::~COutlineExportDialog() { DeleteControls(); }

// Setting each pointer to null makes a second run harmless: OnDestroy calls this first and the
// destructor calls it again.
void COutlineExportDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL COutlineExportDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  // The code below uses all seven pointers without testing them, so it must not run when attaching
  // failed.
  if (!AttachDlgControlsOrEnd(*this, kOutlineControlIds, 7, CDlgControl::kButton, m_controls)) return TRUE;
  m_controls[kIndents]->SetValue(OutlineCheck(m_UseIndents));
  // Any indent character other than 9 is shown as a space, so exactly one of the two is checked.
  m_controls[kTab]->SetValue(OutlineCheck(m_IndentChar == 9));
  m_controls[kSpace]->SetValue(OutlineCheck(m_IndentChar != 9));
  m_controls[kLinks]->SetValue(OutlineCheck(m_IncludeHyperlinks));
  m_controls[kNotes]->SetValue(OutlineCheck(m_IncludeNotes));
  m_controls[kNumeration]->SetValue(OutlineCheck(m_UseNumeration));
  m_controls[kFormatting]->SetValue(OutlineCheck(m_IncludeFormatting));
  // Indents belong to plain text; formatting to HTML and RTF.
  if (m_OutputKind == kText) {
    m_controls[kIndents]->Enable();
    m_controls[kFormatting]->Disable();
    EnableIndentChoice();
  } else {
    for (int control : {kIndents, kTab, kSpace}) m_controls[control]->Disable();
    m_controls[kFormatting]->Enable();
  }
  return TRUE;
}

void COutlineExportDialog::EnableIndentChoice() {
  for (int control : {kTab, kSpace}) {
    if (m_UseIndents != 0) m_controls[control]->Enable();
    else m_controls[control]->Disable();
  }
}

void COutlineExportDialog::OnUseIndents() {
  // The pointers are null before attaching and after OnDestroy, and a click may not touch them
  // then.
  if (m_controls[kIndents] == nullptr) return;
  // The field is flipped first and then shown in the box, so the field decides and the two cannot
  // drift apart.
  m_UseIndents = m_UseIndents != 0 ? 0 : 1;
  m_controls[kIndents]->SetValue(OutlineCheck(m_UseIndents));
  EnableIndentChoice();
}

void COutlineExportDialog::OnOK() {
  // The fields are read before the base class closes the dialog, as the control objects are
  // deleted when the window is destroyed. Disabled controls are read too, so their settings come
  // back unchanged.
  m_UseIndents = m_controls[kIndents]->GetValue() == BST_CHECKED ? 1 : 0;
  // Only the tab box is asked; when it is not checked, the character is a space.
  m_IndentChar = m_controls[kTab]->GetValue() == BST_CHECKED ? 9 : 32;
  m_IncludeHyperlinks = m_controls[kLinks]->GetValue() == BST_CHECKED ? 1 : 0;
  m_IncludeNotes = m_controls[kNotes]->GetValue() == BST_CHECKED ? 1 : 0;
  m_UseNumeration = m_controls[kNumeration]->GetValue() == BST_CHECKED ? 1 : 0;
  m_IncludeFormatting = m_controls[kFormatting]->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void COutlineExportDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
