// What the colour dialogs' tests share: the program's resources, a main
// window that takes help requests, a 256-colour palette, a scripted user
// for the colour popup, and reading and picking list entries.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/support/HelpWindow.h"

class ColourDialogFixture : public ::testing::Test {
 protected:
  ColourDialogFixture() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
    for (int i = 0; i < 256; ++i) m_palette[i] = RGB(i, 255 - i, i / 2);
  }
  ~ColourDialogFixture() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // The next colour popup picks this palette index, or is cancelled for -1.
  void PickColor(int index) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [index](HWND hwnd, const CString&) -> INT_PTR {
      auto* popup = dynamic_cast<CChooseColorDialog*>(CWnd::FromHandle(hwnd));
      EXPECT_NE(popup, nullptr);
      if (popup == nullptr || index < 0) return IDCANCEL;
      const CRect swatch = CColorGrid::GetSwatchRect(index);
      popup->GetGrid()->TrackMouse(swatch.CenterPoint().x, swatch.CenterPoint().y);
      return IDOK;
    });
  }
  // Picks entry of the combo box id as the user would, with its notification.
  static void Pick(HWND dialog, int id, int entry) {
    HWND box = ::GetDlgItem(dialog, id);
    ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  static LRESULT Selected(HWND dialog, int id) { return ::SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0); }
  static std::string Text(HWND dialog, int id) {
    char buffer[64] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), buffer, sizeof buffer);
    return buffer;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  COLORREF m_palette[256] = {};
};
