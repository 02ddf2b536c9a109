// A parent window that records what a rich-edit child tells it, for the rich-edit control's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/richedit/CRichEditCtrl.h"

// Supplies a parent window that stores every notice it handles from its rich-edit child, and a
// fixture that builds the pair. A test sets the reply fields, acts on the edit, and then reads the
// log for the order and the vectors for the details. Notices arrive by two routes, WM_NOTIFY and
// WM_COMMAND, and share one log so that their order can be compared.
constexpr UINT kEditId = 1172;

class RichEditParent : public CWnd {
 public:
  std::vector<std::string> log;
  std::vector<ENPROTECTED> protectedRequests;
  std::vector<SELCHANGE> selChanges;
  std::vector<REQRESIZE> resizeRequests;
  LRESULT protectedReply = 0;
  LRESULT filterReply = 0;
  std::function<void()> onProtected;

  BOOL Make() {
    return CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  }

  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
      case EN_PROTECTED:
        // The record is copied because the pointer is good only during the call.
        protectedRequests.push_back(*reinterpret_cast<const ENPROTECTED*>(lParam));
        log.push_back("protected");
        // Called after the request is stored and before the reply is read, so a callback can still
        // change the reply.
        if (onProtected) onProtected();
        *result = protectedReply;
        return TRUE;
      case EN_SELCHANGE:
        selChanges.push_back(*reinterpret_cast<const SELCHANGE*>(lParam));
        log.push_back("selchange");
        return TRUE;
      case EN_REQUESTRESIZE:
        resizeRequests.push_back(*reinterpret_cast<const REQRESIZE*>(lParam));
        log.push_back("resize");
        return TRUE;
      case EN_MSGFILTER:
        log.push_back("filter " + std::to_string(reinterpret_cast<const MSGFILTER*>(lParam)->msg));
        *result = filterReply;
        return TRUE;
      default: return FALSE;
    }
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CONTEXTMENU) {
      log.push_back(reinterpret_cast<HWND>(wParam) == GetDlgItem(kEditId)->m_hWnd ? "context from edit" : "context");
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (LOWORD(wParam) != kEditId) return FALSE;
    // Change and limit notices come as WM_COMMAND with the code in the high word, not through
    // OnNotify.
    if (HIWORD(wParam) == EN_CHANGE) log.push_back("change");
    if (HIWORD(wParam) == EN_MAXTEXT) log.push_back("maxtext");
    return TRUE;
  }
};

// A parent with a multi-line rich-edit child, 200 by 100 pixels.
class RichEditFixture {
 public:
  explicit RichEditFixture(DWORD style = ES_MULTILINE) {
    // The parent window has to exist before the child is created in it.
    parent.Make();
    const RECT rect{10, 10, 210, 110};
    edit.Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, kEditId);
  }

  // Members are destroyed in reverse order: the edit goes first, then its parent, and the driver
  // last.
  UiTestDriver driver;
  RichEditParent parent;
  CRichEditCtrl edit;
};

inline CHARFORMAT MakeCharFormat(DWORD mask, DWORD effects) {
  CHARFORMAT cf{};
  // The control refuses a record whose size it does not know, so raw messages depend on this.
  cf.cbSize = sizeof(cf);
  cf.dwMask = mask;
  cf.dwEffects = effects;
  return cf;
}
