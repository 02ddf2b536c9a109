// A frame with a view pane, commands with update handlers, resources for
// tool bar images, tips, indicators and a dialog bar, and an in-memory
// registry: the common ground of the bar and docking tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CStatusBar.h"
#include "platform/ui/bars/CToolBar.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/controls/CButton.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace bars {

constexpr UINT kCmdNew = 32800;       // handled, enabled
constexpr UINT kCmdBold = 32801;      // checked by its update handler
constexpr UINT kCmdLocked = 32802;    // disabled by its update handler
constexpr UINT kCmdOrphan = 32803;    // no handler anywhere
constexpr UINT kCmdShape = 32804;     // a drop-down button
constexpr UINT kPaneMode = 32810;     // a status pane filled by a handler
constexpr UINT kSecondBarId = AFX_IDW_CONTROLBAR_FIRST + 32;
constexpr UINT kStripId = 400;
constexpr UINT kDialogBarId = 500;
constexpr int kDialogButton = 501;
constexpr int kDialogEdit = 502;
constexpr COLORREF kImageColours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 0, 255)};

// A strip of four 16x15 images, each filled with one colour inside a
// light-grey (transparent) frame of one pixel.
inline const std::vector<BYTE>& StripDib() {
  static const std::vector<BYTE> dib = [] {
    constexpr int kWidth = 64;
    constexpr int kHeight = 15;
    std::vector<BYTE> bytes(40 + kWidth * kHeight * 4, 0);
    auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    put32(0, 40);
    put32(4, kWidth);
    put32(8, kHeight);
    bytes[12] = 1;   // planes
    bytes[14] = 32;  // bits per pixel
    put32(20, kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int local = x % 16;
        const bool edge = local == 0 || local == 15 || y == 0 || y == kHeight - 1;
        const COLORREF c = edge ? RGB(192, 192, 192) : kImageColours[x / 16];
        BYTE* p = &bytes[40 + (static_cast<size_t>(y) * kWidth + x) * 4];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 255;
      }
    }
    return bytes;
  }();
  return dib;
}

inline const ResourceTables& BarResources() {
  static const ResourceString strings[] = {
      {kCmdNew, "Create a new map\nNew"},
      {kCmdBold, "Make the text bold\nBold"},
      {kCmdLocked, "Locked command\nLocked"},
      {kCmdOrphan, "Nobody handles this"},
      {kCmdShape, "Choose a shape\nShape"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
  };
  static const ResourceBitmap bitmaps[] = {{kStripId, StripDib().data(), StripDib().size()}};
  static const ResourceDialogControl controls[] = {
      {"Button", "Go", 0, false, kDialogButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 4, 40, 14, 0},
      {"Edit", "", 0, false, kDialogEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 4, 60, 14, 0},
  };
  static const ResourceDialog dialogs[] = {{kDialogBarId, false, WS_CHILD, 0, 0, 0, 120, 22, 0, "", 0, "", 0, 0, 0, 0,
                                            "", controls, 2}};
  static const ResourceTables tables = [] {
    ResourceTables t;
    t.strings = strings;
    t.stringCount = sizeof strings / sizeof strings[0];
    t.bitmaps = bitmaps;
    t.bitmapCount = 1;
    t.dialogs = dialogs;
    t.dialogCount = 1;
    return t;
  }();
  return tables;
}

// A frame whose commands the bars' buttons reach.
class CBarFrame : public CFrameWnd {
 public:
  int m_newCount = 0;
  int m_goCount = 0;
  int m_lockedCount = 0;
  std::vector<UINT> m_dropDowns;
  std::vector<WPARAM> m_prompts;
  BOOL m_boldChecked = TRUE;
  CString m_mode = "Ready";
  // The ids of the tool-tip text requests the frame saw, and its answer to
  // them ("" leaves them unanswered).
  std::vector<UINT> m_tipRequests;
  CString m_tipAnswer;

 protected:
  void OnNew() { ++m_newCount; }
  void OnGo() { ++m_goCount; }
  void OnLocked() { ++m_lockedCount; }
  void OnUpdateBold(CCmdUI* ui) { ui->SetCheck(m_boldChecked ? 1 : 0); }
  void OnUpdateLocked(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateMode(CCmdUI* ui) { ui->SetText(m_mode); }
  void OnBold() {}
  LRESULT OnSetMessageString(WPARAM id, LPARAM) {
    m_prompts.push_back(id);
    return 0;
  }
  void OnShape() {}
  void OnDropDown(NMHDR* header, LRESULT* result) {
    m_dropDowns.push_back(static_cast<UINT>(reinterpret_cast<NMTOOLBAR*>(header)->iItem));
    *result = TBDDRET_DEFAULT;
  }
  BOOL OnToolTipText(UINT, NMHDR* header, LRESULT*) {
    m_tipRequests.push_back(static_cast<UINT>(header->idFrom));
    if (m_tipAnswer.IsEmpty()) return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    std::strncpy(info->szText, m_tipAnswer, sizeof info->szText - 1);
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

class BarsTest : public ::testing::Test {
 protected:
  BarsTest() {
    AfxSetResourceTables(&BarResources());
    m_frame = new CBarFrame;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "Bars", WS_OVERLAPPEDWINDOW, 100, 100, 640, 420, nullptr, nullptr));
    m_view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST);
    m_frame->ShowWindow(SW_SHOW);
  }
  ~BarsTest() override {
    if (::IsWindow(m_frameHandle())) m_frame->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  HWND m_frameHandle() const { return m_frame ? m_frame->GetSafeHwnd() : nullptr; }

  // A tool bar with New, a separator, Bold, Locked, Orphan and Shape.
  void MakeToolBar(CToolBar& bar, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) {
    ASSERT_TRUE(bar.CreateEx(m_frame, 0, style, CRect(2, 2, 2, 2), id));
    const UINT buttons[] = {kCmdNew, ID_SEPARATOR, kCmdBold, kCmdLocked, kCmdOrphan};
    ASSERT_TRUE(bar.LoadToolBar(kStripId, buttons, 5));
    m_frame->RecalcLayout();
  }
  void IdleUpdate() {
    m_frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    m_frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    m_driver.Pump();
  }
  CRect RectIn(CWnd& window, CWnd& relativeTo) {
    CRect r;
    window.GetWindowRect(&r);
    relativeTo.ScreenToClient(&r);
    return r;
  }
  CPoint Center(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  CBarFrame* m_frame = nullptr;  // deletes itself with its window
  CWnd m_view;
};

}  // namespace bars
