// Fuzzes loading the application's settings from a registry file: any
// registry must load without harm, the lengths that load are finite and in
// their ranges, and what loads saves and loads back the same. The
// text-note window's place is read the same way, and the saved docking
// layout is restored into a main frame, which keeps every bar whatever the
// layout says. Find and Replace reads its options, histories and place:
// at most ten items a box, none split over lines, a place on the screen,
// and what it saves reads back the same.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls/TextNotePlacement.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "dialogs/CBranchWizardDialog.h"
#include "dialogs/CBrainstormDialog.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/CFormatMap.h"
#include "fuzz/FuzzRegistry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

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
  RestoreAllQuickSymbolTexts();
}
// The text-note window's place as a bar reads it: sizes in range, a floating
// corner that keeps the window on a screen it fits, and a record that saves
// and reads back the same.
void CheckTextNotePlacement() {
  const CTextNotePlacement placement = CTextNotePlacement::Load();
  if (placement.width < CTextNotePlacement::kMinWidth || placement.width > CTextNotePlacement::kMaxExtent ||
      placement.height < CTextNotePlacement::kMinHeight || placement.height > CTextNotePlacement::kMaxExtent)
    std::abort();
  const RECT screen{-1920, 0, 1920, 1080};
  const CPoint corner = placement.FloatingCorner(screen, CSize(placement.width, placement.height));
  // On the screen along each axis it fits; at the screen's edge otherwise.
  auto placed = [](LONG at, LONG extent, LONG low, LONG high) {
    return extent <= high - low ? at >= low && at + extent <= high : at == low;
  };
  if (!placed(corner.x, placement.width, screen.left, screen.right) ||
      !placed(corner.y, placement.height, screen.top, screen.bottom))
    std::abort();
  if (!placement.Save()) return;
  const CTextNotePlacement back = CTextNotePlacement::Load();
  if (back.shown != placement.shown || back.docked != placement.docked || back.side != placement.side ||
      back.x != placement.x || back.y != placement.y || back.width != placement.width ||
      back.height != placement.height)
    std::abort();
}

// One main frame for every input, as creating it is the costly part; it
// goes with its windows when the program ends.
CMainFrame& Frame() {
  struct Holder {
    Holder() {
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      frame = new CMainFrame;
      if (!frame->LoadFrame(IDR_MAINFRAME)) std::abort();
    }
    ~Holder() { frame->DestroyWindow(); }
    CMainFrame* frame = nullptr;
  };
  static Holder holder;
  return *holder.frame;
}

// The stored layout applied over the frame's bars: a damaged one is
// ignored, and no bar is lost or left without its window.
void CheckDockingStateRestored() {
  CMainFrame& frame = Frame();
  frame.LoadBarState(CMainFrame::kDockStateSection);
  frame.RecalcLayout();
  for (CControlBar* bar : std::initializer_list<CControlBar*>{
           &frame.m_wndMainBar, &frame.m_wndDrawingBar, &frame.m_wndAdditionalBar, &frame.m_wndZoomBar,
           &frame.m_wndLineFillBar, &frame.m_wndTextBar, &frame.m_wndMapBar, &frame.m_wndBranchBar,
           &frame.m_wndTimerBar, &frame.m_wndLibraryToolBar, &frame.m_wndPageBar, &frame.m_wndStatusBar,
           &frame.m_wndLibraryBar, &frame.m_wndSymbolsBar, &frame.m_wndTextNoteBar}) {
    if (!::IsWindow(bar->m_hWnd) || frame.GetControlBar(static_cast<UINT>(bar->GetDlgCtrlID())) != bar) std::abort();
  }
  // What was restored saves and restores again without harm.
  frame.SaveDockingState();
  frame.LoadBarState(CMainFrame::kDockStateSection);
  frame.RecalcLayout();
}
// One Find and Replace dialog, made without a map window, for every input.
CMapFindReplaceDialog& FindDialog() {
  struct Holder {
    Holder() {
      if (!dialog.Create(CMapFindReplaceDialog::IDD, nullptr)) std::abort();
    }
    ~Holder() { dialog.DestroyWindow(); }
    CMapFindReplaceDialog dialog{nullptr, nullptr};
  };
  static Holder holder;
  return holder.dialog;
}

struct FindReplaceState {
  int options[8];
  std::vector<std::string> boxes[3];
};

FindReplaceState ReadFindReplaceState(CMapFindReplaceDialog& dialog) {
  FindReplaceState state{{dialog.m_bMatchCase, dialog.m_bWholeWord, dialog.m_bSearchLinked, dialog.m_bInFolder,
                          dialog.m_bSubfolders, dialog.m_bAllPages, dialog.m_bBackwards, dialog.m_bTextNotes},
                         {}};
  const int ids[] = {IDC_FIND_TEXT, IDC_FIND_REPLACE_TEXT, IDC_FIND_PATH};
  for (int box = 0; box < 3; ++box) {
    HWND combo = ::GetDlgItem(dialog.m_hWnd, ids[box]);
    const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    if (count > CMapFindReplaceDialog::kHistoryLimit) std::abort();
    for (int i = 0; i < count; ++i) {
      const int length = static_cast<int>(::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
      std::string item(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
      ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      item.resize(std::strlen(item.c_str()));
      if (item.empty() || item.find('\n') != std::string::npos) std::abort();
      state.boxes[box].push_back(item);
    }
  }
  return state;
}

void CheckFindReplaceSettings() {
  CMapFindReplaceDialog& dialog = FindDialog();
  dialog.LoadOptions();
  const FindReplaceState loaded = ReadFindReplaceState(dialog);
  dialog.LoadPlacement();
  CRect window;
  dialog.GetWindowRect(&window);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  if (window.Width() <= screenWidth && (window.left < 0 || window.right > screenWidth)) std::abort();
  if (window.Height() <= screenHeight && (window.top < 0 || window.bottom > screenHeight)) std::abort();
  dialog.SaveOptions();
  dialog.LoadOptions();
  const FindReplaceState back = ReadFindReplaceState(dialog);
  for (int i = 0; i < 8; ++i)
    if (back.options[i] != loaded.options[i]) std::abort();
  for (int box = 0; box < 3; ++box)
    if (back.boxes[box] != loaded.boxes[box]) std::abort();
}

// The brainstorm's countdown length reads without harm, and the Branch
// Wizard's stored place, when taken at all, lies on the screen.
void CheckWizardSettings() {
  const DWORD seconds = ReadBrainstormTime();
  WriteBrainstormTime(seconds);
  if (ReadBrainstormTime() != seconds) std::abort();
  WINDOWPLACEMENT placement{};
  if (!ReadBranchWizardPlacement(placement)) return;
  const RECT& r = placement.rcNormalPosition;
  if (placement.length != sizeof placement || r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
      r.right > ::GetSystemMetrics(SM_CXSCREEN) || r.bottom > ::GetSystemMetrics(SM_CYSCREEN))
    std::abort();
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
  // Quick-symbol texts are taken only for Codes items.
  for (const auto& entry : GetQuickSymbolTable()) {
    if (entry.first < 0 || entry.first >= GetCodesItemCount()) std::abort();
  }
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

  CheckTextNotePlacement();
  CheckDockingStateRestored();
  CheckFindReplaceSettings();
  CheckWizardSettings();

  Reset();
  AfxSetRegistryStore(previous);
  return 0;
}
