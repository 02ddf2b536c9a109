// The Sort Branches dialog run modally with a scripted user: the buttons
// checked for the options it opens with, the options it gives back on OK,
// and the help request that its Help button and F1 send the main window.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/CSortBranchesDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"

namespace {

// Checks how the Sort Branches dialog turns options into checked buttons and back again. Each test
// passes a CSortOptions and a callback to Run, which copies the options into the dialog, queues
// the callback as the user's part, runs DoModal and copies the dialog's options out again. The
// callback reads and clicks buttons by message and returns the id that closes the dialog. Help
// requests are counted by the fixture's main window, which must be registered before a dialog
// opens.
bool Checked(HWND dialog, int id) { return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_CLICK makes the button behave as if pressed with the mouse, so the dialog also receives its
// BN_CLICKED notification.
void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class SortBranchesDialog : public ::testing::Test {
 protected:
  SortBranchesDialog() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  // The application drops its pointer first, so it never refers to a destroyed window.
  ~SortBranchesDialog() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // Runs the dialog over options; the user's part happens in the dialog
  // and answers the button that ends it.
  INT_PTR Run(CSortOptions& options, const std::function<INT_PTR(HWND)>& user) {
    CSortBranchesDialog dialog(nullptr);
    dialog.m_Options = options;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    const INT_PTR result = dialog.DoModal();
    // Copied back after Cancel too, so a test can see that the dialog left its options alone.
    options = dialog.m_Options;
    return result;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
};

TEST_F(SortBranchesDialog, OpensWithTheOptionsButtonsAndGivesThemBackOnOk) {
  // Equals none of the method button ids, so the loop over them expects all four to be unchecked.
  constexpr int kNone = 0;
  struct Case {
    BYTE method;
    int checked;  // the method button checked at opening
    BYTE methodAfterOk;
  };
  // Methods 1 to 4 each check their own button and come back unchanged. 0 and 9 match no button,
  // so the dialog opens with none checked, and OK then gives 2, the value of Z to A.
  const Case cases[] = {
      {1, IDC_SORT_A_TO_Z, 1},     {2, IDC_SORT_Z_TO_A, 2}, {3, IDC_SORT_BY_PRIORITY, 3},
      {4, IDC_SORT_BY_NUMBER, 4},  {0, kNone, 2},           {9, kNone, 2},
  };
  const int methodButtons[] = {IDC_SORT_BY_PRIORITY, IDC_SORT_A_TO_Z, IDC_SORT_Z_TO_A, IDC_SORT_BY_NUMBER};
  for (const Case& c : cases) {
    for (BYTE allLevels : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "method " << int{c.method} << ", all levels " << int{allLevels});
      CSortOptions options;
      options.method = c.method;
      options.allLevels = allLevels;
      const INT_PTR result = Run(options, [&](HWND dialog) {
        for (int id : methodButtons) EXPECT_EQ(Checked(dialog, id), id == c.checked) << "button " << id;
        // This box is the inverse of the option: it is checked when allLevels is 0.
        EXPECT_EQ(Checked(dialog, IDC_SORT_MAIN_ONLY), allLevels == 0);
        return IDOK;
      });
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(options.method, c.methodAfterOk);
      EXPECT_EQ(options.allLevels, allLevels);
    }
  }
}

TEST_F(SortBranchesDialog, TheUsersChoiceIsTakenOnlyOnOk) {
  CSortOptions options;
  options.method = 1;
  options.allLevels = 0;
  // Starting from method 1 and allLevels 0, the first click selects method 4 and the second clears
  // the main-only box, so OK must give 4 and 1.
  auto choose = [](HWND dialog) {
    Click(dialog, IDC_SORT_BY_NUMBER);
    Click(dialog, IDC_SORT_MAIN_ONLY);
    EXPECT_FALSE(Checked(dialog, IDC_SORT_A_TO_Z)) << "one method at a time";
  };
  EXPECT_EQ(Run(options, [&](HWND dialog) { choose(dialog); return IDOK; }), IDOK);
  EXPECT_EQ(options.method, 4);
  EXPECT_EQ(options.allLevels, 1);

  // The same clicks end in Cancel here, so any difference in the options would come from storing
  // them too early.
  CSortOptions cancelled;
  cancelled.method = 1;
  cancelled.allLevels = 0;
  EXPECT_EQ(Run(cancelled, [&](HWND dialog) { choose(dialog); return IDCANCEL; }), IDCANCEL);
  EXPECT_EQ(cancelled.method, 1);
  EXPECT_EQ(cancelled.allLevels, 0);
}

TEST_F(SortBranchesDialog, HelpAndF1AskTheMainWindowForContext43) {
  CSortOptions options;
  Run(options, [&](HWND dialog) {
    // The counter runs on through the whole turn: 1 after the button, 2 after F1, and still 2
    // after Shift+F1.
    Click(dialog, 57670);
    EXPECT_EQ(m_main->requests, 1) << "the Help button";
    m_driver.PressKey(dialog, VK_F1);
    EXPECT_EQ(m_main->requests, 2) << "F1";
    // Shift is held down around the key press and must be released afterwards, or later keys would
    // still count as shifted.
    m_driver.KeyDown(dialog, VK_SHIFT);
    m_driver.PressKey(dialog, VK_F1);
    m_driver.KeyUp(dialog, VK_SHIFT);
    EXPECT_EQ(m_main->requests, 2) << "Shift+F1 is not the dialog's";
    EXPECT_TRUE(::IsWindowVisible(dialog)) << "help leaves the dialog open";
    return IDCANCEL;
  });
  const HELPINFO& info = m_main->info;
  EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
  // Apart from its size and context id 43, the request carries nothing: no control, no item handle
  // and no mouse position.
  EXPECT_EQ(info.iContextType, 0);
  EXPECT_EQ(info.iCtrlId, 0);
  EXPECT_EQ(info.hItemHandle, nullptr);
  EXPECT_EQ(info.dwContextId, 43u);
  EXPECT_EQ(info.MousePos.x, 0);
  EXPECT_EQ(info.MousePos.y, 0);
}

}  // namespace
