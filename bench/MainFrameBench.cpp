// Costs of the main frame's bars: filling the font-name combo from the
// installed fonts, as the frame does at start and after a settings change;
// creating the frame with all its bars, as the program's start does; and
// laying the docked bars out again after the frame is resized.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "app/controls/CFontCombo.h"
#include "app/shell/CMainFrame.h"
#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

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

void CreateMainFrameWithItsBars(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  for (auto _ : state) {
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
      state.SkipWithError("no main frame");
      break;
    }
    benchmark::DoNotOptimize(frame->m_pFontNameCombo);
    frame->DestroyWindow();
  }
  AfxSetResourceTables(nullptr);
}
BENCHMARK(CreateMainFrameWithItsBars)->Unit(benchmark::kMillisecond);

void RelayDockedBarsAfterResize(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME)) {
    state.SkipWithError("no main frame");
    AfxSetResourceTables(nullptr);
    return;
  }
  // Every bar shown, so that all of them take part in the layout.
  for (CControlBar* bar : std::initializer_list<CControlBar*>{&frame->m_wndLibraryToolBar, &frame->m_wndPageBar,
                                                              &frame->m_wndAdditionalBar, &frame->m_wndStatusBar})
    frame->ShowControlBar(bar, TRUE, FALSE);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    frame->MoveWindow(0, 0, wide ? 1280 : 800, wide ? 900 : 600);
    frame->RecalcLayout();
  }
  frame->DestroyWindow();
  AfxSetResourceTables(nullptr);
}
BENCHMARK(RelayDockedBarsAfterResize)->Unit(benchmark::kMicrosecond);

}  // namespace
