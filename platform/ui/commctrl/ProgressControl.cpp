// The progress bar: a range, a position and a step, shown as a filled bar.
#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/commctrl/CommonControl.h"

namespace ui::commctrl {
namespace {

// Keeps a position inside a range and draws the share of the range it has covered. Position
// messages end in SetPos, which limits the value to the range, and Paint relies on that limit to
// keep the bar inside its frame. Setters reply with the old value, so each reply is taken before
// the member changes.
class Progress : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case PBM_SETRANGE:
        // Both ends are unsigned 16-bit values: a range of 0..65535 is valid.
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high)));
        SetRange(LOWORD(lParam), HIWORD(lParam));
        return true;
      case PBM_SETRANGE32:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high)));
        // The reply keeps only the low 16 bits of each old end: an old high end of 100000 is
        // reported as 34464. PBM_GETRANGE gives full values.
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
      case PBM_GETRANGE: {
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = PBRANGE{m_low, m_high};
        *result = wParam ? m_low : m_high;
        return true;
      }
      case PBM_SETPOS: *result = SetPos(static_cast<int>(wParam)); return true;
      case PBM_DELTAPOS: *result = SetPos(m_pos + static_cast<int>(wParam)); return true;
      case PBM_GETPOS: *result = m_pos; return true;
      case PBM_SETSTEP:
        *result = m_step;
        m_step = static_cast<int>(wParam);
        return true;
      // The sum is made in 64 bits so that a large step cannot overflow before Wrapped brings it
      // back into range.
      case PBM_STEPIT: *result = SetPos(Wrapped(static_cast<long long>(m_pos) + m_step)); return true;
      case PBM_SETBARCOLOR:
        *result = static_cast<LRESULT>(m_barColor);
        m_barColor = static_cast<COLORREF>(lParam);
        Redraw();
        return true;
      case PBM_SETBKCOLOR:
        *result = static_cast<LRESULT>(m_backColor);
        m_backColor = static_cast<COLORREF>(lParam);
        Redraw();
        return true;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      default: return false;
    }
  }

 private:
  void SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    // Pulls the old position into the new range. The redraw that follows is still needed, since an
    // unchanged position covers a different share of a new range.
    SetPos(m_pos);
    Redraw();
  }

  // A step past either end starts over from the other, as a bar that
  // keeps stepping through a long job would.
  int Wrapped(long long pos) const {
    const long long span = static_cast<long long>(m_high) - m_low;
    if (span <= 0) return m_low;
    // With a range of 0..100, position 95 and step 10 give 105, which lands on 5; position 5 and
    // step -10 land on 95.
    if (pos > m_high) return static_cast<int>(m_low + (pos - m_high) % span);
    if (pos < m_low) return static_cast<int>(m_high - (m_low - pos) % span);
    return static_cast<int>(pos);
  }

  int SetPos(int pos) {
    const int previous = m_pos;
    // std::clamp requires low <= high, so an inverted range pins the position to m_low instead.
    m_pos = m_high >= m_low ? std::clamp(pos, m_low, m_high) : m_low;
    if (m_pos != previous) Redraw();
    return previous;
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    FillSolid(dc, client, m_backColor == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : m_backColor);
    DrawEdge3d(dc, client, false);
    const long long span = static_cast<long long>(m_high) - m_low;
    // An empty or inverted range draws no bar, which also avoids dividing by zero below.
    if (span > 0) {
      RECT bar{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
      const bool vertical = (Style() & PBS_VERTICAL) != 0;
      const long long extent = vertical ? bar.bottom - bar.top : bar.right - bar.left;
      // Multiplying before dividing keeps the fraction: 198 pixels at position 50 of 0..100 fill
      // 99.
      const auto filled = static_cast<LONG>(extent * (m_pos - m_low) / span);
      if (vertical) {
        bar.top = bar.bottom - filled;
      } else {
        bar.right = bar.left + filled;
      }
      if (filled > 0) FillSolid(dc, bar, m_barColor == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : m_barColor);
    }
    EndPaint(Hwnd(), &ps);
  }

  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
  // CLR_DEFAULT is resolved to a system colour at each paint.
  COLORREF m_barColor = CLR_DEFAULT;
  COLORREF m_backColor = CLR_DEFAULT;
};

}  // namespace

std::unique_ptr<Control> MakeProgress(HWND window) { return std::make_unique<Progress>(window); }

}  // namespace ui::commctrl
