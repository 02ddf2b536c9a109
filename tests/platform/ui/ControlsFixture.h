// A parent window that records what its controls tell it, shared by the control tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/ControlWindow.h"

// Gives the control tests a parent window that keeps a record of the messages its controls send,
// and a fixture that owns that window and the driver for simulated input. Command and scroll
// messages become notes in order of arrival, while drawing and deletion requests are copied into
// lists of their own. A test acts on a control, then reads those records, often through Codes, and
// clears them when it wants to look at the next step alone.
struct Note {
  UINT message;
  UINT id;
  UINT code;
  HWND from;
  int pos = 0;
  bool operator==(const Note& other) const {
    return message == other.message && id == other.id && code == other.code && from == other.from && pos == other.pos;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Note& n) {
  return out << "{msg " << n.message << " id " << n.id << " code " << n.code << " pos " << n.pos << "}";
}

class CNotifyParent : public CWnd {
 public:
  std::vector<Note> notes;
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<DELETEITEMSTRUCT> deletes;
  std::function<void(DRAWITEMSTRUCT&)> drawItem;  // handles WM_DRAWITEM when set
  UINT measureHeight = 0;                          // answers WM_MEASUREITEM when set

  // Keeps arrival order and leaves out scroll notes, so a test can compare whole sequences for one
  // control.
  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> codes;
    for (const Note& n : notes) {
      if (n.message == WM_COMMAND && n.id == id) codes.push_back(n.code);
    }
    return codes;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        notes.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
      case WM_HSCROLL:
      case WM_VSCROLL:
        // Scroll messages carry no control id, so it is recorded as 0. The cast to short keeps a
        // negative position negative.
        notes.push_back({message, 0, LOWORD(wParam), reinterpret_cast<HWND>(lParam), static_cast<short>(HIWORD(wParam))});
        return 0;
      case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Copied before drawItem runs, so the record shows the request as it came in.
        draws.push_back(*item);
        if (!drawItem) return FALSE;
        drawItem(*item);
        return TRUE;
      }
      case WM_MEASUREITEM:
        if (!measureHeight) return FALSE;
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = measureHeight;
        return TRUE;
      case WM_DELETEITEM:
        deletes.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        return TRUE;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running without a parent.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  HWND Make(LPCSTR className, LPCSTR text, DWORD style, RECT rect, UINT id) {
    return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                          nullptr);
  }
  CString Text(HWND window) const { return driver.WindowText(window); }
  // Keys and typing, with the characters they post delivered.
  void Type(HWND window, const char* text) {
    driver.TypeText(window, text);
    driver.Pump();
  }
  void Press(HWND window, UINT key) {
    driver.PressKey(window, key);
    driver.Pump();
  }

  // Members are destroyed in reverse order, so a derived fixture's control goes first, then the
  // parent, then the driver.
  UiTestDriver driver;
  CNotifyParent parent;
};
