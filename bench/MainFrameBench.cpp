// Costs of the main frame's bars: filling the font-name combo from the
// installed fonts, as the frame does at start and after a settings change.
#include <benchmark/benchmark.h>

#include "app/controls/CFontCombo.h"
#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

void FillFontComboFromInstalledFonts(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  CWnd parent;
  parent.CreateEx(0, nullptr, "Bench", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr);
  CFontCombo combo;
  combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
               CRect(0, 0, 200, 300), &parent, 1187);
  for (auto _ : state) {
    combo.FillFontList(nullptr, DEFAULT_CHARSET);
    benchmark::DoNotOptimize(combo.CComboEx::GetCount());
  }
  state.counters["entries"] = combo.CComboEx::GetCount();
  combo.DestroyWindow();
  parent.DestroyWindow();
  AfxSetResourceTables(nullptr);
}
BENCHMARK(FillFontComboFromInstalledFonts)->Unit(benchmark::kMillisecond);

}  // namespace
