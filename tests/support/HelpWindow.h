// A main window that records the help requests (WM_HELP) reaching it, for
// tests of what asks the program's help for a page.
#pragma once

#include <cstring>

#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/framework/CFrameWnd.h"

class CHelpWindow : public CFrameWnd {
 public:
  // A shown-nowhere window of its own; it deletes itself when destroyed.
  static CHelpWindow* Create() {
    auto* window = new CHelpWindow;
    if (!window->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr)) {
      delete window;
      return nullptr;
    }
    return window;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_HELP) return CFrameWnd::WindowProc(message, wParam, lParam);
    ++requests;
    std::memcpy(&info, reinterpret_cast<const HELPINFO*>(lParam), sizeof info);
    return TRUE;
  }

  // The last request and how many came.
  HELPINFO info{};
  int requests = 0;
};
