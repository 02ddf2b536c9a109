// Loading and saving the application's settings in the profile section
// "Default values", with the quick-symbol texts and the format map.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "document/LoadText.h"
#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/CFormatMap.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/base/UserName.h"
#include "platform/shell/Registry.h"
#include "resources/resource.h"

namespace {

constexpr const char* kSection = "Default values";

CString InFolder(const CString& folder, UINT nameId) { return folder + "\\" + LoadText(nameId); }

// A stored string; empty when absent.
CString ReadString(CWinApp& app, const char* entry) { return app.GetProfileString(kSection, entry); }

// An integer of the section; -1 (also the default of a missing value)
// leaves the member as it is.
template <typename T>
void ReadInt(CWinApp& app, const char* entry, T& member) {
  const UINT value = app.GetProfileInt(kSection, entry, -1);
  if (value == static_cast<UINT>(-1)) return;
  member = static_cast<T>(value);  // 8-bit members take the low byte
}

enum class LengthRange { Positive, NotNegative, PageSide };

// A length stored as text. Only a decimal number read to its end, finite
// and in range replaces the member: a layout spacing or page size of 0,
// a negative one or an infinite one would wreck every new page and layout.
void ReadLength(CWinApp& app, const char* entry, double& member, LengthRange range) {
  const CString text = ReadString(app, entry);
  if (text.IsEmpty()) return;
  char* end = nullptr;
  const double value = CrtStrtod(text, &end);
  if (end == static_cast<const char*>(text)) return;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(value)) return;
  auto inRange = [range](double length) {
    switch (range) {
      case LengthRange::Positive:
        return length > 0.0;
      case LengthRange::NotNegative:
        return length >= 0.0;
      case LengthRange::PageSide:
        return length > 0.0 && length <= CDrawing::kMaxPageLength;
    }
    return false;
  };
  if (!inRange(value)) return;
  // The settings write lengths with six decimals: a length too small to
  // show in them would be written as 0 and refused on the next start.
  if (!inRange(CrtStrtod(CrtFormat("%f", value).c_str(), nullptr))) return;
  member = value;
}

// The default value of a key under the classes root; empty when the key
// cannot be opened or has none.
CString ReadClassesRootText(const CString& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return CString();
  DWORD type = 0;
  DWORD size = 0;
  CString text;
  if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    std::string bytes(size, '\0');
    if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) == ERROR_SUCCESS)
      text = CString(bytes.c_str());
  }
  RegCloseKey(key);
  return text;
}

}  // namespace

bool IsExecutableFile(const CString& path) {
  const std::string native = PathToNative(static_cast<const char*>(path));
  struct stat info {};
  return stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(native.c_str(), X_OK) == 0;
}

CString BrowserProgramOfOpenCommand(const CString& command) {
  CString text = command;
  text.TrimLeft();
  if (text.IsEmpty()) return CString();
  if (text[0] == '"') {
    const int close = text.Find('"', 1);
    return close > 1 ? text.Mid(1, close - 1) : CString();
  }
  CString lower = text;
  lower.MakeLower();
  // ".exe" ends the program only where a name ends: "Tools.exec\" is a
  // folder on the way.
  for (int exe = lower.Find(".exe"); exe >= 0; exe = lower.Find(".exe", exe + 1)) {
    const int end = exe + 4;
    if (end == lower.GetLength() || lower[end] == ' ' || lower[end] == '\t')
      return exe > 0 ? text.Left(end) : CString();
  }
  return CString();
}

CString FindRegisteredBrowser() {
  CString webClass = ReadClassesRootText(".htm");
  if (webClass.IsEmpty()) webClass = ReadClassesRootText(".html");
  if (webClass.IsEmpty()) return CString();
  // Paths here are long already: the long form of a path is the path.
  const CString program = BrowserProgramOfOpenCommand(ReadClassesRootText(webClass + "\\shell\\open\\command"));
  return !program.IsEmpty() && IsExecutableFile(program) ? program : CString();
}

void CPlexarApp::LoadSettings() {
  CAppOptions& options = AfxGetAppOptions();
  // The folders, each either stored or a folder of the program's own.
  const struct {
    const char* entry;
    CString* setting;
    CString* working;
    UINT defaultName;
  } folders[] = {
      {"PathDraw", &options.m_DrawingFolder, &m_DrawingFolder, IDS_SAMPLES_FOLDER},
      {"PathLibrary", &options.m_LibraryFolder, &m_LibraryFolder, IDS_LIBRARIES_FOLDER},
      {"PathHelp", &options.m_HelpFolder, &m_HelpFolder, IDS_HELP_FOLDER},
      {"PathTemplate", &options.m_TemplateFolder, &m_TemplateFolder, IDS_LIBRARIES_FOLDER},
  };
  for (const auto& folder : folders) {
    const CString stored = ReadString(*this, folder.entry);
    *folder.setting = stored.IsEmpty() ? InFolder(m_ProgramFolder, folder.defaultName) : stored;
    *folder.working = *folder.setting;
  }
  m_pszHelpFilePath = InFolder(options.m_HelpFolder, IDS_HELP_FILE);

  const CString browser = ReadString(*this, "PathBrowser");
  options.m_BrowserPath = browser.IsEmpty() ? FindRegisteredBrowser() : browser;
  if (const CString search = ReadString(*this, "InetSearcher"); !search.IsEmpty()) options.m_SearchAddress = search;

  ReadInt(*this, "MeasureIndex", options.m_MeasureIndex);
  ReadInt(*this, "PageSizeIndex", options.m_PageSizeKind);
  ReadInt(*this, "CasePageSize", options.m_PageSizeTableIndex);
  ReadInt(*this, "PageOrientation", options.m_PageOrientation);
  ReadInt(*this, "ValueOrFormula", options.m_ValueOrFormula);
  ReadLength(*this, "PageSizeX", options.m_PageWidth, LengthRange::PageSide);
  ReadLength(*this, "PageSizeY", options.m_PageHeight, LengthRange::PageSide);
  ReadLength(*this, "SnapSensitive", options.m_SnapSensitivity, LengthRange::NotNegative);
  ReadInt(*this, "PrintSize", options.m_PrintSizeMode);
  ReadInt(*this, "PrintSizeCount", options.m_PrintSizeCount);
  ReadInt(*this, "ShowStartDlg", options.m_ShowStartDialog);
  options.m_StartUsingTemplate = static_cast<int>(GetProfileInt(kSection, "StartUsingTemplate", 1));

  const CString templateFile = ReadString(*this, "TemplateFile");
  options.m_StartTemplateFile =
      templateFile.IsEmpty() ? InFolder(options.m_TemplateFolder, IDS_BLANK_DRAWING) : templateFile;

  ReadInt(*this, "LibDocking", options.m_LibDocking);
  ReadInt(*this, "AutoScrolling", options.m_AutoScrolling);
  ReadInt(*this, "AutoZoomWhenEdit", options.m_AutoZoomWhenEdit);
  ReadInt(*this, "ZoomMinCharSize", options.m_ZoomMinCharSize);
  ReadInt(*this, "GridColor", options.m_GridColor);
  ReadInt(*this, "AppColor", options.m_AppColor);
  ReadInt(*this, "SmartSelection", options.m_SmartSelection);
  ReadInt(*this, "RollMainToolBar", options.m_RollMainToolBar);
  ReadInt(*this, "RollHelpToolBar", options.m_RollHelpToolBar);
  ReadInt(*this, "RollTextToolBar", options.m_RollTextToolBar);
  ReadInt(*this, "ViewStatusBar", options.m_ShowStatusBar);
  ReadInt(*this, "ViewTextNotesToolTips", options.m_TextNoteToolTips);

  if (const CString nickName = ReadString(*this, "NickName"); !nickName.IsEmpty()) {
    options.m_NickName = nickName;
  } else {
    char user[1000] = {};
    DWORD size = sizeof user;
    options.m_NickName = GetUserName(user, &size) ? CString(user) : CString();
  }

  const CString themes = ReadString(*this, "PathCentralThemes");
  m_CentralThemesFolder = themes.IsEmpty() ? InFolder(m_ProgramFolder, IDS_CENTRAL_THEMES_FOLDER) : themes;
  ReadLength(*this, "DistanceBetweenBranches", options.m_DistanceBetweenBranches, LengthRange::NotNegative);
  ReadInt(*this, "ViewSymbolsToolTips", options.m_SymbolToolTips);
  ReadInt(*this, "ViewSymbolsBar", options.m_ShowSymbolsBar);
  const CString images = ReadString(*this, "ImagesPath");
  m_ImagesFolder = images.IsEmpty() ? m_ProgramFolder : images;

  LoadQuickSymbols();
  CFormatMap& formatMap = GetFormatMap();
  formatMap.LoadFromRegistry();
  const CString defaultName = LoadText(IDS_MAP_STYLE_DEFAULT);
  if (!formatMap.FindByName(defaultName)) {
    auto style = std::make_unique<CMapStyle>();
    style->SetDefaults();
    style->m_Name = defaultName;
    formatMap.SetStyle(*style);
  }
  formatMap.m_CurrentIndex = -1;
}

void CPlexarApp::SaveSettings() {
  const CAppOptions& options = AfxGetAppOptions();
  // Every value below, the quick symbols and the format map reach the
  // settings file in one write, at the end.
  CRegistryWriteBatch batch;
  bool written = true;
  auto text = [&](const char* entry, const CString& value) {
    written = WriteProfileString(kSection, entry, value) && written;
  };
  auto number = [&](const char* entry, int value) { written = WriteProfileInt(kSection, entry, value) && written; };
  auto length = [&](const char* entry, double value) {
    written = WriteProfileString(kSection, entry, CrtFormat("%f", value).c_str()) && written;
  };

  text("PathDraw", options.m_DrawingFolder);
  text("PathLibrary", options.m_LibraryFolder);
  text("PathHelp", options.m_HelpFolder);
  text("PathTemplate", options.m_TemplateFolder);
  text("InetSearcher", options.m_SearchAddress);
  text("PathBrowser", options.m_BrowserPath);
  number("MeasureIndex", options.m_MeasureIndex);
  number("PageSizeIndex", options.m_PageSizeKind);
  number("CasePageSize", options.m_PageSizeTableIndex);
  number("PageOrientation", options.m_PageOrientation);
  number("ValueOrFormula", options.m_ValueOrFormula);
  length("PageSizeX", options.m_PageWidth);
  length("PageSizeY", options.m_PageHeight);
  length("SnapSensitive", options.m_SnapSensitivity);
  number("PrintSize", options.m_PrintSizeMode);
  number("PrintSizeCount", options.m_PrintSizeCount);
  number("ShowStartDlg", options.m_ShowStartDialog);
  number("StartUsingTemplate", options.m_StartUsingTemplate);
  text("TemplateFile", options.m_StartTemplateFile);
  number("LibDocking", options.m_LibDocking);
  number("AutoScrolling", options.m_AutoScrolling);
  number("AutoZoomWhenEdit", options.m_AutoZoomWhenEdit);
  number("ZoomMinCharSize", options.m_ZoomMinCharSize);
  number("GridColor", static_cast<int>(options.m_GridColor));
  number("AppColor", static_cast<int>(options.m_AppColor));
  number("SmartSelection", options.m_SmartSelection);
  number("ViewTextNotesToolTips", options.m_TextNoteToolTips);
  text("NickName", options.m_NickName);
  length("DistanceBetweenBranches", options.m_DistanceBetweenBranches);
  number("ViewSymbolsToolTips", options.m_SymbolToolTips);
  number("ViewSymbolsBar", options.m_ShowSymbolsBar);
  number("RollMainToolBar", options.m_RollMainToolBar);
  number("RollHelpToolBar", options.m_RollHelpToolBar);
  number("RollTextToolBar", options.m_RollTextToolBar);
  number("ViewStatusBar", options.m_ShowStatusBar);

  written = SaveQuickSymbols() && written;
  written = GetFormatMap().SaveToRegistry() && written;
  written = batch.Commit() && written;
  // Settings are saved at every Preferences OK and every close; one
  // warning is enough to tell the user they will not last.
  if (!written && !m_SettingsWriteWarned) {
    m_SettingsWriteWarned = true;
    ShowPrompt(LoadText(IDS_SETTINGS_NOT_SAVED), LoadText(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
  }
}
