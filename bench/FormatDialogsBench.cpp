// Costs of opening the format dialogs that list the installed fonts: the
// Text Properties sheet on its Font page and the Format Map dialog, each
// from construction to the end of its modal run, closed at once.
#include <benchmark/benchmark.h>

#include "core/CMapStyle.h"
#include "dialogs/CFormatMapDialog.h"
#include "dialogs/CTextSheet.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"

namespace {

void OpenAndCloseTextPropertiesSheet(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  COLORREF palette[256] = {};
  CFontPage::m_pPalette = palette;
  CTextBlockPage::m_pPalette = palette;
  for (auto _ : state) {
    driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
    CTextSheet sheet("Text Properties...");
    benchmark::DoNotOptimize(sheet.DoModal());
  }
  CFontPage::m_pPalette = nullptr;
  CTextBlockPage::m_pPalette = nullptr;
  AfxSetResourceTables(nullptr);
}
BENCHMARK(OpenAndCloseTextPropertiesSheet)->Unit(benchmark::kMillisecond);

void OpenAndCloseFormatMapDialog(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  COLORREF palette[256] = {};
  CMapStyle style;
  style.SetDefaults();
  for (auto _ : state) {
    driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
    CFormatMapDialog dialog(style);
    dialog.m_pPalette = palette;
    dialog.m_PaletteSize = 256;
    benchmark::DoNotOptimize(dialog.DoModal());
  }
  AfxSetResourceTables(nullptr);
}
BENCHMARK(OpenAndCloseFormatMapDialog)->Unit(benchmark::kMillisecond);

}  // namespace
