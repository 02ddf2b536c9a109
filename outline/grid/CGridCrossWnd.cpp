// The grid's host window: messages to sinks, the host and scroll-bar
// services, the off-screen buffer and the auto-scroll timer.
#include "outline/grid/CGridCrossWnd.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "outline/IGridCrossOwner.h"
#include "outline/grid/CGridCross.h"
#include "platform/base/ResourceException.h"
#include "platform/base/RichEditTypes.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {
constexpr char kGridClassName[] = "PPGridCross";
// Lower bound for both sides of the off-screen bitmap. A client area of 0 by 0 still gets a 10 by
// 10 bitmap; with a zero side CreateCompatibleBitmap would hand back a 1 by 1 monochrome one.
constexpr int kGridSmallestBuffer = 10;

// Runs from the window's constructor, because CreateEx can only use a class name that is already
// registered. A failed registration throws, so the constructor does not complete.
void RegisterGridClass() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, kGridClassName, &existing)) return;
  WNDCLASS gridClass{};
  // The two redraw styles invalidate the whole client area when its size changes, which suits
  // OnSize: it replaces the bitmap, and the new one holds nothing of the old picture. Without
  // CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive.
  gridClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  gridClass.lpfnWndProc = DefWindowProc;
  gridClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  gridClass.lpszClassName = kGridClassName;
  if (!RegisterClass(&gridClass)) AfxThrowResourceException();
}

// Virtual key codes of letters and digits equal their upper-case character codes, so lower-case
// ranges need no test. PreTranslateMessage uses this to let such keys go on and become WM_CHAR.
bool IsLetterOrDigitKey(UINT key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
}

// Moves the button bits above the three that KeyFlags uses, so that OnMouseMove can join both in
// one number: Shift with the left button is 1 | 8 = 9. Unmoved, MK_LBUTTON (1) would read as
// Shift.
int ButtonFlags(UINT messageFlags) {
  int flags = 0;
  if ((messageFlags & MK_LBUTTON) != 0) flags |= 8;
  if ((messageFlags & MK_MBUTTON) != 0) flags |= 0x10;
  if ((messageFlags & MK_RBUTTON) != 0) flags |= 0x20;
  return flags;
}
}  // namespace

BEGIN_MESSAGE_MAP(CGridCrossWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_NOTIFY(NM_RETURN, CGridCrossWnd::kEditorId, OnEditReturn)
ON_NOTIFY(EN_SELCHANGE, CGridCrossWnd::kEditorId, OnEditSelChange)
ON_NOTIFY(EN_REQUESTRESIZE, CGridCrossWnd::kEditorId, OnEditRequestResize)
ON_NOTIFY(EN_PROTECTED, CGridCrossWnd::kEditorId, OnEditProtected)
ON_CONTROL(EN_CHANGE, CGridCrossWnd::kEditorId, OnEditChange)
END_MESSAGE_MAP()

CGridCrossWnd::CGridCrossWnd() {
  RegisterGridClass();
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    m_font.CreateFontIndirect(&metrics.lfMessageFont);
  } else {
    // The size is in tenths of a point, so 80 asks for 8 points.
    m_font.CreatePointFont(80, "MS Sans Serif");
  }
  // The output device stays the same object for the window's life; only the DC beneath it changes,
  // from none to the window's own in Create and to the memory DC in OnPaint.
  m_pOutputDevice = &m_device;
}

// The order matters. The timer goes while the window handle can still kill it, the device lets go
// of its DC before any DC is destroyed, and the window DC is released before its window. The
// memory DC gets its first bitmap back, since GDI does not properly delete a bitmap that is still
// selected.
CGridCrossWnd::~CGridCrossWnd() {
  StopAutoScroll();
  m_device.SetDC(nullptr);
  m_pWindowDC.reset();
  if (m_hOldBitmap != nullptr && m_memDC.GetSafeHdc() != nullptr) m_memDC.SelectObject(CBitmap::FromHandle(m_hOldBitmap));
  m_bitmap.DeleteObject();
  m_memDC.DeleteDC();
  if (m_hWnd != nullptr) DestroyWindow();
}

// CreateEx runs OnCreate before it returns, so the buffer exists by the time the font is sent. The
// window DC needs a valid handle and is therefore made last; on failure the device is left without
// a DC.
BOOL CGridCrossWnd::Create(const RECT& rect, CWnd* parent) {
  if (!CreateEx(WS_EX_WINDOWEDGE, kGridClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, kWindowId)) {
    return FALSE;
  }
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
  m_pWindowDC = std::make_unique<CClientDC>(this);
  m_device.SetDC(m_pWindowDC.get());
  return TRUE;
}

// Null when no paint sink is set or when the sink is of another class, so callers test the result.
CGridCross* CGridCrossWnd::Engine() const { return dynamic_cast<CGridCross*>(m_pPaintSink); }

// The range exception of the engine's vectors never leaves a handler: an
// index that slipped past the engine's own tests costs one event, not the
// program.
template <class Sink, class Call>
int CGridCrossWnd::Dispatch(const CGridCrossSinkList<Sink>& sinks, Call call) {
  try {
    return sinks.Dispatch(call);
  } catch (const std::out_of_range&) {
    // Zero counts as not handled: PreTranslateMessage then passes the key on.
    return 0;
  }
}

// Shift is 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3. GetKeyState answers a negative number for a
// key that is down, and tells the state as of the message being handled, not of the moment of the
// call.
int CGridCrossWnd::KeyFlags() {
  int flags = 0;
  if (GetKeyState(VK_SHIFT) < 0) flags |= 1;
  if (GetKeyState(VK_CONTROL) < 0) flags |= 2;
  if (GetKeyState(VK_MENU) < 0) flags |= 4;
  return flags;
}

// ---- Buffer and painting ----

void CGridCrossWnd::RebuildBuffer() {
  RECT client{};
  CWnd::GetClientRect(&client);
  const int width = std::max(std::abs(static_cast<int>(client.right - client.left)), kGridSmallestBuffer);
  const int height = std::max(std::abs(static_cast<int>(client.bottom - client.top)), kGridSmallestBuffer);
  // The bitmap is made to match the screen. A new memory DC holds a monochrome bitmap, and one
  // made compatible with it would be monochrome too.
  HDC screen = ::GetDC(nullptr);
  CDC* screenDC = CDC::FromHandle(screen);
  if (m_memDC.GetSafeHdc() == nullptr) m_memDC.CreateCompatibleDC(screenDC);
  // The old buffer must leave the DC before it can be deleted, so the DC's first bitmap takes its
  // place for a moment.
  if (m_hOldBitmap != nullptr) m_memDC.SelectObject(CBitmap::FromHandle(m_hOldBitmap));
  m_bitmap.DeleteObject();
  m_bitmap.CreateCompatibleBitmap(screenDC, width, height);
  CGdiObject* old = m_memDC.SelectObject(&m_bitmap);
  // Kept from the first build only: this is the bitmap the DC was born with, which later builds
  // and the destructor select back.
  if (m_hOldBitmap == nullptr && old != nullptr) m_hOldBitmap = static_cast<HBITMAP>(old->GetSafeHandle());
  ::ReleaseDC(nullptr, screen);
}

// Can exceed the client area because of the lower bound in RebuildBuffer: a client 4 pixels high
// still reports 10. Before the first build both sides are 0.
SIZE CGridCrossWnd::GetBufferSize() const {
  BITMAP info{};
  if (m_bitmap.GetSafeHandle() == nullptr || !m_bitmap.GetBitmap(&info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

// An answer of -1 cancels the creation, and Create then returns FALSE.
int CGridCrossWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  RebuildBuffer();
  return 0;
}

void CGridCrossWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RebuildBuffer();
}

// TRUE claims the background as erased. OnPaint copies finished pixels over it, so painting the
// class brush first would only flicker.
BOOL CGridCrossWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CGridCrossWnd::OnPaint() {
  CPaintDC dc(this);
  RECT area{};
  CWnd::GetClientRect(&area);
  if (CGridCross* engine = Engine(); engine != nullptr) {
    // The engine's dirty rectangle narrows the copy only when it has an area; an empty one leaves
    // the whole client. It is copied before Paint runs, so the blit below uses the rectangle as it
    // stood then.
    const RECT& dirty = engine->GetDirtyRect();
    if (dirty.right > dirty.left && dirty.bottom > dirty.top) area = dirty;
  }
  // From here on the sink draws into the buffer. If Paint throws the range exception, whatever it
  // had drawn by then is still copied to the window.
  m_device.SetDC(&m_memDC);
  if (m_pPaintSink != nullptr) {
    try {
      m_pPaintSink->Paint();
    } catch (const std::out_of_range&) {
    }
  }
  dc.BitBlt(area.left, area.top, area.right - area.left, area.bottom - area.top, &m_memDC, area.left, area.top,
            SRCCOPY);
}

// ---- Scroll bars ----

void CGridCrossWnd::OnHScroll(UINT code, UINT position, CWnd*) {
  // The scroll message carries the thumb position in 16 bits, so it can tell positions from 0 to
  // 65535.
  const int pos = static_cast<int>(position & 0xFFFF);
  Dispatch(m_ScrollSinks, [&](CGridCrossScrollSink& sink) {
    switch (code) {
      case SB_LINELEFT: return sink.LineLeft(0);
      case SB_LINERIGHT: return sink.LineRight(0);
      case SB_PAGELEFT: return sink.PageLeft(0);
      case SB_PAGERIGHT: return sink.PageRight(0);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: return sink.HorzThumb(pos);
      default: return 0;
    }
  });
}

void CGridCrossWnd::OnVScroll(UINT code, UINT position, CWnd*) {
  const int pos = static_cast<int>(position & 0xFFFF);
  Dispatch(m_ScrollSinks, [&](CGridCrossScrollSink& sink) {
    switch (code) {
      case SB_LINEUP: return sink.LineUp(0);
      case SB_LINEDOWN: return sink.LineDown(0);
      case SB_PAGEUP: return sink.PageUp(0);
      case SB_PAGEDOWN: return sink.PageDown(0);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: return sink.VertThumb(pos);
      // Codes such as SB_ENDSCROLL, SB_TOP and SB_BOTTOM end here and scroll nothing.
      default: return 0;
    }
  });
}

// ---- Mouse ----

void CGridCrossWnd::OnLButtonDown(UINT, CPoint point) {
  // With the capture held, moves outside the window still arrive, which is what lets OnMouseMove
  // start the auto-scroll during a drag.
  if (CWnd::GetCapture() != this) CWnd::SetCapture();
  const int flags = KeyFlags();
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnLButtonDown(flags, point.x, point.y); });
}

void CGridCrossWnd::OnLButtonUp(UINT, CPoint point) {
  if (CWnd::GetCapture() == this) {
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns. Without the flag OnCaptureChanged
    // would take this for a lost capture and cancel the mouse mode before the sinks below see the
    // button go up.
    m_bReleasingCapture = true;
    ::ReleaseCapture();
    m_bReleasingCapture = false;
  }
  StopAutoScroll();
  const int flags = KeyFlags();
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnLButtonUp(flags, point.x, point.y); });
  if (m_pOwner != nullptr) m_pOwner->OnGridButtonUp();
}

void CGridCrossWnd::OnLButtonDblClk(UINT, CPoint point) {
  const int flags = KeyFlags();
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnLButtonDblClk(flags, point.x, point.y); });
  UpdateWindow();
}

// The header strip does not count as scrolling area. With a header 20 high, a captured pointer at
// y 10 is outside: OnMouseMove starts the timer, and OnTimer finds 10 < 20 and scrolls a line up.
RECT CGridCrossWnd::ScrollingArea() {
  RECT area{};
  CWnd::GetClientRect(&area);
  area.top += m_nHeaderHeight;
  return area;
}

void CGridCrossWnd::OnMouseMove(UINT messageFlags, CPoint point) {
  const bool captured = CWnd::GetCapture() == this;
  if (captured) m_bTracking = TRUE;
  // One request to TrackMouseEvent yields one WM_MOUSELEAVE. The flag keeps each further move from
  // asking again, and OnMouseLeave clears it for the next entry.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    if (TrackMouseEvent(&track)) m_bTracking = TRUE;
  }
  const int flags = KeyFlags() | ButtonFlags(messageFlags);
  const RECT area = ScrollingArea();
  if (point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom) {
    StopAutoScroll();
  } else {
    // OnTimer has no pointer position of its own and goes by this one, so it is refreshed on each
    // move outside the area.
    m_ptOutside = {point.x, point.y};
    if (captured) {
      StartAutoScroll();
    } else {
      StopAutoScroll();
    }
  }
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnMouseMove(flags, point.x, point.y); });
  UpdateWindow();
}

void CGridCrossWnd::OnMouseLeave() {
  // WM_MOUSELEAVE carries no position, so the pointer is read from the screen and converted.
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(&point);
  if (CWnd::GetCapture() == this) {
    m_ptOutside = point;
    StartAutoScroll();
  }
  m_bTracking = FALSE;
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnMouseLeave(0, point.x, point.y); });
}

// Losing the capture in the middle of a drag (another window took it, or
// the program lost the pointer) ends the drag as a leave would, and more:
// the mode returns to idle, the auto-scroll stops and repaints resume, so
// no rubber line or suspended redraw outlives the drag.
void CGridCrossWnd::OnCaptureChanged(CWnd*) {
  if (m_bReleasingCapture) return;
  StopAutoScroll();
  m_bTracking = FALSE;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(&point);
  Dispatch(m_mouseSinks, [&](CGridCrossMouseSink& sink) { return sink.OnMouseLeave(0, point.x, point.y); });
  // The sinks have had their leave by now. This call does not go through Dispatch and so needs its
  // own guard against the range exception.
  if (CGridCross* engine = Engine(); engine != nullptr) {
    try {
      engine->CancelMouseMode();
    } catch (const std::out_of_range&) {
    }
  }
}

void CGridCrossWnd::StartAutoScroll() {
  // Moves outside the area call this again and again. Setting the timer anew would restart its
  // period, and a steadily moving pointer could hold off the ticks.
  if (m_nTimer != 0) return;
  m_nTimer = SetTimer(kAutoScrollTimer, kAutoScrollPeriod);
}

void CGridCrossWnd::StopAutoScroll() {
  if (m_nTimer == 0) return;
  if (m_hWnd != nullptr) KillTimer(m_nTimer);
  m_nTimer = 0;
}

void CGridCrossWnd::OnTimer(UINT_PTR id) {
  // KillTimer does not remove a tick already in the queue, so one can arrive after the stop; the
  // zero id turns it away.
  if (id != kAutoScrollTimer || m_nTimer == 0) return;
  const RECT area = ScrollingArea();
  // Only the height of the pointer counts: beside the area the timer runs but scrolls nothing.
  if (m_ptOutside.y < area.top) {
    Dispatch(m_ScrollSinks, [](CGridCrossScrollSink& sink) { return sink.LineUp(0); });
  } else if (m_ptOutside.y > area.bottom) {
    Dispatch(m_ScrollSinks, [](CGridCrossScrollSink& sink) { return sink.LineDown(0); });
  }
}

BOOL CGridCrossWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (DoMouseWheel(flags, delta, point)) return TRUE;
  // Without a bar to scroll, the default handling passes the wheel message on to the parent
  // window.
  return static_cast<BOOL>(Default());
}

BOOL CGridCrossWnd::DoMouseWheel(UINT keyFlags, short delta, CPoint) {
  const DWORD style = GetStyle();
  // A bar counts when it is part of the window's own style or is a separate, enabled control.
  auto hasBar = [&](int bar, DWORD styleBit) {
    if ((style & styleBit) != 0) return true;
    CScrollBar* control = GetScrollBarCtrl(bar);
    return control != nullptr && control->IsWindowEnabled();
  };
  const bool vertical = hasBar(SB_VERT, WS_VSCROLL);
  const bool horizontal = hasBar(SB_HORZ, WS_HSCROLL);
  if (!vertical && !horizontal) return FALSE;
  RECT rect{};
  CWnd::GetClientRect(&rect);
  rect.left += 1;
  rect.top += 1;
  rect.right -= 1;
  rect.bottom -= 1;
  const int width = std::abs(static_cast<int>(rect.right - rect.left));
  const int height = std::abs(static_cast<int>(rect.bottom - rect.top));
  // The sign turns because a wheel rolled towards the user has a negative delta but scrolls
  // forward. MulDiv rounds to the nearest notch, so a delta of 30 gives 0.
  const int notches = MulDiv(-delta, 1, 120);
  // A notch moves a tenth of the extent. Over an extent of 400, a delta of -120 is 1 notch and 40
  // pixels; -1440 is 12 notches and 480, which the limit lowers to 360.
  auto amountFor = [notches](int extent) { return std::min(notches * extent / 10, extent * 9 / 10); };
  const bool preferHorizontal = (keyFlags & MK_SHIFT) != 0;
  // Shift asks for sideways scrolling but falls back to vertical when there is no horizontal bar;
  // without a vertical bar the wheel scrolls sideways even without Shift.
  if ((preferHorizontal && horizontal) || !vertical) {
    const int amount = amountFor(width);
    Dispatch(m_ScrollSinks, [amount](CGridCrossScrollSink& sink) { return sink.ScrollHorz(amount); });
  } else {
    const int amount = amountFor(height);
    Dispatch(m_ScrollSinks, [amount](CGridCrossScrollSink& sink) { return sink.ScrollVert(amount); });
  }
  return TRUE;
}

// ---- Keys ----

BOOL CGridCrossWnd::PreTranslateMessage(MSG* msg) {
  // The window test leaves keys typed into the editor child alone. A sink that handles a key must
  // answer above 0: the message then stops here and makes no WM_CHAR. Otherwise it goes on, and
  // OnKeyDown can offer the same key to the sinks again.
  if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && !IsLetterOrDigitKey(static_cast<UINT>(msg->wParam))) {
    const int key = static_cast<int>(msg->wParam);
    const int flags = KeyFlags();
    if (Dispatch(m_keySinks, [&](CGridCrossKeySink& sink) { return sink.OnKeyDown(key, flags); }) > 0) return TRUE;
  } else if (msg->hwnd == m_hWnd && msg->message == WM_CHAR) {
    const int ch = static_cast<int>(msg->wParam);
    const int flags = KeyFlags();
    if (Dispatch(m_keySinks, [&](CGridCrossKeySink& sink) { return sink.OnChar(ch, flags); }) > 0) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// Letters and digits reach the key sinks as key presses by this way, since PreTranslateMessage
// does not offer them.
void CGridCrossWnd::OnKeyDown(UINT key, UINT, UINT) {
  const int flags = KeyFlags();
  Dispatch(m_keySinks, [&](CGridCrossKeySink& sink) { return sink.OnKeyDown(static_cast<int>(key), flags); });
}

// ---- Editor notifications ----

void CGridCrossWnd::OnEditReturn(NMHDR* header, LRESULT* result) {
  Dispatch(m_editSinks, [&](CGridCrossEditSink& sink) { return sink.OnEditReturn(header, result); });
}

void CGridCrossWnd::OnEditSelChange(NMHDR* header, LRESULT* result) {
  Dispatch(m_editSinks, [&](CGridCrossEditSink& sink) { return sink.OnEditSelChange(header, result); });
}

void CGridCrossWnd::OnEditRequestResize(NMHDR* header, LRESULT* result) {
  Dispatch(m_editSinks, [&](CGridCrossEditSink& sink) { return sink.OnEditRequestResize(header, result); });
}

void CGridCrossWnd::OnEditProtected(NMHDR* header, LRESULT* result) {
  // The control reads its answer from result, not from the number the sink returns; here a nonzero
  // result refuses the change to the protected text.
  Dispatch(m_editSinks, [&](CGridCrossEditSink& sink) { return sink.OnEditProtected(header, result); });
}

void CGridCrossWnd::OnEditChange() {
  Dispatch(m_editSinks, [](CGridCrossEditSink& sink) { return sink.OnEditChange(); });
}

// ---- CGridCrossHost ----

int CGridCrossWnd::GetClientRect(RECT* rect) {
  // The class name is needed: the host method hides the base one, and an unqualified call would
  // call itself without end. The same holds for the other host methods that share a name with a
  // CWnd method.
  CWnd::GetClientRect(rect);
  return 1;
}

COLORREF CGridCrossWnd::GetSysColor(int index) { return ::GetSysColor(index); }

int CGridCrossWnd::InvalidateRect(const RECT* rect) {
  CWnd::InvalidateRect(rect, TRUE);
  return 1;
}

int CGridCrossWnd::Invalidate() {
  CWnd::Invalidate(TRUE);
  return 1;
}

int CGridCrossWnd::UpdateWindow() {
  CWnd::UpdateWindow();
  return 1;
}

// The window class names no cursor, so the default handling does not put another shape back at the
// next mouse move. An unknown kind answers 0 and leaves the cursor as it is, as does a failed
// load, which still answers 1.
int CGridCrossWnd::SetCursor(int kind) {
  HCURSOR cursor = nullptr;
  switch (kind) {
    case 1: cursor = ::LoadCursor(nullptr, IDC_ARROW); break;
    case 2: cursor = ::LoadCursor(nullptr, IDC_SIZEWE); break;
    case 3: cursor = ::LoadCursor(nullptr, IDC_SIZENS); break;
    case 4: cursor = AfxLoadCursor(IDC_OUTLINE_DROP_SIBLING); break;
    case 5: cursor = AfxLoadCursor(IDC_OUTLINE_DROP_CHILD); break;
    default: return 0;
  }
  if (cursor != nullptr) ::SetCursor(cursor);
  return 1;
}

int CGridCrossWnd::SetFocus() {
  CWnd::SetFocus();
  return 1;
}

// Inverting the same rectangle twice restores it. The pixels change in the window only, not in the
// buffer, so a repaint of that area wipes the inversion.
int CGridCrossWnd::InvertRect(const RECT* rect) {
  CClientDC dc(this);
  dc.InvertRect(rect);
  return 1;
}

// Draws a small ring and a line to the right of it. White in XOR mode flips the pixels beneath, so
// a second call with the same numbers removes the marker. With left 10, indent 30, right 200 and
// bottom 60, the ring is centred on (40, 59) and the line runs from x 42 to 200.
int CGridCrossWnd::DrawInsertMarker(int left, int top, int right, int bottom, int indent) {
  CClientDC dc(this);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CGdiObject* oldPen = dc.SelectObject(&pen);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  const int oldMode = dc.SetROP2(R2_XORPEN);
  const int x = left + indent;
  const int y = bottom - 1;
  dc.Ellipse(x - 2, y - 2, x + 2, y + 2);
  // The line starts where the ring ends; pixels drawn twice in XOR mode would cancel out.
  dc.MoveTo(x + 2, y);
  dc.LineTo(right, y);
  dc.SetROP2(oldMode);
  // The pen must be out of the DC before its destructor runs, and it is destroyed before the DC.
  if (oldBrush != nullptr) dc.SelectObject(oldBrush);
  if (oldPen != nullptr) dc.SelectObject(oldPen);
  return 1;
}

// Answers 0 while there is no owner, so a caller must not divide by it unchecked.
int CGridCrossWnd::GetLogPixelsY() { return m_pOwner != nullptr ? m_pOwner->GetLogPixelsY() : 0; }

// ---- CGridCrossScrollBars ----

int CGridCrossWnd::GetVertPos() { return GetScrollPos(SB_VERT); }

int CGridCrossWnd::GetHorzPos() { return GetScrollPos(SB_HORZ); }

// Answers the position before the change, as SetVertPos does.
int CGridCrossWnd::SetHorzPos(int pos) { return SetScrollPos(SB_HORZ, pos, TRUE); }

int CGridCrossWnd::SetVertPos(int pos) { return SetScrollPos(SB_VERT, pos, TRUE); }

int CGridCrossWnd::SetHorzPage(int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE;
  // A negative page would turn into a huge unsigned number, hence the floor of 0. The page also
  // limits the thumb: with a range of 0 to 99 and a page of 10, the highest position is 99 - 10 +
  // 1 = 90.
  info.nPage = static_cast<UINT>(std::max(page, 0));
  return SetScrollInfo(SB_HORZ, &info, TRUE);
}

int CGridCrossWnd::SetVertPage(int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  return SetScrollInfo(SB_VERT, &info, TRUE);
}

// Windows sets both ends of a range together, so this and the next three setters read the range
// first and write the other end back unchanged.
int CGridCrossWnd::SetHorzMin(int min) {
  int oldMin = 0, oldMax = 0;
  GetScrollRange(SB_HORZ, &oldMin, &oldMax);
  SetScrollRange(SB_HORZ, min, oldMax, TRUE);
  return 1;
}

int CGridCrossWnd::SetVertMin(int min) {
  int oldMin = 0, oldMax = 0;
  GetScrollRange(SB_VERT, &oldMin, &oldMax);
  SetScrollRange(SB_VERT, min, oldMax, TRUE);
  return 1;
}

int CGridCrossWnd::SetHorzMax(int max) {
  int oldMin = 0, oldMax = 0;
  GetScrollRange(SB_HORZ, &oldMin, &oldMax);
  SetScrollRange(SB_HORZ, oldMin, max, TRUE);
  return 1;
}

int CGridCrossWnd::SetVertMax(int max) {
  int oldMin = 0, oldMax = 0;
  GetScrollRange(SB_VERT, &oldMin, &oldMax);
  SetScrollRange(SB_VERT, oldMin, max, TRUE);
  return 1;
}

// The area serves as both the part that moves and the clip, so pixels outside it, such as a header
// left out of it, stay put. Only the window's pixels move, not the buffer's.
int CGridCrossWnd::ScrollWindow(int dx, int dy, const RECT* area) { return CWnd::ScrollWindow(dx, dy, area, area); }

int CGridCrossWnd::ShowScrollBar(int bar, int show) {
  CWnd::ShowScrollBar(static_cast<UINT>(bar), show);
  return 1;
}
