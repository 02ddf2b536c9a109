// The track bar: a thumb on a channel over a range, moved by mouse and keys,
// reporting each move to its parent as a scroll message.
#include <algorithm>
#include <set>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/commctrl/CommonControl.h"

namespace ui::commctrl {
namespace {

constexpr int kMargin = 8;      // channel end to client edge
constexpr int kThumbHalf = 5;   // half the thumb's width along the channel
// Used both to draw the ticks and to keep the thumb clear of them.
constexpr int kTickLength = 3;

// Positions and pixels are linked by Coordinate and its inverse PosAt, on which drawing, hit tests
// and dragging all rest. Mouse and keys change m_pos through SetPos and then tell the parent
// through Scroll; the TBM_ messages change it without telling the parent. A series of moves is
// closed by TB_ENDTRACK, sent when the button or key is released, and the three flags at the end
// remember which kind of series is open.
class TrackBar : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case TBM_GETPOS: *result = m_pos; return true;
      case TBM_GETRANGEMIN: *result = m_min; return true;
      case TBM_GETRANGEMAX: *result = m_max; return true;
      case TBM_SETPOS: SetPos(static_cast<int>(lParam), wParam != 0); return true;
      case TBM_SETRANGE:
        // Both ends share one 32-bit value, so each is a signed 16-bit number; the cast lets a
        // range such as -50 to 50 through.
        SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), wParam != 0);
        return true;
      case TBM_SETRANGEMIN: SetRange(static_cast<int>(lParam), m_max, wParam != 0); return true;
      case TBM_SETRANGEMAX: SetRange(m_min, static_cast<int>(lParam), wParam != 0); return true;
      case TBM_SETTIC:
        // The ends of the range are refused because Paint adds ticks there itself.
        if (static_cast<int>(lParam) <= m_min || static_cast<int>(lParam) >= m_max) {
          *result = FALSE;
          return true;
        }
        m_tics.insert(static_cast<int>(lParam));
        Redraw();
        *result = TRUE;
        return true;
      case TBM_GETTIC: {
        // The set is ordered, so index 0 is the lowest tick whatever the order of setting. Ticks
        // from TBS_AUTOTICKS are not in this set; past the end the answer is -1.
        const auto index = static_cast<size_t>(wParam);
        *result = index < m_tics.size() ? *std::next(m_tics.begin(), static_cast<long>(index)) : -1;
        return true;
      }
      case TBM_CLEARTICS:
        m_tics.clear();
        if (wParam) Redraw();
        return true;
      // The 2 stands for the ends. With range 0 to 100, automatic ticks and frequency 10, AllTics
      // gives 10 to 90, nine ticks, and the result is 11.
      case TBM_GETNUMTICS:
        *result = (Style() & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(AllTics().size()) + 2;
        return true;
      case TBM_SETTICFREQ:
        // At least 1, or the loop in AllTics would not advance.
        m_ticFrequency = std::max(1, static_cast<int>(wParam));
        Redraw();
        return true;
      // The old size is read before the new one is stored, and it is the effective size, even if
      // that was derived from the range.
      case TBM_SETPAGESIZE: *result = PageSize(); m_pageSize = static_cast<int>(lParam); return true;
      case TBM_GETPAGESIZE: *result = PageSize(); return true;
      case TBM_SETLINESIZE: *result = m_lineSize; m_lineSize = static_cast<int>(lParam); return true;
      case TBM_GETLINESIZE: *result = m_lineSize; return true;
      case TBM_SETSEL:
        m_selStart = static_cast<short>(LOWORD(lParam));
        m_selEnd = static_cast<short>(HIWORD(lParam));
        if (wParam) Redraw();
        return true;
      case TBM_SETSELSTART: m_selStart = static_cast<int>(lParam); if (wParam) Redraw(); return true;
      case TBM_SETSELEND: m_selEnd = static_cast<int>(lParam); if (wParam) Redraw(); return true;
      case TBM_GETSELSTART: *result = m_selStart; return true;
      case TBM_GETSELEND: *result = m_selEnd; return true;
      case TBM_CLEARSEL:
        m_selStart = m_selEnd = -1;
        if (wParam) Redraw();
        return true;
      case TBM_GETTHUMBRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = ThumbRect();
        return true;
      case TBM_GETCHANNELRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = ChannelRect();
        return true;
      // Without this a dialog would use the arrow keys to move the focus between controls.
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
      case WM_LBUTTONDOWN: MouseDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return true;
      case WM_MOUSEMOVE:
        if (m_dragging) DragTo(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return true;
      case WM_LBUTTONUP: MouseUp(); return true;
      case WM_CAPTURECHANGED:
        // Another window took the capture, so the drag or page press is finished as if the button
        // had been released.
        if (m_dragging || m_paging) MouseUp();
        return true;
      case WM_KEYDOWN: *result = 0; return KeyDown(static_cast<UINT>(wParam));
      case WM_KEYUP:
        // Key repeat sends many key-downs but one key-up, so a held key ends in a single
        // TB_ENDTRACK.
        if (m_keyScrolled) {
          m_keyScrolled = false;
          Scroll(TB_ENDTRACK);
        }
        return true;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      default: return false;
    }
  }

 private:
  bool Vertical() const { return (Style() & TBS_VERT) != 0; }

  // Range 0 to 100 gives a page of 20; a range shorter than 5 would give 0, so 1 is the least.
  int PageSize() const { return m_pageSize > 0 ? m_pageSize : std::max(1, (m_max - m_min) / 5); }

  std::set<int> AllTics() const {
    std::set<int> tics = m_tics;
    if (Style() & TBS_AUTOTICKS) {
      // The wider type keeps the step past an m_max near the top of int from overflowing.
      for (long long t = static_cast<long long>(m_min) + m_ticFrequency; t < m_max; t += m_ticFrequency) {
        tics.insert(static_cast<int>(t));
      }
    }
    return tics;
  }

  void SetRange(int low, int high, bool redraw) {
    m_min = low;
    m_max = high;
    // The position is brought into the new range without a message to the parent.
    m_pos = Clamp(m_pos);
    if (redraw) Redraw();
  }

  // std::clamp requires its low bound not to exceed the high one, so a reversed range is handled
  // apart and pins the position to m_min.
  int Clamp(int pos) const { return m_max >= m_min ? std::clamp(pos, m_min, m_max) : m_min; }

  void SetPos(int pos, bool redraw) {
    m_pos = Clamp(pos);
    if (redraw) Redraw();
  }

  // The channel's extent along the bar, in client coordinates.
  int First() const { return kMargin; }
  int Last() const {
    const RECT c = Client();
    // In a window too small for both margins the channel shrinks to nothing instead of turning
    // negative.
    return std::max(First(), static_cast<int>(Vertical() ? c.bottom : c.right) - kMargin);
  }

  // Linear from range to pixels. In a client 216 wide the channel runs from 8 to 208; with range 0
  // to 100, position 25 lies at 8 + 25 * 200 / 100 = 58. An empty range puts everything at the
  // start and avoids dividing by zero.
  int Coordinate(int pos) const {
    const long long span = static_cast<long long>(m_max) - m_min;
    if (span <= 0) return First();
    return First() + static_cast<int>((static_cast<long long>(pos) - m_min) * (Last() - First()) / span);
  }

  int PosAt(int coordinate) const {
    const int extent = Last() - First();
    if (extent <= 0) return m_min;
    const long long span = static_cast<long long>(m_max) - m_min;
    // Pointer positions beyond the channel count as its ends, so dragging too far stops at the
    // limit.
    const long long offset = std::clamp(coordinate - First(), 0, extent);
    // Adding half the extent rounds to the nearest position. In the same example pixel 59 gives
    // (51 * 100 + 100) / 200 = 26, and pixel 58 gives 25.
    return Clamp(static_cast<int>(m_min + (offset * span + extent / 2) / extent));
  }

  RECT ChannelRect() const {
    const RECT c = Client();
    const int across = Vertical() ? c.right : c.bottom;
    const int middle = across / 2;
    return Vertical() ? RECT{middle - 2, First(), middle + 2, Last()} : RECT{First(), middle - 2, Last(), middle + 2};
  }

  RECT ThumbRect() const {
    const RECT c = Client();
    const int at = Coordinate(m_pos);
    const int across = Vertical() ? c.right : c.bottom;
    // With ticks the thumb stops 6 pixels before the edge, while the ticks start 4 before it.
    const int inset = (Style() & TBS_NOTICKS) ? 2 : kTickLength + 3;
    return Vertical() ? RECT{2, at - kThumbHalf, std::max(3, across - inset), at + kThumbHalf + 1}
                      : RECT{at - kThumbHalf, 2, at + kThumbHalf + 1, std::max(3, across - inset)};
  }

  // The thumb codes carry the position, cut to 16 bits; for the other codes the parent has to
  // query TBM_GETPOS if it wants it.
  void Scroll(UINT code) const {
    const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    if (HWND parent = Parent()) {
      SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(withPos ? m_pos : 0)),
                  reinterpret_cast<LPARAM>(Hwnd()));
    }
  }

  void MoveBy(int delta, UINT code) {
    const int before = m_pos;
    // The sum is formed in 64 bits, so a large line or page size cannot overflow before SetPos
    // clamps to the range.
    SetPos(static_cast<int>(std::clamp<long long>(static_cast<long long>(m_pos) + delta, INT32_MIN, INT32_MAX)), true);
    // Pushing against the end of the range sends no scroll message.
    if (m_pos != before || code == TB_TOP || code == TB_BOTTOM) Scroll(code);
  }

  void MouseDown(int x, int y) {
    SetFocus(Hwnd());
    const RECT thumb = ThumbRect();
    const POINT p{x, y};
    // With the capture, moves and the release arrive even when the pointer is outside the window.
    SetCapture(Hwnd());
    if (PtInRect(&thumb, p)) {
      m_dragging = true;
      // Keeps the distance between pointer and thumb centre: a press at 61 on a thumb centred at
      // 58 stores 3, and DragTo subtracts it, so the thumb does not jump on the first move.
      m_grab = (Vertical() ? y : x) - Coordinate(m_pos);
      return;
    }
    // A press beside the thumb moves one page towards the pointer; the flag makes MouseUp send the
    // closing TB_ENDTRACK.
    m_paging = true;
    const int at = Vertical() ? y : x;
    if (at < Coordinate(m_pos)) {
      MoveBy(-PageSize(), TB_PAGEUP);
    } else {
      MoveBy(PageSize(), TB_PAGEDOWN);
    }
  }

  void DragTo(int x, int y) {
    const int pos = PosAt((Vertical() ? y : x) - m_grab);
    // Several pixels can map to one position, and the parent hears just of real changes.
    if (pos == m_pos) return;
    SetPos(pos, true);
    Scroll(TB_THUMBTRACK);
  }

  void MouseUp() {
    const bool dragging = m_dragging;
    const bool paging = m_paging;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and its handler would otherwise run MouseUp again.
    m_dragging = m_paging = false;
    if (GetCapture() == Hwnd()) ReleaseCapture();
    // The final position goes out first, then the end of tracking.
    if (dragging) Scroll(TB_THUMBPOSITION);
    if (dragging || paging) Scroll(TB_ENDTRACK);
  }

  bool KeyDown(UINT key) {
    switch (key) {
      case VK_LEFT:
      case VK_UP: MoveBy(-m_lineSize, TB_LINEUP); break;
      case VK_RIGHT:
      case VK_DOWN: MoveBy(m_lineSize, TB_LINEDOWN); break;
      case VK_PRIOR: MoveBy(-PageSize(), TB_PAGEUP); break;
      case VK_NEXT: MoveBy(PageSize(), TB_PAGEDOWN); break;
      // Home and End notify the parent even if the thumb is already there, unlike the line and
      // page keys.
      case VK_HOME: SetPos(m_min, true); Scroll(TB_TOP); break;
      case VK_END: SetPos(m_max, true); Scroll(TB_BOTTOM); break;
      default: return false;
    }
    // Reached for handled keys; it makes the next key-up send TB_ENDTRACK.
    m_keyScrolled = true;
    return true;
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    const RECT channel = ChannelRect();
    FillSolid(dc, channel, GetSysColor(COLOR_WINDOW));
    DrawEdge3d(dc, channel, false);
    if (!(Style() & TBS_NOTICKS)) {
      const COLORREF tick = GetSysColor(COLOR_BTNTEXT);
      std::set<int> tics = AllTics();
      // The set absorbs duplicates, so an end that is somehow present already is drawn once.
      tics.insert(m_min);
      tics.insert(m_max);
      const int base = (Vertical() ? client.right : client.bottom) - kTickLength - 1;
      for (int t : tics) {
        const int at = Coordinate(t);
        FillSolid(dc, Vertical() ? RECT{base, at, base + kTickLength, at + 1} : RECT{at, base, at + 1, base + kTickLength},
                  tick);
      }
    }
    // Drawn last, so the thumb lies over the channel.
    if (!(Style() & TBS_NOTHUMB)) {
      const RECT thumb = ThumbRect();
      FillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
      DrawEdge3d(dc, thumb, true);
    }
    EndPaint(Hwnd(), &ps);
  }

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_lineSize = 1;
  int m_pageSize = 0;  // 0: a fifth of the range
  int m_ticFrequency = 1;
  int m_selStart = -1;
  int m_selEnd = -1;
  std::set<int> m_tics;
  bool m_dragging = false;
  bool m_paging = false;
  bool m_keyScrolled = false;
  // Pointer minus thumb centre at the press, along the bar; meaningful while m_dragging is set.
  int m_grab = 0;
};

}  // namespace

std::unique_ptr<Control> MakeTrackBar(HWND window) { return std::make_unique<TrackBar>(window); }

}  // namespace ui::commctrl
