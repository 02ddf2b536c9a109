// The Preferences sheet run modally with a scripted user: the Default
// page's checks of snap, custom sizes and the template file in each start
// mode, the unit change, the template chooser, the pages' values back, and
// help by page.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "dialogs/CDefaultSheet.h"
#include "document/LoadText.h"
#include "platform/base/Paths.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Each case builds a sheet with Make, hands Run a list of turns, and compares the page's members
// once DoModal has returned. The turns go to m_driver as queued answers and work on the controls
// by id, while the result codes they return, IDOK or IDCANCEL, are what the sheet acts on.
// Messages raised on the way are read from m_prompt.texts, which table-driven cases clear before
// each row. m_folder stands in as the templates folder, and m_main is the window from which the
// last help request is read.
class CDefaultSheetTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so m_app is ready to take the main window. A
  // failed Create is only reported by EXPECT_NE, and construction goes on.
  CDefaultSheetTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  // The application lets go of the window before it is destroyed, so m_app never holds a pointer
  // to a dead window. The members, m_app among them, are destroyed only after this body.
  ~CDefaultSheetTest() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // A sheet whose Default page starts in centimetres with a custom A4.
  std::unique_ptr<CDefaultSheet> Make(int startUsingTemplate) {
    auto sheet = std::make_unique<CDefaultSheet>(CString("Preferences..."));
    CMeasurePage& page = *sheet->m_pMeasurePage;
    page.m_MeasureIndex = UnitCentimeters;
    page.m_PageSizeKind = 3;
    // The texts carry their unit and a decimal comma. As the unit test below shows, a length
    // counts 100 per centimetre, so 21 cm is 2100.
    page.m_PageWidth = "21 cm";
    page.m_PageHeight = "29,7 cm";
    // A refused snap text has to fall back to exactly this value.
    page.m_SnapSensitivity = "15";
    // 0 starts with default settings and has the snap text checked; 1 starts from a template,
    // where the template file is looked up instead.
    page.m_StartUsingTemplate = startUsingTemplate;
    page.m_TemplateFolder = m_folder.path.c_str();
    // No test writes this file, so it serves only as the name that must survive when another one
    // is turned down.
    page.m_TemplateFile = "old.pxt";
    return sheet;
  }

  // The user's turns, one per answer of the sheet's modal loop.
  INT_PTR Run(CDefaultSheet& sheet, const std::vector<std::function<INT_PTR(HWND)>>& turns) {
    // Each answer holds its own copy of the turn. What the turn itself captures by reference
    // belongs to the test, and stays alive because Run returns only after DoModal.
    for (const auto& turn : turns)
      m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [turn](HWND hwnd, const CString&) { return turn(hwnd); });
    return sheet.DoModal();
  }

  // Goes through the page's window, so it is for use inside a turn, once the page has been shown.
  static HWND Item(const CPropertyPage* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }
  static std::string Text(const CPropertyPage* page, int id) {
    // Zeroed, so a failed read gives an empty string; a text beyond 255 characters is cut.
    char text[256] = {};
    ::GetWindowText(Item(page, id), text, sizeof text);
    return text;
  }
  static void SetText(const CPropertyPage* page, int id, const char* text) { ::SetWindowText(Item(page, id), text); }
  // SendMessage returns after the click has been handled, so a turn can read its effects on the
  // next line.
  static void Click(const CPropertyPage* page, int id) { ::SendMessage(Item(page, id), BM_CLICK, 0, 0); }
  // The page is chosen by its index, counted from 0, since no page handle is passed.
  static void ShowPage(HWND sheet, int index) { ::SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  // Tests compare the whole list of texts, so one message too many fails just like a missing one.
  prompt_support::ScriptedPrompt m_prompt{IDOK};
  docfakes::TemporaryFolder m_folder;
};

// With default settings a bad snap text blocks OK. With a template start the same text neither
// blocks OK nor is stored: "0" typed in that mode leaves "15". "7.9" passes and is kept as typed,
// although it reads as 7 pixels.
TEST_F(CDefaultSheetTest, SnapTextsThatAreNoPositiveWholeNumberAreRefusedOnlyWithDefaultSettings) {
  struct Case {
    const char* typed;
    int startUsingTemplate;
    bool refused;
    const char* kept;
  } cases[] = {
      {"0", 0, true, "15"},          {"-5", 0, true, "15"},         {"abc", 0, true, "15"},
      {"99999999999", 0, true, "15"}, {"7.9", 0, false, "7.9"},     {"0", 1, false, "15"},
      {"abc", 1, false, "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " template " << c.startUsingTemplate);
    m_prompt.texts.clear();
    auto sheet = Make(c.startUsingTemplate);
    CMeasurePage* page = sheet->m_pMeasurePage;
    std::string shown;
    std::vector<std::function<INT_PTR(HWND)>> turns = {[&](HWND) {
      SetText(page, IDC_PREF_SNAP, c.typed);
      return IDOK;
    }};
    // A refused text keeps the sheet open for one more turn.
    if (c.refused)
      turns.push_back([&](HWND) {
        // Read while the sheet is still open, because the edit control does not outlive the modal
        // loop.
        shown = Text(page, IDC_PREF_SNAP);
        return IDCANCEL;
      });
    const INT_PTR result = Run(*sheet, turns);
    if (c.refused) {
      // Only the second turn answers IDCANCEL, so this result proves that the first turn's IDOK
      // did not close the sheet.
      EXPECT_EQ(result, IDCANCEL) << "the page stays open";
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_PREF_SNAP_NOT_VALID).Str()});
      EXPECT_EQ(shown, "15") << "the last valid text is back";
    } else {
      EXPECT_EQ(result, IDOK);
      // In template mode a message is allowed, because old.pxt does not exist in the folder and a
      // missing template is reported.
      EXPECT_TRUE(m_prompt.texts.empty() || c.startUsingTemplate == 1);
      EXPECT_EQ(page->m_SnapSensitivity, CString(c.kept));
    }
  }
}

// Being positive is not enough. "0,000000001" in centimetres is 1e-9 cm, which at 100 per
// centimetre makes 1e-7, a length IsStorableLength refuses.
TEST_F(CDefaultSheetTest, CustomSizesMustBePositiveAndStorable) {
  struct Case {
    const char* width;
    bool refused;
  } cases[] = {{"0", true}, {"-1", true}, {"abc", true}, {"0,000000001", true}, {"25", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    m_prompt.texts.clear();
    auto sheet = Make(0);
    CMeasurePage* page = sheet->m_pMeasurePage;
    std::vector<std::function<INT_PTR(HWND)>> turns = {[&](HWND) {
      SetText(page, IDC_PREF_WIDTH, c.width);
      return IDOK;
    }};
    if (c.refused) turns.push_back([](HWND) { return IDCANCEL; });
    const INT_PTR result = Run(*sheet, turns);
    if (c.refused) {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_PREF_LENGTH_NOT_VALID).Str()});
    } else {
      EXPECT_EQ(result, IDOK);
      // The text is kept as typed, with no unit added.
      EXPECT_EQ(page->m_PageWidth, CString("25"));
    }
  }
}

// The height typed last must be taken over before the conversion, or 29,7 cm would be converted
// instead of 30. The tolerance also demands enough decimals: 21 cm shown as 8.27 inches would read
// back as 2100.58, outside the 0.5 allowed.
TEST_F(CDefaultSheetTest, AUnitChangeRewritesTheShownSizesWithTheSameLengths) {
  auto sheet = Make(0);
  CMeasurePage* page = sheet->m_pMeasurePage;
  // CB_SETCURSEL does not notify the parent, so the turn sends CBN_SELCHANGE itself, as a user's
  // choice would.
  Run(*sheet, {[&](HWND) {
    // Typed just before, not yet taken by the page.
    SetText(page, IDC_PREF_HEIGHT, "30 cm");
    ::SendMessage(Item(page, IDC_PREF_UNITS), CB_SETCURSEL, UnitInchesDecimal, 0);
    ::SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PREF_UNITS, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(Item(page, IDC_PREF_UNITS)));
    return IDOK;
  }});
  EXPECT_EQ(page->m_MeasureIndex, UnitInchesDecimal);
  CString width = page->m_PageWidth;
  CString height = page->m_PageHeight;
  EXPECT_NEAR(ParseMeasure(width, UnitInchesDecimal), 2100.0, 0.5);
  EXPECT_NEAR(ParseMeasure(height, UnitInchesDecimal), 3000.0, 0.5);
}

// "Plan.PXT" shows that the case of the extension does not matter, map.pxd exists but has the
// wrong extension, and missing.pxt has the right one but no file. Unlike a bad snap text, a bad
// template name does not hold the sheet open: OK goes through and old.pxt stays.
TEST_F(CDefaultSheetTest, TheTemplateFileIsLookedUpInTheTemplatesFolderAndAnUnusableOneIsKept) {
  docfakes::TemporaryFolder::Write(m_folder.File("Plan.PXT"), "x");
  docfakes::TemporaryFolder::Write(m_folder.File("map.pxd"), "x");
  struct Case {
    const char* typed;
    const char* stored;
    // 0 means that no message may appear.
    int message;
  } cases[] = {
      {"Plan.PXT", "Plan.PXT", 0},
      {"map.pxd", "old.pxt", IDS_NOT_A_TEMPLATE},
      {"missing.pxt", "old.pxt", IDS_SET_TEMPLATE_PATH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_prompt.texts.clear();
    auto sheet = Make(1);
    CMeasurePage* page = sheet->m_pMeasurePage;
    const INT_PTR result = Run(*sheet, {[&](HWND) {
      SetText(page, IDC_PREF_TEMPLATE_FILE, c.typed);
      return IDOK;
    }});
    EXPECT_EQ(result, IDOK) << "the page is left in any case";
    EXPECT_EQ(page->m_TemplateFile, CString(c.stored));
    if (c.message == 0)
      EXPECT_TRUE(m_prompt.texts.empty());
    else
      EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(c.message).Str()});
  }
}

TEST_F(CDefaultSheetTest, TheTemplateChooserAsksAgainUntilATemplateIsChosen) {
  const std::string map = m_folder.File("map.pxd");
  const std::string plan = m_folder.File("plan.pxt");
  docfakes::TemporaryFolder::Write(map, "x");
  docfakes::TemporaryFolder::Write(plan, "x");
  auto sheet = Make(1);
  CMeasurePage* page = sheet->m_pMeasurePage;
  std::string shown;
  Run(*sheet, {[&](HWND) {
    // The first answer picks the map and the second the template, so the chooser must open twice
    // to use both. The path is captured by value because the list being looped over is gone by the
    // time the click below opens the dialog.
    for (const std::string& chosen : {map, plan})
      m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [chosen](HWND dialog, const CString&) -> INT_PTR {
        ::SetDlgItemText(dialog, kFileDialogNameField, chosen.c_str());
        return IDOK;
      });
    Click(page, IDC_PREF_TEMPLATE_BROWSE);
    shown = Text(page, IDC_PREF_TEMPLATE_FILE);
    return IDCANCEL;
  }});
  EXPECT_EQ(m_prompt.texts, std::vector<std::string>{LoadText(IDS_NOT_A_TEMPLATE).Str()});
  // The field receives the full path of the chosen file, not just its name.
  EXPECT_EQ(shown, plan);
}

TEST_F(CDefaultSheetTest, PagesShowTheirValuesAndTakeThemBackOnlyWhenShown) {
  auto sheet = Make(1);
  sheet->m_pFilePage->m_HelpFolder = "C:\\Help";
  sheet->m_pBrowsePage->m_BrowserPath = "/usr/bin/browser";
  sheet->m_pMiscellaneousPage->m_BranchDistance = "6,5 mm";
  sheet->m_pMiscellaneousPage->m_NickName = "Ann";
  std::string shownHelp, shownBrowser, shownNick;
  Run(*sheet, {[&](HWND hwnd) {
    ShowPage(hwnd, 1);
    shownHelp = Text(sheet->m_pFilePage, IDC_PREF_HELP);
    SetText(sheet->m_pFilePage, IDC_PREF_HELP, "D:\\Manuals");
    ShowPage(hwnd, 3);
    shownNick = Text(sheet->m_pMiscellaneousPage, IDC_PREF_NICK_NAME);
    SetText(sheet->m_pMiscellaneousPage, IDC_PREF_NICK_NAME, "Bob");
    // One click turns the box over, so the 0 expected below also relies on it starting checked, a
    // value the test does not set.
    Click(sheet->m_pMiscellaneousPage, IDC_PREF_SYMBOL_TIPS);
    return IDOK;
  }});
  EXPECT_EQ(shownHelp, "C:\\Help");
  EXPECT_EQ(shownNick, "Ann");
  EXPECT_EQ(sheet->m_pFilePage->m_HelpFolder, CString("D:\\Manuals"));
  EXPECT_EQ(sheet->m_pMiscellaneousPage->m_NickName, CString("Bob"));
  EXPECT_EQ(sheet->m_pMiscellaneousPage->m_SymbolToolTips, 0);
  // The Internet page was never shown.
  EXPECT_EQ(sheet->m_pBrowsePage->m_BrowserPath, CString("/usr/bin/browser"));
}

TEST_F(CDefaultSheetTest, HelpGivesContexts2To5ByPage) {
  auto sheet = Make(1);
  std::vector<DWORD> contexts;
  Run(*sheet, {[&](HWND hwnd) {
    for (int index = 0; index < 4; ++index) {
      // The page is switched first because the context follows the active page: index 0 gives 2
      // and index 3 gives 5.
      ShowPage(hwnd, index);
      sheet->OnSheetHelp();
      // Copied after each request, since the next one overwrites info.
      contexts.push_back(m_main->info.dwContextId);
    }
    return IDCANCEL;
  }});
  EXPECT_EQ(contexts, (std::vector<DWORD>{2, 3, 4, 5}));
}

TEST_F(CDefaultSheetTest, ReadingsOfSnapAndStorableLengths) {
  int pixels = 0;
  EXPECT_TRUE(ReadSnapSensitivity("7.9", pixels));
  // The fraction is cut off, not rounded; rounding would give 8.
  EXPECT_EQ(pixels, 7);
  for (const char* refused : {"0", "-5", "abc", "", "2147483648", "99999999999999999999"})
    EXPECT_FALSE(ReadSnapSensitivity(refused, pixels)) << refused;
  // The largest 32-bit int is still accepted, while one more is refused above instead of wrapping
  // to a negative number.
  EXPECT_TRUE(ReadSnapSensitivity("2147483647", pixels));
  EXPECT_FALSE(IsStorableLength(1e-7));
  EXPECT_TRUE(IsStorableLength(1e-6));
  // Zero can be stored, so refusing "0" as a custom size is a separate check for positive values.
  EXPECT_TRUE(IsStorableLength(0.0));
  EXPECT_FALSE(IsStorableLength(INFINITY));
}

}  // namespace
