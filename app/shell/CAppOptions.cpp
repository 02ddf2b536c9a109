// The settings object, its built-in defaults and the model's view of it.
#include "app/shell/CAppOptions.h"

#include <cstring>

#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"

namespace {
constexpr const char* kDefaultSearchAddress = "https://duckduckgo.com/?q=";
}

// The workspace colour replaces the header's initial 0 and is read once, at construction.
CAppOptions::CAppOptions() : m_SearchAddress(kDefaultSearchAddress), m_AppColor(GetSysColor(COLOR_APPWORKSPACE)) {}

// Names are matched exactly, including case. A null name, an unknown one or the name of a setting
// of another type gives the fallback, so GetDouble("GridColor", 1.0) returns 1.0.
double CAppOptions::GetDouble(const char* name, double fallback) const {
  if (!name) return fallback;
  if (std::strcmp(name, "PageSizeX") == 0) return m_PageWidth;
  if (std::strcmp(name, "PageSizeY") == 0) return m_PageHeight;
  if (std::strcmp(name, "SnapSensitive") == 0) return m_SnapSensitivity;
  if (std::strcmp(name, "DistanceBetweenBranches") == 0) return m_DistanceBetweenBranches;
  return fallback;
}

// There is no fallback argument here, so a caller cannot tell an unknown name from a setting that
// is empty.
CString CAppOptions::GetText(const char* name) const {
  if (!name) return CString();
  if (std::strcmp(name, "PathBrowser") == 0) return m_BrowserPath;
  if (std::strcmp(name, "InetSearcher") == 0) return m_SearchAddress;
  if (std::strcmp(name, "NickName") == 0) return m_NickName;
  return CString();
}

int CAppOptions::GetInt(const char* name, int fallback) const {
  if (!name) return fallback;
  // The table is built anew on each call because it copies the members' values. Making it static
  // would freeze the settings as they were at the first call.
  const struct {
    const char* name;
    int value;
  } values[] = {
      {"MeasureIndex", m_MeasureIndex},
      {"PageSizeIndex", m_PageSizeKind},
      {"CasePageSize", m_PageSizeTableIndex},
      {"PageOrientation", m_PageOrientation},
      {"ValueOrFormula", m_ValueOrFormula},
      {"PrintSize", m_PrintSizeMode},
      {"PrintSizeCount", m_PrintSizeCount},
      {"ShowStartDlg", m_ShowStartDialog},
      {"StartUsingTemplate", m_StartUsingTemplate},
      {"LibDocking", m_LibDocking},
      {"AutoScrolling", m_AutoScrolling},
      {"AutoZoomWhenEdit", m_AutoZoomWhenEdit},
      {"ZoomMinCharSize", m_ZoomMinCharSize},
      {"GridColor", static_cast<int>(m_GridColor)},
      {"AppColor", static_cast<int>(m_AppColor)},
      {"SmartSelection", m_SmartSelection},
      {"ViewTextNotesToolTips", m_TextNoteToolTips},
      {"ViewSymbolsToolTips", m_SymbolToolTips},
      {"ViewSymbolsBar", m_ShowSymbolsBar},
      {"RollMainToolBar", m_RollMainToolBar},
      {"RollHelpToolBar", m_RollHelpToolBar},
      {"RollTextToolBar", m_RollTextToolBar},
      {"ViewStatusBar", m_ShowStatusBar},
  };
  for (const auto& value : values)
    if (std::strcmp(name, value.name) == 0) return value.value;
  return fallback;
}

// The object is built on the first call, so that is when the defaults and the system colour are
// taken. Later calls return the same object, and changes made through the reference are seen by
// all callers.
CAppOptions& AfxGetAppOptions() {
  static CAppOptions options;
  return options;
}
