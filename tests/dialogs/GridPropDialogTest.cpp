// The Grid Properties dialog run modally with a scripted user: fixed and
// non-fixed, the spacing limit and its message, the spacing rewritten on
// focus loss, and help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "dialogs/CGridPropDialog.h"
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

// Opens the real grid properties dialog in its modal loop and lets a callback act as the user from
// inside it. The fixture puts the resource tables, a main window and the application in place for
// a test and takes them down afterwards. A test fills the dialog's fields with Prepare, hands the
// user's steps to Run, and compares the fields once DoModal has returned. Answers have to be
// queued before the prompt they belong to appears, so Run and RecordBoxes are called ahead of it.
class CGridPropDialogTest : public ::testing::Test {
 protected:
  CGridPropDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  ~CGridPropDialogTest() override {
    // The application lets go of the window before it is destroyed, so m_pMainWnd does not point
    // at a dead window in between.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // The two radio values are kept opposite: fixed 1 gives m_Fixed 1 and m_NonFixed 0. Horizontal
  // and vertical values differ, so fields swapped by the dialog would show up.
  static void Prepare(CGridPropDialog& dialog, int fixed) {
    dialog.m_Unit = UnitCentimeters;
    dialog.m_Fixed = fixed;
    dialog.m_NonFixed = 1 - fixed;
    dialog.m_HorizontalSpacing = "1 cm";
    dialog.m_VerticalSpacing = "2 cm";
    dialog.m_HorizontalDensity = 2;
    dialog.m_VerticalDensity = 1;
  }
  INT_PTR Run(CGridPropDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // The answer is queued first because DoModal does not return until the dialog has ended. The
    // callback is copied into it.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [user](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }
  // Message boxes from here on are answered OK and recorded.
  void RecordBoxes(int count) {
    // One answer is queued per expected box. This has to happen before Run, as the boxes appear
    // while the dialog is running.
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_boxes.push_back(std::string(text));
        return IDOK;
      });
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  static std::string Text(HWND dialog, int id) {
    // The zeroed buffer yields an empty string when nothing is read. It holds 63 characters,
    // enough for the short measures used here.
    char buffer[64] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), buffer, sizeof buffer);
    return buffer;
  }
  // Gives 0 when no window has the focus, so GetDlgCtrlID is not asked about a null handle.
  static int FocusId() { return ::GetFocus() != nullptr ? ::GetDlgCtrlID(::GetFocus()) : 0; }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  std::vector<std::string> m_boxes;
};

TEST_F(CGridPropDialogTest, FixedEnablesTheSpacingsAndNonFixedTheDensities) {
  for (int fixed : {1, 0}) {
    SCOPED_TRACE(fixed);
    CGridPropDialog dialog;
    Prepare(dialog, fixed);
    Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(Text(hwnd, IDC_GRID_HORIZONTAL_SPACING), "1 cm");
      EXPECT_EQ(Text(hwnd, IDC_GRID_VERTICAL_SPACING), "2 cm");
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_GRID_HORIZONTAL_DENSITY, CB_GETCOUNT, 0, 0), 3);
      // Index 2 is the last of the three entries, taken from the density that Prepare stored.
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_GRID_HORIZONTAL_DENSITY, CB_GETCURSEL, 0, 0), 2);
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_GRID_VERTICAL_DENSITY, CB_GETCURSEL, 0, 0), 1);
      for (int id : {IDC_GRID_HORIZONTAL_SPACING, IDC_GRID_VERTICAL_SPACING}) EXPECT_EQ(Enabled(hwnd, id), fixed == 1);
      for (int id : {IDC_GRID_HORIZONTAL_DENSITY, IDC_GRID_VERTICAL_DENSITY}) EXPECT_EQ(Enabled(hwnd, id), fixed == 0);
      // The other button turns it round.
      ::SendMessage(::GetDlgItem(hwnd, fixed ? IDC_GRID_NON_FIXED : IDC_GRID_FIXED), BM_CLICK, 0, 0);
      // The expectations are now reversed: opened with fixed 1, the spacings must be disabled and
      // the densities enabled.
      for (int id : {IDC_GRID_HORIZONTAL_SPACING, IDC_GRID_VERTICAL_SPACING}) EXPECT_EQ(Enabled(hwnd, id), fixed == 0);
      for (int id : {IDC_GRID_HORIZONTAL_DENSITY, IDC_GRID_VERTICAL_DENSITY}) EXPECT_EQ(Enabled(hwnd, id), fixed == 1);
      return IDOK;
    });
    // OK hands back the state after the click, so a dialog opened with fixed 1 ends with m_Fixed 0
    // and m_NonFixed 1.
    EXPECT_EQ(dialog.m_Fixed, 1 - fixed);
    EXPECT_EQ(dialog.m_NonFixed, fixed);
  }
}

TEST_F(CGridPropDialogTest, AFixedSpacingMustLieAboveZeroAndWithinTheLimitInTheDialogsUnit) {
  // The limit in the message goes through FormatMeasure, so the expected text follows the
  // program's own number format and unit.
  const std::string message = "The value is not valid. Please enter the number between 0 and " +
                              std::string(FormatMeasure(3200.0, UnitCentimeters, true));
  struct Case {
    const char* horizontal;
    const char* vertical;
    double scale;
    int focus;  // the refused edit, 0 when accepted
  };
  // The upper bound is inclusive and zero is not: 32 cm passes, 32.1 cm and 0 cm fail. A bare
  // number such as 32 is taken in centimetres, the dialog's unit. The drawing scale stretches the
  // limit, so 64 cm passes at scale 2, being 32 times 2.
  const Case cases[] = {
      {"32 cm", "32", 1.0, 0},
      {"32.1 cm", "1", 1.0, IDC_GRID_HORIZONTAL_SPACING},
      {"0 cm", "1", 1.0, IDC_GRID_HORIZONTAL_SPACING},
      {"1", "-2", 1.0, IDC_GRID_VERTICAL_SPACING},
      {"1", "1e40 cm", 1.0, IDC_GRID_VERTICAL_SPACING},
      {"abc", "1", 1.0, IDC_GRID_HORIZONTAL_SPACING},
      {"64 cm", "1", 2.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal + std::string(" / ") + c.vertical);
    CGridPropDialog dialog;
    Prepare(dialog, 1);
    dialog.m_DrawingScale = c.scale;
    // The list belongs to the fixture and would otherwise still hold the box of the previous case.
    m_boxes.clear();
    if (c.focus != 0) RecordBoxes(1);
    // Neither a control id nor the 0 for no focus, so a callback that never ran cannot look like a
    // match.
    int focus = -1;
    // OK is sent as a command from inside the callback. If the dialog accepts it, IDOK stands as
    // the result despite the IDCANCEL returned afterwards; if it refuses, that IDCANCEL is what
    // closes it.
    const INT_PTR result = Run(dialog, [&](HWND hwnd) {
      ::SetWindowText(::GetDlgItem(hwnd, IDC_GRID_HORIZONTAL_SPACING), c.horizontal);
      ::SetWindowText(::GetDlgItem(hwnd, IDC_GRID_VERTICAL_SPACING), c.vertical);
      ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
      focus = FocusId();
      return IDCANCEL;
    });
    if (c.focus == 0) {
      EXPECT_TRUE(m_boxes.empty());
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(dialog.m_HorizontalSpacing, c.horizontal);
      EXPECT_EQ(dialog.m_VerticalSpacing, c.vertical);
    } else {
      EXPECT_EQ(m_boxes, std::vector<std::string>{message});
      EXPECT_EQ(result, IDCANCEL) << "the dialog stays open until the user leaves it";
      EXPECT_EQ(focus, c.focus);
    }
  }
}

TEST_F(CGridPropDialogTest, NonFixedTakesTheTextsUnchecked) {
  CGridPropDialog dialog;
  Prepare(dialog, 0);
  // No box is expected, but an answer is queued so that an unwanted one would be recorded and fail
  // the check for an empty list.
  RecordBoxes(1);
  EXPECT_EQ(Run(dialog, [](HWND hwnd) {
              ::SetWindowText(::GetDlgItem(hwnd, IDC_GRID_HORIZONTAL_SPACING), "nonsense");
              ::SendMessage(::GetDlgItem(hwnd, IDC_GRID_VERTICAL_DENSITY), CB_SETCURSEL, 0, 0);
              return IDOK;
            }),
            IDOK);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(dialog.m_HorizontalSpacing, "nonsense");
  EXPECT_EQ(dialog.m_VerticalDensity, 0);
}

TEST_F(CGridPropDialogTest, LeavingASpacingWritesItInTheDialogsUnitWithItsAbbreviation) {
  CGridPropDialog dialog;
  Prepare(dialog, 1);
  std::string shown;
  // The order matters: the edit must have the focus before its text is set, and moving on to the
  // other edit is what triggers the rewriting.
  Run(dialog, [&](HWND hwnd) {
    HWND edit = ::GetDlgItem(hwnd, IDC_GRID_HORIZONTAL_SPACING);
    ::SetFocus(edit);
    ::SetWindowText(edit, "2,5");
    ::SetFocus(::GetDlgItem(hwnd, IDC_GRID_VERTICAL_SPACING));
    shown = Text(hwnd, IDC_GRID_HORIZONTAL_SPACING);
    return IDCANCEL;
  });
  // The user typed a comma, and the result must be the same as for 2.5 with a point.
  CString typed("2.5");
  EXPECT_EQ(shown, std::string(FormatMeasure(ParseMeasure(typed, UnitCentimeters), UnitCentimeters, true)));
  // Needed besides the comparison above, which would also pass if FormatMeasure left the unit out
  // on both sides.
  EXPECT_NE(shown.find("cm"), std::string::npos);
}

TEST_F(CGridPropDialogTest, HelpAsksTheMainWindowForContext32) {
  CGridPropDialog dialog;
  Prepare(dialog, 0);
  Run(dialog, [](HWND hwnd) {
    ::SendMessage(::GetDlgItem(hwnd, 57670), BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  // The window counts what it is asked, so one click must give exactly one request.
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 32u);
}

}  // namespace
