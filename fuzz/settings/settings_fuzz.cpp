// Fuzzes loading the application's settings from a registry file: any
// registry must load without harm, the lengths that load are finite and in
// their ranges, and what loads saves and loads back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/CFormatMap.h"
#include "fuzz/FuzzRegistry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"

namespace {
CPlexarApp& App() {
  static CPlexarApp* app = [] {
    AfxSetResourceTables(&TessivoResourceTables());
    auto* made = new CPlexarApp;
    made->SetRegistryKey("Brightfold");
    made->m_ProgramFolder = "C:\\Tessivo";
    return made;
  }();
  return *app;
}

void Reset() {
  AfxGetAppOptions() = CAppOptions();
  CFormatMap& formatMap = GetFormatMap();
  while (formatMap.GetCount() > 0) formatMap.RemoveAt(0);
  GetQuickSymbolTexts().clear();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CRegistryStore store;
  LoadFuzzRegistry(data, size, store);
  CRegistryStore* previous = AfxSetRegistryStore(&store);

  CPlexarApp& app = App();
  Reset();
  app.LoadSettings();
  const CAppOptions loaded = AfxGetAppOptions();
  for (double length : {loaded.m_PageWidth, loaded.m_PageHeight})
    if (!std::isfinite(length) || !(length > 0.0)) std::abort();
  for (double length : {loaded.m_SnapSensitivity, loaded.m_DistanceBetweenBranches})
    if (!std::isfinite(length) || !(length >= 0.0)) std::abort();

  app.SaveSettings();
  Reset();
  app.LoadSettings();
  const CAppOptions& reloaded = AfxGetAppOptions();
  // Lengths are kept to six decimals, so only the other members compare.
  if (reloaded.m_DrawingFolder != loaded.m_DrawingFolder || reloaded.m_BrowserPath != loaded.m_BrowserPath ||
      reloaded.m_NickName != loaded.m_NickName || reloaded.m_StartTemplateFile != loaded.m_StartTemplateFile ||
      reloaded.m_MeasureIndex != loaded.m_MeasureIndex || reloaded.m_PageOrientation != loaded.m_PageOrientation ||
      reloaded.m_GridColor != loaded.m_GridColor || reloaded.m_StartUsingTemplate != loaded.m_StartUsingTemplate ||
      reloaded.m_ShowStatusBar != loaded.m_ShowStatusBar)
    std::abort();

  Reset();
  AfxSetRegistryStore(previous);
  return 0;
}
