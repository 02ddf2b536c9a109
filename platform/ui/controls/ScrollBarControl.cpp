// Scroll bar controls: range, page and position, and the requests their parent gets from mouse and keys.
#include "platform/ui/controls/ScrollBarControl.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"

// Runs a scroll bar that is a window of its own. Scroll messages read and write one ScrollModel,
// and both painting and hit testing work out the bar's geometry afresh from that model and the
// client area. Mouse and keys do not move the position here: they become WM_VSCROLL or WM_HSCROLL
// requests, and the parent has to set the new position itself. A press lasts from button down
// until button up or loss of capture, with m_pressed holding the part in between.
CScrollBarControl::CScrollBarControl(HWND window) : CControlState(window) {}

bool CScrollBarControl::Vertical() const { return (Style() & SBS_VERT) != 0; }

// A vertical bar 16 wide and 200 high with range 0 to 100 and page 10 has arrows of 16, a track of
// 168 and a thumb of 168 * 10 / 101 = 16. Position 91, the limit, puts the thumb at 16 + 152 =
// 168, right against the lower arrow. The sums use 64 bits because a range can span more than an
// int holds.
CScrollBarControl::Layout CScrollBarControl::Measure() const {
  const RECT rc = Client();
  Layout l;
  const int width = Vertical() ? rc.right : rc.bottom;
  l.length = Vertical() ? rc.bottom : rc.right;
  // On a bar shorter than two squares the arrows split the length and leave no track.
  l.arrow = std::min(width, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  const long long span = static_cast<long long>(m_model.max) - m_model.min + 1;
  // The thumb length stays zero here, which HitTest and Paint take to mean that there is no thumb.
  if (track <= 0 || span <= 0 || m_model.Unneeded()) return l;
  // The thumb is as long as the page is part of the range, but never
  // shorter than a square.
  long long thumb = m_model.page ? track * static_cast<long long>(m_model.page) / span : width;
  // The lower bound is cut to the track because std::clamp needs its bounds in order.
  thumb = std::clamp<long long>(thumb, std::min(width, track), track);
  const long long travel = track - thumb;
  const long long steps = static_cast<long long>(m_model.Limit()) - m_model.min;
  l.thumbLength = static_cast<int>(thumb);
  l.thumbStart = l.arrow + static_cast<int>(steps > 0 ? travel * (m_model.pos - m_model.min) / steps : 0);
  return l;
}

int CScrollBarControl::Along(POINT point) const { return Vertical() ? point.y : point.x; }

CScrollBarControl::Part CScrollBarControl::HitTest(POINT point) const {
  const Layout l = Measure();
  const int at = Along(point);
  if (at < 0 || at >= l.length) return Part::None;
  if (at < l.arrow) return Part::LineUp;
  if (at >= l.length - l.arrow) return Part::LineDown;
  // Without a thumb there is nothing to page around, so the whole track is dead.
  if (l.thumbLength == 0) return Part::None;
  if (at < l.thumbStart) return Part::PageUp;
  if (at >= l.thumbStart + l.thumbLength) return Part::PageDown;
  return Part::Thumb;
}

// Inverse of the thumb placement in Measure. Adding half the travel rounds to the nearest
// position: with travel 152 and 91 steps, an offset of 76 gives (6916 + 76) / 152 = 46 above the
// minimum, where plain division gives 45.
int CScrollBarControl::PosFromThumb(int thumbStart) const {
  const Layout l = Measure();
  const long long travel = l.length - 2 * l.arrow - l.thumbLength;
  const long long steps = static_cast<long long>(m_model.Limit()) - m_model.min;
  // A thumb that fills the track cannot move, and the division below would be by zero.
  if (travel <= 0) return m_model.min;
  const long long offset = std::clamp<long long>(thumbStart - l.arrow, 0, travel);
  return static_cast<int>(m_model.min + (offset * steps + travel / 2) / travel);
}

// SendMessage returns only once the parent has handled the request, and the parent may destroy
// this window meanwhile. Callers therefore check Alive() before sending a second one.
void CScrollBarControl::Request(UINT code, int pos) {
  const HWND parent = Parent();
  if (!parent) return;
  // The position travels in 16 bits; SIF_TRACKPOS has the full value.
  SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
              reinterpret_cast<LPARAM>(m_hwnd));
}

// Both arrow key pairs work whatever the bar's direction. Other keys return early, so SB_ENDSCROLL
// follows only a real request.
void CScrollBarControl::OnKey(UINT key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT: Request(SB_LINEUP); break;
    case VK_DOWN:
    case VK_RIGHT: Request(SB_LINEDOWN); break;
    case VK_PRIOR: Request(SB_PAGEUP); break;
    case VK_NEXT: Request(SB_PAGEDOWN); break;
    case VK_HOME: Request(SB_TOP); break;
    case VK_END: Request(SB_BOTTOM); break;
    default: return;
  }
  if (Alive()) Request(SB_ENDSCROLL);
}

void CScrollBarControl::Paint(HDC dc) {
  const RECT rc = Client();
  CDC* cdc = CDC::FromHandle(dc);
  FillRect(dc, &rc, ColorBrush(WM_CTLCOLORSCROLLBAR, dc, COLOR_SCROLLBAR));
  const Layout l = Measure();
  auto box = [&](int start, int length, bool pressed) {
    if (length <= 0) return;
    RECT r = Vertical() ? RECT{0, start, rc.right, start + length} : RECT{start, 0, start + length, rc.bottom};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    cdc->Draw3dRect(&r, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                    GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
  };
  box(0, l.arrow, m_pressed == Part::LineUp);
  box(l.length - l.arrow, l.arrow, m_pressed == Part::LineDown);
  // The thumb is placed from the model's pos, not trackPos, so during a drag it moves only when
  // the parent sets a new position.
  if (Enabled() && m_model.disabledArrows != ESB_DISABLE_BOTH) box(l.thumbStart, l.thumbLength, false);
}

LRESULT CScrollBarControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!info) return m_model.pos;
      const int pos = m_model.Apply(*info);
      // Whether the bar is needed depends only on range and page, so a change of position alone
      // leaves the arrows as they are.
      if ((info->fMask & (SIF_RANGE | SIF_PAGE)) && (info->fMask & SIF_DISABLENOSCROLL)) {
        m_model.disabledArrows = m_model.Unneeded() ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH;
      }
      if (wParam) Redraw();
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      m_model.Fill(*info);
      return TRUE;
    }
    case SBM_SETPOS: {
      // Apply returns the new, clamped position, but the answer here is the old one, so it is
      // saved first.
      const int previous = m_model.pos;
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      m_model.Apply(info);
      if (lParam) Redraw();
      return previous;
    }
    case SBM_GETPOS: return m_model.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int previous = m_model.pos;
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      m_model.Apply(info);
      if (message == SBM_SETRANGEREDRAW) Redraw();
      return previous;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = m_model.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = m_model.max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      const UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      if (arrows == m_model.disabledArrows) return FALSE;
      m_model.disabledArrows = arrows;
      Redraw();
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      m_pressed = HitTest(p);
      // With m_pressed cleared, the moves and the release that follow ignore this press.
      if (m_pressed == Part::None || m_model.disabledArrows == ESB_DISABLE_BOTH) {
        m_pressed = Part::None;
        return 0;
      }
      // Capture brings the release here even if the mouse has left the bar by then.
      SetCapture(m_hwnd);
      if (Style() & WS_TABSTOP) SetFocus(m_hwnd);
      Redraw();
      switch (m_pressed) {
        case Part::LineUp:
          if (!(m_model.disabledArrows & ESB_DISABLE_LTUP)) Request(SB_LINEUP);
          break;
        case Part::LineDown:
          if (!(m_model.disabledArrows & ESB_DISABLE_RTDN)) Request(SB_LINEDOWN);
          break;
        case Part::PageUp: Request(SB_PAGEUP); break;
        case Part::PageDown: Request(SB_PAGEDOWN); break;
        case Part::Thumb:
          // Remembers where the thumb was gripped so that it does not jump: pressed at 65 with the
          // thumb at 60, the offset is 5, and a move to 75 asks for a thumb start of 70. Starting
          // trackPos at pos makes a click without movement report the current position.
          m_dragOffset = Along(p) - Measure().thumbStart;
          m_model.trackPos = m_model.pos;
          break;
        case Part::None: break;
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_pressed == Part::Thumb && GetCapture() == m_hwnd) {
        // The casts to short keep the sign: during capture the mouse can be left of or above the
        // bar, and -5 arrives as 65531.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int pos = PosFromThumb(Along(p) - m_dragOffset);
        // Several pixels can map to one position, so the parent hears only of real changes.
        if (pos != m_model.trackPos) {
          m_model.trackPos = pos;
          Request(SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      // The part is copied because ReleaseCapture sends WM_CAPTURECHANGED, which resets m_pressed.
      const Part pressed = m_pressed;
      m_pressed = Part::None;
      if (pressed == Part::None) return 0;
      if (GetCapture() == m_hwnd) ReleaseCapture();
      Redraw();
      if (pressed == Part::Thumb) Request(SB_THUMBPOSITION, m_model.trackPos);
      if (Alive()) Request(SB_ENDSCROLL);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing capture abandons a drag: trackPos is not reported, and a later button up finds no
      // pressed part.
      m_pressed = Part::None;
      return 0;
    case WM_KEYDOWN:
      OnKey(static_cast<UINT>(wParam));
      return 0;
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
