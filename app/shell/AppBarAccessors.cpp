// The application's way to the bars of the main window: each accessor asks
// which frame is the main window now and answers that frame's bar.
#include <cstring>

#include "app/shell/CInPlaceFrame.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"

// The class name has to match exactly, so a main window of a derived class with a runtime name of
// its own also gives null. The static_cast below relies on that match.
CMainFrame* CPlexarApp::GetMainFrame() const {
  CWnd* main = m_pMainWnd;
  if (main == nullptr || main->m_hWnd == nullptr) return nullptr;
  // An in-place frame, once there is one, is the main window while a map is
  // edited inside another program; it has bars of its own.
  if (std::strcmp(main->GetRuntimeClass()->m_lpszClassName, "CMainFrame") != 0) return nullptr;
  return static_cast<CMainFrame*>(main);
}

CInPlaceFrame* CPlexarApp::GetInPlaceFrame() const {
  CWnd* main = m_pMainWnd;
  // Testing GetMainFrame first means that at most one of the two frame accessors answers for a
  // given main window, so callers may ask for them in either order.
  if (main == nullptr || main->m_hWnd == nullptr || GetMainFrame() != nullptr) return nullptr;
  // Any other main window is taken for the in-place frame only when it is one.
  return dynamic_cast<CInPlaceFrame*>(main);
}

namespace {
// A bar of the frame, while its window exists.
template <typename Bar>
Bar* Live(Bar& bar) {
  // The bars are members of their frame and have an address even while they have no window.
  // Callers would otherwise receive a bar whose handle is null.
  return bar.m_hWnd != nullptr ? &bar : nullptr;
}
}  // namespace

CMainStatusBar* CPlexarApp::GetStatusBar() {
  // Once an in-place frame is found its bar is the final answer: if that bar has no window the
  // result is null, and the main frame is not tried.
  if (CInPlaceFrame* inPlace = GetInPlaceFrame()) return Live(inPlace->m_wndStatusBar);
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndStatusBar) : nullptr;
}

// Null while an in-place frame is the main window, because GetMainFrame answers null then. The
// same holds for the other tool bar accessors down to GetPageToolBar.
CToolBarEasy* CPlexarApp::GetMainToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndMainBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetDrawingToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndDrawingBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetAdditionalToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndAdditionalBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetZoomToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndZoomBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetLineFillToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndLineFillBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetTextToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndTextBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetMapToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndMapBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetLibraryToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndLibraryToolBar) : nullptr;
}

CToolBarEasy* CPlexarApp::GetPageToolBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndPageBar) : nullptr;
}

CLibraryBar* CPlexarApp::GetLibraryBar() {
  if (CInPlaceFrame* inPlace = GetInPlaceFrame()) return Live(inPlace->m_wndLibraryBar);
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndLibraryBar) : nullptr;
}

// The combo pointers are handed out as the frame holds them, without the window check that Live
// makes for bars.
CComboEx* CPlexarApp::GetZoomCombo() {
  if (CInPlaceFrame* inPlace = GetInPlaceFrame()) return inPlace->m_pZoomCombo;
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? frame->m_pZoomCombo : nullptr;
}

CComboEx* CPlexarApp::GetPageCombo() {
  // GetMainFrame is null whenever an in-place frame is found, so this return agrees with what the
  // path below would give.
  if (GetInPlaceFrame() != nullptr) return nullptr;
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? frame->m_pPageCombo : nullptr;
}

// The reverse of GetPageCombo: only an in-place frame supplies this combo, and with the main frame
// active the answer is null.
CComboEx* CPlexarApp::GetLayerCombo() {
  CInPlaceFrame* inPlace = GetInPlaceFrame();
  return inPlace != nullptr ? inPlace->m_pLayerCombo : nullptr;
}

CFontCombo* CPlexarApp::GetFontNameCombo() {
  if (CInPlaceFrame* inPlace = GetInPlaceFrame()) return inPlace->m_pFontNameCombo;
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? frame->m_pFontNameCombo : nullptr;
}

CTextNoteBar* CPlexarApp::GetTextNoteBar() {
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? Live(frame->m_wndTextNoteBar) : nullptr;
}

CComboEx* CPlexarApp::GetFontSizeCombo() {
  if (CInPlaceFrame* inPlace = GetInPlaceFrame()) return inPlace->m_pFontSizeCombo;
  CMainFrame* frame = GetMainFrame();
  return frame != nullptr ? frame->m_pFontSizeCombo : nullptr;
}

void CPlexarApp::SetStatusPaneText(int pane, const CString& text) {
  // Without a live status bar the text is dropped; nothing keeps it for a bar created later.
  if (CMainStatusBar* bar = GetStatusBar()) bar->SetPaneText(pane, text);
}

CMapDragState* CPlexarApp::GetMapDragState() {
  CMainFrame* frame = GetMainFrame();
  // The state is a member of the frame, so the pointer must be neither deleted nor kept beyond the
  // frame's life.
  return frame != nullptr ? &frame->m_DragState : nullptr;
}

BOOL CPlexarApp::IsLibraryToolTipItem(int item) {
  CLibraryBar* bar = GetLibraryBar();
  // GetLibraryBar chooses between the two frames, so item refers to the bar of whichever frame is
  // the main window now.
  return bar != nullptr && bar->IsToolTipItem(item);
}

BOOL CPlexarApp::GetLibraryItemToolTip(int item, CString& text) {
  CLibraryBar* bar = GetLibraryBar();
  // With no bar the call is skipped, so the result is FALSE and text stays as the caller passed
  // it.
  return bar != nullptr && bar->GetItemToolTip(item, text);
}

BOOL CPlexarApp::GetSymbolToolTip(int symbol, CString& text) {
  CMainFrame* frame = GetMainFrame();
  // The order of the tests matters: the frame is checked before its member is touched, and the
  // bar's window before the bar is asked.
  return frame != nullptr && frame->m_wndSymbolsBar.m_hWnd != nullptr &&
         frame->m_wndSymbolsBar.GetItemToolTip(symbol, text);
}

void CPlexarApp::ShowSymbolsBar(BOOL show) {
  CMainFrame* frame = GetMainFrame();
  // Does nothing during in-place editing, or before the bar has a window; the request is not
  // remembered.
  if (frame == nullptr || frame->m_wndSymbolsBar.m_hWnd == nullptr) return;
  frame->ShowControlBar(&frame->m_wndSymbolsBar, show, FALSE);
}
