// A help request for a context, as F1 sends it: WM_HELP with a HELPINFO
// naming the context, sent to the window that shows help.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/UiTypes.h"

inline void SendHelpRequest(CWnd* window, DWORD_PTR context) {
  if (window == nullptr) return;
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.dwContextId = context;
  window->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}
