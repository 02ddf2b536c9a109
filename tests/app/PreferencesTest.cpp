// Preferences through a scripted sheet: the paper table, lengths typed in
// the display unit, the folders and the help path, and a cancelled sheet.
#include <cmath>
#include <functional>

#include "core/MeasureUnits.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

// The settings section in which the tests look up stored values.
constexpr const char* kSection = "Default values";

class Preferences : public CommandsTest {
 protected:
  // The next Preferences run sees the filled sheet, lets edit change it and
  // ends with OK.
  void Confirm(const std::function<void(CDefaultSheet&)>& edit) {
    // The edit is captured by copy because it runs later, when the sheet opens; Confirm therefore
    // has to come before the call that shows Preferences.
    ScriptDialog<CDefaultSheet>([edit](CDefaultSheet& sheet) -> INT_PTR {
      edit(sheet);
      return IDOK;
    });
  }
};

TEST_F(Preferences, StandardPapersOverrideTypedSizesAndOtherKindsKeepThem) {
  struct Case {
    int kind;
    int paper;
    const char* width;
    const char* height;
    double expectedWidth;
    double expectedHeight;
  };
  // Expected sizes are in tenths of a millimetre: 8.5 inches x 254 = 2159, A5's 148 mm gives 1480,
  // and a typed "40,5" centimetres gives 4050. Kind 1 picks from the inch table and kind 2 from
  // the A sizes; an index outside the table, such as 4 or -1, falls back to the typed size.
  const Case cases[] = {
      {1, 0, "30", "40", 2159.0, 2794.0},    // 8.5 by 11 inches
      {1, 3, "30", "40", 2794.0, 4318.0},    // 11 by 17 inches
      {2, 0, "30", "40", 1480.0, 2100.0},    // A5
      {2, 5, "30", "40", 8410.0, 11890.0},   // A0
      {0, 1, "30", "40,5", 3000.0, 4050.0},  // custom, in centimetres
      {1, 4, "30", "40", 3000.0, 4000.0},    // past the inch table: the typed size
      {2, -1, "30", "40", 3000.0, 4000.0},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so a size stored by one cannot pass for the result of the next.
    AfxGetAppOptions() = CAppOptions();
    Confirm([&c](CDefaultSheet& sheet) {
      sheet.m_pMeasurePage->m_PageSizeKind = c.kind;
      sheet.m_pMeasurePage->m_PaperIndex = c.paper;
      sheet.m_pMeasurePage->m_PageWidth = c.width;
      sheet.m_pMeasurePage->m_PageHeight = c.height;
    });
    m_app.ShowPreferences(0);
    EXPECT_NEAR(AfxGetAppOptions().m_PageWidth, c.expectedWidth, 1e-9) << c.kind << " " << c.paper;
    EXPECT_NEAR(AfxGetAppOptions().m_PageHeight, c.expectedHeight, 1e-9) << c.kind << " " << c.paper;
    EXPECT_EQ(AfxGetAppOptions().m_PageSizeKind, c.kind);
  }
}

// The sheet shows each length in the base unit of the display unit, and
// reads it back in that unit: confirming an untouched sheet changes none.
TEST_F(Preferences, UntouchedLengthsComeBackInEveryDisplayUnit) {
  const int units[] = {UnitCentimeters, UnitFeetFractionalInches, UnitInchesFractional, UnitMillimeters, UnitMeters};
  for (int unit : units) {
    AfxGetAppOptions() = CAppOptions();
    CAppOptions& options = AfxGetAppOptions();
    options.m_MeasureIndex = unit;
    // With this kind the page keeps its own size instead of taking one from a paper table, so the
    // odd values below survive.
    options.m_PageSizeKind = 3;
    options.m_PageWidth = 2345.6;
    options.m_PageHeight = 1234.5;
    options.m_DistanceBetweenBranches = 65.0;
    // The snap sensitivity is the exception to the round trip: 15.9 is shown as "15" and comes
    // back as 15.
    options.m_SnapSensitivity = 15.9;
    CString shownSnap;
    Confirm([&shownSnap](CDefaultSheet& sheet) { shownSnap = sheet.m_pMeasurePage->m_SnapSensitivity; });
    m_app.ShowPreferences(0);
    // The lengths pass through text in the display unit, so a rounding error of up to 0.5, or 0.05
    // mm, is accepted.
    EXPECT_NEAR(options.m_PageWidth, 2345.6, 0.5) << unit;
    EXPECT_NEAR(options.m_PageHeight, 1234.5, 0.5) << unit;
    EXPECT_NEAR(options.m_DistanceBetweenBranches, 65.0, 0.5) << unit;
    EXPECT_EQ(shownSnap, CString("15")) << "a whole number, cut towards zero";
    EXPECT_EQ(options.m_SnapSensitivity, 15.0);
  }
}

TEST_F(Preferences, OnlyLengthsInRangeAreTaken) {
  struct Case {
    const char* distance;
    const char* width;
    const char* snap;
    double expectedDistance;
    double expectedWidth;
    double expectedSnap;
  };
  // Distance and width are typed in centimetres, so "12" becomes 1200, while the snap is taken as
  // it stands. 65, 2100 and 15 are the defaults and show that an entry was turned down. Zero is
  // accepted for distance and snap but not for the page width.
  const Case cases[] = {
      {"12", "30", "7", 1200.0, 3000.0, 7.0},
      {"0", "30", "0", 0.0, 3000.0, 0.0},       // no spacing and no snap are settings
      {"-5", "-30", "-1", 65.0, 2100.0, 15.0},  // negative: the old values stay
      {"abc", "abc", "abc", 65.0, 2100.0, 15.0},
      {"", "0", "", 65.0, 2100.0, 15.0},  // a page of no width is not one
      {"3", "30", "7.9", 300.0, 3000.0, 7.0},  // a snap of whole pixels
      // Past the integers, or so small the settings file would keep 0.
      {"0,000000001", "0,000000001", "99999999999", 65.0, 2100.0, 15.0},
  };
  for (const Case& c : cases) {
    AfxGetAppOptions() = CAppOptions();
    // Kind 0 takes the typed width; a standard paper would replace it and hide the outcome.
    AfxGetAppOptions().m_PageSizeKind = 0;
    Confirm([&c](CDefaultSheet& sheet) {
      sheet.m_pMiscellaneousPage->m_BranchDistance = c.distance;
      sheet.m_pMeasurePage->m_PageWidth = c.width;
      sheet.m_pMeasurePage->m_SnapSensitivity = c.snap;
    });
    m_app.ShowPreferences(0);
    EXPECT_EQ(AfxGetAppOptions().m_DistanceBetweenBranches, c.expectedDistance) << c.distance;
    EXPECT_EQ(AfxGetAppOptions().m_PageWidth, c.expectedWidth) << c.width;
    EXPECT_EQ(AfxGetAppOptions().m_SnapSensitivity, c.expectedSnap) << c.snap;
  }
}

TEST_F(Preferences, AChangedHelpFolderIsUsedAtOnceAndEverythingIsSaved) {
  // The program folder has to be set before the settings load, because the default Help and
  // Samples folders checked below are built from it.
  m_app.m_ProgramFolder = "C:\\Tessivo";
  m_app.LoadSettings();
  m_app.m_DrawingFolder = "C:\\Visited";  // where a file dialog went since
  int page = -1;
  CString caption;
  DWORD flags = 0;
  Confirm([&](CDefaultSheet& sheet) {
    page = static_cast<int>(sheet.m_psh.nStartPage);
    caption = CString(sheet.m_psh.pszCaption);
    flags = sheet.m_psh.dwFlags;
    EXPECT_EQ(sheet.m_pFilePage->m_HelpFolder, CString("C:\\Tessivo\\Help"));
    sheet.m_pFilePage->m_HelpFolder = "D:\\Manuals";
    sheet.m_pMiscellaneousPage->m_NickName = "Ann";
  });
  // OnPreferences opens the sheet at page 0, and the edit above has run by the time it returns, so
  // the captured locals can be checked.
  m_app.OnPreferences();
  EXPECT_EQ(page, 0);
  EXPECT_EQ(caption, CString("Preferences..."));
  EXPECT_NE(flags & 0x0200, 0u) << "a Help button";
  EXPECT_NE(flags & 0x0080, 0u) << "no Apply button";
  // The help path is rebuilt from the new folder and the file name during the same call, with no
  // restart.
  EXPECT_EQ(m_app.m_pszHelpFilePath, CString("D:\\Manuals\\TessivoHelp.chm"));
  EXPECT_EQ(m_app.m_HelpFolder, CString("D:\\Manuals"));
  EXPECT_EQ(m_app.m_DrawingFolder, CString("C:\\Tessivo\\Samples")) << "the folders come from the settings again";
  EXPECT_EQ(m_app.GetProfileString(kSection, "PathHelp"), CString("D:\\Manuals"));
  EXPECT_EQ(m_app.GetProfileString(kSection, "NickName"), CString("Ann"));
}

TEST_F(Preferences, CancelChangesAndWritesNothing) {
  // These edits go straight into the page members, so copying them back despite IDCANCEL would
  // show up in the checks below.
  ScriptDialog<CDefaultSheet>([](CDefaultSheet& sheet) -> INT_PTR {
    sheet.m_pFilePage->m_HelpFolder = "D:\\Manuals";
    sheet.m_pMiscellaneousPage->m_BranchDistance = "99";
    sheet.m_pMeasurePage->m_PageSizeKind = 1;
    return IDCANCEL;
  });
  // A path unlike any the edited folder would give, so a rebuilt help path would be noticed.
  m_app.m_pszHelpFilePath = "C:\\Help\\TessivoHelp.chm";
  m_app.ShowPreferences(3);
  // 65 and 2 are the default options, not the "99" and 1 entered above.
  EXPECT_EQ(AfxGetAppOptions().m_DistanceBetweenBranches, 65.0);
  EXPECT_EQ(AfxGetAppOptions().m_PageSizeKind, 2);
  EXPECT_EQ(m_app.m_pszHelpFilePath, CString("C:\\Help\\TessivoHelp.chm"));
  EXPECT_TRUE(m_app.GetProfileString(kSection, "PathHelp").IsEmpty());
}

// Every value and type under a key, in order: what byte-identical means.
std::string DumpRegistryKey(const RegistryKey& key) {
  std::string dump = key.name + "{";
  for (const auto& [name, value] : key.values) dump += name + "=" + std::to_string(value.type) + ":" + value.data + ";";
  for (const auto& [name, sub] : key.subKeys) dump += DumpRegistryKey(*sub);
  return dump + "}";
}

TEST_F(Preferences, TheRealSheetStoresWhatTheUserTypedAndCancelLeavesTheRegistryAsItWas) {
  m_app.m_ProgramFolder = "C:\\Tessivo";
  m_app.LoadSettings();
  // Saving first fills the registry, so the snapshot holds real values against which a stray write
  // can show.
  m_app.SaveSettings();
  const std::string before = DumpRegistryKey(m_registry.Store().Root(RegistryRoot::CurrentUser));
  auto editEveryPage = [](HWND sheet) {
    // The cast holds only because the handle belongs to a Preferences sheet; the lambda must not
    // be given another dialog.
    auto* window = static_cast<CDefaultSheet*>(CWnd::FromHandle(sheet));
    // Each page takes its controls back when it is left.
    const struct {
      CPropertyPage* page;
      int id;
      const char* text;
    } edits[] = {{window->m_pMeasurePage, IDC_PREF_SNAP, "9"},
                 {window->m_pFilePage, IDC_PREF_HELP, "D:\\Manuals"},
                 {window->m_pBrowsePage, IDC_PREF_SEARCHER, "https://find.example/"},
                 {window->m_pMiscellaneousPage, IDC_PREF_NICK_NAME, "Zed"}};
    // The table follows the page order, as its index also selects the page. Selecting comes first
    // because a page's window may not exist until it is shown. It also makes the page before it
    // take over its text; the last page is not left this way, so its text is taken when the sheet
    // is confirmed.
    for (int index = 0; index < 4; ++index) {
      ::SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
      ::SetWindowText(::GetDlgItem(edits[index].page->m_hWnd, edits[index].id), edits[index].text);
    }
  };
  // By the time of the cancel, the earlier pages have already copied the typed text into their
  // members; even so, nothing may reach the registry.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND sheet, const CString&) -> INT_PTR {
    editEveryPage(sheet);
    return IDCANCEL;
  });
  m_app.OnPreferences();
  EXPECT_EQ(DumpRegistryKey(m_registry.Store().Root(RegistryRoot::CurrentUser)), before);

  CString caption;
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND sheet, const CString&) -> INT_PTR {
    char text[64] = {};
    ::GetWindowText(sheet, text, sizeof text);
    caption = text;
    editEveryPage(sheet);
    return IDOK;
  });
  m_app.OnPreferences();
  EXPECT_EQ(caption, CString("Preferences..."));
  EXPECT_EQ(m_app.GetProfileString(kSection, "NickName"), CString("Zed"));
  EXPECT_EQ(m_app.GetProfileString(kSection, "PathHelp"), CString("D:\\Manuals"));
  EXPECT_EQ(m_app.GetProfileString(kSection, "InetSearcher"), CString("https://find.example/"));
  // The typed "9" also reaches the running options, not just the stored settings.
  EXPECT_EQ(AfxGetAppOptions().m_SnapSensitivity, 9.0);
}

// The library bar may dock to every side, or to none, as "LibDocking" says.
TEST_F(Preferences, TheLibraryBarDocksAsTheSettingSays) {
  // Supplies its own bar through the override, so the dock style can be checked without a main
  // frame.
  struct BarApp : CPlexarApp {
    CLibraryBar* GetLibraryBar() override { return &bar; }
    CLibraryBar bar;
  } app;
  ScriptDialog<CDefaultSheet>([](CDefaultSheet&) -> INT_PTR { return IDOK; });
  for (const int docking : {0, 1}) {
    // The setting is in place before the sheet runs, and the confirmed sheet applies it to the
    // bar: 0 allows no side, 1 allows all of them.
    AfxGetAppOptions().m_LibDocking = docking;
    app.ShowPreferences(0);
    EXPECT_EQ(app.bar.GetDockStyle(), docking != 0 ? CBRS_ALIGN_ANY : 0u) << docking;
  }
}

}  // namespace
}  // namespace commandtests
