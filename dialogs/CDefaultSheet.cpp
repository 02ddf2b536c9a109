/*
 * Shows the program's preferences on four pages and keeps what the user leaves in them. The fields
 * of a page are the store: OnInitDialog writes them into the controls, the handlers and
 * OnKillActive read them back, and an OnKillActive that returns FALSE holds the user on the page.
 * A page whose controls were not attached skips these transfers, so its fields stay as given. The
 * sheet owns the four pages, and the order in which they are added also decides which help context
 * is asked for.
 */
#include "dialogs/CDefaultSheet.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "app/controls/CDlgControl.h"
#include "app/controls/CFolderDialog.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "dialogs/CurrentFolderKeeper.h"
#include "dialogs/PageSizeLists.h"
#include "document/LoadText.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/HelpRequest.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The ids and kinds handed to AttachControls. An id that the page uses through Control needs a row
// here, because many calls use the result without a null check.
constexpr CTextSheetPage::ControlSpec kMeasurePageControls[] = {
    {IDC_PREF_UNITS, CDlgControl::kComboBox},
    {IDC_PREF_X_LABEL, CDlgControl::kStatic},
    {IDC_PREF_WIDTH, CDlgControl::kEdit},
    {IDC_PREF_HEIGHT, CDlgControl::kEdit},
    {IDC_PREF_SNAP, CDlgControl::kEdit},
    {IDC_PREF_STANDARD_SIZES, CDlgControl::kComboBox},
    {IDC_PREF_METRIC_SIZES, CDlgControl::kComboBox},
    {IDC_PREF_STANDARD, CDlgControl::kButton},
    {IDC_PREF_METRIC, CDlgControl::kButton},
    {IDC_PREF_CUSTOM, CDlgControl::kButton},
    {IDC_PREF_TEMPLATE_GROUP, CDlgControl::kStatic},
    {IDC_PREF_DEFAULTS_GROUP, CDlgControl::kStatic},
    {IDC_PREF_UNITS_LABEL, CDlgControl::kStatic},
    {IDC_PREF_SNAP_LABEL, CDlgControl::kStatic},
    {IDC_PREF_SIZE_LABEL, CDlgControl::kStatic},
    {IDC_PREF_SHOW_START, CDlgControl::kButton},
    {IDC_PREF_TEMPLATE_FILE, CDlgControl::kEdit},
    {IDC_PREF_USE_TEMPLATE, CDlgControl::kButton},
    {IDC_PREF_USE_DEFAULTS, CDlgControl::kButton},
    {IDC_PREF_TEMPLATE_BROWSE, CDlgControl::kButton},
};
// The controls of the default settings: the first ten, their group and labels.
constexpr int kDefaultSettingControls[] = {
    IDC_PREF_UNITS,    IDC_PREF_X_LABEL, IDC_PREF_WIDTH,          IDC_PREF_HEIGHT,      IDC_PREF_SNAP,
    IDC_PREF_STANDARD_SIZES, IDC_PREF_METRIC_SIZES, IDC_PREF_STANDARD, IDC_PREF_METRIC, IDC_PREF_CUSTOM,
    IDC_PREF_DEFAULTS_GROUP, IDC_PREF_UNITS_LABEL, IDC_PREF_SNAP_LABEL, IDC_PREF_SIZE_LABEL};
// The two start buttons and the box for the start dialog are in neither list, so they stay usable
// in both modes.
constexpr int kTemplateControls[] = {IDC_PREF_TEMPLATE_GROUP, IDC_PREF_TEMPLATE_FILE, IDC_PREF_TEMPLATE_BROWSE};

constexpr CTextSheetPage::ControlSpec kFilePageControls[] = {
    {IDC_PREF_DOCUMENTS, CDlgControl::kEdit},          {IDC_PREF_HELP, CDlgControl::kEdit},
    {IDC_PREF_LIBRARIES, CDlgControl::kEdit},          {IDC_PREF_TEMPLATES, CDlgControl::kEdit},
    {IDC_PREF_DOCUMENTS_BROWSE, CDlgControl::kButton}, {IDC_PREF_HELP_BROWSE, CDlgControl::kButton},
    {IDC_PREF_LIBRARIES_BROWSE, CDlgControl::kButton}, {IDC_PREF_TEMPLATES_BROWSE, CDlgControl::kButton},
};
constexpr CTextSheetPage::ControlSpec kBrowsePageControls[] = {
    {IDC_PREF_BROWSER, CDlgControl::kEdit},
    {IDC_PREF_SEARCHER, CDlgControl::kEdit},
    {IDC_PREF_BROWSER_BROWSE, CDlgControl::kButton},
};
constexpr CTextSheetPage::ControlSpec kMiscellaneousPageControls[] = {
    {IDC_PREF_SYMBOL_TIPS, CDlgControl::kButton},
    {IDC_PREF_DISTANCE, CDlgControl::kEdit},
    {IDC_PREF_NOTE_TIPS, CDlgControl::kButton},
    {IDC_PREF_NICK_NAME, CDlgControl::kEdit},
};

// The array is taken by reference, which keeps its length in the type: the twenty rows of
// kMeasurePageControls give 20 at compile time.
template <size_t N>
constexpr int PreferenceCount(const CTextSheetPage::ControlSpec (&)[N]) {
  return static_cast<int>(N);
}

// The high bit of GetKeyState means that the key is down; the low bit is the toggle state and is
// masked out.
bool PreferenceModifierHeld() {
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if ((::GetKeyState(key) & 0x8000) != 0) return true;
  return false;
}

// Lets file endings be compared without regard to case: "Plan.PXT" with a count of 4 gives ".pxt".
// A text shorter than count gives an empty tail, which matches no ending.
CString LowerTail(const CString& text, int count) {
  CString tail = text.GetLength() >= count ? text.Right(count) : CString();
  tail.MakeLower();
  return tail;
}

}  // namespace

bool ReadSnapSensitivity(const CString& text, int& pixels) {
  // Cleared first because a successful conversion leaves an old ERANGE in place, and that would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  // "12px" gives 12 and passes; "abc" gives 0 and is refused together with the negative numbers.
  // On refusal pixels is left as it was.
  const LONG value = CrtStrtol(text, &end, 10);
  if (errno == ERANGE || value <= 0) return false;
  pixels = static_cast<int>(value);
  return true;
}

bool IsStorableLength(double length) {
  if (!std::isfinite(length)) return false;
  // Zero and negative lengths pass, so a caller that needs a positive length has to test for that
  // itself, as TakeLength does.
  if (length <= 0.0) return true;
  // The settings file keeps six decimals.
  char text[64] = {};
  // 0.0000004 prints as "0.000000" and fails, while 0.0000006 rounds to "0.000001" and passes. A
  // huge length is cut to the 63 characters that fit, which does not change the answer because its
  // first digit is not zero.
  std::snprintf(text, sizeof text, "%f", length);
  return std::string(text) != "0.000000";
}

// ---- Default ----

BEGIN_MESSAGE_MAP(CMeasurePage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_PREF_USE_TEMPLATE, OnUseTemplate)
ON_CONTROL(BN_CLICKED, IDC_PREF_USE_DEFAULTS, OnUseDefaults)
ON_CONTROL(BN_CLICKED, IDC_PREF_STANDARD, OnStandard)
ON_CONTROL(BN_CLICKED, IDC_PREF_METRIC, OnMetric)
ON_CONTROL(BN_CLICKED, IDC_PREF_CUSTOM, OnCustom)
ON_CONTROL(CBN_SELCHANGE, IDC_PREF_STANDARD_SIZES, OnStandardSize)
ON_CONTROL(CBN_SELCHANGE, IDC_PREF_METRIC_SIZES, OnMetricSize)
ON_CONTROL(CBN_SELCHANGE, IDC_PREF_UNITS, OnUnitChange)
ON_CONTROL(BN_CLICKED, IDC_PREF_TEMPLATE_BROWSE, OnBrowseTemplate)
END_MESSAGE_MAP()

CMeasurePage::CMeasurePage() : CTextSheetPage(IDD) {}

BOOL CMeasurePage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  // When the controls cannot be attached the page still opens, and its handlers return at their
  // own null checks.
  if (!AttachControls(kMeasurePageControls, PreferenceCount(kMeasurePageControls))) return TRUE;
  FillListIfEmpty(Control(IDC_PREF_UNITS), kMeasureUnitNames);
  FillListIfEmpty(Control(IDC_PREF_STANDARD_SIZES), kStandardPaperNames);
  FillListIfEmpty(Control(IDC_PREF_METRIC_SIZES), kMetricPaperNames);
  Control(IDC_PREF_UNITS)->SetValue(m_MeasureIndex);
  Control(IDC_PREF_WIDTH)->SetText(m_PageWidth);
  Control(IDC_PREF_HEIGHT)->SetText(m_PageHeight);
  Control(IDC_PREF_SNAP)->SetText(m_SnapSensitivity);
  // Any kind other than 2 and 3 becomes 1 before the buttons are set, so exactly one of the three
  // is checked.
  if (m_PageSizeKind != 2 && m_PageSizeKind != 3) m_PageSizeKind = 1;
  Control(IDC_PREF_STANDARD)->SetValue(m_PageSizeKind == 1 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_METRIC)->SetValue(m_PageSizeKind == 2 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_CUSTOM)->SetValue(m_PageSizeKind == 3 ? BST_CHECKED : BST_UNCHECKED);
  // m_PaperIndex belongs to the list of the current kind: with kind 2 and index 4 the metric list
  // shows entry 4 and the inch list falls back to entry 0.
  Control(IDC_PREF_STANDARD_SIZES)->SetValue(m_PageSizeKind == 1 ? m_PaperIndex : 0);
  Control(IDC_PREF_METRIC_SIZES)->SetValue(m_PageSizeKind == 2 ? m_PaperIndex : 0);
  ShowSizeControls(m_PageSizeKind);
  Control(IDC_PREF_SHOW_START)->SetValue(m_ShowStartDialog != 0 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_TEMPLATE_FILE)->SetText(m_TemplateFile);
  Control(IDC_PREF_USE_TEMPLATE)->SetValue(m_StartUsingTemplate != 0 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_USE_DEFAULTS)->SetValue(m_StartUsingTemplate != 0 ? BST_UNCHECKED : BST_CHECKED);
  EnableStartChoice();
  return TRUE;
}

// Enables one group and disables the other according to m_StartUsingTemplate, so the field must be
// set before the call.
void CMeasurePage::EnableStartChoice() {
  const bool withTemplate = m_StartUsingTemplate != 0;
  for (int id : kDefaultSettingControls) withTemplate ? Control(id)->Disable() : Control(id)->Enable();
  for (int id : kTemplateControls) withTemplate ? Control(id)->Enable() : Control(id)->Disable();
}

// Kinds 1 and 2 show one list each; kind 3 hides both and shows the width, the label and the
// height instead.
void CMeasurePage::ShowSizeControls(int kind) {
  auto show = [this](int id, bool shown) { shown ? Control(id)->Show() : Control(id)->Hide(); };
  show(IDC_PREF_STANDARD_SIZES, kind == 1);
  show(IDC_PREF_METRIC_SIZES, kind == 2);
  for (int id : {IDC_PREF_X_LABEL, IDC_PREF_WIDTH, IDC_PREF_HEIGHT}) show(id, kind == 3);
}

void CMeasurePage::OnUseTemplate() {
  // The units list stands for the whole set: when it is missing the controls were not attached,
  // and EnableStartChoice would go through null pointers.
  if (Control(IDC_PREF_UNITS) == nullptr) return;
  m_StartUsingTemplate = 1;
  EnableStartChoice();
}

void CMeasurePage::OnUseDefaults() {
  if (Control(IDC_PREF_UNITS) == nullptr) return;
  m_StartUsingTemplate = 0;
  EnableStartChoice();
}

void CMeasurePage::OnStandard() {
  if (Control(IDC_PREF_UNITS) == nullptr) return;
  // After a change of kind m_PaperIndex still holds the choice from the earlier list; OnKillActive
  // reads it again from the list that then applies.
  m_PageSizeKind = 1;
  ShowSizeControls(1);
}

void CMeasurePage::OnMetric() {
  if (Control(IDC_PREF_UNITS) == nullptr) return;
  m_PageSizeKind = 2;
  ShowSizeControls(2);
}

void CMeasurePage::OnCustom() {
  if (Control(IDC_PREF_UNITS) == nullptr) return;
  m_PageSizeKind = 3;
  ShowSizeControls(3);
}

void CMeasurePage::OnStandardSize() {
  if (CDlgControl* list = Control(IDC_PREF_STANDARD_SIZES)) m_PaperIndex = list->GetValue();
}

void CMeasurePage::OnMetricSize() {
  if (CDlgControl* list = Control(IDC_PREF_METRIC_SIZES)) m_PaperIndex = list->GetValue();
}

void CMeasurePage::OnUnitChange() {
  CDlgControl* units = Control(IDC_PREF_UNITS);
  if (units == nullptr) return;
  const int chosen = units->GetValue();
  if (!IsMeasureUnit(chosen)) return;
  // The old base unit must be taken before m_MeasureIndex changes, since the texts in the edits
  // are still written in it. Each text becomes a number through the old base and a text again
  // through the new one.
  const int oldUnit = BaseMeasureUnit(m_MeasureIndex);
  const int newUnit = BaseMeasureUnit(chosen);
  // What the edits show now, typed or not, is what is converted.
  CString width;
  CString height;
  Control(IDC_PREF_WIDTH)->GetText(width);
  Control(IDC_PREF_HEIGHT)->GetText(height);
  const double widthValue = ParseMeasure(width, oldUnit);
  const double heightValue = ParseMeasure(height, oldUnit);
  m_MeasureIndex = chosen;
  // The fields change together with the edits, so a text that TakeLength puts back later is
  // already in the new unit.
  m_PageWidth = FormatMeasure(widthValue, newUnit, true);
  m_PageHeight = FormatMeasure(heightValue, newUnit, true);
  Control(IDC_PREF_WIDTH)->SetText(m_PageWidth);
  Control(IDC_PREF_HEIGHT)->SetText(m_PageHeight);
}

void CMeasurePage::OnBrowseTemplate() {
  if (Control(IDC_PREF_TEMPLATE_FILE) == nullptr) return;
  const CString filter = LoadText(IDS_FILTER_TEMPLATES) + "|*.pxt||";
  CString chosen;
  {
    CCurrentFolderKeeper keeper;
    // The file dialog opens again after a file with another ending, until a ".pxt" file is chosen
    // or the user cancels.
    for (;;) {
      CFileDialog dialog(TRUE, "*.pxt", nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         filter, this);
      // Points at the characters of m_TemplateFolder itself, so that string must not change while
      // the dialog runs. Null leaves the choice of the first folder to the system.
      dialog.m_ofn.lpstrInitialDir = m_TemplateFolder.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_TemplateFolder);
      if (dialog.DoModal() != IDOK) break;
      const CString path = dialog.GetPathName();
      if (LowerTail(path, 4) == ".pxt") {
        chosen = path;
        break;
      }
      ShowPrompt(LoadText(IDS_NOT_A_TEMPLATE), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
    }
  }
  // After Cancel chosen is still empty, and the field keeps the name it had.
  if (!chosen.IsEmpty()) m_TemplateFile = chosen;
  Control(IDC_PREF_TEMPLATE_FILE)->SetText(m_TemplateFile);
}

bool CMeasurePage::TakeLength(int editId, CString& text) {
  CString typed;
  Control(editId)->GetText(typed);
  // The parser works on a copy, so what gets stored is the text exactly as typed.
  CString parsed = typed;
  const double value = ParseMeasure(parsed, BaseMeasureUnit(m_MeasureIndex));
  // The test against zero is needed besides IsStorableLength, which lets zero and negative lengths
  // through; a NaN fails it too.
  if (value > 0.0 && IsStorableLength(value)) {
    text = typed;
    return true;
  }
  // With a template start the default size is not what new documents use, so a bad text is passed
  // over without a prompt and the stored one stays.
  if (m_StartUsingTemplate != 0) return true;
  ShowPrompt(LoadText(IDS_PREF_LENGTH_NOT_VALID), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
  Control(editId)->SetText(text);
  Control(editId)->SetFocus();
  return false;
}

// Checks the snap text, then the page size, then the template name. A failure in the first two
// returns FALSE and keeps the page active; a bad template name is reported in template mode, but
// the page can still be left.
BOOL CMeasurePage::OnKillActive() {
  if (Control(IDC_PREF_UNITS) == nullptr) return TRUE;
  CString snap;
  Control(IDC_PREF_SNAP)->GetText(snap);
  int pixels = 0;
  // In template mode a bad snap text is ignored, and m_SnapSensitivity keeps the text it had.
  if (ReadSnapSensitivity(snap, pixels)) {
    m_SnapSensitivity = snap;
  } else if (m_StartUsingTemplate == 0) {
    ShowPrompt(LoadText(IDS_PREF_SNAP_NOT_VALID), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
    Control(IDC_PREF_SNAP)->SetText(m_SnapSensitivity);
    Control(IDC_PREF_SNAP)->SetFocus();
    return FALSE;
  }

  // The click handlers keep m_PageSizeKind current, so it tells which controls hold the size; the
  // hidden ones are not read.
  if (m_PageSizeKind == 2) {
    m_PaperIndex = Control(IDC_PREF_METRIC_SIZES)->GetValue();
  } else if (m_PageSizeKind == 3) {
    if (!TakeLength(IDC_PREF_WIDTH, m_PageWidth) || !TakeLength(IDC_PREF_HEIGHT, m_PageHeight)) return FALSE;
  } else {
    m_PageSizeKind = 1;
    m_PaperIndex = Control(IDC_PREF_STANDARD_SIZES)->GetValue();
  }

  // A name without a folder is looked for in the templates folder; the
  // program's current folder is never changed for it.
  CString name;
  Control(IDC_PREF_TEMPLATE_FILE)->GetText(name);
  const std::string native = PathToNative(name.Str(), m_TemplateFolder.Str());
  // Opening the file for reading is the test that it exists; an empty name skips the test and
  // counts as missing. The field later takes the name as typed, not the full path built for this
  // test.
  if (FILE* file = name.IsEmpty() ? nullptr : std::fopen(native.c_str(), "r")) {
    std::fclose(file);
    if (LowerTail(name, 4) == ".pxt")
      m_TemplateFile = name;
    else if (m_StartUsingTemplate != 0)
      ShowPrompt(LoadText(IDS_NOT_A_TEMPLATE), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONASTERISK);
  } else if (m_StartUsingTemplate != 0) {
    ShowPrompt(LoadText(IDS_SET_TEMPLATE_PATH), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
  }
  m_ShowStartDialog = Control(IDC_PREF_SHOW_START)->GetValue() == BST_CHECKED ? 1 : 0;
  return TRUE;
}

// ---- File Paths ----

BEGIN_MESSAGE_MAP(CFilePage, CTextSheetPage)
ON_CONTROL(EN_KILLFOCUS, IDC_PREF_DOCUMENTS, OnEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_PREF_HELP, OnEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_PREF_LIBRARIES, OnEditLeft)
ON_CONTROL(EN_KILLFOCUS, IDC_PREF_TEMPLATES, OnEditLeft)
ON_CONTROL(BN_CLICKED, IDC_PREF_DOCUMENTS_BROWSE, OnBrowseDocuments)
ON_CONTROL(BN_CLICKED, IDC_PREF_HELP_BROWSE, OnBrowseHelp)
ON_CONTROL(BN_CLICKED, IDC_PREF_LIBRARIES_BROWSE, OnBrowseLibraries)
ON_CONTROL(BN_CLICKED, IDC_PREF_TEMPLATES_BROWSE, OnBrowseTemplates)
END_MESSAGE_MAP()

CFilePage::CFilePage() : CTextSheetPage(IDD) {}

BOOL CFilePage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kFilePageControls, PreferenceCount(kFilePageControls))) return TRUE;
  Control(IDC_PREF_DOCUMENTS)->SetText(m_DrawingFolder);
  Control(IDC_PREF_HELP)->SetText(m_HelpFolder);
  Control(IDC_PREF_LIBRARIES)->SetText(m_LibraryFolder);
  Control(IDC_PREF_TEMPLATES)->SetText(m_TemplateFolder);
  return TRUE;
}

// Reads all four edits, whichever of them lost the focus. Leaving the page runs it too, which
// covers an edit that still has the focus then.
void CFilePage::TakeEdits() {
  if (Control(IDC_PREF_DOCUMENTS) == nullptr) return;
  Control(IDC_PREF_DOCUMENTS)->GetText(m_DrawingFolder);
  Control(IDC_PREF_HELP)->GetText(m_HelpFolder);
  Control(IDC_PREF_LIBRARIES)->GetText(m_LibraryFolder);
  Control(IDC_PREF_TEMPLATES)->GetText(m_TemplateFolder);
}

void CFilePage::OnEditLeft() { TakeEdits(); }

BOOL CFilePage::OnKillActive() {
  TakeEdits();
  return TRUE;
}

void CFilePage::BrowseFolder(int editId, CString& folder) {
  CDlgControl* edit = Control(editId);
  if (edit == nullptr) return;
  // The folder dialog works on a copy, and the result then goes to both the field and the edit so
  // that the two agree. Moving the focus from an edit to a browse button has already run
  // TakeEdits, so the copy starts from the text shown.
  CString chosen = folder;
  {
    CCurrentFolderKeeper keeper;
    // The dialog starts in the folder shown; a folder that is gone leaves
    // the current one.
    ::SetCurrentDirectory(folder);
    CFolderDialog dialog(&chosen);
    dialog.DoModal();
  }
  folder = chosen;
  edit->SetText(folder);
}

void CFilePage::OnBrowseDocuments() { BrowseFolder(IDC_PREF_DOCUMENTS, m_DrawingFolder); }
void CFilePage::OnBrowseHelp() { BrowseFolder(IDC_PREF_HELP, m_HelpFolder); }
void CFilePage::OnBrowseLibraries() { BrowseFolder(IDC_PREF_LIBRARIES, m_LibraryFolder); }
void CFilePage::OnBrowseTemplates() { BrowseFolder(IDC_PREF_TEMPLATES, m_TemplateFolder); }

// ---- Internet ----

BEGIN_MESSAGE_MAP(CDefaultBrowsePage, CTextSheetPage)
ON_CONTROL(BN_CLICKED, IDC_PREF_BROWSER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDefaultBrowsePage::CDefaultBrowsePage() : CTextSheetPage(IDD) {}

BOOL CDefaultBrowsePage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kBrowsePageControls, PreferenceCount(kBrowsePageControls))) return TRUE;
  Control(IDC_PREF_BROWSER)->SetText(m_BrowserPath);
  Control(IDC_PREF_SEARCHER)->SetText(m_SearchAddress);
  return TRUE;
}

void CDefaultBrowsePage::OnBrowse() {
  if (Control(IDC_PREF_BROWSER) == nullptr) return;
  const CString filter = LoadText(IDS_FILTER_PROGRAMS) + "|*.exe|" + LoadText(IDS_FILTER_ALL_FILES) + "|*.*||";
  CCurrentFolderKeeper keeper;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter, this);
  // The path goes into the edit alone; m_BrowserPath follows when OnKillActive reads the control.
  if (dialog.DoModal() == IDOK) Control(IDC_PREF_BROWSER)->SetText(dialog.GetPathName());
}

BOOL CDefaultBrowsePage::OnKillActive() {
  if (Control(IDC_PREF_BROWSER) == nullptr) return TRUE;
  Control(IDC_PREF_BROWSER)->GetText(m_BrowserPath);
  Control(IDC_PREF_SEARCHER)->GetText(m_SearchAddress);
  return TRUE;
}

// ---- Miscellaneous ----

CMiscellaneousPage::CMiscellaneousPage() : CTextSheetPage(IDD) {}

BOOL CMiscellaneousPage::OnInitDialog() {
  CTextSheetPage::OnInitDialog();
  if (!AttachControls(kMiscellaneousPageControls, PreferenceCount(kMiscellaneousPageControls))) return TRUE;
  Control(IDC_PREF_SYMBOL_TIPS)->SetValue(m_SymbolToolTips != 0 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_NOTE_TIPS)->SetValue(m_TextNoteToolTips != 0 ? BST_CHECKED : BST_UNCHECKED);
  Control(IDC_PREF_DISTANCE)->SetText(m_BranchDistance);
  Control(IDC_PREF_NICK_NAME)->SetText(m_NickName);
  return TRUE;
}

BOOL CMiscellaneousPage::OnKillActive() {
  if (Control(IDC_PREF_DISTANCE) == nullptr) return TRUE;
  // The check boxes are stored as 0 or 1, and the two texts below are taken as typed, without a
  // check.
  m_SymbolToolTips = Control(IDC_PREF_SYMBOL_TIPS)->GetValue() == BST_CHECKED ? 1 : 0;
  m_TextNoteToolTips = Control(IDC_PREF_NOTE_TIPS)->GetValue() == BST_CHECKED ? 1 : 0;
  Control(IDC_PREF_DISTANCE)->GetText(m_BranchDistance);
  Control(IDC_PREF_NICK_NAME)->GetText(m_NickName);
  return TRUE;
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CDefaultSheet, CPropertySheet)
ON_COMMAND(IDHELP, OnSheetHelp)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CDefaultSheet::CDefaultSheet(const CString& caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(static_cast<LPCTSTR>(caption), parent, firstPage) {
  // The Help button added here sends IDHELP, which the message map leads to OnSheetHelp. The flags
  // must be in place before the sheet is created.
  m_psh.dwFlags |= PSH_HASHELP | PSH_NOAPPLYNOW;
  // Catching the failure lets the constructor finish, so the destructor still runs and frees the
  // pages already made. Those not made stay null, which is what IsIncomplete looks for.
  try {
    m_pMeasurePage = new CMeasurePage;
    AddPage(m_pMeasurePage);
    m_pFilePage = new CFilePage;
    AddPage(m_pFilePage);
    m_pBrowsePage = new CDefaultBrowsePage;
    AddPage(m_pBrowsePage);
    m_pMiscellaneousPage = new CMiscellaneousPage;
    AddPage(m_pMiscellaneousPage);
  } catch (const std::bad_alloc&) {
  }
}

CDefaultSheet::~CDefaultSheet() {
  // The window goes before the pages it shows.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  // Deleting a null pointer does nothing, so pages that were not made need no test.
  delete m_pMeasurePage;
  delete m_pFilePage;
  delete m_pBrowsePage;
  delete m_pMiscellaneousPage;
}

BOOL CDefaultSheet::IsIncomplete() const {
  return m_pMeasurePage == nullptr || m_pFilePage == nullptr || m_pBrowsePage == nullptr ||
         m_pMiscellaneousPage == nullptr;
}

void CDefaultSheet::OnSheetHelp() {
  const int index = GetActiveIndex();
  // The help contexts follow the page index: with the first at 2, index 3 asks for context 5. A
  // negative index, when there is no active page, asks for the first page's help.
  SendHelpRequest(AfxGetMainWnd(), kFirstHelpContext + static_cast<DWORD>(index < 0 ? 0 : index));
}

BOOL CDefaultSheet::PreTranslateMessage(MSG* msg) {
  // The focus is usually in a control on a page, which is a descendant of the sheet, so IsChild is
  // needed besides the sheet's own handle.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !PreferenceModifierHeld() &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    OnSheetHelp();
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(msg);
}

LRESULT CDefaultSheet::OnHelpInfo(WPARAM, LPARAM) {
  if (PreferenceModifierHeld()) return Default();
  OnSheetHelp();
  return TRUE;
}
