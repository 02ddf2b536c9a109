// EPS Properties and PDF Properties.
#include "export/pictures/CVectorPropDialogs.h"

#include <algorithm>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "document/LoadText.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// Runs the EPS and PDF property dialogs, which turn the caller's fields into control states and
// back. Both keep their controls in five slots, with the three object radios in slots 0 to 2 and
// their own boxes or list after them, so the two mode helpers serve either dialog. OnInitDialog
// attaches the controls and fills them from the fields, and OnOK writes the fields before the base
// class closes the window. The control objects are deleted in OnDestroy, so the caller works with
// the fields alone afterwards.
constexpr int kVectorModeIds[] = {IDC_VECTOR_SELECTED, IDC_VECTOR_ALL, IDC_VECTOR_WHOLE_PAGE};
constexpr int kEpsBoxIds[] = {IDC_EPS_AI_PATTERNS, IDC_EPS_EMBED_FONTS};
constexpr int kPdfBoxIds[] = {IDC_PDF_EMBED_FONTS};
constexpr int kPdfListIds[] = {IDC_PDF_PAGE_LIST};

// The three object radios, selected first, from a mode and back.
void ShowVectorMode(CDlgControl* const* radios, int mode) {
  // The radios run against the mode numbers: i = 0 stands for mode 2, i = 1 for mode 1 and i = 2
  // for mode 0.
  for (int i = 0; i < 3; ++i) radios[i]->SetValue(mode == 2 - i ? BST_CHECKED : BST_UNCHECKED);
}

// Whole page, 0, is also the answer when no radio is checked.
int ReadVectorMode(CDlgControl* const* radios) {
  if (radios[0]->GetValue() == BST_CHECKED) return 2;
  return radios[1]->GetValue() == BST_CHECKED ? 1 : 0;
}

}  // namespace

// ---- EPS Properties ----

BEGIN_MESSAGE_MAP(CEpsPropDialog, CContextHelpDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEpsPropDialog::CEpsPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CEpsPropDialog::~CEpsPropDialog() { DeleteControls(); }

// Nulls each slot after deleting it, because the destructor calls this again after OnDestroy.
void CEpsPropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CEpsPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  // Radios go to slots 0 to 2, the pattern box to 3 and the font box to 4; the rest of the class
  // uses these numbers directly.
  if (!AttachDlgControlsOrEnd(*this, kVectorModeIds, 3, CDlgControl::kButton, &m_controls[0]) ||
      !AttachDlgControlsOrEnd(*this, kEpsBoxIds, 2, CDlgControl::kButton, &m_controls[3]))
    return TRUE;
  m_controls[3]->SetValue(m_AiPatternsShown != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[4]->SetValue(m_EmbedFonts != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Without a selection, mode 2 becomes 1 before the radios are set, so the disabled radio is
  // never the checked one.
  if (m_SelectionPresent == 0) {
    if (m_ObjectsMode == 2) m_ObjectsMode = 1;
    m_controls[0]->Disable();
  }
  ShowVectorMode(m_controls, m_ObjectsMode);
  return TRUE;
}

void CEpsPropDialog::OnOK() {
  m_ObjectsMode = ReadVectorMode(m_controls);
  m_EmbedFonts = m_controls[4]->GetValue() == BST_CHECKED ? 1 : 0;
  const BYTE patterns = m_controls[3]->GetValue() == BST_CHECKED ? 1 : 0;
  m_AiPatternsShown = patterns;
  // The single box answers for both entries, so they leave the dialog equal.
  m_AiPatterns[0] = m_AiPatterns[1] = patterns;
  CContextHelpDialog::OnOK();
}

void CEpsPropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}

// ---- PDF Properties ----

BEGIN_MESSAGE_MAP(CPdfPropDialog, CContextHelpDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPdfPropDialog::CPdfPropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CPdfPropDialog::~CPdfPropDialog() { DeleteControls(); }

void CPdfPropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

BOOL CPdfPropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  // Slots 0 to 2 hold the radios, 3 the font box and 4 the page list.
  if (!AttachDlgControlsOrEnd(*this, kVectorModeIds, 3, CDlgControl::kButton, &m_controls[0]) ||
      !AttachDlgControlsOrEnd(*this, kPdfBoxIds, 1, CDlgControl::kButton, &m_controls[3]) ||
      !AttachDlgControlsOrEnd(*this, kPdfListIds, 1, CDlgControl::kListBox, &m_controls[4]))
    return TRUE;
  m_controls[3]->SetValue(m_EmbedFonts != 0 ? BST_CHECKED : BST_UNCHECKED);
  ShowVectorMode(m_controls, m_ObjectsMode);
  // A selection belongs to one page: with several pages it cannot be used.
  if (m_PageNames.GetSize() > 1 || m_SelectionPresent == 0) m_controls[0]->Disable();
  for (int i = 0; i < m_PageNames.GetSize(); ++i) m_controls[4]->AddString(m_PageNames[i]);
  // An index of -1 makes LB_SETSEL select every item, so the dialog opens with all pages chosen.
  if (m_controls[4]->m_hWnd != nullptr && m_PageNames.GetSize() > 0)
    ::SendMessage(m_controls[4]->m_hWnd, LB_SETSEL, TRUE, static_cast<LPARAM>(-1));
  return TRUE;
}

void CPdfPropDialog::OnOK() {
  const int count = m_controls[4]->GetSelCount();
  // Returning without the base call keeps the dialog open until at least one page is selected. An
  // error from the list, which is negative, takes the same way.
  if (count <= 0) {
    ShowPrompt(LoadText(IDS_SELECT_ONE_PAGE), CString(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Set before the buffer is looked at, so a caller that gave no buffer still gets the count.
  m_SelectedPageCount = count;
  m_ObjectsMode = ReadVectorMode(m_controls);
  if (m_pSelectedPages != nullptr) {
    // Never more than the caller's buffer holds: one entry per page name.
    const int room = static_cast<int>(m_PageNames.GetSize());
    std::vector<int> indexes(static_cast<size_t>(std::max(count, 1)));
    // The local array takes what the list reports, and only as much as fits is copied on. With 5
    // indexes read and room for 3, three are copied and the count becomes 3.
    const int read = m_controls[4]->GetSelItems(count, indexes.data());
    for (int i = 0; i < std::min(read, room); ++i) m_pSelectedPages[i] = indexes[static_cast<size_t>(i)];
    m_SelectedPageCount = std::min(read, room);
  }
  m_EmbedFonts = m_controls[3]->GetValue() == BST_CHECKED ? 1 : 0;
  CContextHelpDialog::OnOK();
}

void CPdfPropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
