// The up-down control: two arrow buttons stepping a position through a
// range, asking the parent first, optionally showing it in a buddy window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/commctrl/CommonControl.h"

namespace ui::commctrl {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 500;  // ms before a held button repeats
constexpr UINT kRepeat = 100;

class UpDown : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_CREATE:
        if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(Hwnd(), GW_HWNDPREV));
        return false;
      case UDM_SETRANGE:
        m_upper = static_cast<short>(LOWORD(lParam));
        m_lower = static_cast<short>(HIWORD(lParam));
        m_pos = Clamp(m_pos);
        return true;
      case UDM_GETRANGE:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower)));
        return true;
      case UDM_SETRANGE32:
        m_lower = static_cast<int>(wParam);
        m_upper = static_cast<int>(lParam);
        m_pos = Clamp(m_pos);
        return true;
      case UDM_GETRANGE32:
        if (auto* lower = reinterpret_cast<int*>(wParam)) *lower = m_lower;
        if (auto* upper = reinterpret_cast<int*>(lParam)) *upper = m_upper;
        return true;
      case UDM_SETPOS: *result = static_cast<short>(SetPos(static_cast<short>(LOWORD(lParam)))); return true;
      case UDM_SETPOS32: *result = SetPos(static_cast<int>(lParam)); return true;
      case UDM_GETPOS: {
        const bool ok = ReadBuddy();
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_pos), ok ? 0 : 1));
        return true;
      }
      case UDM_GETPOS32: {
        const bool ok = ReadBuddy();
        if (auto* error = reinterpret_cast<BOOL*>(lParam)) *error = ok ? FALSE : TRUE;
        *result = m_pos;
        return true;
      }
      case UDM_SETBUDDY:
        *result = reinterpret_cast<LRESULT>(m_buddy);
        SetBuddy(reinterpret_cast<HWND>(wParam));
        return true;
      case UDM_GETBUDDY: *result = reinterpret_cast<LRESULT>(m_buddy); return true;
      case UDM_SETACCEL: {
        const auto* accels = reinterpret_cast<const UDACCEL*>(lParam);
        if (!accels || wParam == 0 || wParam > 64) {
          *result = FALSE;
          return true;
        }
        m_accels.assign(accels, accels + wParam);
        *result = TRUE;
        return true;
      }
      case UDM_GETACCEL: {
        auto* accels = reinterpret_cast<UDACCEL*>(lParam);
        const size_t n = std::min(static_cast<size_t>(wParam), m_accels.size());
        if (accels) std::copy_n(m_accels.begin(), n, accels);
        *result = static_cast<LRESULT>(m_accels.size());
        return true;
      }
      case UDM_SETBASE:
        if (wParam != 10 && wParam != 16) {
          *result = 0;
          return true;
        }
        *result = m_base;
        m_base = static_cast<int>(wParam);
        return true;
      case UDM_GETBASE: *result = m_base; return true;
      case WM_LBUTTONDOWN: Press(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return true;
      case WM_LBUTTONUP: Release(); return true;
      case WM_CAPTURECHANGED:
        if (m_pressed) Release();
        return true;
      case WM_TIMER:
        if (wParam != kRepeatTimer) return false;
        if (m_pressed) {
          SetTimer(Hwnd(), kRepeatTimer, kRepeat, nullptr);
          Step(m_pressed);
        }
        return true;
      case WM_KEYDOWN:
        if (!(Style() & UDS_ARROWKEYS)) return false;
        if (wParam == VK_UP || wParam == VK_RIGHT) Step(1);
        else if (wParam == VK_DOWN || wParam == VK_LEFT) Step(-1);
        else return false;
        return true;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      default: return false;
    }
  }

 private:
  bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }
  int Low() const { return std::min(m_lower, m_upper); }
  int High() const { return std::max(m_lower, m_upper); }
  int Clamp(int pos) const { return std::clamp(pos, Low(), High()); }

  int SetPos(int pos) {
    const int previous = m_pos;
    m_pos = Clamp(pos);
    WriteBuddy();
    return previous;
  }

  void SetBuddy(HWND buddy) {
    m_buddy = IsWindow(buddy) ? buddy : nullptr;
    if (!m_buddy || !(Style() & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
    // The buddy gives up the strip the control takes at its edge.
    RECT b{};
    GetWindowRect(m_buddy, &b);
    const HWND parent = GetParent(m_buddy);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    RECT own{};
    GetWindowRect(Hwnd(), &own);
    const int width = std::min(static_cast<int>(own.right - own.left), static_cast<int>(b.right - b.left));
    const int height = b.bottom - b.top;
    if (Style() & UDS_ALIGNRIGHT) {
      MoveWindow(m_buddy, b.left, b.top, b.right - b.left - width, height, TRUE);
      MoveWindow(Hwnd(), b.right - width, b.top, width, height, TRUE);
    } else {
      MoveWindow(m_buddy, b.left + width, b.top, b.right - b.left - width, height, TRUE);
      MoveWindow(Hwnd(), b.left, b.top, width, height, TRUE);
    }
  }

  std::string Format(int value) const {
    char buffer[32];
    if (m_base == 16) {
      std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
      return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%d", value);
    if (Style() & UDS_NOTHOUSANDS) return buffer;
    const char* digits = buffer[0] == '-' ? buffer + 1 : buffer;
    const size_t count = std::strlen(digits);
    std::string grouped = buffer[0] == '-' ? "-" : "";
    for (size_t i = 0; i < count; ++i) {
      if (i > 0 && (count - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    return grouped;
  }

  void WriteBuddy() const {
    if ((Style() & UDS_SETBUDDYINT) && IsWindow(m_buddy)) SetWindowText(m_buddy, Format(m_pos).c_str());
  }

  // With a buddy integer, the buddy's text is the position; false when it
  // does not read as a number.
  bool ReadBuddy() {
    if (!(Style() & UDS_SETBUDDYINT) || !IsWindow(m_buddy)) return true;
    char text[64] = {};
    GetWindowText(m_buddy, text, sizeof text);
    std::string digits;
    for (const char* p = text; *p; ++p) {
      if (*p != ',' && *p != ' ') digits += *p;
    }
    if (digits.empty() || digits.size() > 20) return false;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, m_base == 16 ? 16 : 10);
    if (!end || *end != '\0' || value < Low() || value > High()) return false;
    m_pos = static_cast<int>(value);
    return true;
  }

  int Increment() const {
    const std::uint64_t held = (AfxGetClock().Milliseconds() - m_pressTime) / 1000;
    int increment = 1;
    for (const UDACCEL& a : m_accels) {
      if (held >= a.nSec) increment = static_cast<int>(a.nInc);
    }
    return increment;
  }

  // direction +1 goes toward the upper end of the range.
  void Step(int direction) {
    ReadBuddy();
    const int delta = Increment() * direction * (m_upper >= m_lower ? 1 : -1);
    NMUPDOWN info{};
    info.iPos = m_pos;
    info.iDelta = delta;
    const HWND self = Hwnd();
    if (Notify(info.hdr, UDN_DELTAPOS) != 0 || !IsWindow(self)) return;
    long long next = static_cast<long long>(m_pos) + info.iDelta;
    if (next > High()) next = (Style() & UDS_WRAP) ? Low() : High();
    if (next < Low()) next = (Style() & UDS_WRAP) ? High() : Low();
    if (next == m_pos) return;
    m_pos = static_cast<int>(next);
    WriteBuddy();
    Redraw();
    if (HWND parent = Parent()) {
      SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                  MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(m_pos)),
                  reinterpret_cast<LPARAM>(self));
    }
  }

  RECT Half(bool up) const {
    const RECT c = Client();
    if (Horizontal()) {
      const LONG middle = c.right / 2;
      return up ? RECT{middle, 0, c.right, c.bottom} : RECT{0, 0, middle, c.bottom};
    }
    const LONG middle = c.bottom / 2;
    return up ? RECT{0, 0, c.right, middle} : RECT{0, middle, c.right, c.bottom};
  }

  void Press(int x, int y) {
    const RECT up = Half(true);
    m_pressed = PtInRect(&up, POINT{x, y}) ? 1 : -1;
    m_pressTime = AfxGetClock().Milliseconds();
    SetCapture(Hwnd());
    SetTimer(Hwnd(), kRepeatTimer, kFirstRepeat, nullptr);
    Redraw();
    Step(m_pressed);
  }

  void Release() {
    if (!m_pressed) return;
    m_pressed = 0;
    KillTimer(Hwnd(), kRepeatTimer);
    if (GetCapture() == Hwnd()) ReleaseCapture();
    Redraw();
    if (HWND parent = Parent()) {
      SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                  MAKEWPARAM(static_cast<WORD>(SB_ENDSCROLL), static_cast<WORD>(m_pos)),
                  reinterpret_cast<LPARAM>(Hwnd()));
    }
  }

  void DrawArrow(HDC dc, const RECT& r, bool up) const {
    const COLORREF color = GetSysColor(IsWindowEnabled(Hwnd()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 3; ++i) {
      if (Horizontal()) {
        const int x = up ? cx - 1 + i : cx + 1 - i;
        FillSolid(dc, RECT{x, cy - i, x + 1, cy + i + 1}, color);
      } else {
        const int y = up ? cy - 1 + i : cy + 1 - i;
        FillSolid(dc, RECT{cx - i, y, cx + i + 1, y + 1}, color);
      }
    }
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    for (const bool up : {true, false}) {
      const RECT r = Half(up);
      FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
      DrawEdge3d(dc, r, m_pressed != (up ? 1 : -1));
      DrawArrow(dc, r, up);
    }
    EndPaint(Hwnd(), &ps);
  }

  int m_lower = 100;  // the documented default range runs from 100 down to 0
  int m_upper = 0;
  int m_pos = 0;
  int m_base = 10;
  HWND m_buddy = nullptr;
  std::vector<UDACCEL> m_accels{{0, 1}, {2, 5}, {5, 20}};
  int m_pressed = 0;  // +1 up, -1 down
  std::uint64_t m_pressTime = 0;
};

}  // namespace

std::unique_ptr<Control> MakeUpDown(HWND window) { return std::make_unique<UpDown>(window); }

}  // namespace ui::commctrl
