/*
 * Runs the options dialog of a web-page export through an array of control wrappers. OnInitDialog
 * attaches the wrappers and fills them from the public members. The format, colour and quality
 * handlers update their members at once, while OnOK reads the remaining choices from the controls.
 * The caller should therefore use the members only after OK, since a cancelled dialog may have
 * changed some. The wrappers are gone after a failed attachment or OnDestroy, so handlers test a
 * pointer before using them.
 */
#include "export/html/CHtmlPropDialog.h"

#include <cstdlib>

#include "app/controls/CDlgControl.h"
#include "app/controls/OwnerDrawPainters.h"
#include "dialogs/DialogControls.h"
#include "document/LoadText.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CColorDialog.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// The order must match the Control enumeration: OnInitDialog stores the wrapper of entry i in
// m_controls[i], and the rest of the class finds it by enumerator.
constexpr int kHtmlPropIds[] = {
    IDC_HTML_GIF,           IDC_HTML_JPEG,        IDC_HTML_PNG,           IDC_HTML_QUALITY,
    IDC_HTML_QUALITY_NUMBER, IDC_HTML_QUALITY_GROUP, IDC_HTML_SELECTED,   IDC_HTML_ALL,
    IDC_HTML_WHOLE_PAGE,    IDC_HTML_ORIGINAL_SIZE, IDC_HTML_FIT_SIZE,    IDC_HTML_USE_ZOOM,
    IDC_HTML_WIDTH,         IDC_HTML_HEIGHT,      IDC_HTML_BACKGROUND,    IDC_HTML_OBJECT_LINKS,
    IDC_HTML_PAGE_LINKS,    IDC_HTML_LINKED_DOCUMENTS, IDC_HTML_CREATE_FOLDER, IDC_HTML_PAGES};

// Runs parallel to kHtmlPropIds, entry by entry. A control added to one table needs its place in
// the other and in the enumeration.
constexpr int kHtmlPropKinds[] = {
    CDlgControl::kButton, CDlgControl::kButton,   CDlgControl::kButton,          CDlgControl::kTrackBar,
    CDlgControl::kStatic, CDlgControl::kStatic,   CDlgControl::kButton,          CDlgControl::kButton,
    CDlgControl::kButton, CDlgControl::kButton,   CDlgControl::kButton,          CDlgControl::kButton,
    CDlgControl::kEdit,   CDlgControl::kEdit,     CDlgControl::kOwnerDrawButton, CDlgControl::kButton,
    CDlgControl::kButton, CDlgControl::kButton,   CDlgControl::kButton,          CDlgControl::kListBox};

int Checked(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }

// A decimal integer as the edit holds it; text that is not one gives 0.
int EditNumber(const CDlgControl& edit) {
  // atoi stops at the first character that is no digit, so "200px" gives 200 and an empty field
  // gives 0.
  CString text;
  edit.GetText(text);
  return std::atoi(text.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CHtmlPropDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_DRAWITEM()
ON_COMMAND(IDC_HTML_GIF, OnGif)
ON_COMMAND(IDC_HTML_JPEG, OnJpeg)
ON_COMMAND(IDC_HTML_PNG, OnPng)
ON_COMMAND(IDC_HTML_ORIGINAL_SIZE, OnOriginalSize)
ON_COMMAND(IDC_HTML_FIT_SIZE, OnFitToSize)
ON_COMMAND(IDC_HTML_BACKGROUND, OnBackground)
END_MESSAGE_MAP()

CHtmlPropDialog::CHtmlPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

// Covers a dialog whose window never came up. After OnDestroy the pointers are null and this does
// nothing.
CHtmlPropDialog::~CHtmlPropDialog() { DeleteControls(); }

// Clearing each pointer makes a second call harmless and lets the handlers see that the wrappers
// are gone.
void CHtmlPropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CHtmlPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  for (int i = 0; i < kControlCount; ++i) {
    // Controls are attached one at a time because their kinds differ. If one fails, those already
    // attached are dropped and the method leaves before it would use a null entry.
    if (!AttachDlgControlsOrEnd(*this, &kHtmlPropIds[i], 1, kHtmlPropKinds[i], &m_controls[i])) {
      DeleteControls();
      return TRUE;
    }
  }
  m_controls[kGif]->SetValue(Checked(m_PictureFormat == 0));
  m_controls[kJpeg]->SetValue(Checked(m_PictureFormat == 1));
  m_controls[kPng]->SetValue(Checked(m_PictureFormat == 2));

  // The range comes before the value, so that the slider places the quality on the scale from 1 to
  // 100.
  m_controls[kQuality]->SetRange(1, 100);
  m_controls[kQuality]->SetTicFreq(1);
  m_controls[kQuality]->SetValue(m_Quality);
  CString number;
  number.Format("%d", m_Quality);
  m_controls[kQualityNumber]->SetText(number);
  EnableQuality(m_PictureFormat == 1);

  m_controls[kOriginalSize]->SetValue(Checked(m_OriginalSize != 0));
  m_controls[kUseZoom]->SetValue(Checked(m_UseZoom != 0));
  m_controls[kFitSize]->SetValue(Checked(m_OriginalSize == 0));
  number.Format("%d", m_Width);
  m_controls[kWidth]->SetText(number);
  number.Format("%d", m_Height);
  m_controls[kHeight]->SetText(number);
  // Run after the fields are filled, so the locks fit the rule that was just checked.
  ShowSizeRule(m_OriginalSize != 0);

  m_controls[kSelected]->SetValue(Checked(m_Mode == 2));
  m_controls[kAll]->SetValue(Checked(m_Mode == 1));
  m_controls[kWholePage]->SetValue(Checked(m_Mode == 0));
  const int pageCount = static_cast<int>(m_PageNames.size());
  // Only the shown page has a selection.
  if (pageCount > 1) m_controls[kSelected]->Disable();

  m_controls[kObjectLinks]->SetValue(BST_CHECKED);
  m_controls[kLinkedDocuments]->SetValue(Checked(m_LinkedDocuments != 0));
  m_controls[kCreateFolder]->SetValue(Checked(m_CreateFolder != 0));
  // A single page has no other page to link to: the box is cleared and disabled, and OnOK then
  // reads 0 from it.
  m_controls[kPageLinks]->SetValue(Checked(pageCount > 1));
  if (pageCount <= 1) m_controls[kPageLinks]->Disable();

  for (const CString& name : m_PageNames) m_controls[kPages]->AddString(name);
  // An index of -1 makes LB_SETSEL select every entry, which works only in a multiple-selection
  // list box. All pages are thus exported unless the user narrows the choice.
  SendDlgItemMessage(IDC_HTML_PAGES, LB_SETSEL, TRUE, static_cast<LPARAM>(-1));
  m_SelectedPageCount = pageCount;
  return TRUE;
}

// Expects the three quality wrappers to exist; callers check one of them, as they are attached and
// deleted together.
void CHtmlPropDialog::EnableQuality(bool enable) {
  for (int control : {kQualityGroup, kQuality, kQualityNumber}) {
    if (enable)
      m_controls[control]->Enable();
    else
      m_controls[control]->Disable();
  }
}

// Original size can follow the zoom but ignores width and height; fitting does the reverse. The
// size fields become read-only, so their numbers stay visible and OnOK can still read them.
void CHtmlPropDialog::ShowSizeRule(bool original) {
  m_controls[kWidth]->SetReadOnly(original ? TRUE : FALSE);
  m_controls[kHeight]->SetReadOnly(original ? TRUE : FALSE);
  if (original)
    m_controls[kUseZoom]->Enable();
  else
    m_controls[kUseZoom]->Disable();
}

void CHtmlPropDialog::OnGif() {
  // The member is set here because OnOK doesn't read the format buttons.
  m_PictureFormat = 0;
  if (m_controls[kQuality] != nullptr) EnableQuality(false);
}

void CHtmlPropDialog::OnJpeg() {
  m_PictureFormat = 1;
  if (m_controls[kQuality] != nullptr) EnableQuality(true);
}

void CHtmlPropDialog::OnPng() {
  m_PictureFormat = 2;
  if (m_controls[kQuality] != nullptr) EnableQuality(false);
}

void CHtmlPropDialog::OnOriginalSize() {
  // Only the look changes here; OnOK takes m_OriginalSize from the button itself.
  if (m_controls[kWidth] != nullptr) ShowSizeRule(true);
}

void CHtmlPropDialog::OnFitToSize() {
  if (m_controls[kWidth] != nullptr) ShowSizeRule(false);
}

void CHtmlPropDialog::OnBackground() {
  CColorDialog dialog(m_Background, 0, this);
  if (dialog.DoModal() == IDOK) m_Background = dialog.GetColor();
  // Repainting brings the button back to OnDrawItem, which fills it with the colour now in
  // m_Background.
  if (m_controls[kBackground] != nullptr) m_controls[kBackground]->Invalidate();
}

void CHtmlPropDialog::OnHScroll(UINT, UINT, CWnd*) {
  if (m_controls[kQuality] == nullptr) return;
  m_Quality = m_controls[kQuality]->GetValue();
  CString number;
  number.Format("%d", m_Quality);
  m_controls[kQualityNumber]->SetText(number);
}

void CHtmlPropDialog::OnDrawItem(int controlId, DRAWITEMSTRUCT* item) {
  if (controlId != IDC_HTML_BACKGROUND || item == nullptr) return;
  DrawColorItem(item, m_Background);
}

// With no page selected the base class isn't called, so the dialog stays open and no member has
// been changed yet.
void CHtmlPropDialog::OnOK() {
  if (m_controls[kPages] == nullptr) return;
  const int selected = m_controls[kPages]->GetSelCount();
  if (selected < 1) {
    ShowPrompt(LoadText(IDS_SELECT_ONE_PAGE), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_SelectedPageCount = selected;
  m_Width = EditNumber(*m_controls[kWidth]);
  m_Height = EditNumber(*m_controls[kHeight]);
  m_OriginalSize = m_controls[kOriginalSize]->GetValue() == BST_CHECKED ? 1 : 0;
  m_Quality = m_controls[kQuality]->GetValue();
  // The three mode buttons have no handlers. Whole page is what remains when neither of the other
  // two is checked.
  if (m_controls[kSelected]->GetValue() == BST_CHECKED)
    m_Mode = 2;
  else
    m_Mode = m_controls[kAll]->GetValue() == BST_CHECKED ? 1 : 0;
  m_UseZoom = m_controls[kUseZoom]->GetValue() == BST_CHECKED ? 1 : 0;
  m_ObjectHyperlinks = m_controls[kObjectLinks]->GetValue() == BST_CHECKED ? 1 : 0;
  m_PageLinks = m_controls[kPageLinks]->GetValue() == BST_CHECKED ? 1 : 0;
  // With pages 0 and 2 of three selected, the array starts 0, 2 and the count is 2. Entries past
  // the count aren't meaningful.
  if (m_pPageIndexes != nullptr)
    m_controls[kPages]->GetSelItems(static_cast<int>(m_PageNames.size()), m_pPageIndexes);
  m_LinkedDocuments = m_controls[kLinkedDocuments]->GetValue() == BST_CHECKED ? 1 : 0;
  m_CreateFolder = m_controls[kCreateFolder]->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void CHtmlPropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
