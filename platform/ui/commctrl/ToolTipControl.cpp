// The tool-tip control: tools (rectangles or windows of their owners) whose
// text pops up after the pointer rests on them, fed by relayed mouse
// messages and timed on the layer's clock.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/commctrl/CommonControl.h"

namespace ui::commctrl {
namespace {

// Both timers run on the tip's own window, and WM_TIMER tells them apart by these ids.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kDefaultInitial = 500;
// Measure adds this on both sides and Paint starts the text this far in, so the two must keep
// using the same value.
constexpr int kPadding = 3;
constexpr int kBelowPointer = 20;
// The part of TOOLINFO every caller fills in (the reserved pointer came later).
constexpr UINT kMinToolInfoSize = offsetof(TOOLINFO, lpReserved);

// One registered tool, identified by the pair hwnd and id. Its text takes one of three forms that
// SetText keeps exclusive: asked from the owner (callback), a string-table entry (textId), or the
// literal in text.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{0, 0, 0, 0};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  UINT textId = 0;  // a string-table text when nonzero
  CString text;
  LPARAM lParam = 0;
};

// Relayed mouse moves drive the control. Relay finds the tool under the pointer, makes it current
// and starts the show timer; when that fires, Show obtains the text, places the window and starts
// the pop timer; Pop undoes both. The current tool is kept as an index into m_tools, so whatever
// reorders or shortens that vector has to keep m_current in step. Owners are called through
// SendMessage in the middle of Show and Pop, and may change the tools from there.
class ToolTip : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* info = reinterpret_cast<TOOLINFO*>(lParam);
    switch (message) {
      case TTM_ACTIVATE:
        m_active = wParam != 0;
        // Pop also stops a show timer that is still pending, so a tip that was about to appear
        // does not.
        if (!m_active) Pop();
        return true;
      case TTM_ADDTOOL:
        if (!Valid(info)) return *result = FALSE, true;
        // Adding a known pair overwrites the tool in place, which keeps pairs unique and leaves
        // the indexes of the other tools, and so m_current, unchanged.
        if (Tool* existing = Find(info->hwnd, info->uId)) {
          *existing = FromInfo(*info);
        } else {
          m_tools.push_back(FromInfo(*info));
        }
        *result = TRUE;
        return true;
      case TTM_DELTOOL:
        if (Valid(info)) Delete(info->hwnd, info->uId);
        return true;
      case TTM_NEWTOOLRECT:
        if (Tool* t = Valid(info) ? Find(info->hwnd, info->uId) : nullptr) t->rect = info->rect;
        return true;
      case TTM_GETTOOLINFO:
        if (const Tool* t = Valid(info) ? Find(info->hwnd, info->uId) : nullptr) {
          ToInfo(*t, info);
          *result = TRUE;
        }
        return true;
      case TTM_SETTOOLINFO:
        if (Tool* t = Valid(info) ? Find(info->hwnd, info->uId) : nullptr) *t = FromInfo(*info);
        return true;
      case TTM_UPDATETIPTEXT:
        if (Tool* t = Valid(info) ? Find(info->hwnd, info->uId) : nullptr) {
          SetText(*t, *info);
          // A visible tip is shown again so that it is measured for the new text; this also
          // restarts its pop timer.
          if (m_shown && Current() == t) Show();
        }
        return true;
      case TTM_GETTEXT:
        if (const Tool* t = Valid(info) ? Find(info->hwnd, info->uId) : nullptr) {
          // wParam is the buffer size in characters including the terminator; zero stands for 80.
          CopyText(TextOf(*t), info->lpszText, wParam ? static_cast<int>(wParam) : 80);
        }
        return true;
      case TTM_GETTOOLCOUNT: *result = static_cast<LRESULT>(m_tools.size()); return true;
      case TTM_GETCURRENTTOOL:
        if (const Tool* t = Current()) {
          // Without a usable structure the caller still learns from the result whether there is a
          // current tool.
          if (Valid(info)) ToInfo(*t, info);
          *result = TRUE;
        }
        return true;
      case TTM_HITTEST: {
        auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
        if (!hit) return true;
        POINT screen = hit->pt;
        // The point arrives in client coordinates of hit->hwnd, while HitTool compares in screen
        // coordinates.
        ClientToScreen(hit->hwnd, &screen);
        if (const int index = HitTool(screen); index >= 0) {
          hit->ti.cbSize = sizeof(TOOLINFO);
          ToInfo(m_tools[static_cast<size_t>(index)], &hit->ti);
          *result = TRUE;
        }
        return true;
      }
      // The cast to short keeps the sign: a low word of 0xFFFF becomes -1, which SetDelay takes as
      // a request for the standard delay.
      case TTM_SETDELAYTIME: SetDelay(static_cast<DWORD>(wParam), static_cast<short>(LOWORD(lParam))); return true;
      case TTM_GETDELAYTIME:
        *result = wParam == TTDT_RESHOW ? m_reshow : (wParam == TTDT_AUTOPOP ? m_autopop : m_initial);
        return true;
      case TTM_SETMAXTIPWIDTH:
        *result = m_maxWidth;
        m_maxWidth = static_cast<int>(lParam);
        return true;
      case TTM_GETMAXTIPWIDTH: *result = m_maxWidth; return true;
      case TTM_SETTIPBKCOLOR: m_back = static_cast<COLORREF>(wParam); Redraw(); return true;
      case TTM_SETTIPTEXTCOLOR: m_textColor = static_cast<COLORREF>(wParam); Redraw(); return true;
      case TTM_POP: Pop(); return true;
      case TTM_UPDATE:
        if (m_shown) Show();
        return true;
      case TTM_RELAYEVENT: Relay(reinterpret_cast<const MSG*>(lParam)); return true;
      case WM_TIMER:
        if (wParam == kShowTimer) {
          // A window timer keeps repeating until killed, so it is stopped here to fire once per
          // tool.
          KillTimer(Hwnd(), kShowTimer);
          Show();
        } else if (wParam == kPopTimer) {
          Pop();
        } else {
          return false;
        }
        return true;
      // Paint fills the whole client area, so erasing is reported as done to avoid painting the
      // background twice.
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      // With no tools left, Current returns null whatever m_current holds, so a later Pop notifies
      // nobody.
      case WM_DESTROY: m_tools.clear(); return false;
      default: return false;
    }
  }

 private:
  // The size is checked before any other field is read, because a smaller structure need not
  // contain them.
  static bool Valid(const TOOLINFO* info) { return info && info->cbSize >= kMinToolInfoSize; }

  // A string id travels as a pointer value that fits in 16 bits. Null and the callback marker are
  // ruled out first, so neither is taken for an id.
  static bool IsTextId(LPCSTR text) { return text && text != LPSTR_TEXTCALLBACK && IS_INTRESOURCE(text); }

  static void SetText(Tool& tool, const TOOLINFO& info) {
    tool.hinst = info.hinst;
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACK;
    tool.textId = IsTextId(info.lpszText) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)) : 0;
    // A null text is stored as an empty string, and Show treats an empty text as nothing to show.
    tool.text = (!tool.callback && !tool.textId && info.lpszText) ? CString(info.lpszText) : CString();
  }

  static Tool FromInfo(const TOOLINFO& info) {
    Tool tool;
    tool.flags = info.uFlags;
    tool.hwnd = info.hwnd;
    tool.id = info.uId;
    tool.rect = info.rect;
    tool.lParam = info.lParam;
    SetText(tool, info);
    return tool;
  }

  static void CopyText(const CString& text, LPSTR buffer, int size) {
    if (!buffer || buffer == LPSTR_TEXTCALLBACK || IS_INTRESOURCE(buffer) || size <= 0) return;
    // One place is kept for the terminator: a text of 100 characters going into a buffer of 80 is
    // cut to 79.
    const int n = std::min(text.GetLength(), size - 1);
    std::memcpy(buffer, static_cast<const char*>(text), static_cast<size_t>(n));
    buffer[n] = '\0';
  }

  static CString TextOf(const Tool& tool) {
    // For a callback tool this is normally the empty string; Show then asks the owner.
    if (!tool.textId) return tool.text;
    // The buffer starts zeroed, so a string that cannot be loaded gives an empty text.
    char buffer[1024] = {};
    LoadString(tool.hinst, tool.textId, buffer, sizeof buffer);
    return CString(buffer);
  }

  // Callback and string-id texts go back as the same markers they came in as. A literal is copied
  // into the buffer the caller supplied in lpszText, 80 characters at most with the terminator.
  // cbSize is left as it was.
  void ToInfo(const Tool& tool, TOOLINFO* info) const {
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->hinst = tool.hinst;
    info->lParam = tool.lParam;
    if (tool.callback) {
      info->lpszText = LPSTR_TEXTCALLBACK;
    } else if (tool.textId) {
      info->lpszText = const_cast<LPSTR>(MAKEINTRESOURCE(tool.textId));
    } else {
      CopyText(tool.text, info->lpszText, 80);
    }
  }

  // The pointer refers into m_tools and stops being valid once a tool is added or deleted.
  Tool* Find(HWND hwnd, UINT_PTR id) {
    for (Tool& t : m_tools) {
      if (t.hwnd == hwnd && t.id == id) return &t;
    }
    return nullptr;
  }

  Tool* Current() { return m_current >= 0 && m_current < static_cast<int>(m_tools.size()) ? &m_tools[static_cast<size_t>(m_current)] : nullptr; }

  void Delete(HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < m_tools.size(); ++i) {
      if (m_tools[i].hwnd != hwnd || m_tools[i].id != id) continue;
      // The tip is taken down while the tool is still in the list, since Pop reads its owner and
      // id for the notification.
      if (static_cast<int>(i) == m_current) Pop();
      m_tools.erase(m_tools.begin() + static_cast<long>(i));
      // Later tools move down one place: with m_current 3, deleting index 1 makes it 2, which is
      // the same tool.
      if (m_current > static_cast<int>(i)) --m_current;
      return;
    }
  }

  // A negative delay selects the standard value. TTDT_AUTOMATIC derives all three from one number:
  // 500 gives 500 to appear, 5000 to stay and 100 to reappear.
  void SetDelay(DWORD which, int delay) {
    const bool standard = delay < 0;
    switch (which) {
      case TTDT_AUTOMATIC: {
        const int d = standard ? kDefaultInitial : delay;
        m_initial = d;
        m_autopop = d * 10;
        m_reshow = d / 5;
        break;
      }
      case TTDT_INITIAL: m_initial = standard ? kDefaultInitial : delay; break;
      case TTDT_AUTOPOP: m_autopop = standard ? kDefaultInitial * 10 : delay; break;
      case TTDT_RESHOW: m_reshow = standard ? kDefaultInitial / 5 : delay; break;
      default: break;
    }
  }

  // The tool under a screen point: a window tool covers its window, any
  // other tool its rectangle in its window's client area.
  int HitTool(POINT screen) const {
    // The first match in the order of adding wins where tools overlap.
    for (size_t i = 0; i < m_tools.size(); ++i) {
      const Tool& t = m_tools[i];
      if (t.flags & TTF_IDISHWND) {
        // With TTF_IDISHWND the id is itself the window handle, and the stored rectangle is not
        // consulted.
        const auto window = reinterpret_cast<HWND>(t.id);
        RECT r{};
        if (IsWindow(window) && IsWindowVisible(window) && GetWindowRect(window, &r) && PtInRect(&r, screen)) {
          return static_cast<int>(i);
        }
        continue;
      }
      // ScreenToClient changes its argument, so each tool works on its own copy of the point.
      POINT p = screen;
      if (IsWindow(t.hwnd) && ScreenToClient(t.hwnd, &p) && PtInRect(&t.rect, p)) return static_cast<int>(i);
    }
    return -1;
  }

  // Takes a message its owner received. A leave or a button message ends the tip; a move onto a
  // different tool, or off all of them, ends the old tip and starts the wait for the new one.
  void Relay(const MSG* msg) {
    if (msg && msg->message == WM_MOUSELEAVE) {
      // The pointer left for no window of ours: the next tool starts afresh.
      Pop();
      m_current = -1;
      return;
    }
    if (!msg || msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST || !IsWindow(msg->hwnd)) return;
    // The halves are signed: a pointer left of or above the window, as during mouse capture, has
    // negative coordinates.
    POINT screen{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    // Wheel messages carry screen coordinates already, so they leave before the conversion and
    // neither move nor end the tip.
    if (msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL) return;
    ClientToScreen(msg->hwnd, &screen);
    // Recorded on moves within the same tool too, so that Show places the tip where the pointer
    // last was and not where it entered.
    m_point = screen;
    if (msg->message != WM_MOUSEMOVE) {
      // A press ends the tip; it comes back only on another tool.
      Pop();
      // Show tests this flag, which also stops TTM_UPDATE from bringing the tip back. It is
      // cleared below, once the hit tool differs from the current one.
      m_suppressed = true;
      return;
    }
    if (!m_active) return;
    const int hit = HitTool(screen);
    // Moving about inside one tool does not restart the delay.
    if (hit == m_current) return;
    // Must be read before Pop clears it, because it chooses between the two delays.
    const bool wasShown = m_shown;
    Pop();
    // Assigned after Pop, so that TTN_POP goes to the tool being left.
    m_current = hit;
    m_suppressed = false;
    // Going straight from one visible tip to the next waits the short m_reshow (100 by default)
    // instead of m_initial (500). The lower bound of 1 covers a delay of zero.
    if (hit >= 0) SetTimer(Hwnd(), kShowTimer, static_cast<UINT>(std::max(1, wasShown ? m_reshow : m_initial)), nullptr);
  }

  void Show() {
    Tool* tool = Current();
    if (!tool || !m_active || m_suppressed) return;
    const HWND self = Hwnd();
    // The owner may add or delete tools while handling the notifications below, which would leave
    // the pointer dangling; the copy stays usable.
    const Tool copy = *tool;
    CString text = TextOf(copy);
    if (copy.callback) {
      NMTTDISPINFOA info{};
      // The owner may write into szText, point lpszText at its own string, or put a string id
      // there with hinst. The three cases are sorted out after the call.
      info.lpszText = info.szText;
      info.hinst = copy.hinst;
      info.uFlags = copy.flags;
      info.lParam = copy.lParam;
      info.hdr.hwndFrom = self;
      info.hdr.idFrom = copy.id;
      info.hdr.code = TTN_NEEDTEXTA;
      SendMessage(copy.hwnd, WM_NOTIFY, copy.id, reinterpret_cast<LPARAM>(&info.hdr));
      // The handler may have destroyed the tip's window.
      if (!IsWindow(self)) return;
      info.szText[sizeof info.szText - 1] = '\0';
      if (IsTextId(info.lpszText)) {
        char buffer[1024] = {};
        LoadString(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer, sizeof buffer);
        text = buffer;
      } else if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK) {
        text = info.lpszText;
      }
      // The owner asks for its answer to be kept: the tool becomes a literal one and is not asked
      // again. It is looked up afresh because the handler may have changed the list.
      if (info.uFlags & TTF_DI_SETITEM) {
        if (Tool* again = Current()) {
          again->callback = false;
          again->text = text;
        }
      }
    }
    if (text.IsEmpty()) {
      // Also hides a tip that was visible with an earlier text.
      Pop();
      return;
    }
    // Paint reads the text back from the window, so it has to be set before the redraw.
    SetWindowText(self, text);
    const SIZE size = Measure(text);
    NMHDR header{};
    header.hwndFrom = self;
    header.idFrom = copy.id;
    header.code = TTN_SHOW;
    // A nonzero answer means the owner has positioned the window itself, so position and size are
    // then left alone.
    const bool placed = SendMessage(copy.hwnd, WM_NOTIFY, copy.id, reinterpret_cast<LPARAM>(&header)) != 0;
    if (!IsWindow(self)) return;
    const UINT keep = placed ? (SWP_NOMOVE | SWP_NOSIZE) : 0;
    SetWindowPos(self, HWND_TOPMOST, m_point.x, m_point.y + kBelowPointer, size.cx, size.cy,
                 keep | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_shown = true;
    Redraw();
    // Setting a running timer again restarts it. A delay of zero sets no timer, and the tip stays
    // until something else pops it.
    if (m_autopop > 0) SetTimer(self, kPopTimer, static_cast<UINT>(m_autopop), nullptr);
  }

  // Safe to repeat: the timers are stopped each time, but hiding and notifying happen just once
  // per shown tip, since m_shown is cleared before the owner is told.
  void Pop() {
    KillTimer(Hwnd(), kShowTimer);
    KillTimer(Hwnd(), kPopTimer);
    if (!m_shown) return;
    m_shown = false;
    ShowWindow(Hwnd(), SW_HIDE);
    if (const Tool* tool = Current()) {
      NMHDR header{};
      header.hwndFrom = Hwnd();
      header.idFrom = tool->id;
      header.code = TTN_POP;
      SendMessage(tool->hwnd, WM_NOTIFY, tool->id, reinterpret_cast<LPARAM>(&header));
    }
  }

  SIZE Measure(const CString& text) const {
    // A text of 60 by 13 gives a window of 66 by 19.
    const SIZE extent = TextExtent(text);
    return SIZE{extent.cx + 2 * kPadding, extent.cy + 2 * kPadding};
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    RECT client = Client();
    FillSolid(dc, client, m_back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : m_back);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_textColor == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : m_textColor);
    char text[1024] = {};
    GetWindowText(Hwnd(), text, sizeof text);
    TextOut(dc, kPadding, kPadding, text, static_cast<int>(std::strlen(text)));
    // The previous font goes back before EndPaint, so the device context is returned without the
    // control's font selected.
    if (old) SelectObject(dc, old);
    EndPaint(Hwnd(), &ps);
  }

  std::vector<Tool> m_tools;
  bool m_active = true;
  bool m_shown = false;
  bool m_suppressed = false;
  // Index into m_tools, or -1 when the pointer is over no tool.
  int m_current = -1;
  // The last relayed pointer position, in screen coordinates.
  POINT m_point{0, 0};
  int m_initial = kDefaultInitial;
  int m_autopop = kDefaultInitial * 10;
  int m_reshow = kDefaultInitial / 5;
  int m_maxWidth = -1;
  COLORREF m_back = CLR_DEFAULT;
  COLORREF m_textColor = CLR_DEFAULT;
};

}  // namespace

std::unique_ptr<Control> MakeToolTip(HWND window) { return std::make_unique<ToolTip>(window); }

}  // namespace ui::commctrl
