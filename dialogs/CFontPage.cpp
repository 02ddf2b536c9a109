/*
 * Loads the text attributes of a selection into a property page's controls and hands back the
 * edited values, with a mask of what the user touched. OnInitDialog fills the controls from the
 * fields and clears the mask last; the change handlers then set bits as the user works. A chosen
 * colour goes into its field at once, while face, size and styles are read back from the controls
 * in OnKillActive, which can refuse to let the page go.
 */
#include "dialogs/CFontPage.h"

#include <cstdlib>

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "core/MeasureUnits.h"
#include "platform/base/CrtCompat.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

constexpr int kFontSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Parallel to kStyleBits and to the state arrays in OnInitDialog and OnKillActive; OnBold to
// OnStrikeout pass the index 0 to 3. Reorder one and the others must follow.
constexpr int kStyleBoxes[4] = {IDC_TEXT_BOLD, IDC_TEXT_ITALIC, IDC_TEXT_UNDERLINE, IDC_TEXT_STRIKEOUT};
constexpr DWORD kStyleBits[4] = {CFontPage::ChangedBold, CFontPage::ChangedItalic, CFontPage::ChangedUnderline,
                                 CFontPage::ChangedStrikeout};
// A point in tenths of a millimetre.
constexpr double kTenthMmPerPoint = 3.52777777777778;

constexpr CTextSheetPage::ControlSpec kFontPageControls[] = {
    {IDC_TEXT_FACE_LABEL, CDlgControl::kStatic}, {IDC_TEXT_SIZE_LABEL, CDlgControl::kStatic},
    {IDC_TEXT_COLOR_LABEL, CDlgControl::kStatic}, {IDC_TEXT_SIZE, CDlgControl::kComboBox},
    {IDC_TEXT_COLOR, CDlgControl::kOwnerDrawButton}, {IDC_TEXT_BOLD, CDlgControl::kButton},
    {IDC_TEXT_ITALIC, CDlgControl::kButton},      {IDC_TEXT_UNDERLINE, CDlgControl::kButton},
    {IDC_TEXT_STRIKEOUT, CDlgControl::kButton}};

}  // namespace

// Static, so one palette pointer serves all instances, while the colour count is kept per page.
const COLORREF* CFontPage::m_pPalette = nullptr;

// Text without a leading number reads as 0, which ReadSize refuses. A unit is converted by its
// factor over the point's: with a factor of 100, "1" gives 100 / 3.5278 = 28.35, and the size is
// 28.
bool ParseFontSizeText(const CString& text, int& size) {
  const char* start = text;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  CString rest(end);
  rest.Trim();
  if (!rest.IsEmpty()) {
    // The lookup result is one above the table index, so a result of 0 becomes -1 and the number
    // is taken as points.
    const int unit = FindMeasureUnit(rest) - 1;
    if (unit >= 0 && unit != UnitPoints) value = value * (MeasureUnits[unit].factor / kTenthMmPerPoint);
  }
  // Half up, then toward zero: -5 stays negative, 0.3 becomes 0.
  int rounded = 0;
  // size is written only on success, so the caller's value survives a number too large for an int.
  if (!CrtTryDoubleToInt(value + 0.5, &rounded)) return false;
  size = rounded;
  return true;
}

BEGIN_MESSAGE_MAP(CFontPage, CTextSheetPage)
ON_CONTROL(CBN_SELENDOK, IDC_TEXT_FACE, OnFaceChosen)
ON_CONTROL(CBN_SELCHANGE, IDC_TEXT_FACE, OnFaceSelectionChange)
ON_CONTROL(CBN_SELCHANGE, IDC_TEXT_SIZE, OnSizeChange)
ON_CONTROL(CBN_EDITCHANGE, IDC_TEXT_SIZE, OnSizeChange)
ON_CONTROL(BN_CLICKED, IDC_TEXT_COLOR, OnColorButton)
ON_CONTROL(BN_CLICKED, IDC_TEXT_BOLD, OnBold)
ON_CONTROL(BN_CLICKED, IDC_TEXT_ITALIC, OnItalic)
ON_CONTROL(BN_CLICKED, IDC_TEXT_UNDERLINE, OnUnderline)
ON_CONTROL(BN_CLICKED, IDC_TEXT_STRIKEOUT, OnStrikeout)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
END_MESSAGE_MAP()

CFontPage::CFontPage() : CTextSheetPage(IDD) {}

void CFontPage::DoDataExchange(CDataExchange* dx) {
  CTextSheetPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_TEXT_FACE, m_FaceList);
}

BOOL CFontPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  // Without its controls the page stays open but empty; OnKillActive recognises this by the absent
  // size box and keeps the fields as they were.
  if (!AttachControls(kFontPageControls, static_cast<int>(sizeof kFontPageControls / sizeof kFontPageControls[0])))
    return TRUE;
  const int states[4] = {m_Bold, m_Italic, m_Underline, m_Strikeout};
  for (int i = 0; i < 4; ++i) CheckDlgButton(kStyleBoxes[i], states[i] == 1 ? BST_CHECKED : states[i] == 2 ? BST_INDETERMINATE : BST_UNCHECKED);

  CDlgControl* sizeBox = Control(IDC_TEXT_SIZE);
  CString text;
  for (int size : kFontSizes) {
    text.Format("%d", size);
    const int index = sizeBox->AddString(text);
    // Selects by the index AddString returned, not by the loop position, so the selection is right
    // even if the box orders its entries itself.
    if (size == m_Size) SendDlgItemMessage(IDC_TEXT_SIZE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // Set after the selection, so that a size outside the list, such as 13, still shows in the edit
  // part.
  if (m_Size != -1) {
    text.Format("%d", m_Size);
    sizeBox->SetText(text);
  }

  FillFaceList();
  if (!m_FaceName.IsEmpty()) m_FaceList.SelectFont(m_FaceName, m_CharSet);
  m_FaceList.CreateSampleWnd();

  Control(IDC_TEXT_COLOR)->Invalidate();
  // Cleared after the controls are filled, so nothing the filling set off counts as an edit by the
  // user.
  m_ChangedMask = 0;
  for (const ControlSpec& spec : kFontPageControls)
    if (CDlgControl* control = Control(spec.id)) control->ClearChangedMark();
  return TRUE;
}

void CFontPage::FillFaceList() {
  CWinApp* app = AfxGetApp();
  HDC printer = app != nullptr ? app->CreatePrinterDC() : nullptr;
  if (printer == nullptr) {
    m_FaceList.FillFontList(nullptr, DEFAULT_CHARSET);
    return;
  }
  CDC dc;
  dc.Attach(printer);
  m_FaceList.FillFontList(&dc, DEFAULT_CHARSET);
  // The attached printer context belongs to this function and is released once the list is filled.
  dc.DeleteDC();
}

void CFontPage::OnFaceChosen() {
  m_ChangedMask |= ChangedFace;
  MarkChanged(IDC_TEXT_FACE_LABEL);
}

void CFontPage::OnFaceSelectionChange() {
  // While the list is open the selection follows the mouse; only a closed
  // list's change (from the keyboard) is a choice.
  if (!m_FaceList.GetDroppedState()) OnFaceChosen();
}

void CFontPage::OnSizeChange() {
  m_ChangedMask |= ChangedSize;
  MarkChanged(IDC_TEXT_SIZE_LABEL);
}

// The bit stays set even if a second click restores the first state: the mask records that the
// style was touched, not that it differs.
void CFontPage::ToggleStyle(int style) {
  m_ChangedMask |= kStyleBits[style];
  MarkChanged(kStyleBoxes[style]);
  // Mixed goes to on, as from off: the user who touches a mixed style
  // means to set it.
  const UINT state = IsDlgButtonChecked(kStyleBoxes[style]);
  // The new state is worked out here from the one still shown, which needs boxes that do not flip
  // themselves on a click; an automatic check box would be turned back.
  CheckDlgButton(kStyleBoxes[style], state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

void CFontPage::OnColorButton() {
  int chosen = 0;
  if (ChoosePaletteColor(m_pPalette, m_ColorCount, m_ColorIndex, chosen)) {
    m_ChangedMask |= ChangedColor;
    MarkChanged(IDC_TEXT_COLOR_LABEL);
    m_ColorIndex = static_cast<BYTE>(chosen);
  }
  if (CDlgControl* button = Control(IDC_TEXT_COLOR)) button->Invalidate();
}

LRESULT CFontPage::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  if (static_cast<int>(wParam) != IDC_TEXT_COLOR) return FALSE;  // the face list draws itself
  DrawPaletteSwatch(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), m_pPalette, m_ColorCount, m_ColorIndex);
  return TRUE;
}

// Writes the rounded number back into the box, so "10.5" shows as "11" and the user sees the size
// that is stored. On a refusal size is left alone and the focus returns to the box.
bool CFontPage::ReadSize(int& size) {
  CDlgControl* sizeBox = Control(IDC_TEXT_SIZE);
  CString text;
  sizeBox->GetText(text);
  int parsed = 0;
  UINT message = 0;
  if (!ParseFontSizeText(text, parsed) || parsed == 0)
    message = IDS_TEXT_SIZE_NOT_VALID;
  else if (parsed < 0)
    message = IDS_TEXT_SIZE_NOT_POSITIVE;
  if (message != 0) {
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    sizeBox->SetFocus();
    return false;
  }
  text.Format("%d", parsed);
  sizeBox->SetText(text);
  size = parsed;
  return true;
}

BOOL CFontPage::OnKillActive() {
  if (Control(IDC_TEXT_SIZE) == nullptr) return TRUE;  // the page never opened whole
  int* states[4] = {&m_Bold, &m_Italic, &m_Underline, &m_Strikeout};
  for (int i = 0; i < 4; ++i) {
    const UINT state = IsDlgButtonChecked(kStyleBoxes[i]);
    *states[i] = state == BST_CHECKED ? 1 : state == BST_INDETERMINATE ? 2 : 0;
  }
  // An untouched box is not checked: with several sizes in the selection it is empty, and reading
  // it would keep the user from leaving the page.
  if ((m_ChangedMask & ChangedSize) != 0) {
    int size = 0;
    if (!ReadSize(size)) return FALSE;
    m_Size = size;
  }
  CString face;
  BYTE charSet = 0;
  if (m_FaceList.GetCurFont(face, charSet) != 0) {
    m_FaceName = face;
    m_CharSet = charSet;
  } else {
    m_FaceName.Empty();
    m_CharSet = 0;
  }
  return TRUE;
}
