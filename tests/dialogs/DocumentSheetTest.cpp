// The Document Properties sheet run modally with a scripted user: the
// Settings page's undo depth and snap, the Page page's custom size, a unit
// change across the sheet, the Printing page's margin and pages list, the
// values given back, and help by page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "dialogs/CDocumSheet.h"
#include "document/LoadText.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Runs the document properties sheet through its modal loop while queued lambdas play the user,
// then checks the values written back and the message boxes that came up. The constructor fills
// m_values with one valid metric document, Run queues an answer per turn and hands m_values to
// DoModal, and the turns reach the controls through the sheet's page pointers. IDOK from a turn
// asks the sheet to accept; when it refuses, the loop takes the next queued turn, so a test that
// expects a refusal supplies one more. Texts needed after the run are copied out inside a turn.
class CDocumSheetTest : public ::testing::Test {
 protected:
  CDocumSheetTest() {
    // Set first here and cleared last in the destructor, so that the tables outlast the main
    // window and the sheets a test runs.
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    // The help test reads the request back from m_main, which works only while the application
    // names it as its main window.
    m_app.m_pMainWnd = m_main;
    m_values.unit = UnitMillimeters;
    m_values.sizeKind = 3;
    m_values.widthText = "210 mm";
    m_values.heightText = "297 mm";
    m_values.undoDepthText = "30";
    m_values.snapText = "15";
    m_values.shadowRightText = "5 mm";
    m_values.shadowDownText = "5 mm";
    // Margins are held in tenths of a millimetre: 1050 is 105 mm and 100 is 10 mm.
    m_values.smallestMargin = 0;
    m_values.largestMargin = 1050;
    m_values.margin = 100;
  }
  ~CDocumSheetTest() override {
    // Dropped before the window is destroyed, so that the application is not left pointing at a
    // dead window.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // The user's turns, one per answer of the sheet's modal loop.
  INT_PTR Run(CDocumSheet& sheet, const std::vector<std::function<INT_PTR(HWND)>>& turns) {
    // The answers must be queued before DoModal, which does not return until the loop has ended.
    // Each lambda holds a copy of its turn, but what the turn captured by reference still has to
    // outlive Run.
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    // m_values is input and output at once: it fills the pages, and the tests read the accepted
    // values from it afterwards.
    return sheet.DoModal(m_values);
  }

  static HWND Item(const CPropertyPage* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }
  static std::string Text(const CPropertyPage* page, int id) {
    char text[256] = {};
    ::GetWindowText(Item(page, id), text, sizeof text);
    return text;
  }
  static void SetText(const CPropertyPage* page, int id, const char* text) { ::SetWindowText(Item(page, id), text); }
  static void Click(const CPropertyPage* page, int id) { ::SendMessage(Item(page, id), BM_CLICK, 0, 0); }
  // The index counts from 0: 1 goes with m_pPage, 2 with m_pSettings and 3 with m_pPrinting. A
  // property sheet creates a page's window when the page is first shown, so the tests switch to a
  // page before they touch its controls.
  static void ShowPage(HWND sheet, int index) { ::SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is sent by hand; without it
  // the page would not learn of the new unit. The unit's value serves as the list index.
  static void ChooseUnit(const CPropertyPage* page, int unit) {
    ::SendMessage(Item(page, IDC_DOC_UNITS), CB_SETCURSEL, static_cast<WPARAM>(unit), 0);
    ::SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_DOC_UNITS, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(Item(page, IDC_DOC_UNITS)));
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
  CDocumentPropertyValues m_values;
};

TEST_F(CDocumSheetTest, UndoDepthMustLieIn1To1000AndSnapAbove0) {
  struct Case {
    int id;
    const char* typed;
    int message;  // 0: accepted
  } cases[] = {
      {IDC_DOC_UNDO_DEPTH, "0", IDS_DOC_UNDO_DEPTH_RANGE},
      {IDC_DOC_UNDO_DEPTH, "1001", IDS_DOC_UNDO_DEPTH_RANGE},
      {IDC_DOC_UNDO_DEPTH, "99999999999", IDS_DOC_UNDO_DEPTH_RANGE},
      {IDC_DOC_UNDO_DEPTH, "1000", 0},
      {IDC_DOC_SNAP, "0", IDS_PREF_SNAP_NOT_VALID},
      {IDC_DOC_SNAP, "abc", IDS_PREF_SNAP_NOT_VALID},
  };
  // m_values lives on from case to case, so their order matters. The accepted "1000" stays in
  // undoDepthText, and a refused undo depth placed after it would no longer bring back the "30"
  // expected below. 99999999999 does not fit in 32 bits and has to end in the same message as
  // 1001.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_prompt.texts.clear();
    CDocumSheet sheet("Document Properties...");
    std::string shown;
    std::vector<std::function<INT_PTR(HWND)>> turns = {[&](HWND hwnd) {
      ShowPage(hwnd, 2);
      SetText(sheet.m_pSettings, c.id, c.typed);
      return IDOK;
    }};
    // A refused OK leaves the sheet open, so this case needs a second turn. It reads the edit
    // before cancelling, because the refusal is expected to have put the stored text back.
    if (c.message != 0)
      turns.push_back([&](HWND) {
        shown = Text(sheet.m_pSettings, c.id);
        return IDCANCEL;
      });
    const INT_PTR result = Run(sheet, turns);
    if (c.message == 0) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(m_values.undoDepthText, CString(c.typed));
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(c.message).Str()});
      EXPECT_EQ(shown, c.id == IDC_DOC_SNAP ? "15" : "30");
    }
  }
}

TEST_F(CDocumSheetTest, ACustomSizeMustBePositive) {
  // Both texts read as numbers, so it is their value that is refused. The second turn cancels,
  // since the sheet stays open after the message.
  for (const char* typed : {"0", "-1"}) {
    SCOPED_TRACE(typed);
    m_prompt.texts.clear();
    CDocumSheet sheet("Document Properties...");
    const INT_PTR result = Run(sheet, {[&](HWND hwnd) {
                                         ShowPage(hwnd, 1);
                                         SetText(sheet.m_pPage, IDC_DOC_WIDTH, typed);
                                         return IDOK;
                                       },
                                       [](HWND) { return IDCANCEL; }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_PREF_LENGTH_NOT_VALID).Str()});
  }
}

TEST_F(CDocumSheetTest, AUnitChangeConvertsTheWholeSheetIncludingAValueJustTyped) {
  CDocumSheet sheet("Document Properties...");
  std::string width, right, down;
  // The width and the lower shadow are typed but not yet accepted by an OK when the unit changes;
  // the right shadow is untouched and shows how a stored value converts.
  Run(sheet, {[&](HWND hwnd) {
    ShowPage(hwnd, 1);
    SetText(sheet.m_pPage, IDC_DOC_WIDTH, "200 mm");
    ShowPage(hwnd, 2);
    SetText(sheet.m_pSettings, IDC_DOC_SHADOW_DOWN, "7 mm");
    ChooseUnit(sheet.m_pSettings, UnitCentimeters);
    right = Text(sheet.m_pSettings, IDC_DOC_SHADOW_RIGHT);
    down = Text(sheet.m_pSettings, IDC_DOC_SHADOW_DOWN);
    // The Page page was hidden during the change, so it is shown again before its width is read.
    ShowPage(hwnd, 1);
    width = Text(sheet.m_pPage, IDC_DOC_WIDTH);
    return IDOK;
  }});
  CString text = right.c_str();
  // ParseMeasure answers in tenths of a millimetre whatever the unit shown, so 5 mm, 7 mm and 200
  // mm must still read as 50, 70 and 2000. Comparing lengths leaves the number's format open.
  EXPECT_NEAR(ParseMeasure(text, UnitCentimeters), 50.0, 1e-6) << right;
  text = down.c_str();
  EXPECT_NEAR(ParseMeasure(text, UnitCentimeters), 70.0, 1e-6) << down;
  text = width.c_str();
  EXPECT_NEAR(ParseMeasure(text, UnitCentimeters), 2000.0, 1e-6) << width;
  EXPECT_EQ(m_values.unit, UnitCentimeters);
  EXPECT_EQ(m_values.widthText, CString(width.c_str()));
}

TEST_F(CDocumSheetTest, AMarginAboveTheLargestIsRefusedAndTheEditShowsTheLargest) {
  CDocumSheet sheet("Document Properties...");
  std::string shown;
  // 106 mm is 1060 against a largest margin of 1050, so the first OK is refused. The second turn
  // finds the limit in the edit, types a valid 20 mm and ends the run; the single text in m_prompt
  // shows that the second OK raised no message.
  const INT_PTR result = Run(sheet, {[&](HWND hwnd) {
                                       ShowPage(hwnd, 3);
                                       SetText(sheet.m_pPrinting, IDC_DOC_MARGIN, "106 mm");
                                       return IDOK;
                                     },
                                     [&](HWND) {
                                       shown = Text(sheet.m_pPrinting, IDC_DOC_MARGIN);
                                       SetText(sheet.m_pPrinting, IDC_DOC_MARGIN, "20 mm");
                                       return IDOK;
                                     }});
  EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_DOC_MARGIN_NOT_VALID).Str()});
  CString text = shown.c_str();
  EXPECT_NEAR(ParseMeasure(text, UnitMillimeters), 1050.0, 1e-6) << shown;
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(m_values.margin, 200);
}

TEST_F(CDocumSheetTest, FitToEnablesThePagesListAndZoomDisablesItKeepingItsSelection) {
  CDocumSheet sheet("Document Properties...");
  // An entry other than the first, so that a list reset to 0 when it is disabled would show.
  m_values.fitToIndex = 2;
  std::vector<bool> enabled;
  Run(sheet, {[&](HWND hwnd) {
    ShowPage(hwnd, 3);
    HWND list = Item(sheet.m_pPrinting, IDC_DOC_FIT_PAGES);
    enabled.push_back(::IsWindowEnabled(list) != FALSE);
    Click(sheet.m_pPrinting, IDC_DOC_FIT_TO);
    enabled.push_back(::IsWindowEnabled(list) != FALSE);
    Click(sheet.m_pPrinting, IDC_DOC_ZOOM);
    enabled.push_back(::IsWindowEnabled(list) != FALSE);
    return IDOK;
  }});
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(m_values.fitToIndex, 2);
  // The last click was on Zoom, and 2 is the mode that goes with it.
  EXPECT_EQ(m_values.printSizeMode, 2);
}

// The two placement pictures are drawn in their statics (the path through
// the sheets in red, in another order in each), and a press on a picture
// checks the button beside it.
TEST_F(CDocumSheetTest, ThePlacementPicturesPlayIntoTheirStaticsAndAPressChecksTheirButton) {
  CDocumSheet sheet("Document Properties...");
  m_values.placement = 1;
  std::vector<COLORREF> shown[2];
  bool loaded[2] = {};
  std::vector<std::pair<bool, bool>> checked;
  // Reads both buttons, so that a press which checked one and left the other checked would show as
  // a pair of trues.
  const auto placement = [&] {
    return std::make_pair(::SendMessage(Item(sheet.m_pPrinting, IDC_DOC_PLACEMENT_1), BM_GETCHECK, 0, 0) == BST_CHECKED,
                          ::SendMessage(Item(sheet.m_pPrinting, IDC_DOC_PLACEMENT_2), BM_GETCHECK, 0, 0) == BST_CHECKED);
  };
  const int pictures[] = {IDC_DOC_PLACEMENT_PICTURE_1, IDC_DOC_PLACEMENT_PICTURE_2};
  const INT_PTR result = Run(sheet, {[&](HWND hwnd) {
    ShowPage(hwnd, 3);
    for (int i = 0; i < 2; ++i) {
      HWND picture = Item(sheet.m_pPrinting, pictures[i]);
      loaded[i] = ::SendMessage(picture, STM_GETIMAGE, IMAGE_ENHMETAFILE, 0) != 0;
      shown[i] = m_driver.ShownPixels(picture);
    }
    // Button 1 is checked at the start and the presses go 2, 1, 2, so each has something to
    // change. The last one is not recorded here; it is what makes the placement 2 after OK.
    checked.push_back(placement());
    ::SendMessage(Item(sheet.m_pPrinting, IDC_DOC_PLACEMENT_PICTURE_2), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    checked.push_back(placement());
    ::SendMessage(Item(sheet.m_pPrinting, IDC_DOC_PLACEMENT_PICTURE_1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    checked.push_back(placement());
    ::SendMessage(Item(sheet.m_pPrinting, IDC_DOC_PLACEMENT_PICTURE_2), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    return IDOK;
  }});
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(loaded[i]);
    ASSERT_FALSE(shown[i].empty());
    int red = 0;
    // Counts clearly red pixels by range, not by one exact colour, and asks for more than 10 so
    // that a stray pixel does not pass for the path.
    for (const COLORREF pixel : shown[i])
      if (GetRValue(pixel) > 150 && GetGValue(pixel) < 100 && GetBValue(pixel) < 100) ++red;
    EXPECT_GT(red, 10);
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(checked, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(m_values.placement, 2);
}

TEST_F(CDocumSheetTest, TheGeneralPageGivesBackItsTextsAndHelpGoesByPage) {
  CDocumSheet sheet("Document Properties...");
  m_values.title = "Old";
  std::vector<DWORD> contexts;
  Run(sheet, {[&](HWND hwnd) {
    // Read before a page switch, as the General page is the one the sheet opens on.
    EXPECT_EQ(Text(sheet.m_pGeneral, IDC_DOC_TITLE), "Old");
    SetText(sheet.m_pGeneral, IDC_DOC_TITLE, "Plan");
    for (int index = 0; index < 4; ++index) {
      ShowPage(hwnd, index);
      sheet.OnSheetHelp();
      // The main window's info holds the latest request, so the context is copied after each page:
      // index 0 gives 11 and index 3 gives 14.
      contexts.push_back(m_main->info.dwContextId);
    }
    return IDOK;
  }});
  EXPECT_EQ(m_values.title, CString("Plan"));
  EXPECT_EQ(contexts, (std::vector<DWORD>{11, 12, 13, 14}));
}

}  // namespace
