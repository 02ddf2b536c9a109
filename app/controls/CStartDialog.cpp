// The start dialog: pictures in place at opening, the choice by focus at OK,
// and the show-at-start flag from the check box when the window goes.
#include "app/controls/CStartDialog.h"

#include <new>

#include "app/controls/CDlgControl.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/shell/Profile.h"
#include "resources/resource.h"

namespace {

// Runs the six choices from one table: each row ties a button member to its control id, its
// result, its pictures and its place. OnInitDialog uses the rows to dress and place the buttons,
// OnButton to turn a clicked id into m_result, and OnOK to do the same for the focused button.
// Clicks end in OnOK too, so the focus has the last word. The check box is made by hand in
// OnInitDialog and read and deleted in OnDestroy, while its window still exists.
struct ButtonPlace {
  CHoverBitmapButton CStartDialog::*button;
  int controlId;
  int result;
  UINT normal, pressed, focused;
  int x, y;  // pixels in the dialog's client area
};

constexpr ButtonPlace kButtons[] = {
    {&CStartDialog::m_blankDocument, IDC_START_BLANK, CStartDialog::kBlankDocument,
     IDB_START_BLANK, IDB_START_BLANK_PRESSED, IDB_START_BLANK_FOCUSED, 190, 116},
    {&CStartDialog::m_brainStorm, IDC_START_BRAINSTORM, CStartDialog::kBrainStorm,
     IDB_START_BRAINSTORM, IDB_START_BRAINSTORM_PRESSED, IDB_START_BRAINSTORM_FOCUSED, 190, 146},
    {&CStartDialog::m_assistant, IDC_START_ASSISTANT, CStartDialog::kAssistant,
     IDB_START_ASSISTANT, IDB_START_ASSISTANT_PRESSED, IDB_START_ASSISTANT_FOCUSED, 190, 177},
    {&CStartDialog::m_templates, IDC_START_TEMPLATES, CStartDialog::kTemplates,
     IDB_START_TEMPLATES, IDB_START_TEMPLATES_PRESSED, IDB_START_TEMPLATES_FOCUSED, 190, 207},
    {&CStartDialog::m_openFile, IDC_START_OPEN_FILE, CStartDialog::kOpenFile,
     IDB_START_OPEN_FILE, IDB_START_OPEN_FILE_PRESSED, IDB_START_OPEN_FILE_FOCUSED, 190, 239},
    {&CStartDialog::m_openLastFile, IDC_START_OPEN_LAST, CStartDialog::kOpenLastFile,
     IDB_START_OPEN_LAST, IDB_START_OPEN_LAST_PRESSED, IDB_START_OPEN_LAST_FOCUSED, 190, 270},
};

// Default for a missing profile entry; getting it back means that there is no last file to open.
const char kNoRecentFile[] = "Nothing";

}  // namespace

// The ranges go by the numeric order of the ids, so renumbering a button can drop it from the map.
BEGIN_MESSAGE_MAP(CStartDialog, CItemDialog)
ON_WM_DESTROY()
ON_CONTROL_RANGE(BN_CLICKED, IDC_START_BLANK, IDC_START_OPEN_FILE, OnButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_START_ASSISTANT, IDC_START_BRAINSTORM, OnButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_START_OPEN_LAST, IDC_START_OPEN_LAST, OnButton)
END_MESSAGE_MAP()

CStartDialog::CStartDialog(CWnd* parent) : CItemDialog(IDD_START, parent) {}

// OnDestroy normally leaves this null; the delete covers a check box whose dialog never got that
// far.
CStartDialog::~CStartDialog() {
  delete m_checkBox;
}

void CStartDialog::DoDataExchange(CDataExchange* dx) {
  CItemDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_START_BLANK, m_blankDocument);
  DDX_Control(dx, IDC_START_TEMPLATES, m_templates);
  DDX_Control(dx, IDC_START_OPEN_FILE, m_openFile);
  DDX_Control(dx, IDC_START_ASSISTANT, m_assistant);
  DDX_Control(dx, IDC_START_BRAINSTORM, m_brainStorm);
  DDX_Control(dx, IDC_START_OPEN_LAST, m_openLastFile);
}

BOOL CStartDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  try {
    m_checkBox = new CDlgControl(IDC_START_DONT_SHOW, CDlgControl::kButton, this);
    m_checkBox->Attach();
  } catch (const std::bad_alloc&) {
  } catch (const CException&) {
  }
  // Both kinds of failure meet here: a constructor that threw left the pointer null, a failed
  // Attach left no window. Clearing the pointer makes OnDestroy skip it, so m_showAtStart stays 1,
  // and EndDialog is called directly, so m_result is not set to kCancelled.
  if (m_checkBox == nullptr || m_checkBox->m_hWnd == nullptr) {
    delete m_checkBox;
    m_checkBox = nullptr;
    ShowOutOfMemoryMessage();
    EndDialog(IDCANCEL);
    return TRUE;
  }

  const CString lastFile = AfxGetProfile().GetProfileString("Recent File List", "File1", kNoRecentFile);
  const bool hasLastFile = lastFile != kNoRecentFile;
  for (const ButtonPlace& place : kButtons) {
    CHoverBitmapButton* button = &(this->*place.button);
    if (button->GetSafeHwnd() == nullptr) continue;
    if (place.controlId == IDC_START_OPEN_LAST && !hasLastFile) {
      // The disabled button gets its normal picture only.
      button->LoadBitmaps(place.normal);
      button->EnableWindow(FALSE);
    } else {
      button->LoadBitmaps(place.normal, place.pressed, place.focused);
    }
    // Sized from the loaded picture first; the move below keeps that size through SWP_NOSIZE.
    button->SizeToContent();
    button->SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  }
  // The template centres the dialog (DS_CENTER) before the controls move.
  m_checkBox->SetValue(m_showAtStart == 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// An id in a mapped range without a table row leaves m_result as it was.
void CStartDialog::OnButton(UINT id) {
  for (const ButtonPlace& place : kButtons) {
    if (place.controlId == static_cast<int>(id)) m_result = place.result;
  }
  OnOK();
}

void CStartDialog::OnOK() {
  // Comparing pointers works because DDX_Control tied the members to their windows, so GetFocus
  // returns the member itself.
  if (CWnd* focus = GetFocus()) {
    for (const ButtonPlace& place : kButtons) {
      if (focus == &(this->*place.button)) m_result = place.result;
    }
  }
  EndDialog(IDOK);
}

void CStartDialog::OnCancel() {
  m_result = kCancelled;
  EndDialog(IDCANCEL);
}

void CStartDialog::OnDestroy() {
  if (m_checkBox != nullptr) {
    // The box says "don't show", so the flag is its inverse: ticked gives 0.
    m_showAtStart = m_checkBox->GetValue() == BST_CHECKED ? 0 : 1;
    delete m_checkBox;
    m_checkBox = nullptr;
  }
  CItemDialog::OnDestroy();
}
