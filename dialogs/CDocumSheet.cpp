/*
 * Edits one document's properties on four pages and exchanges them through a
 * CDocumentPropertyValues. DoModal copies the values into page fields, runs the sheet, and copies
 * the fields back after OK. Each page moves its fields into the controls in OnInitDialog and back
 * in OnKillActive, which on three of the pages can refuse a bad entry. The unit is shared state: a
 * change on the settings page goes through the sheet's ConvertLengths, so the size texts and the
 * margin on the other pages follow, whether or not those pages have been opened.
 */
#include "dialogs/CDocumSheet.h"

#include <cerrno>
#include <cmath>
#include <new>

#include "app/controls/CDlgControl.h"
#include "app/controls/OwnerDrawPainters.h"
#include "app/controls/PlexarApplication.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "dialogs/CDefaultSheet.h"
#include "dialogs/PageSizeLists.h"
#include "document/LoadText.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CColorDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

constexpr CTextSheetPage::ControlSpec kGeneralControls[] = {
    {IDC_DOC_TITLE, CDlgControl::kEdit},   {IDC_DOC_SUBJECT, CDlgControl::kEdit},
    {IDC_DOC_AUTHOR, CDlgControl::kEdit},  {IDC_DOC_COMPANY, CDlgControl::kEdit},
    {IDC_DOC_DESCRIPTION, CDlgControl::kEdit},
};
constexpr CTextSheetPage::ControlSpec kDrawPageControls[] = {
    {IDC_DOC_STANDARD_SIZES, CDlgControl::kComboBox}, {IDC_DOC_METRIC_SIZES, CDlgControl::kComboBox},
    {IDC_DOC_WIDTH, CDlgControl::kEdit},              {IDC_DOC_HEIGHT, CDlgControl::kEdit},
    {IDC_DOC_X_LABEL, CDlgControl::kStatic},          {IDC_DOC_METRIC, CDlgControl::kButton},
    {IDC_DOC_CUSTOM, CDlgControl::kButton},           {IDC_DOC_STANDARD, CDlgControl::kButton},
    {IDC_DOC_PORTRAIT, CDlgControl::kButton},         {IDC_DOC_LANDSCAPE, CDlgControl::kButton},
};
constexpr CTextSheetPage::ControlSpec kSettingControls[] = {
    {IDC_DOC_SHADOW_RIGHT, CDlgControl::kEdit}, {IDC_DOC_SHADOW_DOWN, CDlgControl::kEdit},
    {IDC_DOC_SNAP, CDlgControl::kEdit},         {IDC_DOC_UNDO_DEPTH, CDlgControl::kEdit},
    {IDC_DOC_UNITS, CDlgControl::kComboBox},    {IDC_DOC_BACKGROUND, CDlgControl::kOwnerDrawButton},
};
constexpr CTextSheetPage::ControlSpec kPrintControls[] = {
    {IDC_DOC_PLACEMENT_1, CDlgControl::kButton},     {IDC_DOC_PLACEMENT_2, CDlgControl::kButton},
    {IDC_DOC_PLACEMENT_PICTURE_1, CDlgControl::kStatic}, {IDC_DOC_PLACEMENT_PICTURE_2, CDlgControl::kStatic},
    {IDC_DOC_PRINT_PORTRAIT, CDlgControl::kButton},  {IDC_DOC_PRINT_LANDSCAPE, CDlgControl::kButton},
    {IDC_DOC_JUSTIFY_START, CDlgControl::kButton},   {IDC_DOC_JUSTIFY_CENTRE, CDlgControl::kButton},
    {IDC_DOC_JUSTIFY_END, CDlgControl::kButton},     {IDC_DOC_ACTUAL_SIZE, CDlgControl::kButton},
    {IDC_DOC_FIT_TO, CDlgControl::kButton},          {IDC_DOC_ZOOM, CDlgControl::kButton},
    {IDC_DOC_FIT_PAGES, CDlgControl::kComboBox},     {IDC_DOC_MARGIN, CDlgControl::kEdit},
    {IDC_DOC_CUTTING_MARKS, CDlgControl::kButton},   {IDC_DOC_PAGE_SETUP, CDlgControl::kButton},
};
// The position gives the stored value less one: the centre button at index 1 stands for a
// justification of 2.
constexpr int kJustificationButtons[] = {IDC_DOC_JUSTIFY_START, IDC_DOC_JUSTIFY_CENTRE, IDC_DOC_JUSTIFY_END};
// Here the position is the stored value itself, 0 to 2, as m_PrintSize and ChoosePrintSize use it.
constexpr int kPrintSizeButtons[] = {IDC_DOC_ACTUAL_SIZE, IDC_DOC_FIT_TO, IDC_DOC_ZOOM};

template <size_t N>
constexpr int DocumSpecCount(const CTextSheetPage::ControlSpec (&)[N]) {
  return static_cast<int>(N);
}

bool DocumModifierHeld() {
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if ((::GetKeyState(key) & 0x8000) != 0) return true;
  return false;
}

// A length text read in one unit's base and written in another's.
CString ConvertLengthText(const CString& text, int oldUnit, int newUnit) {
  // The caller's text is constant, so the parser is given a copy. The number in between does not
  // depend on the unit, which is why one reading and one writing are enough for any pair of units.
  CString parsed = text;
  const double value = ParseMeasure(parsed, BaseMeasureUnit(oldUnit));
  return FormatMeasure(value, BaseMeasureUnit(newUnit), true);
}

void CheckOf(CDlgControl* control, bool checked) { control->SetValue(checked ? BST_CHECKED : BST_UNCHECKED); }

bool IsChecked(CDlgControl* control) { return control->GetValue() == BST_CHECKED; }

// A whole number in its text within [low, high]; ERANGE never passes.
bool ReadWholeNumberIn(const CString& text, long low, long high) {
  // An old ERANGE would survive a successful conversion and refuse a good number, so it is cleared
  // first.
  errno = 0;
  const LONG value = CrtStrtol(text, nullptr, 10);
  // With a range of 1 to 1000, "20" passes and "1001" does not. A text without digits converts to
  // 0, which a lower limit of 1 keeps out.
  return errno != ERANGE && value >= low && value <= high;
}

// Reports the bad entry, puts the last accepted text back and moves the focus to the edit. The
// caller must still return FALSE from OnKillActive to keep the page active.
void RefuseDocumValue(CDlgControl* edit, UINT message, const CString& previous) {
  ShowPrompt(LoadText(message), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
  edit->SetText(previous);
  edit->SetFocus();
}

}  // namespace

// ---- General ----

CGeneralProp::CGeneralProp() : CTextSheetPage(IDD) {}

BOOL CGeneralProp::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kGeneralControls, DocumSpecCount(kGeneralControls))) return TRUE;
  Control(IDC_DOC_TITLE)->SetText(m_Title);
  Control(IDC_DOC_SUBJECT)->SetText(m_Subject);
  Control(IDC_DOC_AUTHOR)->SetText(m_Author);
  Control(IDC_DOC_COMPANY)->SetText(m_Company);
  Control(IDC_DOC_DESCRIPTION)->SetText(m_Description);
  return TRUE;
}

BOOL CGeneralProp::OnKillActive() {
  // Without attached controls there is nothing to read, and the fields keep what DoModal put
  // there.
  if (Control(IDC_DOC_TITLE) == nullptr) return TRUE;
  Control(IDC_DOC_TITLE)->GetText(m_Title);
  Control(IDC_DOC_SUBJECT)->GetText(m_Subject);
  Control(IDC_DOC_AUTHOR)->GetText(m_Author);
  Control(IDC_DOC_COMPANY)->GetText(m_Company);
  Control(IDC_DOC_DESCRIPTION)->GetText(m_Description);
  return TRUE;
}

// ---- Page ----

BEGIN_MESSAGE_MAP(CDrawPropPage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_DOC_STANDARD, OnStandard)
ON_CONTROL(BN_CLICKED, IDC_DOC_METRIC, OnMetric)
ON_CONTROL(BN_CLICKED, IDC_DOC_CUSTOM, OnCustom)
END_MESSAGE_MAP()

CDrawPropPage::CDrawPropPage() : CTextSheetPage(IDD) {}

BOOL CDrawPropPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kDrawPageControls, DocumSpecCount(kDrawPageControls))) return TRUE;
  FillListIfEmpty(Control(IDC_DOC_STANDARD_SIZES), kStandardPaperNames);
  FillListIfEmpty(Control(IDC_DOC_METRIC_SIZES), kMetricPaperNames);
  // Unknown kinds become 1, so that one button is checked and the controls shown match it.
  if (m_SizeKind != 2 && m_SizeKind != 3) m_SizeKind = 1;
  // The index applies to the list of the current kind; the other list starts at its first entry.
  Control(IDC_DOC_STANDARD_SIZES)->SetValue(m_SizeKind == 1 ? m_SizeIndex : 0);
  Control(IDC_DOC_METRIC_SIZES)->SetValue(m_SizeKind == 2 ? m_SizeIndex : 0);
  Control(IDC_DOC_WIDTH)->SetText(m_CustomWidth);
  Control(IDC_DOC_HEIGHT)->SetText(m_CustomHeight);
  CheckOf(Control(IDC_DOC_STANDARD), m_SizeKind == 1);
  CheckOf(Control(IDC_DOC_METRIC), m_SizeKind == 2);
  CheckOf(Control(IDC_DOC_CUSTOM), m_SizeKind == 3);
  ShowKindControls(m_SizeKind);
  if (m_Orientation != 2) m_Orientation = 1;
  CheckOf(Control(IDC_DOC_LANDSCAPE), m_Orientation == 2);
  CheckOf(Control(IDC_DOC_PORTRAIT), m_Orientation == 1);
  return TRUE;
}

void CDrawPropPage::ShowKindControls(int kind) {
  auto show = [this](int id, bool shown) { shown ? Control(id)->Show() : Control(id)->Hide(); };
  show(IDC_DOC_STANDARD_SIZES, kind == 1);
  show(IDC_DOC_METRIC_SIZES, kind == 2);
  for (int id : {IDC_DOC_WIDTH, IDC_DOC_X_LABEL, IDC_DOC_HEIGHT}) show(id, kind == 3);
}

void CDrawPropPage::OnStandard() {
  // The width edit stands for all the page's controls: ShowKindControls uses them without null
  // checks.
  if (Control(IDC_DOC_WIDTH) == nullptr) return;
  m_SizeKind = 1;
  ShowKindControls(1);
}

void CDrawPropPage::OnMetric() {
  if (Control(IDC_DOC_WIDTH) == nullptr) return;
  m_SizeKind = 2;
  ShowKindControls(2);
}

void CDrawPropPage::OnCustom() {
  if (Control(IDC_DOC_WIDTH) == nullptr) return;
  m_SizeKind = 3;
  ShowKindControls(3);
}

// Gives the size as the user sees it, typed text included. Before the page has been opened there
// are no edits, and the fields hold the size.
void CDrawPropPage::ShownSize(CString& width, CString& height) const {
  if (Control(IDC_DOC_WIDTH) == nullptr) {
    width = m_CustomWidth;
    height = m_CustomHeight;
    return;
  }
  Control(IDC_DOC_WIDTH)->GetText(width);
  Control(IDC_DOC_HEIGHT)->GetText(height);
}

void CDrawPropPage::ShowSize(const CString& width, const CString& height) {
  // The fields are updated even when the edits exist, so a text that OnKillActive puts back after
  // a refusal is in the same unit as m_Unit.
  m_CustomWidth = width;
  m_CustomHeight = height;
  if (Control(IDC_DOC_WIDTH) == nullptr) return;
  Control(IDC_DOC_WIDTH)->SetText(width);
  Control(IDC_DOC_HEIGHT)->SetText(height);
}

BOOL CDrawPropPage::OnKillActive() {
  if (Control(IDC_DOC_WIDTH) == nullptr) return TRUE;
  m_Orientation = IsChecked(Control(IDC_DOC_LANDSCAPE)) ? 2 : 1;
  if (m_SizeKind == 2) {
    m_SizeIndex = Control(IDC_DOC_METRIC_SIZES)->GetValue();
  } else if (m_SizeKind == 3) {
    // Both texts go into typed first and reach the fields after both have passed. A good width
    // with a bad height therefore changes neither field.
    CString* const texts[] = {&m_CustomWidth, &m_CustomHeight};
    const int edits[] = {IDC_DOC_WIDTH, IDC_DOC_HEIGHT};
    CString typed[2];
    for (int i = 0; i < 2; ++i) {
      Control(edits[i])->GetText(typed[i]);
      CString parsed = typed[i];
      // m_Unit must be the unit the edits are written in; ConvertLengths changes it right after
      // the texts.
      const double value = ParseMeasure(parsed, BaseMeasureUnit(m_Unit));
      // Written as a negation so that a NaN is refused too. Zero and negative lengths must be
      // caught here, because IsStorableLength accepts them.
      if (!(value > 0.0) || !IsStorableLength(value)) {
        RefuseDocumValue(Control(edits[i]), IDS_PREF_LENGTH_NOT_VALID, *texts[i]);
        return FALSE;
      }
    }
    m_CustomWidth = typed[0];
    m_CustomHeight = typed[1];
  } else {
    m_SizeKind = 1;
    m_SizeIndex = Control(IDC_DOC_STANDARD_SIZES)->GetValue();
  }
  return TRUE;
}

// ---- Settings ----

BEGIN_MESSAGE_MAP(CSetingPage, CTextSheetPage)
ON_CONTROL(CBN_SELCHANGE, IDC_DOC_UNITS, OnUnitChange)
ON_CONTROL(BN_CLICKED, IDC_DOC_BACKGROUND, OnBackground)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
END_MESSAGE_MAP()

CSetingPage::CSetingPage() : CTextSheetPage(IDD) {}

BOOL CSetingPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kSettingControls, DocumSpecCount(kSettingControls))) return TRUE;
  FillListIfEmpty(Control(IDC_DOC_UNITS), kMeasureUnitNames);
  Control(IDC_DOC_UNITS)->SetValue(m_Unit);
  Control(IDC_DOC_UNDO_DEPTH)->SetText(m_UndoDepth);
  Control(IDC_DOC_SNAP)->SetText(m_SnapSensitivity);
  Control(IDC_DOC_SHADOW_RIGHT)->SetText(m_ShadowRight);
  Control(IDC_DOC_SHADOW_DOWN)->SetText(m_ShadowDown);
  return TRUE;
}

void CSetingPage::OnUnitChange() {
  CDlgControl* units = Control(IDC_DOC_UNITS);
  if (units == nullptr) return;
  const int chosen = units->GetValue();
  // Choosing the current unit again returns early, which leaves the typed texts as they are
  // instead of writing them anew.
  if (!IsMeasureUnit(chosen) || chosen == m_Unit) return;
  // Kept because the conversions below need the old unit after m_Unit has moved on.
  const int old = m_Unit;
  // The offsets as the edits show them: a value typed since the page was
  // last left is converted, not replaced.
  for (auto [id, text] : {std::pair{IDC_DOC_SHADOW_RIGHT, &m_ShadowRight}, std::pair{IDC_DOC_SHADOW_DOWN, &m_ShadowDown}}) {
    CString shown;
    Control(id)->GetText(shown);
    *text = ConvertLengthText(shown, old, chosen);
    Control(id)->SetText(*text);
  }
  m_Unit = chosen;
  // The settings page converts its own shadow offsets; the sheet does the same for the page size
  // and the margin, which lie on other pages.
  if (m_pSheet != nullptr) m_pSheet->ConvertLengths(old, chosen);
}

void CSetingPage::OnBackground() {
  CDlgControl* button = Control(IDC_DOC_BACKGROUND);
  if (button == nullptr) return;
  CColorDialog dialog(m_BackColor, 0, this);
  if (dialog.DoModal() == IDOK) m_BackColor = dialog.GetColor();
  // The repaint brings a WM_DRAWITEM for the button, and OnDrawItemMessage then paints it in the
  // colour just chosen. After Cancel it is painted in the same colour as before.
  button->Invalidate();
}

LRESULT CSetingPage::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  // For WM_DRAWITEM wParam is the id of the control; FALSE says that other controls were not drawn
  // here.
  if (static_cast<int>(wParam) != IDC_DOC_BACKGROUND) return FALSE;
  DrawColorItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), m_BackColor);
  return TRUE;
}

BOOL CSetingPage::OnKillActive() {
  if (Control(IDC_DOC_UNDO_DEPTH) == nullptr) return TRUE;
  CString depth;
  CString snap;
  Control(IDC_DOC_UNDO_DEPTH)->GetText(depth);
  Control(IDC_DOC_SNAP)->GetText(snap);
  // Both numbers are checked before either is stored, so a refusal leaves all fields of the page
  // unchanged. The undo depth comes first and is the one reported when both are bad.
  if (!ReadWholeNumberIn(depth, 1, 1000)) {
    RefuseDocumValue(Control(IDC_DOC_UNDO_DEPTH), IDS_DOC_UNDO_DEPTH_RANGE, m_UndoDepth);
    return FALSE;
  }
  // The upper limit is the largest 32-bit integer, so the accepted number fits an int.
  if (!ReadWholeNumberIn(snap, 1, 2147483647L)) {
    RefuseDocumValue(Control(IDC_DOC_SNAP), IDS_PREF_SNAP_NOT_VALID, m_SnapSensitivity);
    return FALSE;
  }
  m_UndoDepth = depth;
  m_SnapSensitivity = snap;
  Control(IDC_DOC_SHADOW_RIGHT)->GetText(m_ShadowRight);
  Control(IDC_DOC_SHADOW_DOWN)->GetText(m_ShadowDown);
  const int unit = Control(IDC_DOC_UNITS)->GetValue();
  if (IsMeasureUnit(unit)) m_Unit = unit;
  return TRUE;
}

// ---- Printing ----

BEGIN_MESSAGE_MAP(CPrintPropPage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_DOC_ACTUAL_SIZE, OnActualSize)
ON_CONTROL(BN_CLICKED, IDC_DOC_FIT_TO, OnFitTo)
ON_CONTROL(BN_CLICKED, IDC_DOC_ZOOM, OnZoom)
ON_CONTROL(BN_CLICKED, IDC_DOC_PAGE_SETUP, OnPageSetup)
ON_CONTROL(BN_CLICKED, IDC_DOC_PLACEMENT_1, OnPlacement1)
ON_CONTROL(BN_CLICKED, IDC_DOC_PLACEMENT_2, OnPlacement2)
ON_CONTROL(STN_CLICKED, IDC_DOC_PLACEMENT_PICTURE_1, OnPlacementPicture1)
ON_CONTROL(STN_CLICKED, IDC_DOC_PLACEMENT_PICTURE_2, OnPlacementPicture2)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPrintPropPage::CPrintPropPage() : CTextSheetPage(IDD) {}

BOOL CPrintPropPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kPrintControls, DocumSpecCount(kPrintControls))) return TRUE;
  FillListIfEmpty(Control(IDC_DOC_FIT_PAGES), kFitPageCounts);
  // m_Margin is a number that does not depend on the unit; just its text is formatted for the
  // current one.
  Control(IDC_DOC_MARGIN)->SetText(FormatMeasure(m_Margin, BaseMeasureUnit(m_Unit), true));
  CheckOf(Control(IDC_DOC_CUTTING_MARKS), m_CuttingMarks != 0);
  if (m_Placement != 2) m_Placement = 1;
  CheckOf(Control(IDC_DOC_PLACEMENT_1), m_Placement == 1);
  CheckOf(Control(IDC_DOC_PLACEMENT_2), m_Placement == 2);
  // A value outside 1 to 3 checks the first button. The field itself changes when the page is left
  // and OnKillActive reads the buttons.
  const int justification = m_Justification >= 1 && m_Justification <= 3 ? m_Justification : 1;
  for (int i = 0; i < 3; ++i) CheckOf(Control(kJustificationButtons[i]), justification == i + 1);
  if (m_Orientation != 2) m_Orientation = 1;
  CheckOf(Control(IDC_DOC_PRINT_LANDSCAPE), m_Orientation == 2);
  CheckOf(Control(IDC_DOC_PRINT_PORTRAIT), m_Orientation == 1);
  Control(IDC_DOC_FIT_PAGES)->SetValue(m_FitPagesIndex);
  for (int i = 0; i < 3; ++i) CheckOf(Control(kPrintSizeButtons[i]), m_PrintSize == i);
  // Has to follow the loop above, because it reads the Fit To button to decide whether the pages
  // list is enabled.
  OnPrintSize();
  // A picture that cannot be loaded is simply not shown.
  const UINT pictures[] = {IDR_PLACEMENT_PICTURE_1, IDR_PLACEMENT_PICTURE_2};
  const int statics[] = {IDC_DOC_PLACEMENT_PICTURE_1, IDC_DOC_PLACEMENT_PICTURE_2};
  for (int i = 0; i < 2; ++i) {
    // The handles are kept because a static control does not delete a metafile set with
    // STM_SETIMAGE; OnDestroy does it.
    m_PlacementPictures[i] = AfxLoadEnhMetaFileResource(pictures[i]);
    if (m_PlacementPictures[i] != nullptr)
      SendDlgItemMessage(statics[i], STM_SETIMAGE, IMAGE_ENHMETAFILE, reinterpret_cast<LPARAM>(m_PlacementPictures[i]));
  }
  return TRUE;
}

void CPrintPropPage::OnDestroy() {
  // The statics must not be left showing metafiles that are gone.
  const int statics[] = {IDC_DOC_PLACEMENT_PICTURE_1, IDC_DOC_PLACEMENT_PICTURE_2};
  // For each picture the static lets go first, then the metafile is deleted and the handle set to
  // null. The base class comes last, while the child windows can still be reached by their ids.
  for (int i = 0; i < 2; ++i) {
    if (m_PlacementPictures[i] == nullptr) continue;
    SendDlgItemMessage(statics[i], STM_SETIMAGE, IMAGE_ENHMETAFILE, 0);
    ::DeleteEnhMetaFile(m_PlacementPictures[i]);
    m_PlacementPictures[i] = nullptr;
  }
  CTextSheetPage::OnDestroy();
}

void CPrintPropPage::OnPlacement1() { m_Placement = 1; }
void CPrintPropPage::OnPlacement2() { m_Placement = 2; }

// A click on a picture is a click on the button beside it.
void CPrintPropPage::OnPlacementPicture1() { SendDlgItemMessage(IDC_DOC_PLACEMENT_1, BM_CLICK, 0, 0); }
// BM_CLICK makes the button behave as if clicked, so it checks itself and sends the BN_CLICKED
// that runs OnPlacement2.
void CPrintPropPage::OnPlacementPicture2() { SendDlgItemMessage(IDC_DOC_PLACEMENT_2, BM_CLICK, 0, 0); }

void CPrintPropPage::ChoosePrintSize(int size) {
  if (Control(IDC_DOC_FIT_PAGES) == nullptr) return;
  // The pages list between the buttons splits their group: each unchecks its partners.
  m_PrintSize = static_cast<BYTE>(size);
  // A size of 1 checks Fit To and clears the other two, after which OnPrintSize enables the pages
  // list; 0 and 2 disable it.
  for (int i = 0; i < 3; ++i) CheckOf(Control(kPrintSizeButtons[i]), i == size);
  OnPrintSize();
}

void CPrintPropPage::OnActualSize() { ChoosePrintSize(0); }
void CPrintPropPage::OnFitTo() { ChoosePrintSize(1); }
void CPrintPropPage::OnZoom() { ChoosePrintSize(2); }

void CPrintPropPage::OnPrintSize() {
  if (CDlgControl* list = Control(IDC_DOC_FIT_PAGES))
    IsChecked(Control(IDC_DOC_FIT_TO)) ? list->Enable() : list->Disable();
}

// Offers the orientation shown on the page to the printer settings, runs the print setup and takes
// back what was chosen there. SendMessage returns after the command has been handled, so the
// metrics are read when the setup is over.
void CPrintPropPage::OnPageSetup() {
  if (Control(IDC_DOC_PRINT_PORTRAIT) == nullptr) return;
  const int shown = IsChecked(Control(IDC_DOC_PRINT_LANDSCAPE)) ? 2 : 1;
  if (IPlexarApplication* application = GetPlexarApplication()) application->SetPrinterOrientation(shown, 0);
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
  if (IDocumentApplication* application = GetDocumentApplication())
    m_Orientation = application->GetPrinterMetrics().orientation == 2 ? 2 : 1;
  CheckOf(Control(IDC_DOC_PRINT_LANDSCAPE), m_Orientation == 2);
  CheckOf(Control(IDC_DOC_PRINT_PORTRAIT), m_Orientation == 1);
}

// Returns what the edit shows, even if it has not been checked yet, and the stored margin as text
// when there is no edit.
CString CPrintPropPage::MarginText() const {
  if (CDlgControl* edit = Control(IDC_DOC_MARGIN)) {
    CString text;
    edit->GetText(text);
    return text;
  }
  return FormatMeasure(m_Margin, BaseMeasureUnit(m_Unit), true);
}

void CPrintPropPage::ConvertMargin(int oldUnit, int newUnit) {
  // A margin typed but not yet checked is converted as well. Without an edit the unit alone
  // changes, since m_Margin needs no conversion.
  if (CDlgControl* edit = Control(IDC_DOC_MARGIN)) edit->SetText(ConvertLengthText(MarginText(), oldUnit, newUnit));
  m_Unit = newUnit;
}

BOOL CPrintPropPage::OnKillActive() {
  CDlgControl* edit = Control(IDC_DOC_MARGIN);
  if (edit == nullptr) return TRUE;
  // Everything but the margin is stored before the margin is checked, so a refused margin does not
  // undo the other choices.
  m_Orientation = IsChecked(Control(IDC_DOC_PRINT_LANDSCAPE)) ? 2 : 1;
  m_Placement = IsChecked(Control(IDC_DOC_PLACEMENT_2)) ? 2 : 1;
  for (int i = 0; i < 3; ++i)
    if (IsChecked(Control(kJustificationButtons[i]))) m_Justification = i + 1;
  m_FitPagesIndex = Control(IDC_DOC_FIT_PAGES)->GetValue();
  // With neither Fit To nor Zoom checked the result is 0, the actual size.
  m_PrintSize = IsChecked(Control(IDC_DOC_FIT_TO)) ? 1 : IsChecked(Control(IDC_DOC_ZOOM)) ? 2 : 0;
  m_CuttingMarks = IsChecked(Control(IDC_DOC_CUTTING_MARKS)) ? 1 : 0;
  CString text = MarginText();
  const double value = ParseMeasure(text, BaseMeasureUnit(m_Unit));
  int margin = 0;
  // A NaN fails both comparisons and is refused like a value out of range.
  if (value >= m_MinMargin && value <= m_MaxMargin && CrtTryDoubleToInt(value, &margin)) {
    m_Margin = margin;
    return TRUE;
  }
  ShowPrompt(LoadText(IDS_DOC_MARGIN_NOT_VALID), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
  // The nearest limit is offered instead: with limits of 50 and 300, a value of 500 shows 300 and
  // 10 shows 50. A NaN shows the largest margin.
  const int shown = value > m_MaxMargin || std::isnan(value) ? m_MaxMargin : m_MinMargin;
  edit->SetText(FormatMeasure(shown, BaseMeasureUnit(m_Unit), true));
  edit->SetFocus();
  // Selects the whole text, so that typing replaces the offered limit.
  edit->SetSel(0, -1);
  return FALSE;
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CDocumSheet, CPropertySheet)
ON_COMMAND(IDHELP, OnSheetHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CDocumSheet::CDocumSheet(const CString& caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(static_cast<LPCTSTR>(caption), parent, firstPage) {
  m_psh.dwFlags |= PSH_HASHELP;
  // All four pages are made before any is added. If one fails, the constructor returns with no
  // pages in the sheet, and the destructor frees those that were made.
  try {
    m_pGeneral = new CGeneralProp;
    m_pPage = new CDrawPropPage;
    m_pSettings = new CSetingPage;
    m_pPrinting = new CPrintPropPage;
  } catch (const std::bad_alloc&) {
    return;
  }
  // The settings page needs the sheet to reach the other pages when the unit changes.
  m_pSettings->m_pSheet = this;
  AddPage(m_pGeneral);
  AddPage(m_pPage);
  AddPage(m_pSettings);
  AddPage(m_pPrinting);
}

CDocumSheet::~CDocumSheet() {
  // The window is destroyed while the page objects it uses still exist; they are deleted after it.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pGeneral;
  delete m_pPage;
  delete m_pSettings;
  delete m_pPrinting;
}

BOOL CDocumSheet::IsIncomplete() const {
  return m_pGeneral == nullptr || m_pPage == nullptr || m_pSettings == nullptr || m_pPrinting == nullptr;
}

void CDocumSheet::ConvertLengths(int oldUnit, int newUnit) {
  CString width;
  CString height;
  // The texts are read before ShowSize overwrites them, and the page's unit is changed after them,
  // so text and unit agree again when this returns.
  m_pPage->ShownSize(width, height);
  m_pPage->ShowSize(ConvertLengthText(width, oldUnit, newUnit), ConvertLengthText(height, oldUnit, newUnit));
  m_pPage->m_Unit = newUnit;
  m_pPrinting->ConvertMargin(oldUnit, newUnit);
}

INT_PTR CDocumSheet::DoModal(CDocumentPropertyValues& values) {
  // An incomplete sheet looks like a cancelled one to the caller, and values is not touched. The
  // assignments below rely on all four pages being there.
  if (IsIncomplete()) return IDCANCEL;
  m_pGeneral->m_Author = values.author;
  m_pGeneral->m_Company = values.company;
  m_pGeneral->m_Description = values.description;
  m_pGeneral->m_Subject = values.subject;
  m_pGeneral->m_Title = values.title;
  m_pPage->m_Orientation = values.orientation;
  m_pPage->m_SizeKind = values.sizeKind;
  m_pPage->m_SizeIndex = values.paperIndex;
  m_pPage->m_CustomWidth = values.widthText;
  m_pPage->m_CustomHeight = values.heightText;
  // The same unit goes to three pages, because each reads or writes lengths in it by itself. They
  // must start equal for ConvertLengths to keep them in step.
  m_pPage->m_Unit = values.unit;
  m_pSettings->m_UndoDepth = values.undoDepthText;
  m_pSettings->m_SnapSensitivity = values.snapText;
  m_pSettings->m_Unit = values.unit;
  m_pSettings->m_ShadowRight = values.shadowRightText;
  m_pSettings->m_ShadowDown = values.shadowDownText;
  m_pSettings->m_BackColor = values.background;
  m_pPrinting->m_Placement = values.placement;
  m_pPrinting->m_Justification = values.justification;
  m_pPrinting->m_Orientation = values.printOrientation;
  m_pPrinting->m_PrintSize = static_cast<BYTE>(values.printSizeMode);
  m_pPrinting->m_FitPagesIndex = values.fitToIndex;
  m_pPrinting->m_CuttingMarks = values.cuttingMarks;
  m_pPrinting->m_Margin = values.margin;
  m_pPrinting->m_MinMargin = values.smallestMargin;
  m_pPrinting->m_MaxMargin = values.largestMargin;
  m_pPrinting->m_Unit = values.unit;

  const INT_PTR result = CPropertySheet::DoModal();
  // Any result but OK leaves the caller's values as they were, whatever has changed in the page
  // fields.
  if (result != IDOK) return result;
  values.author = m_pGeneral->m_Author;
  values.company = m_pGeneral->m_Company;
  values.description = m_pGeneral->m_Description;
  values.subject = m_pGeneral->m_Subject;
  values.title = m_pGeneral->m_Title;
  values.orientation = m_pPage->m_Orientation;
  values.sizeKind = m_pPage->m_SizeKind;
  values.paperIndex = m_pPage->m_SizeIndex;
  values.widthText = m_pPage->m_CustomWidth;
  values.heightText = m_pPage->m_CustomHeight;
  values.undoDepthText = m_pSettings->m_UndoDepth;
  values.snapText = m_pSettings->m_SnapSensitivity;
  // Taken from the settings page, where the unit is chosen. The margin limits are input and are
  // not copied back.
  values.unit = m_pSettings->m_Unit;
  values.shadowRightText = m_pSettings->m_ShadowRight;
  values.shadowDownText = m_pSettings->m_ShadowDown;
  values.background = m_pSettings->m_BackColor;
  values.placement = m_pPrinting->m_Placement;
  values.justification = m_pPrinting->m_Justification;
  values.printOrientation = m_pPrinting->m_Orientation;
  values.printSizeMode = m_pPrinting->m_PrintSize;
  values.fitToIndex = m_pPrinting->m_FitPagesIndex;
  values.cuttingMarks = m_pPrinting->m_CuttingMarks;
  values.margin = m_pPrinting->m_Margin;
  return result;
}

void CDocumSheet::OnSheetHelp() {
  const int index = GetActiveIndex();
  // Each page's help context is the first one plus the page's index, so the order of the AddPage
  // calls matters. A negative index falls back to the first page.
  SendHelpRequest(AfxGetMainWnd(), kFirstHelpContext + static_cast<DWORD>(index < 0 ? 0 : index));
}

BOOL CDocumSheet::PreTranslateMessage(MSG* msg) {
  // IsChild covers the controls on the pages, where the focus normally is. With a modifier held
  // the key goes on to the base class.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !DocumModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnSheetHelp();
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(msg);
}

LRESULT CDocumSheet::OnHelpInfo(WPARAM, LPARAM) {
  // Applies the same rule to WM_HELP as PreTranslateMessage does to the key: with a modifier held
  // the message gets its default handling.
  if (DocumModifierHeld()) return Default();
  OnSheetHelp();
  return TRUE;
}
