// Page templates and pages for the property sheet tests, installed as the
// program's resources for the lifetime of the fixture.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/propsheet/CPropertySheet.h"

// Supplies three dialog templates with one edit each, and page classes that record what a sheet
// asks of them. While the fixture is set up, its table serves as the program's resources, so the
// ids passed to the page constructors lead to these templates. The name and count pages exchange
// their edit with a member and validate it, which is how tests provoke a refused page. The helpers
// find controls through the sheet's window and let the driver click their middle.
constexpr UINT kNamePage = 200;
constexpr UINT kCountPage = 201;
constexpr UINT kSummaryPage = 202;
constexpr int kNameEdit = 10;
constexpr int kCountEdit = 11;
constexpr int kNoteEdit = 12;

// Pages are child windows inside the sheet, and the template's caption becomes the text of the
// tab.
constexpr DWORD kPageStyle = DS_SETFONT | WS_CHILD | WS_DISABLED | WS_CAPTION;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

inline const ResourceDialogControl kNameControls[] = {
    {"Edit", "", 0, false, kNameEdit, kEditStyle, 0, 7, 7, 100, 12, 0},
};
inline const ResourceDialogControl kCountControls[] = {
    {"Edit", "", 0, false, kCountEdit, kEditStyle, 0, 7, 7, 40, 12, 0},
};
inline const ResourceDialogControl kSummaryControls[] = {
    {"Edit", "", 0, false, kNoteEdit, kEditStyle, 0, 7, 7, 120, 12, 0},
};

// The count page is the largest: the sheet's page area takes its size.
inline const ResourceDialog kPageTemplates[] = {
    {kNamePage, false, kPageStyle, 0, 0, 0, 180, 80, 0, "Name", 0, "", 8, FW_NORMAL, 0, 0, "MS Sans Serif",
     kNameControls, 1},
    {kCountPage, false, kPageStyle, 0, 0, 0, 220, 120, 0, "Count", 0, "", 8, FW_NORMAL, 0, 0, "MS Sans Serif",
     kCountControls, 1},
    {kSummaryPage, false, kPageStyle, 0, 0, 0, 150, 60, 0, "Summary", 0, "", 8, FW_NORMAL, 0, 0, "MS Sans Serif",
     kSummaryControls, 1},
};

// A page that counts what the sheet asked of it.
class CCountingPage : public CPropertyPage {
 public:
  explicit CCountingPage(UINT templateId) : CPropertyPage(templateId) {}
  int applied = 0;
  int reset = 0;
  int finished = 0;
  DWORD wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  // Returned from OnWizardNext: 0 moves to the next page, -1 stays, and another value names the
  // page to go to.
  LRESULT nextAnswer = 0;
  // Set to FALSE, the page refuses to become active.
  BOOL acceptsActivation = TRUE;

  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++reset; }
  BOOL OnSetActive() override {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) {
      // Buttons belong to wizards alone, so a tabbed sheet is left as it is. They are set even if
      // the page then refuses activation.
      if (sheet->m_psh.dwFlags & PSH_WIZARD) sheet->SetWizardButtons(wizardButtons);
    }
    return acceptsActivation && CPropertyPage::OnSetActive();
  }
  LRESULT OnWizardNext() override { return nextAnswer; }
  BOOL OnWizardFinish() override {
    ++finished;
    return TRUE;
  }
};

class CNamePage : public CCountingPage {
 public:
  CNamePage() : CCountingPage(kNamePage) {}
  CString m_name = "Ann";

 protected:
  // The length check must directly follow the transfer of its own edit, so that a failure points
  // the user back to that control.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kNameEdit, m_name);
    DDV_MaxChars(dx, m_name, 8);
  }
};

class CCountPage : public CCountingPage {
 public:
  CCountPage() : CCountingPage(kCountPage) {}
  int m_count = 3;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kCountEdit, m_count);
    // Accepts 1 to 10. The transfer above has already stored the typed number, so after a refused
    // 99 the member holds 99 until a valid value replaces it.
    DDV_MinMaxInt(dx, m_count, 1, 10);
  }
};

class CSummaryPage : public CCountingPage {
 public:
  CSummaryPage() : CCountingPage(kSummaryPage) {}
};

class PropertySheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tables.dialogs = kPageTemplates;
    m_tables.dialogCount = sizeof kPageTemplates / sizeof kPageTemplates[0];
    // Passes the address of a member, so TearDown must withdraw it before the fixture is
    // destroyed.
    AfxSetResourceTables(&m_tables);
  }
  void TearDown() override { AfxSetResourceTables(nullptr); }

  // Clicks the middle of a window or of a tab of the sheet's tab control.
  void ClickButton(const CWnd& sheet, int id) {
    HWND button = ::GetDlgItem(sheet.m_hWnd, id);
    ASSERT_NE(button, nullptr);
    RECT r{};
    ::GetClientRect(button, &r);
    // A client rectangle starts at 0,0, so half its right and bottom edges is the middle.
    m_driver.Click(button, POINT{r.right / 2, r.bottom / 2});
  }
  void ClickTab(const CWnd& sheet, int index) {
    HWND tab = ::GetDlgItem(sheet.m_hWnd, AFX_IDC_TAB_CONTROL);
    ASSERT_NE(tab, nullptr);
    RECT r{};
    // The item rectangle is relative to the tab control and need not start at 0, hence the
    // averages below. An index without a tab makes the message fail.
    ASSERT_TRUE(::SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    m_driver.Click(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  static int TabSelection(const CWnd& sheet) {
    return static_cast<int>(::SendDlgItemMessage(sheet.m_hWnd, AFX_IDC_TAB_CONTROL, TCM_GETCURSEL, 0, 0));
  }
  static bool Enabled(const CWnd& sheet, int id) { return ::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, id)) != FALSE; }
  static bool Visible(const CWnd& sheet, int id) { return ::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, id)) != FALSE; }
  // Answers every message box with OK and counts them.
  void AnswerMessageBox() {
    // One call queues one answer, so a test calls this again before each further box it expects.
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString&) {
      ++m_messageBoxes;
      return static_cast<INT_PTR>(IDOK);
    });
  }

  UiTestDriver m_driver;
  ResourceTables m_tables;
  int m_messageBoxes = 0;
};
