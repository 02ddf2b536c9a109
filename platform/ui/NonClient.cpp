// The non-client area: client rectangles, borders, the menu bar and window scroll bars, hit testing and non-client
// mouse input.
#include <QWidget>
#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/menus/MenuApi.h"
#include "platform/ui/menus/MenuBar.h"

namespace ui {
namespace {

enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A window whose class has its own procedure (a control) draws its own
// frame inside its window, so only plain windows get the standard frame.
bool OwnFrame(const WndRecord& r) { return r.windowClass.proc != nullptr; }

// Top-level windows with a title keep the toolkit's frame instead of ours.
bool ToolkitFramed(const WndRecord& r) {
  return !(r.style & WS_CHILD) && !((r.style & WS_POPUP) && (r.style & WS_CAPTION) != WS_CAPTION);
}

// How far the frame reaches in from each side; the scroll bars come inside it.
int FrameWidth(const WndRecord& r) {
  if (OwnFrame(r)) return 0;
  int width = 0;
  // A maximised child's frame lies outside its parent, as the toolkit's does for top-level windows.
  if (!ToolkitFramed(r) && !(r.style & WS_MAXIMIZE)) {
    if (r.style & WS_THICKFRAME) {
      width = GetSystemMetrics(SM_CXFRAME);
    } else if ((r.style & WS_DLGFRAME) || (r.exStyle & WS_EX_DLGMODALFRAME)) {
      width = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (r.style & WS_BORDER) {
      width = GetSystemMetrics(SM_CXBORDER);
    }
  }
  if (r.exStyle & WS_EX_CLIENTEDGE) width += GetSystemMetrics(SM_CXEDGE);
  if (r.exStyle & WS_EX_STATICEDGE) width += GetSystemMetrics(SM_CXBORDER);
  return width;
}

bool HasBar(const WndRecord& r, int bar) {
  if (OwnFrame(r)) return false;
  return (r.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The rectangle inside the frame, in window coordinates.
RECT InsideFrame(const WndRecord& r) {
  RECT inside{0, 0, std::max(0, r.Width()), std::max(0, r.Height())};
  const int frame = FrameWidth(r);
  InflateRect(&inside, -frame, -frame);
  if (inside.right < inside.left) inside.right = inside.left;
  if (inside.bottom < inside.top) inside.bottom = inside.top;
  return inside;
}

// Top-level windows only have menu bars.
int MenuBarHeight(const WndRecord& r) {
  if ((r.style & WS_CHILD) || OwnFrame(r) || !GetMenu(r.hwnd)) return 0;
  return GetSystemMetrics(SM_CYMENU);
}

// A standard scroll bar's rectangle in window coordinates; empty without one.
RECT BarRect(const WndRecord& r, int bar) {
  if (!HasBar(r, bar)) return RECT{0, 0, 0, 0};
  RECT in = InsideFrame(r);
  in.top = std::min(in.bottom, in.top + MenuBarHeight(r));
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  const int cy = GetSystemMetrics(SM_CYHSCROLL);
  RECT box;
  if (bar == SB_VERT) {
    const int bottom = HasBar(r, SB_HORZ) ? std::max(in.top, in.bottom - cy) : in.bottom;
    box = RECT{std::max(in.left, in.right - cx), in.top, in.right, bottom};
  } else {
    const int right = HasBar(r, SB_VERT) ? std::max(in.left, in.right - cx) : in.right;
    box = RECT{in.left, std::max(in.top, in.bottom - cy), right, in.bottom};
  }
  return box;
}

struct Layout {
  int length = 0;  // along the bar
  int arrow = 0;
  int thumbStart = 0;
  int thumbLength = 0;
};

Layout Measure(const RECT& box, bool vertical, const ScrollModel& model) {
  Layout l;
  const int width = vertical ? box.right - box.left : box.bottom - box.top;
  l.length = vertical ? box.bottom - box.top : box.right - box.left;
  l.arrow = std::min(width, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  const long long span = static_cast<long long>(model.max) - model.min + 1;
  if (track <= 0 || span <= 0 || model.Unneeded() || model.disabledArrows == ESB_DISABLE_BOTH) return l;
  // The thumb shows the page's share of the range, but is never shorter than a square.
  long long thumb = model.page ? track * static_cast<long long>(model.page) / span : width;
  thumb = std::clamp<long long>(thumb, std::min(width, track), track);
  const long long travel = track - thumb;
  const long long steps = static_cast<long long>(model.Limit()) - model.min;
  const int shown = std::clamp(model.pos, model.min, model.Limit());
  l.thumbLength = static_cast<int>(thumb);
  l.thumbStart = l.arrow + static_cast<int>(steps > 0 ? travel * (shown - model.min) / steps : 0);
  return l;
}

Part PartAt(const Layout& l, int at) {
  if (at < 0 || at >= l.length) return Part::None;
  if (at < l.arrow) return Part::LineUp;
  if (at >= l.length - l.arrow) return Part::LineDown;
  if (l.thumbLength == 0) return Part::None;
  if (at < l.thumbStart) return Part::PageUp;
  if (at >= l.thumbStart + l.thumbLength) return Part::PageDown;
  return Part::Thumb;
}

int PosFromThumb(const Layout& l, const ScrollModel& model, int thumbStart) {
  const long long travel = l.length - 2 * l.arrow - l.thumbLength;
  const long long steps = static_cast<long long>(model.Limit()) - model.min;
  if (travel <= 0) return model.min;
  const long long offset = std::clamp<long long>(thumbStart - l.arrow, 0, travel);
  return static_cast<int>(model.min + (offset * steps + travel / 2) / travel);
}

POINT ToWindow(const WndRecord& r, LPARAM screenPoint) {
  const POINT origin = WindowScreenOrigin(r);
  return POINT{static_cast<short>(LOWORD(screenPoint)) - origin.x, static_cast<short>(HIWORD(screenPoint)) - origin.y};
}

// What a press on the non-client area is doing until the button comes up.
struct Track {
  HWND window = nullptr;
  int bar = SB_VERT;
  Part part = Part::None;
  int grab = 0;           // where in the thumb it was taken
  POINT start{0, 0};      // caption moves: the screen point pressed
  RECT startRect{0, 0, 0, 0};
  bool moving = false;    // a caption move rather than a scroll bar
  bool repeats = false;   // a held arrow or page part
  UINT code = 0;          // what it repeats
  UINT_PTR repeat = 0;    // its timer
};
Track g_track;

// A held arrow or track repeats: first after a pause, then quickly.
constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatRate = 50;

void Scroll(HWND window, int bar, UINT code, int pos = 0) {
  ::SendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

void StopRepeat() {
  if (g_track.repeat) KillTimer(nullptr, g_track.repeat);
  g_track.repeat = 0;
}

void RepeatScroll(HWND, UINT, UINT_PTR, DWORD) {
  StopRepeat();
  if (!g_track.window || !IsWindow(g_track.window) || !g_track.repeats) return;
  Scroll(g_track.window, g_track.bar, g_track.code);
  if (g_track.window && IsWindow(g_track.window) && g_track.repeats) {
    g_track.repeat = SetTimer(nullptr, 0, kRepeatRate, &RepeatScroll);
  }
}

void PressBar(WndRecord& r, int bar, POINT at) {
  ScrollModel* model = AfxWindowScrollModel(r.hwnd, bar);
  if (!model || !IsWindowEnabled(r.hwnd)) return;
  const RECT box = BarRect(r, bar);
  const bool vertical = bar == SB_VERT;
  const Layout l = Measure(box, vertical, *model);
  const int along = vertical ? at.y - box.top : at.x - box.left;
  const Part part = PartAt(l, along);
  if (part == Part::None || model->disabledArrows == ESB_DISABLE_BOTH) return;
  StopRepeat();
  g_track = Track{r.hwnd, bar, part, along - l.thumbStart, POINT{0, 0}, RECT{0, 0, 0, 0}, false, false, 0, 0};
  switch (part) {
    case Part::LineUp:
      g_track.repeats = !(model->disabledArrows & ESB_DISABLE_LTUP);
      g_track.code = SB_LINEUP;
      break;
    case Part::LineDown:
      g_track.repeats = !(model->disabledArrows & ESB_DISABLE_RTDN);
      g_track.code = SB_LINEDOWN;
      break;
    case Part::PageUp:
    case Part::PageDown:
      g_track.repeats = true;
      g_track.code = part == Part::PageUp ? SB_PAGEUP : SB_PAGEDOWN;
      break;
    case Part::Thumb:
      model->trackPos = model->pos;
      Scroll(r.hwnd, bar, SB_THUMBTRACK, model->pos);
      return;
    case Part::None: return;
  }
  if (!g_track.repeats) return;
  const HWND window = r.hwnd;
  Scroll(window, bar, g_track.code);
  if (g_track.window == window && IsWindow(window)) g_track.repeat = SetTimer(nullptr, 0, kRepeatDelay, &RepeatScroll);
}

void DragThumb(WndRecord& r, POINT at) {
  ScrollModel* model = AfxWindowScrollModel(r.hwnd, g_track.bar);
  if (!model) return;
  const RECT box = BarRect(r, g_track.bar);
  const bool vertical = g_track.bar == SB_VERT;
  const Layout l = Measure(box, vertical, *model);
  const int along = vertical ? at.y - box.top : at.x - box.left;
  const int pos = PosFromThumb(l, *model, along - g_track.grab);
  if (pos == model->trackPos) return;
  model->trackPos = pos;
  Scroll(r.hwnd, g_track.bar, SB_THUMBTRACK, pos);
}

void EndTrack() {
  StopRepeat();
  const Track done = g_track;
  g_track = Track{};
  if (done.moving || !IsWindow(done.window)) return;
  if (done.part == Part::Thumb) {
    if (ScrollModel* model = AfxWindowScrollModel(done.window, done.bar)) {
      Scroll(done.window, done.bar, SB_THUMBPOSITION, model->trackPos);
    }
  }
  if (IsWindow(done.window)) Scroll(done.window, done.bar, SB_ENDSCROLL);
}

void DrawBar(CDC& dc, const WndRecord& r, int bar) {
  const RECT box = BarRect(r, bar);
  if (IsRectEmpty(&box)) return;
  const ScrollModel* model = AfxWindowScrollModel(r.hwnd, bar);
  if (!model) return;
  const bool vertical = bar == SB_VERT;
  dc.FillSolidRect(&box, GetSysColor(COLOR_SCROLLBAR));
  const Layout l = Measure(box, vertical, *model);
  const bool pressedBar = g_track.window == r.hwnd && !g_track.moving && g_track.bar == bar;
  auto button = [&](int start, int length, bool pressed) {
    if (length <= 0) return;
    RECT part = vertical ? RECT{box.left, box.top + start, box.right, box.top + start + length}
                         : RECT{box.left + start, box.top, box.left + start + length, box.bottom};
    dc.FillSolidRect(&part, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&part, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                  GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
  };
  button(0, l.arrow, pressedBar && g_track.part == Part::LineUp);
  button(l.length - l.arrow, l.arrow, pressedBar && g_track.part == Part::LineDown);
  button(l.thumbStart, l.thumbLength, false);
}

void DrawFrame(CDC& dc, const WndRecord& r) {
  RECT edge{0, 0, r.Width(), r.Height()};
  if (!ToolkitFramed(r) && !(r.style & WS_MAXIMIZE)) {
    if ((r.style & WS_THICKFRAME) || (r.style & WS_DLGFRAME) || (r.exStyle & WS_EX_DLGMODALFRAME)) {
      const int width = GetSystemMetrics((r.style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
      RECT inner = edge;
      InflateRect(&inner, -width, -width);
      dc.FillSolidRect(&edge, GetSysColor(COLOR_BTNFACE));
      dc.Draw3dRect(&edge, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
      InflateRect(&edge, -1, -1);
      dc.Draw3dRect(&edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      edge = inner;
    } else if (r.style & WS_BORDER) {
      dc.Draw3dRect(&edge, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
      InflateRect(&edge, -1, -1);
    }
  }
  if (r.exStyle & WS_EX_CLIENTEDGE) {
    dc.Draw3dRect(&edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    InflateRect(&edge, -1, -1);
    dc.Draw3dRect(&edge, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    InflateRect(&edge, -1, -1);
  }
  if (r.exStyle & WS_EX_STATICEDGE) dc.Draw3dRect(&edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void PaintNonClient(WndRecord& r) {
  if (!r.HasNonClient() && !HasBar(r, SB_VERT) && !HasBar(r, SB_HORZ)) return;
  HDC hdc = GetWindowDC(r.hwnd);
  if (!hdc) return;
  CDC* dc = CDC::FromHandle(hdc);
  if (!OwnFrame(r)) {
    DrawFrame(*dc, r);
    PaintMenuBar(*dc, r);
    DrawBar(*dc, r, SB_VERT);
    DrawBar(*dc, r, SB_HORZ);
    if (HasBar(r, SB_VERT) && HasBar(r, SB_HORZ)) {
      const RECT v = BarRect(r, SB_VERT);
      const RECT h = BarRect(r, SB_HORZ);
      const RECT corner{v.left, h.top, v.right, h.bottom};
      dc->FillSolidRect(&corner, GetSysColor(COLOR_BTNFACE));
    }
  }
  ReleaseDC(r.hwnd, hdc);
}

int HitTest(const WndRecord& r, POINT at) {
  const RECT window{0, 0, r.Width(), r.Height()};
  if (!PtInRect(&window, at)) return HTNOWHERE;
  if (PtInRect(&r.client, at)) return HTCLIENT;
  const RECT menu = MenuBarRect(r);
  if (PtInRect(&menu, at)) return HTMENU;
  const RECT v = BarRect(r, SB_VERT);
  if (PtInRect(&v, at)) return HTVSCROLL;
  const RECT h = BarRect(r, SB_HORZ);
  if (PtInRect(&h, at)) return HTHSCROLL;
  const RECT inside = InsideFrame(r);
  return PtInRect(&inside, at) ? HTNOWHERE : HTBORDER;
}

}  // namespace

RECT MenuBarRect(const WndRecord& record) {
  const int height = MenuBarHeight(record);
  if (height == 0) return RECT{0, 0, 0, 0};
  const RECT in = InsideFrame(record);
  return RECT{in.left, in.top, in.right, std::min<LONG>(in.bottom, in.top + height)};
}

bool RecalcClient(WndRecord& record) {
  const HWND window = record.hwnd;
  RECT proposed = record.rect;
  ::SendMessage(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed));
  WndRecord* r = Find(window);
  if (!r) return false;
  // Whatever the handler says, the client area stays inside the window.
  RECT client{proposed.left - r->rect.left, proposed.top - r->rect.top, proposed.right - r->rect.left,
              proposed.bottom - r->rect.top};
  client.left = std::clamp<LONG>(client.left, 0, std::max(0, r->Width()));
  client.top = std::clamp<LONG>(client.top, 0, std::max(0, r->Height()));
  client.right = std::clamp<LONG>(client.right, client.left, std::max<LONG>(client.left, r->Width()));
  client.bottom = std::clamp<LONG>(client.bottom, client.top, std::max<LONG>(client.top, r->Height()));
  const bool sized = client.right - client.left != r->ClientWidth() || client.bottom - client.top != r->ClientHeight();
  const bool moved = client.left != r->client.left || client.top != r->client.top;
  r->client = client;
  ResizeSurface(*r);
  if (moved) {
    for (HWND child : r->children) {
      if (WndRecord* c = Find(child); c && c->widget) {
        const RECT g = WidgetGeometry(*c);
        c->widget->setGeometry(g.left, g.top, g.right - g.left, g.bottom - g.top);
      }
    }
  }
  if (r->HasNonClient() || moved || sized) InvalidateNonClient(window);
  return sized;
}

void InvalidateNonClient(HWND window) {
  WndRecord* r = Find(window);
  if (!r) return;
  r->ncDirty = true;
  NotePaintDue();
  UpdateWidget(*r);
}

HDC MakeFrameDc(WndRecord& record) {
  if (!record.frame) record.frame = std::make_shared<GdiSurface>(0, 0, false, 0xFFFFFFu);
  ResizeSurface(record);
  auto backend = MakeRasterBackend(record.frame);
  backend->dpiX = backend->dpiY = ScreenDpi();
  auto dc = std::make_shared<GdiDc>(std::move(backend));
  dc->s.clip = CRegionData::FromRect(0, 0, std::max(0, record.Width()), std::max(0, record.Height()));
  UpdateWidget(record);
  return gdi::InsertDc(std::move(dc));
}

bool DefaultNonClientMessage(WndRecord& r, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT* rect = reinterpret_cast<RECT*>(lParam);
      if (wParam && lParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
      if (rect) {
        const int frame = FrameWidth(r);
        InflateRect(rect, -frame, -frame);
        rect->top = std::min(rect->bottom, rect->top + MenuBarHeight(r));
        if (HasBar(r, SB_VERT)) rect->right -= GetSystemMetrics(SM_CXVSCROLL);
        if (HasBar(r, SB_HORZ)) rect->bottom -= GetSystemMetrics(SM_CYHSCROLL);
        rect->right = std::max(rect->right, rect->left);
        rect->bottom = std::max(rect->bottom, rect->top);
      }
      *result = 0;
      return true;
    }
    case WM_NCHITTEST: *result = HitTest(r, ToWindow(r, lParam)); return true;
    case WM_NCPAINT: PaintNonClient(r); *result = 0; return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const POINT at = ToWindow(r, lParam);
      if (wParam == HTMENU && message == WM_NCLBUTTONDOWN) {
        const HWND window = r.hwnd;
        if (const int item = MenuBarItemAt(r, at); item >= 0) TrackMenuBar(window, item);
        *result = 0;
        return true;
      }
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        PressBar(r, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, at);
        InvalidateNonClient(r.hwnd);
      } else if (wParam == HTCAPTION && !(r.style & WS_MAXIMIZE)) {
        // The window follows the pointer until the button comes up.
        StopRepeat();
        g_track = Track{r.hwnd, SB_VERT, Part::None, 0,
                        POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, r.rect, true, false, 0, 0};
      }
      *result = 0;
      return true;
    }
    default: return false;
  }
}

bool TrackingNonClient() { return g_track.window && IsWindow(g_track.window); }

void RouteMouse(HWND physical, UINT message, POINT local, UINT keyFlags) {
  WndRecord* r = Find(physical);
  if (!r) return;
  const POINT origin = WindowScreenOrigin(*r);
  const POINT screen{local.x + origin.x, local.y + origin.y};
  if (TrackingNonClient()) {
    WndRecord* t = Find(g_track.window);
    if (message == WM_MOUSEMOVE) {
      if (g_track.moving) {
        RECT next = g_track.startRect;
        OffsetRect(&next, screen.x - g_track.start.x, screen.y - g_track.start.y);
        SetWindowPos(t->hwnd, nullptr, next.left, next.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (g_track.part == Part::Thumb) {
        const POINT to = WindowScreenOrigin(*t);
        DragThumb(*t, POINT{screen.x - to.x, screen.y - to.y});
        InvalidateNonClient(t->hwnd);
      }
      return;
    }
    if (message == WM_LBUTTONUP) {
      const HWND was = g_track.window;
      EndTrack();
      InvalidateNonClient(was);
      return;
    }
    return;
  }
  StopRepeat();
  g_track = Track{};
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) EndMenuBarSelection();
  const POINT client{local.x - r->client.left, local.y - r->client.top};
  const bool wheel = message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL;
  // While a drag loop runs, input only moves the pointer and the buttons'
  // state, wherever the pointer is: outside every window too, where the
  // loop hands the drag on to other programs.
  if (GetCapture() || wheel || IsDragInputGrabbed()) {
    DeliverMouse(physical, message, client, keyFlags, 0);
    return;
  }
  const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  const auto hit = static_cast<int>(::SendMessage(physical, WM_NCHITTEST, 0, at));
  if (hit == HTCLIENT || !IsWindow(physical)) {
    if (IsWindow(physical)) DeliverMouse(physical, message, client, keyFlags, 0);
    return;
  }
  if (hit == HTNOWHERE && !r->HasNonClient()) return;
  if (!IsWindowEnabled(physical)) return;
  ThreadState& s = State();
  s.cursorPos = screen;
  if (s.tracked && s.tracked != physical) PointerLeft(s.tracked);
  s.hover = physical;
  ::SendMessage(physical, WM_SETCURSOR, reinterpret_cast<WPARAM>(physical), MAKELPARAM(static_cast<WORD>(hit), message));
  if (!IsWindow(physical)) return;
  MSG msg{physical, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), at, 0, screen};
  DispatchQueued(msg);
}

}  // namespace ui
