// The application's settings on the in-memory registry: derived folders,
// lengths kept as text, integers with -1 as absent, the read-only folders,
// the browser found through the classes root, and failing writes.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "core/CDrawing.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/CFormatMap.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Registry.h"
#include "platform/shell/Resources.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/support/InstalledBuiltInLibraries.h"

namespace {

// The settings under test are all kept in this one section. Tests put text or numbers into it with
// Store and let LoadSettings read them, or call SaveSettings and look at the result with Stored.
constexpr const char* kSection = "Default values";

// Stands in for the message box: it answers at once with 1, the value of IDOK, and keeps the text,
// so a test can check both what was said and that nothing was said.
struct RecordingPrompt : IPrompt {
  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    texts.emplace_back(static_cast<const char*>(text));
    return 1;
  }
  std::vector<std::string> texts;
};

// The options, the format map, the quick-symbol texts, the resource tables and the prompt are
// shared by the whole process, so SetUp puts them into a known state before each test. A new test
// that changes another global has to reset it here too.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    AfxGetAppOptions() = CAppOptions();
    CFormatMap& formatMap = GetFormatMap();
    while (formatMap.GetCount() > 0) formatMap.RemoveAt(0);
    // Deliberately not the value a load leaves: the first test expects -1 afterwards, which only
    // holds if LoadSettings sets it.
    formatMap.m_CurrentIndex = 0;
    RestoreAllQuickSymbolTexts();
    m_app.SetRegistryKey("Brightfold");
    // Set by hand so that the derived folders are predictable, for example "C:\\Tessivo" giving
    // "C:\\Tessivo\\Samples".
    m_app.m_ProgramFolder = "C:\\Tessivo";
    // The previous prompt is kept because m_prompt dies with the fixture, and TearDown must put
    // the old one back before that.
    m_previousPrompt = SetPrompt(&m_prompt);
  }
  void TearDown() override {
    SetPrompt(m_previousPrompt);
    AfxSetResourceTables(nullptr);
  }

  // A failed ASSERT in this helper leaves only the helper; the calling test is marked as failed
  // but runs on.
  void Store(const char* entry, const char* text) { ASSERT_TRUE(m_app.WriteProfileString(kSection, entry, text)); }
  // A literal 0 picks this overload, because an exact match to int is preferred to a conversion to
  // a null pointer.
  void Store(const char* entry, int value) { ASSERT_TRUE(m_app.WriteProfileInt(kSection, entry, value)); }
  // An absent entry reads as empty text, which is how a test sees that a save left it out.
  CString Stored(const char* entry) { return m_app.GetProfileString(kSection, entry); }

  // Declared before m_app, so the registry is in place when the application is constructed and is
  // destroyed after it.
  ScopedRegistryStore m_registry;
  CPlexarApp m_app;
  RecordingPrompt m_prompt;
  IPrompt* m_previousPrompt = nullptr;
};

// Looks up the effective user in the password database and turns to USER only when there is no
// entry. The name is copied into a CString, since getpwuid returns storage that a later call may
// overwrite.
CString LoginName() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? CString(entry->pw_name) : CString(std::getenv("USER"));
}

TEST_F(Settings, EmptySectionPutsFoldersUnderTheProgramFolder) {
  m_app.LoadSettings();
  const CAppOptions& options = AfxGetAppOptions();
  EXPECT_EQ(options.m_DrawingFolder, "C:\\Tessivo\\Samples");
  EXPECT_EQ(options.m_LibraryFolder, "C:\\Tessivo\\Libraries");
  EXPECT_EQ(options.m_TemplateFolder, "C:\\Tessivo\\Libraries");
  EXPECT_EQ(options.m_HelpFolder, "C:\\Tessivo\\Help");
  EXPECT_EQ(m_app.m_DrawingFolder, options.m_DrawingFolder);
  EXPECT_EQ(m_app.m_LibraryFolder, options.m_LibraryFolder);
  EXPECT_EQ(m_app.m_TemplateFolder, options.m_TemplateFolder);
  EXPECT_EQ(m_app.m_HelpFolder, options.m_HelpFolder);
  EXPECT_EQ(m_app.m_pszHelpFilePath, "C:\\Tessivo\\Help\\TessivoHelp.chm");
  EXPECT_EQ(options.m_StartTemplateFile, "C:\\Tessivo\\Libraries\\Blank Drawing.pxt");
  EXPECT_EQ(m_app.m_CentralThemesFolder, "C:\\Tessivo\\Central Themes");
  EXPECT_EQ(m_app.m_ImagesFolder, "C:\\Tessivo");
  // Without this check, two empty names would pass the comparison that follows.
  EXPECT_FALSE(LoginName().IsEmpty());
  EXPECT_EQ(options.m_NickName, LoginName());
  // Nothing stored: the built-in values stay.
  EXPECT_EQ(options.m_PageWidth, 2100.0);
  EXPECT_EQ(options.m_DistanceBetweenBranches, 65.0);
  EXPECT_EQ(options.m_ShowStartDialog, 1);
  EXPECT_EQ(options.m_StartUsingTemplate, 1);
  // The format map always offers "Default", and no style is chosen yet.
  EXPECT_GE(GetFormatMap().IndexOf("Default"), 0);
  EXPECT_EQ(GetFormatMap().m_CurrentIndex, -1);
}

// Each folder falls back on its own: with no library folder stored, that one still comes from the
// program folder, while the start template follows the stored template folder.
TEST_F(Settings, StoredFoldersAndNamesAreTakenAsTheyStand) {
  Store("PathDraw", "D:\\Maps");
  Store("PathTemplate", "D:\\Templates");
  Store("NickName", "Ann");
  m_app.LoadSettings();
  const CAppOptions& options = AfxGetAppOptions();
  EXPECT_EQ(options.m_DrawingFolder, "D:\\Maps");
  EXPECT_EQ(m_app.m_DrawingFolder, "D:\\Maps");
  EXPECT_EQ(options.m_LibraryFolder, "C:\\Tessivo\\Libraries");
  EXPECT_EQ(options.m_StartTemplateFile, "D:\\Templates\\Blank Drawing.pxt");
  EXPECT_EQ(options.m_NickName, "Ann");
}

// Orientation 2 swaps the stored sides: 2100 by 2970 becomes a width of 2970 and a height of 2100.
// The drawing is created after the load because it takes its size from the loaded options.
TEST_F(Settings, LandscapeGivesNewDrawingsTheStoredHeightAsWidth) {
  Store("PageOrientation", 2);
  Store("PageSizeX", "2100.000000");
  Store("PageSizeY", "2970.000000");
  m_app.LoadSettings();
  CDrawing drawing;
  EXPECT_EQ(drawing.GetPageWidth(), 2970.0);
  EXPECT_EQ(drawing.GetPageHeight(), 2100.0);
}

// Lengths are stored with six decimals. The fractions used here, such as 12.25 and 80.125, are
// exact in binary and fit into six decimals, so the values read back can be compared for equality.
TEST_F(Settings, LengthsAreWrittenAsFixedTextAndReadBack) {
  CAppOptions& options = AfxGetAppOptions();
  options.m_PageWidth = 2100.0;
  options.m_PageHeight = 2794.5;
  options.m_SnapSensitivity = 12.25;
  options.m_DistanceBetweenBranches = 80.125;
  m_app.SaveSettings();
  EXPECT_EQ(Stored("PageSizeX"), "2100.000000");
  EXPECT_EQ(Stored("PageSizeY"), "2794.500000");
  EXPECT_EQ(Stored("SnapSensitive"), "12.250000");
  EXPECT_EQ(Stored("DistanceBetweenBranches"), "80.125000");

  // options refers to the global object, so this wipes the saved values and whatever matches
  // afterwards must have come from the registry.
  options = CAppOptions();
  m_app.LoadSettings();
  EXPECT_EQ(options.m_PageWidth, 2100.0);
  EXPECT_EQ(options.m_PageHeight, 2794.5);
  EXPECT_EQ(options.m_SnapSensitivity, 12.25);
  EXPECT_EQ(options.m_DistanceBetweenBranches, 80.125);
  EXPECT_TRUE(m_prompt.texts.empty());
}

// Every field gets a value of its own, so two settings saved or loaded under each other's names
// would show as a mismatch.
TEST_F(Settings, EveryStoredSettingLoadsBackUnderTheNameItWasSavedWith) {
  CAppOptions& options = AfxGetAppOptions();
  options.m_DrawingFolder = "D:\\Maps";
  options.m_LibraryFolder = "D:\\Libs";
  options.m_HelpFolder = "D:\\Help";
  options.m_TemplateFolder = "D:\\Templates";
  options.m_BrowserPath = "/opt/browser";
  options.m_SearchAddress = "https://search.example/?q=";
  options.m_StartTemplateFile = "D:\\Templates\\Mine.pxt";
  options.m_NickName = "Ann";
  int next = 3;
  int* integers[] = {&options.m_MeasureIndex,   &options.m_PageSizeKind,     &options.m_PageSizeTableIndex,
                     &options.m_ValueOrFormula, &options.m_ShowStartDialog,  &options.m_StartUsingTemplate,
                     &options.m_LibDocking,     &options.m_AutoScrolling,    &options.m_AutoZoomWhenEdit,
                     &options.m_ZoomMinCharSize, &options.m_SmartSelection};
  // The eleven integers get 3 to 13, which keeps clear of -1, the value that reads as absent.
  for (int* value : integers) *value = next++;
  options.m_GridColor = 0x102030;
  options.m_AppColor = 0x405060;
  BYTE* bytes[] = {&options.m_PageOrientation,  &options.m_PrintSizeMode,   &options.m_PrintSizeCount,
                   &options.m_TextNoteToolTips, &options.m_SymbolToolTips,  &options.m_ShowSymbolsBar,
                   &options.m_RollMainToolBar,  &options.m_RollHelpToolBar, &options.m_RollTextToolBar,
                   &options.m_ShowStatusBar};
  // Counting goes on from 14 with the top bit set, giving 0x8E to 0x97. A byte that came back
  // sign-extended would be negative and differ.
  for (BYTE* value : bytes) *value = static_cast<BYTE>(next++ | 0x80);
  // Quick-symbol texts are kept for Codes items only.
  InstalledBuiltInLibraries libraries;
  ASSERT_TRUE(libraries.Loaded());
  SetQuickSymbolText(25, "idea");
  // A copy, not a reference: options is reset below, and the comparison needs the values as they
  // were before the save.
  const CAppOptions saved = options;
  m_app.SaveSettings();
  // Only the key's existence is checked, so it is opened and closed again without reading its
  // contents.
  HKEY formatMapKey = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, FormatMapKey, &formatMapKey), ERROR_SUCCESS) << "the format map is saved too";
  RegCloseKey(formatMapKey);

  options = CAppOptions();
  // The quick-symbol texts and the format map live outside CAppOptions, so resetting the options
  // alone would leave them standing and prove nothing about the load.
  RestoreAllQuickSymbolTexts();
  while (GetFormatMap().GetCount() > 0) GetFormatMap().RemoveAt(0);
  m_app.LoadSettings();
  EXPECT_EQ(options.m_DrawingFolder, saved.m_DrawingFolder);
  EXPECT_EQ(options.m_LibraryFolder, saved.m_LibraryFolder);
  EXPECT_EQ(options.m_HelpFolder, saved.m_HelpFolder);
  EXPECT_EQ(options.m_TemplateFolder, saved.m_TemplateFolder);
  EXPECT_EQ(options.m_BrowserPath, saved.m_BrowserPath);
  EXPECT_EQ(options.m_SearchAddress, saved.m_SearchAddress);
  EXPECT_EQ(options.m_StartTemplateFile, saved.m_StartTemplateFile);
  EXPECT_EQ(options.m_NickName, saved.m_NickName);
  const char* names[] = {"MeasureIndex", "PageSizeIndex", "CasePageSize", "ValueOrFormula", "ShowStartDlg",
                         "StartUsingTemplate", "LibDocking", "AutoScrolling", "AutoZoomWhenEdit",
                         "ZoomMinCharSize", "SmartSelection", "GridColor", "AppColor", "PageOrientation",
                         "PrintSize", "PrintSizeCount", "ViewTextNotesToolTips", "ViewSymbolsToolTips",
                         "ViewSymbolsBar", "RollMainToolBar", "RollHelpToolBar", "RollTextToolBar", "ViewStatusBar"};
  // The two fallbacks differ on purpose: a name that GetInt does not know gives -1 on one side and
  // -2 on the other, so a misspelled entry fails instead of passing unnoticed.
  for (const char* name : names) EXPECT_EQ(options.GetInt(name, -1), saved.GetInt(name, -2)) << name;
  EXPECT_EQ(GetQuickSymbolText(25), "idea");
  EXPECT_TRUE(m_prompt.texts.empty());
}

// A refused text leaves the built-in value. Page sizes must be above 0, while the snap sensitivity
// and the branch distance may be 0 but not negative.
TEST_F(Settings, OnlyFiniteLengthsInRangeReplaceTheDefault) {
  struct Case {
    const char* entry;
    const char* text;
    bool accepted;
  };
  // For the page height, 10000000 is still accepted and 10000001 is not. Spaces around a number
  // are allowed, but trailing letters refuse the whole text, as in "2500abc". "0x20" is refused
  // too, although strtod would read it as 32.
  const Case cases[] = {
      {"PageSizeX", "abc", false},       {"PageSizeX", "nan", false},      {"PageSizeX", "inf", false},
      {"PageSizeX", "1e999", false},     {"PageSizeX", "-2100", false},    {"PageSizeX", "0", false},
      {"PageSizeX", "2500abc", false},   {"PageSizeX", " 2500.5 ", true},  {"PageSizeY", "0.000000", false},
      // Positive, but the six decimals a save writes show it as 0.
      {"PageSizeY", "0.0000001", false}, {"PageSizeY", "0.000001", true},
      {"PageSizeY", "1000", true},       {"PageSizeX", "1e300", false},    {"PageSizeY", "10000000", true},
      {"PageSizeY", "10000001", false},  {"SnapSensitive", "0", true},     {"SnapSensitive", "-1", false},
      {"SnapSensitive", "1e999", false}, {"DistanceBetweenBranches", "0.000000", true},
      {"DistanceBetweenBranches", "-65.000000", false}, {"DistanceBetweenBranches", "nan", false},
      {"DistanceBetweenBranches", "0x20", false},       {"DistanceBetweenBranches", "120", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " = \"" + c.text + "\"");
    CAppOptions& options = AfxGetAppOptions();
    // Every case starts from the defaults, so a value accepted earlier cannot pass for the result
    // of this one.
    options = CAppOptions();
    const CAppOptions defaults;
    Store(c.entry, c.text);
    m_app.LoadSettings();
    // Reads the option by the same entry name the text was stored under, which lets one loop cover
    // all four lengths.
    const double value = options.GetDouble(c.entry, -12345.0);
    if (c.accepted)
      EXPECT_EQ(value, std::strtod(c.text, nullptr));
    else
      EXPECT_EQ(value, defaults.GetDouble(c.entry, -12345.0));
    // A null text deletes the entry. Otherwise it would still be loaded in later cases that test a
    // different entry.
    m_app.WriteProfileString(kSection, c.entry, nullptr);
  }
}

TEST_F(Settings, IntegersTreatMinusOneAsAbsentAndBytesTakeTheLowByte) {
  CAppOptions& options = AfxGetAppOptions();
  // Starts from 0 so that the 1 expected after the load cannot be a leftover default.
  options.m_StartUsingTemplate = 0;
  m_app.LoadSettings();
  EXPECT_EQ(options.m_StartUsingTemplate, 1) << "absent reads as 1 whatever was there";

  Store("StartUsingTemplate", 0);
  // A stored -1 counts as absent, so the measure index below comes out as its built-in 7.
  Store("MeasureIndex", -1);
  // 0x101 is 257. The option is a byte and keeps the low eight bits, which gives 1.
  Store("PageOrientation", 0x101);
  Store("GridColor", 0x123456);
  m_app.LoadSettings();
  EXPECT_EQ(options.m_StartUsingTemplate, 0);
  EXPECT_EQ(options.m_MeasureIndex, 7);
  EXPECT_EQ(options.m_ShowStartDialog, 1);
  EXPECT_EQ(options.m_PageOrientation, 1);
  EXPECT_EQ(options.m_GridColor, 0x123456u);

  Store("StartUsingTemplate", 1);
  m_app.LoadSettings();
  EXPECT_EQ(options.m_StartUsingTemplate, 1);
}

TEST_F(Settings, CentralThemesAndImagesFoldersAreNeverWritten) {
  Store("PathCentralThemes", "E:\\Themes");
  Store("ImagesPath", "E:\\Images");
  m_app.LoadSettings();
  EXPECT_EQ(m_app.m_CentralThemesFolder, "E:\\Themes");
  EXPECT_EQ(m_app.m_ImagesFolder, "E:\\Images");
  // The members are changed before the save, so a save that did write these folders would replace
  // the stored "E:" paths and be noticed.
  m_app.m_CentralThemesFolder = "F:\\Elsewhere";
  m_app.m_ImagesFolder = "F:\\Elsewhere";
  m_app.SaveSettings();
  EXPECT_EQ(Stored("PathCentralThemes"), "E:\\Themes");
  EXPECT_EQ(Stored("ImagesPath"), "E:\\Images");

  // A second, empty store takes over for the rest of the test. The first half shows that existing
  // entries are left alone; this half shows that missing ones are not created, and the filled
  // PathDraw proves that the save reached this store.
  ScopedRegistryStore empty;
  m_app.SaveSettings();
  EXPECT_FALSE(Stored("PathDraw").IsEmpty());
  EXPECT_TRUE(Stored("PathCentralThemes").IsEmpty());
  EXPECT_TRUE(Stored("ImagesPath").IsEmpty());
}

// A folder of programs whose names have dots in their folders, as the
// classes root names them in open commands.
class RegisteredBrowser : public Settings {
 protected:
  // The process id and the test's name go into the folder name, so tests running at the same time
  // do not share or delete each other's files.
  void SetUp() override {
    Settings::SetUp();
    m_folder = std::filesystem::temp_directory_path() /
               ("tessivo-browser-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_folder / "Web.Apps" / "Fire.fox 2.0");
    // "Tools.exec" contains ".exe" inside a folder name. A search that stopped at the first match
    // would cut the path to "Tools.exe" and miss the program behind it.
    std::filesystem::create_directories(m_folder / "Tools.exec");
    m_quoted = MakeFile("Web.Apps/Fire.fox 2.0/browser.exe", 0755);
    m_plain = MakeFile("Web.Apps/browser.EXE", 0755);
    m_notExecutable = MakeFile("Web.Apps/viewer.exe", 0644);
    m_behindExec = MakeFile("Tools.exec/browser.exe", 0755);
  }
  void TearDown() override {
    std::filesystem::remove_all(m_folder);
    Settings::TearDown();
  }
  // The files stay empty, since only their presence and mode matter. The mode is set with chmod
  // because fopen creates files without execute permission.
  std::string MakeFile(const std::string& name, mode_t mode) {
    const std::string path = (m_folder / name).string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    if (file) std::fclose(file);
    chmod(path.c_str(), mode);
    return path;
  }
  // Sets the unnamed value of a key. The lookup goes through two of them: ".htm" names a class
  // such as "webfile", and that class's shell\\open\\command holds the command line.
  static void SetClassesRootText(const std::string& key, const std::string& text) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, text.c_str(), 0), ERROR_SUCCESS);
  }

  std::filesystem::path m_folder;
  std::string m_quoted;
  std::string m_plain;
  std::string m_notExecutable;
  std::string m_behindExec;
};

// The expected text is the bare program path without quotes or arguments, or empty when the
// command gives no executable file.
TEST_F(RegisteredBrowser, OpenCommandsGiveTheirProgram) {
  struct Case {
    const char* what;
    std::string htm;   // the class ".htm" names; "-" leaves the key out
    std::string html;  // likewise for ".html"
    std::string command;
    std::string expected;
  };
  // A quoted command ends at its closing quote, which lets the path contain the space in "Fire.fox
  // 2.0". An unquoted one ends after ".exe" in any case, so "browser.EXE -nohome %1" gives the
  // path up to ".EXE". An empty ".htm" class is passed over for ".html" just as a missing one is.
  const Case cases[] = {
      {"quoted, dots in folders", "webfile", "-", "\"" + m_quoted + "\" -url \"%1\"", m_quoted},
      {"unquoted, up to .exe in any case", "webfile", "-", m_plain + " -nohome %1", m_plain},
      {"no .htm class", "-", "webfile", "\"" + m_quoted + "\" %1", m_quoted},
      {"empty .htm class", "", "webfile", "\"" + m_quoted + "\" %1", m_quoted},
      {"unquoted, \".exe\" inside a folder name", "webfile", "-", m_behindExec + " %1", m_behindExec},
      {"not an executable file", "webfile", "-", m_notExecutable + " %1", ""},
      {"missing file", "webfile", "-", "\"" + (m_folder / "gone.exe").string() + "\" %1", ""},
      {"unquoted without .exe", "webfile", "-", m_folder.string() + "/Web.Apps/browser %1", ""},
      {"unclosed quote", "webfile", "-", "\"" + m_quoted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store for each case, because a ".htm" key left by the case before would defeat the
    // cases marked "-".
    ScopedRegistryStore store;
    if (c.htm != "-") SetClassesRootText(".htm", c.htm);
    if (c.html != "-") SetClassesRootText(".html", c.html);
    SetClassesRootText("webfile\\shell\\open\\command", c.command);
    // Clears the path found by the previous case, which could otherwise hide a failed lookup.
    AfxGetAppOptions() = CAppOptions();
    m_app.LoadSettings();
    EXPECT_EQ(std::string(AfxGetAppOptions().m_BrowserPath), c.expected);
  }
}

// The classes root offers a working program here, so only precedence can decide. The stored path
// is taken as it stands, although the test creates no such file.
TEST_F(RegisteredBrowser, StoredBrowserComesBeforeTheClassesRoot) {
  SetClassesRootText(".htm", "webfile");
  SetClassesRootText("webfile\\shell\\open\\command", "\"" + m_quoted + "\" %1");
  Store("PathBrowser", "/opt/other/browser");
  m_app.LoadSettings();
  EXPECT_EQ(AfxGetAppOptions().m_BrowserPath, "/opt/other/browser");
}

// A store that refuses every value, as a full disk or a read-only registry
// file would.
class RefusingStore : public CRegistryStore {
 public:
  // Both sizes are ignored, so even the shortest value is refused.
  bool HasRoomFor(std::size_t, std::size_t) const override { return false; }
};

// The second save meets the same refusal but must add no further message.
TEST_F(Settings, SettingsThatCannotBeWrittenWarnOncePerRun) {
  RefusingStore store;
  // Declared after store, so it is destroyed first and the registry is no longer using the store
  // when that goes.
  InstallRegistryStore install(store);
  m_app.SaveSettings();
  m_app.SaveSettings();
  // An ASSERT, because the next line reads element 0 and must not run on an empty list.
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_NE(m_prompt.texts[0].find("could not be saved"), std::string::npos);
}

}  // namespace
