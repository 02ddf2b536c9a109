// Registration of the common control classes and the procedure that routes
// their windows' messages to each window's control state.
#include "platform/ui/commctrl/CommonControl.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/commctrl/CommCtrl.h"

namespace {

using Maker = std::unique_ptr<ui::commctrl::Control> (*)(HWND);

// Binds the common control classes to one shared window procedure and gives each window its own
// control state. InitCommonControls registers the classes listed in a table. From then on
// AfxCommonControlProc takes their messages, finds the window's state in a map keyed by handle,
// and lets that state's Handle decide whether DefWindowProc still runs. A state is made from the
// window's class name when first needed and erased on WM_NCDESTROY. The Control helpers further
// down notify the parent and measure text for the derived controls.
struct ClassInfo {
  const char* name;
  Maker make;
  UINT style;
  int background;  // system colour index
};

const ClassInfo kClasses[] = {
    {PROGRESS_CLASS, &ui::commctrl::MakeProgress, CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE},
    {TRACKBAR_CLASS, &ui::commctrl::MakeTrackBar, CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE},
    {UPDOWN_CLASS, &ui::commctrl::MakeUpDown, CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE},
    {TOOLTIPS_CLASS, &ui::commctrl::MakeToolTip, CS_HREDRAW | CS_VREDRAW, COLOR_INFOBK},
    {WC_TREEVIEW, &ui::commctrl::MakeTreeView, CS_DBLCLKS, COLOR_WINDOW},
    {WC_LISTVIEW, &ui::commctrl::MakeListView, CS_DBLCLKS, COLOR_WINDOW},
    {WC_TABCONTROL, &ui::commctrl::MakeTabControl, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE},
    {DATETIMEPICK_CLASS, &ui::commctrl::MakeDateTimePicker, CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW},
};

// Ignores case because window class names are case-insensitive. The casts to unsigned char are
// needed since std::toupper is undefined for the negative values a plain char may hold.
bool SameName(const std::string& a, const char* b) {
  const size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Shared ownership keeps a control alive while one of its messages runs,
// even when a notification handler destroys its window meanwhile.
std::map<HWND, std::shared_ptr<ui::commctrl::Control>>& States() {
  static std::map<HWND, std::shared_ptr<ui::commctrl::Control>> states;
  return states;
}

// Gives null for a window without a record or with a class outside kClasses; AfxCommonControlProc
// then falls back to DefWindowProc.
std::shared_ptr<ui::commctrl::Control> StateOf(HWND window) {
  auto& states = States();
  if (auto it = states.find(window); it != states.end()) return it->second;
  const ui::WndRecord* r = ui::Find(window);
  if (!r) return nullptr;
  const ClassInfo* info = nullptr;
  for (const ClassInfo& c : kClasses) {
    if (SameName(r->windowClass.name, c.name)) info = &c;
  }
  if (!info) return nullptr;
  // Handles are never handed out twice, so states of windows destroyed
  // without their last message can go whenever a new one comes.
  for (auto it = states.begin(); it != states.end();) it = IsWindow(it->first) ? std::next(it) : states.erase(it);
  std::shared_ptr<ui::commctrl::Control> state = info->make(window);
  states[window] = state;
  return state;
}

}  // namespace

void InitCommonControls() {
  for (const ClassInfo& c : kClasses) {
    // A class background may be a system colour index plus one instead of a brush; the one keeps
    // index 0 from reading as a null brush.
    WNDCLASS wc{c.style, &AfxCommonControlProc, 0, 0, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
                reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(c.background + 1)), nullptr, c.name};
    WNDCLASS existing{};
    // Skipping names already registered lets this run again, as it does on each successful
    // InitCommonControlsEx call.
    if (!GetClassInfo(nullptr, c.name, &existing)) RegisterClass(&wc);
  }
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  InitCommonControls();
  return TRUE;
}

LRESULT AfxCommonControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCDESTROY only looks the state up: StateOf could make a fresh one for a window that is
  // already ending. The local pointer also keeps the object past the erase below.
  std::shared_ptr<ui::commctrl::Control> state =
      message == WM_NCDESTROY ? (States().count(window) ? States()[window] : nullptr) : StateOf(window);
  LRESULT result = 0;
  if (state && message == WM_SETFONT) {
    state->SetFont(reinterpret_cast<HFONT>(wParam));
    if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
    return 0;
  }
  if (state && message == WM_GETFONT) return reinterpret_cast<LRESULT>(state->Font());
  bool handled = state && state->Handle(message, wParam, lParam, &result);
  if (message == WM_NCDESTROY) States().erase(window);
  return handled ? result : DefWindowProc(window, message, wParam, lParam);
}

namespace ui::commctrl {

DWORD Control::Style() const { return static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE)); }
HWND Control::Parent() const { return GetParent(m_hwnd); }
UINT Control::Id() const { return static_cast<UINT>(GetDlgCtrlID(m_hwnd)); }

LRESULT Control::Notify(NMHDR& header, UINT code, HWND target) const {
  header.hwndFrom = m_hwnd;
  header.idFrom = Id();
  header.code = code;
  const HWND to = target ? target : Parent();
  // SendMessage returns after the handler has run, so callers can pass a header on their stack and
  // read the handler's answers from it. With neither target nor parent the result is 0.
  return to ? SendMessage(to, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

void Control::Redraw() const { InvalidateRect(m_hwnd, nullptr, TRUE); }

RECT Control::Client() const {
  RECT rect{0, 0, 0, 0};
  GetClientRect(m_hwnd, &rect);
  return rect;
}

SIZE Control::TextExtent(const CString& text) const {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = m_font ? SelectObject(dc.GetSafeHdc(), m_font) : nullptr;
  const CSize extent = dc.GetTextExtent(text);
  if (old) SelectObject(dc.GetSafeHdc(), old);
  return SIZE{extent.cx, extent.cy};
}

int Control::FontHeight() const {
  // The starting height of -1 matters as well as the font comparison: a control with no font has
  // null on both sides and would otherwise pass as measured.
  if (m_fontHeight < 0 || m_measuredFont != m_font) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = m_font ? SelectObject(dc.GetSafeHdc(), m_font) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (old) SelectObject(dc.GetSafeHdc(), old);
    m_fontHeight = tm.tmHeight;
    m_measuredFont = m_font;
  }
  return m_fontHeight;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Draws one pixel inside rect, whose right and bottom are exclusive. The dark sides come last and
// so own the top-right and bottom-left corners. Sunken is the same drawing with the colours
// swapped.
void DrawEdge3d(HDC dc, const RECT& rect, bool raised) {
  const COLORREF light = GetSysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  const COLORREF dark = GetSysColor(raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  FillSolid(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, light);
  FillSolid(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, light);
  FillSolid(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, dark);
  FillSolid(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, dark);
}

}  // namespace ui::commctrl
