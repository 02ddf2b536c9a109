// CToolTipCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CToolTipCtrl.h"

// Attaches tip texts to windows, or to areas within them, through one tooltip window. A tool is
// identified by a window and a toolId, which FillInToolInfo turns into the TOOLINFO that the
// control compares. The same pair must therefore be given when adding, changing and deleting a
// tool. Once tools are added, mouse messages have to reach the control for tips to appear.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CCommonCtrl)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // This path calls CreateEx itself, because a tip is a popup without a rectangle or child id, so
  // it can't leave this step to CreateControl.
  InitCommonControls();
  return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

// Builds a tool's identity in one of two forms. AddTool(button, text) has toolId 0: the whole
// button is the tool, named by its own handle and owned by its parent. AddTool(view, text, &rect,
// 7) makes area 7 of view, owned by view itself. Earlier contents of info are wiped, so other
// fields must be set after this call.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR toolId) {
  info = TOOLINFO{};
  info.cbSize = sizeof(TOOLINFO);
  const HWND hwnd = window ? window->m_hWnd : nullptr;
  if (toolId == 0) {
    info.hwnd = ::GetParent(hwnd);
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
  } else {
    info.hwnd = hwnd;
    info.uId = toolId;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT toolRect, UINT_PTR toolId) {
  if (!window) return FALSE;
  TOOLINFO info;
  FillInToolInfo(info, window, toolId);
  // The rectangle bounds a tool with a nonzero toolId; a tool that is a whole window is bounded by
  // that window.
  if (toolRect) info.rect = *toolRect;
  info.lpszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* window, UINT textId, LPCRECT toolRect, UINT_PTR toolId) {
  // The id travels as the pointer's value, so the overload it goes to must pass text on without
  // reading it.
  return AddTool(window, MAKEINTRESOURCE(textId), toolRect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId) {
  TOOLINFO info;
  FillInToolInfo(info, window, toolId);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR toolId, LPCRECT rect) {
  if (!rect) return;
  TOOLINFO info;
  FillInToolInfo(info, window, toolId);
  info.rect = *rect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId) {
  TOOLINFO info;
  FillInToolInfo(info, window, toolId);
  info.lpszText = const_cast<LPSTR>(text);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* window, UINT_PTR toolId) {
  UpdateTipText(MAKEINTRESOURCE(textId), window, toolId);
}

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR toolId) const {
  // Zeroed so that a tool the control doesn't know gives an empty text; at most 1023 characters
  // fit.
  char buffer[1024] = {};
  TOOLINFO info;
  FillInToolInfo(info, window, toolId);
  info.lpszText = buffer;
  SendMessage(TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&info));
  text = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO* info, CWnd* window, UINT_PTR toolId) const {
  if (!info) return FALSE;
  // Saves the caller's text buffer, which FillInToolInfo would otherwise clear along with the
  // rest.
  LPSTR buffer = info->lpszText;
  FillInToolInfo(*info, window, toolId);
  info->lpszText = buffer;
  return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

void CToolTipCtrl::SetToolInfo(TOOLINFO* info) { SendMessage(TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(info)); }

BOOL CToolTipCtrl::HitTest(CWnd* window, CPoint point, TOOLINFO* info) const {
  if (!window || !info) return FALSE;
  TTHITTESTINFO hit{};
  hit.hwnd = window->m_hWnd;
  hit.pt = point;
  hit.ti.cbSize = sizeof(TOOLINFO);
  // Lends the caller's text pointer to the query, so info->lpszText must be set, to a buffer or to
  // null, before the call.
  hit.ti.lpszText = info->lpszText;
  // With no tool under the point, info is left as it was.
  if (!SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) return FALSE;
  *info = hit.ti;
  return TRUE;
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
// AddTool does not set TTF_SUBCLASS, so the control doesn't see the tools' mouse messages by
// itself; the owner passes them on here.
void CToolTipCtrl::RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
// TTDT_AUTOMATIC derives the initial, reshow and display times from this one value.
void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay)); }
void CToolTipCtrl::SetDelayTime(DWORD which, int time) {
  SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(time), 0));
}
int CToolTipCtrl::GetDelayTime(DWORD which) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, which)); }
int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
void CToolTipCtrl::SetTipBkColor(COLORREF color) { SendMessage(TTM_SETTIPBKCOLOR, color); }
void CToolTipCtrl::SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }
