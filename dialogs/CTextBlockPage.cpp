/*
 * Edits a text block's vertical alignment, four margins and background. OnInitDialog shows the
 * members in the controls, and the change handlers record in m_ChangedMask which settings the user
 * touched and mark their labels. Alignment, margins and the transparent switch reach the members
 * only in OnKillActive, while a picked colour is stored at once. The mask therefore tells what was
 * touched, and the members hold the values once the page has been left.
 */
#include "dialogs/CTextBlockPage.h"

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "core/MeasureText.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// The position is the value of m_VertAlign: 0 top, 1 middle, 2 bottom.
constexpr int kVerticalButtons[3] = {IDC_BLOCK_TOP, IDC_BLOCK_MIDDLE, IDC_BLOCK_BOTTOM};
// Left, right, top, bottom: the margin arrays in OnInitDialog and OnKillActive must follow this
// order.
constexpr int kMarginEdits[4] = {IDC_BLOCK_LEFT_MARGIN, IDC_BLOCK_RIGHT_MARGIN, IDC_BLOCK_TOP_MARGIN,
                                 IDC_BLOCK_BOTTOM_MARGIN};
constexpr int kMarginLabels[4] = {IDC_BLOCK_LEFT_LABEL, IDC_BLOCK_RIGHT_LABEL, IDC_BLOCK_TOP_LABEL,
                                  IDC_BLOCK_BOTTOM_LABEL};

// Holds every control that OnInitDialog and OnKillActive use without a null test, so an id dropped
// here would leave them with a null pointer.
constexpr CTextSheetPage::ControlSpec kTextBlockPageControls[] = {
    {IDC_BLOCK_VALIGN_GROUP, CDlgControl::kStatic},     {IDC_BLOCK_TOP, CDlgControl::kButton},
    {IDC_BLOCK_MIDDLE, CDlgControl::kButton},           {IDC_BLOCK_BOTTOM, CDlgControl::kButton},
    {IDC_BLOCK_LEFT_LABEL, CDlgControl::kStatic},       {IDC_BLOCK_RIGHT_LABEL, CDlgControl::kStatic},
    {IDC_BLOCK_TOP_LABEL, CDlgControl::kStatic},        {IDC_BLOCK_BOTTOM_LABEL, CDlgControl::kStatic},
    {IDC_BLOCK_LEFT_MARGIN, CDlgControl::kEdit},        {IDC_BLOCK_RIGHT_MARGIN, CDlgControl::kEdit},
    {IDC_BLOCK_TOP_MARGIN, CDlgControl::kEdit},         {IDC_BLOCK_BOTTOM_MARGIN, CDlgControl::kEdit},
    {IDC_BLOCK_BACKGROUND_GROUP, CDlgControl::kStatic}, {IDC_BLOCK_BACK_COLOR, CDlgControl::kOwnerDrawButton},
    {IDC_BLOCK_TRANSPARENT, CDlgControl::kButton}};

}  // namespace

// Static, so all pages of this class share one palette; the pointer does not own it.
const COLORREF* CTextBlockPage::m_pPalette = nullptr;

BEGIN_MESSAGE_MAP(CTextBlockPage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_BLOCK_TOP, OnVerticalAlignment)
ON_CONTROL(BN_CLICKED, IDC_BLOCK_MIDDLE, OnVerticalAlignment)
ON_CONTROL(BN_CLICKED, IDC_BLOCK_BOTTOM, OnVerticalAlignment)
ON_CONTROL(EN_CHANGE, IDC_BLOCK_LEFT_MARGIN, OnLeftMarginChange)
ON_CONTROL(EN_CHANGE, IDC_BLOCK_RIGHT_MARGIN, OnRightMarginChange)
ON_CONTROL(EN_CHANGE, IDC_BLOCK_TOP_MARGIN, OnTopMarginChange)
ON_CONTROL(EN_CHANGE, IDC_BLOCK_BOTTOM_MARGIN, OnBottomMarginChange)
ON_CONTROL(BN_CLICKED, IDC_BLOCK_BACK_COLOR, OnColorButton)
ON_CONTROL(BN_CLICKED, IDC_BLOCK_TRANSPARENT, OnTransparent)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
END_MESSAGE_MAP()

CTextBlockPage::CTextBlockPage() : CTextSheetPage(IDD) {}

BOOL CTextBlockPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kTextBlockPageControls,
                      static_cast<int>(sizeof kTextBlockPageControls / sizeof kTextBlockPageControls[0])))
    return TRUE;
  // A value outside 0 to 2, such as -1, leaves all three buttons unchecked.
  for (int i = 0; i < 3; ++i) Control(kVerticalButtons[i])->SetValue(m_VertAlign == i ? BST_CHECKED : BST_UNCHECKED);
  const double margins[4] = {m_LeftMargin, m_RightMargin, m_TopMargin, m_BottomMargin};
  for (int i = 0; i < 4; ++i) Control(kMarginEdits[i])->SetText(FormatMeasure(margins[i], m_Unit, true));
  Control(IDC_BLOCK_BACK_COLOR)->Invalidate();
  Control(IDC_BLOCK_TRANSPARENT)->SetValue(m_Transparent != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Filling the edits can raise EN_CHANGE, whose handlers set mask bits and mark labels. Clearing
  // both must come last, or an untouched page would report changed margins.
  m_ChangedMask = 0;
  for (int label : kMarginLabels) Control(label)->ClearChangedMark();
  return TRUE;
}

// The bit records the click, not a difference: going back to the first choice still counts as a
// change.
void CTextBlockPage::OnVerticalAlignment() {
  m_ChangedMask |= ChangedVerticalAlign;
  MarkChanged(IDC_BLOCK_VALIGN_GROUP);
}

void CTextBlockPage::OnLeftMarginChange() {
  m_ChangedMask |= ChangedLeftMargin;
  MarkChanged(IDC_BLOCK_LEFT_LABEL);
}

void CTextBlockPage::OnRightMarginChange() {
  m_ChangedMask |= ChangedRightMargin;
  MarkChanged(IDC_BLOCK_RIGHT_LABEL);
}

void CTextBlockPage::OnTopMarginChange() {
  m_ChangedMask |= ChangedTopMargin;
  MarkChanged(IDC_BLOCK_TOP_LABEL);
}

void CTextBlockPage::OnBottomMarginChange() {
  m_ChangedMask |= ChangedBottomMargin;
  MarkChanged(IDC_BLOCK_BOTTOM_LABEL);
}

void CTextBlockPage::OnColorButton() {
  int chosen = 0;
  if (ChoosePaletteColor(m_pPalette, m_ColorCount, m_BackColorIndex, chosen)) {
    // Picking a colour also makes the background opaque, so both bits are set and the box is
    // unchecked to match. A cancelled choice changes neither the mask nor the members.
    m_ChangedMask |= ChangedBackColor | ChangedTransparent;
    MarkChanged(IDC_BLOCK_BACKGROUND_GROUP);
    m_BackColorIndex = static_cast<BYTE>(chosen);
    m_Transparent = 0;
    if (CDlgControl* box = Control(IDC_BLOCK_TRANSPARENT)) box->SetValue(BST_UNCHECKED);
  }
  if (CDlgControl* button = Control(IDC_BLOCK_BACK_COLOR)) button->Invalidate();
}

// Only the mask changes here; m_Transparent follows the box in OnKillActive.
void CTextBlockPage::OnTransparent() {
  m_ChangedMask |= ChangedTransparent;
  MarkChanged(IDC_BLOCK_BACKGROUND_GROUP);
}

LRESULT CTextBlockPage::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  // For WM_DRAWITEM wParam is the control's id; FALSE leaves other controls' drawing unhandled.
  if (static_cast<int>(wParam) != IDC_BLOCK_BACK_COLOR) return FALSE;
  DrawPaletteSwatch(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), m_pPalette, m_ColorCount, m_BackColorIndex);
  return TRUE;
}

BOOL CTextBlockPage::OnKillActive() {
  // Without attached controls there is nothing to read, so the members keep their values and the
  // page may still be left.
  if (Control(IDC_BLOCK_TOP) == nullptr) return TRUE;
  // Stays -1 when no button is checked; otherwise the loop stops at the first checked one.
  m_VertAlign = -1;
  for (int i = 0; i < 3 && m_VertAlign == -1; ++i)
    if (Control(kVerticalButtons[i])->GetValue() == BST_CHECKED) m_VertAlign = i;
  m_Transparent = Control(IDC_BLOCK_TRANSPARENT)->GetValue() == BST_CHECKED ? 1 : 0;
  // Pointers to the members let one loop write all four. The text is parsed in m_Unit, the unit it
  // was formatted in.
  double* margins[4] = {&m_LeftMargin, &m_RightMargin, &m_TopMargin, &m_BottomMargin};
  for (int i = 0; i < 4; ++i) {
    CString text;
    Control(kMarginEdits[i])->GetText(text);
    *margins[i] = ParseMeasure(text, m_Unit);
  }
  return TRUE;
}
