// The Snap dialog run modally with a scripted user: its eight boxes both
// ways, the Guides box under the guides-allowed rule, and its help.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/CSnapDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"

namespace {

// Opens the Snap dialog modally in each test and inspects its controls from a callback that plays
// the user. The callback is queued on the driver before DoModal, works on the live window, and
// returns the button id that ends the run. Tests fill m_Snap and m_bGuidesEnabled beforehand and
// read m_Snap or the help window's record afterwards. The order of kSnapBoxes is part of the
// check: entry i is the box for m_Snap[i].
constexpr int kSnapBoxes[] = {IDC_SNAP_ON,      IDC_SNAP_RULER,   IDC_SNAP_GRID,     IDC_SNAP_GEOMETRY,
                              IDC_SNAP_GUIDES,  IDC_SNAP_HANDLES, IDC_SNAP_VERTICES, IDC_SNAP_CONNECTIONS};

class CSnapDialogTest : public ::testing::Test {
 protected:
  CSnapDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  // The application lets go of the main window before that window is destroyed, so m_pMainWnd
  // never points at a dead window.
  ~CSnapDialogTest() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // The answer has to be queued first, because DoModal does not return until the callback has
  // supplied a button id. Capturing user by reference works since DoModal finishes within this
  // call.
  INT_PTR Run(CSnapDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
};

TEST_F(CSnapDialogTest, TheGuidesBoxFollowsTheAllowedFlagOnlyWhileSnappingIsOn) {
  struct Case {
    int snap, allowed;
    bool usable;
  };
  // Only snap 1 with allowed 0 greys the box. With snap 0 the flag has no say, so both of those
  // rows expect it enabled.
  for (const Case& c : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 0, true}, Case{0, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "snap " << c.snap << ", allowed " << c.allowed);
    CSnapDialog dialog;
    dialog.m_Snap[0] = c.snap;
    dialog.m_bGuidesEnabled = c.allowed;
    Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_SNAP_GUIDES)) != FALSE, c.usable);
      // Turning snapping on or off later changes nothing.
      ::SendMessage(::GetDlgItem(hwnd, IDC_SNAP_ON), BM_CLICK, 0, 0);
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_SNAP_GUIDES)) != FALSE, c.usable);
      return IDCANCEL;
    });
  }
}

TEST_F(CSnapDialogTest, TheBoxesShowTheSwitchesAndOnlyOkTakesThemBack) {
  // The last two values break the alternation, so boxes wired in the wrong order are easier to
  // catch. One click on each box gives the exact inverse, which OK must store and Cancel must
  // drop.
  const std::vector<int> given = {1, 0, 1, 0, 1, 0, 0, 1};
  for (INT_PTR answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    CSnapDialog dialog;
    for (int i = 0; i < 8; ++i) dialog.m_Snap[i] = given[static_cast<size_t>(i)];
    const INT_PTR result = Run(dialog, [&](HWND hwnd) {
      for (int i = 0; i < 8; ++i) {
        HWND box = ::GetDlgItem(hwnd, kSnapBoxes[i]);
        EXPECT_EQ(::SendMessage(box, BM_GETCHECK, 0, 0), given[static_cast<size_t>(i)] != 0 ? BST_CHECKED : BST_UNCHECKED)
            << "box " << kSnapBoxes[i];
        ::SendMessage(box, BM_CLICK, 0, 0);
      }
      return answer;
    });
    EXPECT_EQ(result, answer);
    std::vector<int> after(dialog.m_Snap, dialog.m_Snap + 8);
    if (answer == IDOK)
      EXPECT_EQ(after, (std::vector<int>{0, 1, 0, 1, 0, 1, 1, 0}));
    else
      EXPECT_EQ(after, given);
  }
}

TEST_F(CSnapDialogTest, HelpAsksTheMainWindowForContext34) {
  CSnapDialog dialog;
  Run(dialog, [&](HWND hwnd) {
    ::SendMessage(::GetDlgItem(hwnd, 57670), BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 34u);
}

}  // namespace
