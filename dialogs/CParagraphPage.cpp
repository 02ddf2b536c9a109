/*
 * Carries a paragraph's alignment and indents from the page's fields to its controls and back.
 * OnInitDialog fills the controls, the change handlers then collect one bit per touched value in
 * m_ChangedMask, and OnKillActive reads all the values back together, whether their bits are set
 * or not. The mask alone therefore tells a touched value from one that merely passed through.
 */
#include "dialogs/CParagraphPage.h"

#include "app/controls/CDlgControl.h"
#include "core/MeasureText.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// The position in this array is the m_Alignment value, so the order must stay left, centre, right.
constexpr int kAlignmentButtons[3] = {IDC_PARA_LEFT, IDC_PARA_CENTER, IDC_PARA_RIGHT};
// First, left, right: the same order as the local indents arrays in OnInitDialog and OnKillActive,
// which are matched to it by index.
constexpr int kIndentEdits[3] = {IDC_PARA_FIRST_INDENT, IDC_PARA_LEFT_INDENT, IDC_PARA_RIGHT_INDENT};
constexpr int kIndentLabels[3] = {IDC_PARA_FIRST_LABEL, IDC_PARA_LEFT_LABEL, IDC_PARA_RIGHT_LABEL};

constexpr CTextSheetPage::ControlSpec kParagraphPageControls[] = {
    {IDC_PARA_LEFT, CDlgControl::kButton},       {IDC_PARA_CENTER, CDlgControl::kButton},
    {IDC_PARA_RIGHT, CDlgControl::kButton},      {IDC_PARA_FIRST_INDENT, CDlgControl::kEdit},
    {IDC_PARA_LEFT_INDENT, CDlgControl::kEdit},  {IDC_PARA_RIGHT_INDENT, CDlgControl::kEdit},
    {IDC_PARA_ALIGN_GROUP, CDlgControl::kStatic}, {IDC_PARA_RIGHT_LABEL, CDlgControl::kStatic},
    {IDC_PARA_LEFT_LABEL, CDlgControl::kStatic},  {IDC_PARA_FIRST_LABEL, CDlgControl::kStatic}};

}  // namespace

BEGIN_MESSAGE_MAP(CParagraphPage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_PARA_LEFT, OnAlignment)
ON_CONTROL(BN_CLICKED, IDC_PARA_CENTER, OnAlignment)
ON_CONTROL(BN_CLICKED, IDC_PARA_RIGHT, OnAlignment)
ON_CONTROL(EN_CHANGE, IDC_PARA_FIRST_INDENT, OnFirstIndentChange)
ON_CONTROL(EN_CHANGE, IDC_PARA_LEFT_INDENT, OnLeftIndentChange)
ON_CONTROL(EN_CHANGE, IDC_PARA_RIGHT_INDENT, OnRightIndentChange)
END_MESSAGE_MAP()

CParagraphPage::CParagraphPage() : CTextSheetPage(IDD) {}

BOOL CParagraphPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kParagraphPageControls,
                      static_cast<int>(sizeof kParagraphPageControls / sizeof kParagraphPageControls[0])))
    return TRUE;
  // A mixed alignment (-1) equals no index, so all three buttons stay unchecked.
  for (int i = 0; i < 3; ++i) Control(kAlignmentButtons[i])->SetValue(m_Alignment == i ? BST_CHECKED : BST_UNCHECKED);
  const double indents[3] = {m_FirstIndent, m_LeftIndent, m_RightIndent};
  for (int i = 0; i < 3; ++i) Control(kIndentEdits[i])->SetText(FormatMeasure(indents[i], m_Unit, true));
  // Writing the edits raised their change handlers.
  m_ChangedMask = 0;
  // The same handlers marked these labels, so the marks are cleared after the last edit is
  // written, as the mask is.
  for (int label : kIndentLabels) Control(label)->ClearChangedMark();
  return TRUE;
}

// Shared by the three buttons: it notes only that the alignment was touched, and OnKillActive
// finds out which button is checked.
void CParagraphPage::OnAlignment() {
  m_ChangedMask |= ChangedAlignment;
  MarkChanged(IDC_PARA_ALIGN_GROUP);
}

// EN_CHANGE comes with every edit of the text, so the bit stays set even when the old value is
// typed back.
void CParagraphPage::OnFirstIndentChange() {
  m_ChangedMask |= ChangedFirstIndent;
  MarkChanged(IDC_PARA_FIRST_LABEL);
}

void CParagraphPage::OnLeftIndentChange() {
  m_ChangedMask |= ChangedLeftIndent;
  MarkChanged(IDC_PARA_LEFT_LABEL);
}

void CParagraphPage::OnRightIndentChange() {
  m_ChangedMask |= ChangedRightIndent;
  MarkChanged(IDC_PARA_RIGHT_LABEL);
}

BOOL CParagraphPage::OnKillActive() {
  // Without attached controls there is nothing to read; the fields keep their values and the page
  // may still be left.
  if (Control(IDC_PARA_LEFT) == nullptr) return TRUE;
  m_Alignment = -1;
  // Stops at the first checked button. With none checked -1 remains, so a mixed alignment survives
  // the round trip.
  for (int i = 0; i < 3 && m_Alignment == -1; ++i)
    if (Control(kAlignmentButtons[i])->GetValue() == BST_CHECKED) m_Alignment = i;
  double* indents[3] = {&m_FirstIndent, &m_LeftIndent, &m_RightIndent};
  for (int i = 0; i < 3; ++i) {
    // Text that is no length reads 0.
    CString text;
    Control(kIndentEdits[i])->GetText(text);
    *indents[i] = ParseMeasure(text, m_Unit);
  }
  return TRUE;
}
