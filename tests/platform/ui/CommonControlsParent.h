// A parent window for the common-control tests that records what its
// controls tell it and answers notifications as a test asks.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/commctrl/CommCtrl.h"

struct ScrollRecord {
  UINT message;
  UINT code;
  UINT pos;
  HWND from;
  bool operator==(const ScrollRecord& other) const {
    return message == other.message && code == other.code && pos == other.pos && from == other.from;
  }
};

class RecordingParent : public CWnd {
 public:
  std::vector<UINT> codes;            // WM_NOTIFY codes in order
  std::vector<ScrollRecord> scrolls;  // WM_HSCROLL and WM_VSCROLL
  // Called for every notification; its result is the message's.
  std::function<LRESULT(NMHDR*)> onNotify;
  // Relayed to every input message that passes through PreTranslateMessage.
  std::function<void(MSG*)> onPreTranslate;

  BOOL CreateTop(int width = 300, int height = 200) {
    return CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
  }

  size_t Count(UINT code) const {
    size_t n = 0;
    for (UINT c : codes) n += c == code ? 1 : 0;
    return n;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      codes.push_back(header->code);
      return onNotify ? onNotify(header) : 0;
    }
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
      scrolls.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    if (onPreTranslate) onPreTranslate(msg);
    return FALSE;
  }
};
