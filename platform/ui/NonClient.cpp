// The non-client area: client rectangles, borders, the menu bar and window scroll bars, hit testing and non-client
// mouse input.
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/SysCommands.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/menus/MenuApi.h"
#include "platform/ui/menus/MenuBar.h"

namespace ui {

// Measures, paints and hit-tests the parts of a window around its client area, and turns mouse
// input on them into moves, sizing, scrolling and system commands. Layout, painting and hit
// testing use the same rectangle helpers, so they agree. RouteMouse asks the window for a hit-test
// code, delivers client hits and dispatches the rest as non-client messages, which
// DefaultNonClientMessage handles. A press there fills g_track; while it names a live window,
// RouteMouse gives all mouse input to that press, until the left button's release ends it. Sent
// messages can destroy windows, so handles must be tested again after them.
bool ToolkitFramed(DWORD style) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so it is compared as a whole: a popup with
  // only WS_BORDER has no caption and gets no toolkit frame.
  return !(style & WS_CHILD) && !((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION);
}

namespace {

// The pieces in order from the start of the bar to its end. None also covers the empty track of a
// bar that has no thumb.
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A window whose class has its own procedure (a control) draws its own
// frame inside its window, so only plain windows get the standard frame.
bool OwnFrame(const WndRecord& r) { return r.windowClass.proc != nullptr; }

// The ui:: is needed: inside this namespace the plain name finds this overload and hides the one
// that takes a style.
bool ToolkitFramed(const WndRecord& r) { return ui::ToolkitFramed(r.style); }

// The sizing or dialog frame, or the border, that the style asks for.
int BorderWidth(const WndRecord& r) {
  if (OwnFrame(r)) return 0;
  // A maximised child's frame lies outside its parent, as the toolkit's does for top-level windows.
  if (ToolkitFramed(r) || (r.style & WS_MAXIMIZE)) return 0;
  if (r.style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  // Tested after the sizing frame and before the plain border, because WS_CAPTION contains both
  // WS_DLGFRAME and WS_BORDER: a captioned child without WS_THICKFRAME gets the dialog frame's
  // width.
  if ((r.style & WS_DLGFRAME) || (r.exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (r.style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The sunken or static edge inside the border.
int EdgeWidth(const WndRecord& r) {
  if (OwnFrame(r)) return 0;
  int width = 0;
  // The two edges add up when both styles are set: an edge of 2 and a border of 1 make 3.
  if (r.exStyle & WS_EX_CLIENTEDGE) width += GetSystemMetrics(SM_CXEDGE);
  if (r.exStyle & WS_EX_STATICEDGE) width += GetSystemMetrics(SM_CXBORDER);
  return width;
}

// A child window with a caption (an MDI child) draws it itself; top-level
// windows have the toolkit's, and a maximised child's lies outside its
// parent with the rest of its frame.
bool HasCaption(const WndRecord& r) {
  return !OwnFrame(r) && !ToolkitFramed(r) && (r.style & WS_CAPTION) == WS_CAPTION && !(r.style & WS_MAXIMIZE);
}

int CaptionHeight(const WndRecord& r) { return HasCaption(r) ? GetSystemMetrics(SM_CYCAPTION) : 0; }

bool HasBar(const WndRecord& r, int bar) {
  // Goes by the style bit alone, so a bar with nothing to scroll still takes up its space and is
  // drawn without a thumb.
  if (OwnFrame(r)) return false;
  return (r.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// Takes the border, the caption and the edges off a window's rectangle.
void Deflate(const WndRecord& r, RECT* rect) {
  // Works from the outside in and accepts a rectangle with any origin: InsideFrame passes one
  // starting at 0, WM_NCCALCSIZE the window's own rectangle.
  const int border = BorderWidth(r);
  InflateRect(rect, -border, -border);
  rect->top += CaptionHeight(r);
  const int edge = EdgeWidth(r);
  InflateRect(rect, -edge, -edge);
  // A window smaller than its frame ends up with an empty rectangle, not an inverted one: 10 wide
  // with a border of 4 and an edge of 2 gives left 6 and right 4, and right is raised to 6.
  rect->right = std::max(rect->right, rect->left);
  rect->bottom = std::max(rect->bottom, rect->top);
}

// The rectangle inside the frame and caption, in window coordinates.
RECT InsideFrame(const WndRecord& r) {
  RECT inside{0, 0, std::max(0, r.Width()), std::max(0, r.Height())};
  Deflate(r, &inside);
  return inside;
}

// The caption strip, in window coordinates; empty without one.
RECT CaptionRect(const WndRecord& r) {
  if (!HasCaption(r)) return RECT{0, 0, 0, 0};
  const int border = BorderWidth(r);
  RECT caption{border, border, std::max(border, r.Width() - border), border + CaptionHeight(r)};
  // In a window too short for its caption the strip stops at the lower border: height 20, border 4
  // and caption 18 give a bottom of 16 instead of 22.
  caption.bottom = std::min<LONG>(caption.bottom, std::max(border, r.Height() - border));
  return caption;
}

// The caption's buttons, from the right: close, maximise or restore, minimise.
enum CaptionButton { kClose, kMaximize, kMinimize, kButtonCount };

// The buttons stand at the right end of a strip: the caption, or the menu
// bar for a maximised child.
RECT ButtonInStrip(const RECT& caption, DWORD style, int button) {
  if (IsRectEmpty(&caption) || !(style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
  // Maximise and minimise come as a pair: either style bit makes room for both, and the one
  // without its bit is drawn grey and ignores presses.
  if (button != kClose && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) return RECT{0, 0, 0, 0};
  const int width = GetSystemMetrics(SM_CXSIZE) - 2;
  const int height = std::max(0, static_cast<int>(caption.bottom - caption.top) - 4);
  // The close button stands a little apart from the other two.
  int right = caption.right - 2;
  // With a strip ending at 200 and buttons 16 wide, close covers 182 to 198, maximise 164 to 180
  // and minimise 148 to 164.
  if (button != kClose) right -= width + 2;
  if (button == kMinimize) right -= width;
  // In a narrow strip the buttons shrink against its left end, down to empty rectangles, which are
  // neither drawn nor hit.
  const int left = std::max<int>(caption.left, right - width);
  return RECT{left, caption.top + 2, std::max(left, right), caption.top + 2 + height};
}

RECT CaptionButtonRect(const WndRecord& r, int button) { return ButtonInStrip(CaptionRect(r), r.style, button); }

// Indexed by CaptionButton, so the order must follow that enum; the command table in RouteMouse
// relies on the same order.
const int kButtonHit[kButtonCount] = {HTCLOSE, HTMAXBUTTON, HTMINBUTTON};

bool ButtonEnabled(DWORD style, int button) {
  if (button == kMaximize) return (style & WS_MAXIMIZEBOX) != 0;
  if (button == kMinimize) return (style & WS_MINIMIZEBOX) != 0;
  return true;
}

// Top-level windows only have menu bars.
int MenuBarHeight(const WndRecord& r);

// The maximised child whose buttons the menu bar carries; null for none.
const WndRecord* BarButtonsChild(const WndRecord& r) {
  if (!r.barButtonsFor || MenuBarHeight(r) == 0) return nullptr;
  // Looked up afresh on each call, so a child that was destroyed or is no longer maximised loses
  // its buttons without anyone clearing barButtonsFor.
  const WndRecord* child = Find(r.barButtonsFor);
  return child && (child->style & WS_MAXIMIZE) ? child : nullptr;
}

RECT MenuBarButtonRect(const WndRecord& r, int button) {
  const WndRecord* child = BarButtonsChild(r);
  if (!child) return RECT{0, 0, 0, 0};
  return ButtonInStrip(MenuBarRect(r), child->style, button);
}

// A button of the window's own caption, or of the child its menu bar speaks for.
RECT FrameButtonRect(const WndRecord& r, int button) {
  return HasCaption(r) ? CaptionButtonRect(r, button) : MenuBarButtonRect(r, button);
}

int MenuBarHeight(const WndRecord& r) {
  if ((r.style & WS_CHILD) || OwnFrame(r) || !GetMenu(r.hwnd)) return 0;
  return GetSystemMetrics(SM_CYMENU);
}

// A standard scroll bar's rectangle in window coordinates; empty without one.
RECT BarRect(const WndRecord& r, int bar) {
  if (!HasBar(r, bar)) return RECT{0, 0, 0, 0};
  RECT in = InsideFrame(r);
  // Both bars begin below the menu bar; in a very low window the menu bar takes all the height and
  // the vertical bar becomes empty.
  in.top = std::min(in.bottom, in.top + MenuBarHeight(r));
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  const int cy = GetSystemMetrics(SM_CYHSCROLL);
  RECT box;
  if (bar == SB_VERT) {
    // With both bars present each stops short of the corner they would share. Inside 100 by 80
    // with bars 17 thick, the vertical one covers 83 to 100 across and 0 to 63 down, the
    // horizontal one 0 to 83 across and 63 to 80 down.
    const int bottom = HasBar(r, SB_HORZ) ? std::max(in.top, in.bottom - cy) : in.bottom;
    box = RECT{std::max(in.left, in.right - cx), in.top, in.right, bottom};
  } else {
    const int right = HasBar(r, SB_VERT) ? std::max(in.left, in.right - cx) : in.right;
    box = RECT{in.left, std::max(in.top, in.bottom - cy), right, in.bottom};
  }
  return box;
}

// Pixel measures counted from the start of the bar. A thumbLength of 0 means there is no thumb,
// which PartAt and DrawBar both rely on.
struct Layout {
  int length = 0;  // along the bar
  int arrow = 0;
  int thumbStart = 0;
  int thumbLength = 0;
};

// Turns the scroll model into pixels. A bar 200 long and 17 wide has arrows of 17 and a track of
// 166; a range of 0 to 99 with a page of 20 gives a thumb of 33 and a travel of 133. If Limit() is
// 80, position 40 puts the thumb at 17 + 133 * 40 / 80 = 83.
Layout Measure(const RECT& box, bool vertical, const ScrollModel& model) {
  Layout l;
  const int width = vertical ? box.right - box.left : box.bottom - box.top;
  l.length = vertical ? box.bottom - box.top : box.right - box.left;
  // In a short bar the two arrows share the length: 20 long and 17 wide gives two arrows of 10, no
  // track and no thumb.
  l.arrow = std::min(width, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  // Computed in 64 bits because a range may span the whole of int, where max - min + 1 would
  // overflow.
  const long long span = static_cast<long long>(model.max) - model.min + 1;
  if (track <= 0 || span <= 0 || model.Unneeded() || model.disabledArrows == ESB_DISABLE_BOTH) return l;
  // The thumb shows the page's share of the range, but is never shorter than a square.
  long long thumb = model.page ? track * static_cast<long long>(model.page) / span : width;
  // The lower bound is itself limited to the track, since std::clamp requires it not to exceed the
  // upper one.
  thumb = std::clamp<long long>(thumb, std::min(width, track), track);
  const long long travel = track - thumb;
  const long long steps = static_cast<long long>(model.Limit()) - model.min;
  // Only the drawing is limited: a position outside the range shows the thumb at the end of its
  // travel and leaves the model alone.
  const int shown = std::clamp(model.pos, model.min, model.Limit());
  l.thumbLength = static_cast<int>(thumb);
  l.thumbStart = l.arrow + static_cast<int>(steps > 0 ? travel * (shown - model.min) / steps : 0);
  return l;
}

// Each piece includes its first pixel and excludes the one after its last. With the thumb at 83
// and 33 long in a bar of 200 with arrows of 17, pixel 82 is PageUp, 83 to 115 the thumb, 116
// PageDown and 183 onward LineDown.
Part PartAt(const Layout& l, int at) {
  if (at < 0 || at >= l.length) return Part::None;
  if (at < l.arrow) return Part::LineUp;
  if (at >= l.length - l.arrow) return Part::LineDown;
  if (l.thumbLength == 0) return Part::None;
  if (at < l.thumbStart) return Part::PageUp;
  if (at >= l.thumbStart + l.thumbLength) return Part::PageDown;
  return Part::Thumb;
}

// The inverse of the thumb placement in Measure, rounding to the nearest position. Start 83 means
// an offset of 66: (66 * 80 + 66) / 133 gives 40 again, where plain division would give 39 and
// make the content slip by one as soon as the thumb is dragged.
int PosFromThumb(const Layout& l, const ScrollModel& model, int thumbStart) {
  const long long travel = l.length - 2 * l.arrow - l.thumbLength;
  const long long steps = static_cast<long long>(model.Limit()) - model.min;
  // A thumb that fills the track cannot move, and the division below would be by zero.
  if (travel <= 0) return model.min;
  const long long offset = std::clamp<long long>(thumbStart - l.arrow, 0, travel);
  return static_cast<int>(model.min + (offset * steps + travel / 2) / travel);
}

// The halves of the packed point are signed: on a screen left of the main one, 0xFFF6 means -10.
// The result is relative to the window's corner, not to its client area.
POINT ToWindow(const WndRecord& r, LPARAM screenPoint) {
  const POINT origin = WindowScreenOrigin(r);
  return POINT{static_cast<short>(LOWORD(screenPoint)) - origin.x, static_cast<short>(HIWORD(screenPoint)) - origin.y};
}

// What a press on the non-client area is doing until the button comes up.
struct Track {
  // Null while no press is going on. PressBar and the caption move fill this structure by
  // position, so a change in the order of the fields must be carried over to both.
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
  int button = -1;        // a caption button held down
  bool over = false;      // the pointer is still on that button
  int sizing = 0;         // the edge or corner being dragged (a hit-test code)
  HWND target = nullptr;  // the maximised child a menu-bar button acts for
};
// One press at a time for all windows: painting reads it to show a part as pressed, RouteMouse to
// steer the drag. Call StopRepeat before overwriting it, or the running timer's id is lost.
Track g_track;

// A held arrow or track repeats: first after a pause, then quickly.
constexpr UINT kRepeatDelay = 400;
// Both times are in milliseconds, so a held arrow scrolls at most about 20 times a second.
constexpr UINT kRepeatRate = 50;

// Only the low 16 bits of the position fit into the message; the full value during a drag is in
// the model's trackPos. The handler runs before this returns, and it may end the press or destroy
// the window.
void Scroll(HWND window, int bar, UINT code, int pos = 0) {
  ::SendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

void StopRepeat() {
  if (g_track.repeat) KillTimer(nullptr, g_track.repeat);
  g_track.repeat = 0;
}

// The timer is stopped first and set again only after the scroll was handled. That switches from
// the long first pause to the short one, and a slow handler does not have ticks piling up behind
// it.
void RepeatScroll(HWND, UINT, UINT_PTR, DWORD) {
  StopRepeat();
  if (!g_track.window || !IsWindow(g_track.window) || !g_track.repeats) return;
  Scroll(g_track.window, g_track.bar, g_track.code);
  // Tested a second time because the handler just called may have destroyed the window or ended
  // the press.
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
  // The grab offset only has meaning for the thumb; DragThumb subtracts it to keep the same spot
  // of the thumb under the pointer.
  g_track = Track{r.hwnd, bar, part, along - l.thumbStart, POINT{0, 0}, RECT{0, 0, 0, 0}, false, false, 0, 0};
  switch (part) {
    case Part::LineUp:
      // A press on a disabled arrow is still tracked until the release, but it sends no line
      // scroll and starts no timer.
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
      // Starting from the current position lets DragThumb send a message only when the position
      // really changes.
      model->trackPos = model->pos;
      Scroll(r.hwnd, bar, SB_THUMBTRACK, model->pos);
      return;
    case Part::None: return;
  }
  if (!g_track.repeats) return;
  // The handle is copied because the handler may destroy the window, and the record r refers to
  // with it.
  const HWND window = r.hwnd;
  Scroll(window, bar, g_track.code);
  if (g_track.window == window && IsWindow(window)) g_track.repeat = SetTimer(nullptr, 0, kRepeatDelay, &RepeatScroll);
}

void DragThumb(WndRecord& r, POINT at) {
  ScrollModel* model = AfxWindowScrollModel(r.hwnd, g_track.bar);
  if (!model) return;
  const RECT box = BarRect(r, g_track.bar);
  const bool vertical = g_track.bar == SB_VERT;
  // Measured again on each move, so a range or page changed by the handler during the drag is
  // taken into account.
  const Layout l = Measure(box, vertical, *model);
  const int along = vertical ? at.y - box.top : at.x - box.left;
  const int pos = PosFromThumb(l, *model, along - g_track.grab);
  if (pos == model->trackPos) return;
  model->trackPos = pos;
  Scroll(r.hwnd, g_track.bar, SB_THUMBTRACK, pos);
}

void EndTrack() {
  StopRepeat();
  // The state is cleared before anything is sent, so handlers that run from here already find the
  // press over and can start something new.
  const Track done = g_track;
  g_track = Track{};
  // Moves, sizing and caption buttons use the same structure but owe the window no scroll
  // messages.
  if (done.moving || done.sizing || done.button >= 0 || !IsWindow(done.window)) return;
  if (done.part == Part::Thumb) {
    if (ScrollModel* model = AfxWindowScrollModel(done.window, done.bar)) {
      // The final position goes out before SB_ENDSCROLL. This handler too may destroy the window,
      // hence the new test before the last message.
      Scroll(done.window, done.bar, SB_THUMBPOSITION, model->trackPos);
    }
  }
  if (IsWindow(done.window)) Scroll(done.window, done.bar, SB_ENDSCROLL);
}

// A window's rectangle with the dragged edges moved by the pointer's travel,
// never smaller than the system's least window.
RECT SizedRect(const RECT& start, int edge, int dx, int dy) {
  // Built from the rectangle at the time of the press, not the current one, so a pointer that
  // overshoots the least size and comes back meets the edge where it left it.
  RECT next = start;
  const int minWidth = GetSystemMetrics(SM_CXMIN);
  const int minHeight = GetSystemMetrics(SM_CYMIN);
  const bool left = edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT;
  const bool right = edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT;
  const bool top = edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT;
  const bool bottom = edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT;
  // The opposite edge stays put. Dragging the left edge of 100 to 300 by 150 with a least width of
  // 120 stops at 180 instead of 250.
  if (left) next.left = std::min<LONG>(start.left + dx, start.right - minWidth);
  if (right) next.right = std::max<LONG>(start.right + dx, start.left + minWidth);
  if (top) next.top = std::min<LONG>(start.top + dy, start.bottom - minHeight);
  if (bottom) next.bottom = std::max<LONG>(start.bottom + dy, start.top + minHeight);
  return next;
}

void DrawBar(CDC& dc, const WndRecord& r, int bar) {
  const RECT box = BarRect(r, bar);
  if (IsRectEmpty(&box)) return;
  const ScrollModel* model = AfxWindowScrollModel(r.hwnd, bar);
  if (!model) return;
  const bool vertical = bar == SB_VERT;
  dc.FillSolidRect(&box, GetSysColor(COLOR_SCROLLBAR));
  const Layout l = Measure(box, vertical, *model);
  // A sizing drag or a held caption button leaves part at None, so comparing the part below is
  // enough to keep the arrows from looking pressed then.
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

// Paints from the outside in, shrinking edge layer by layer. The widths must match BorderWidth and
// EdgeWidth, or the frame would not meet the area that Deflate leaves.
void DrawFrame(CDC& dc, const WndRecord& r) {
  RECT edge{0, 0, r.Width(), r.Height()};
  if (!ToolkitFramed(r) && !(r.style & WS_MAXIMIZE)) {
    if ((r.style & WS_THICKFRAME) || (r.style & WS_DLGFRAME) || (r.exStyle & WS_EX_DLGMODALFRAME)) {
      const int width = GetSystemMetrics((r.style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
      RECT inner = edge;
      InflateRect(&inner, -width, -width);
      // Fills the whole rectangle, so the frame has to be painted before the caption, the menu bar
      // and the scroll bars.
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
  // Skips the caption strip, so that the sunken edge surrounds only what lies below it.
  edge.top = std::min(edge.bottom, edge.top + CaptionHeight(r));
  if (r.exStyle & WS_EX_CLIENTEDGE) {
    dc.Draw3dRect(&edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    InflateRect(&edge, -1, -1);
    dc.Draw3dRect(&edge, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    InflateRect(&edge, -1, -1);
  }
  if (r.exStyle & WS_EX_STATICEDGE) dc.Draw3dRect(&edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Made once and kept to the end: no object table may be gone before it.
CFont& CaptionFont() {
  static CFont* font = new CFont;
  // Tried again on each call until the font has a handle, so one failed query of the system's
  // settings does not last.
  if (!font->GetSafeHandle()) {
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font->CreateFontIndirect(&metrics.lfCaptionFont);
    }
  }
  return *font;
}

// The glyph of a caption button, drawn in whole pixels so it stays crisp.
void DrawButtonGlyph(CDC& dc, const RECT& box, int button, DWORD style, COLORREF color) {
  // The glyph leaves 8 pixels of the button's smaller side free and is never below 4: a button of
  // 16 by 14 gets a glyph of 6.
  const int size = std::max(4, std::min<int>(box.right - box.left, box.bottom - box.top) - 8);
  const int left = (box.left + box.right - size) / 2;
  const int top = (box.top + box.bottom - size) / 2;
  auto fill = [&](int x, int y, int cx, int cy) {
    const RECT part{x, y, x + cx, y + cy};
    dc.FillSolidRect(&part, color);
  };
  auto frame = [&](int x, int y, int cx, int cy) {
    fill(x, y, cx, 2);  // a window's thick top edge
    fill(x, y + cy - 1, cx, 1);
    fill(x, y, 1, cy);
    fill(x + cx - 1, y, 1, cy);
  };
  switch (button) {
    case kClose:
      for (int i = 0; i < size; ++i) {
        fill(left + i, top + i, 2, 1);
        fill(left + size - 2 - i, top + i, 2, 1);
      }
      break;
    case kMinimize:
    case kMaximize:
      // The button that undoes the window's state shows the restore glyph.
      if ((button == kMaximize && (style & WS_MAXIMIZE)) || (button == kMinimize && (style & WS_MINIMIZE))) {
        // Two overlapping windows, each 2 pixels smaller than the glyph. The rear one is drawn
        // first, then the cover wipes the part where the front one goes, so no lines show through.
        const int small = size - 2;
        frame(left + size - small, top, small, small);
        const RECT cover{left, top + size - small, left + small, top + size};
        dc.FillSolidRect(&cover, GetSysColor(COLOR_BTNFACE));
        frame(left, top + size - small, small, small);
      } else if (button == kMaximize) {
        frame(left, top, size, size);
      } else {
        fill(left + 1, top + size - 2, size - 3, 2);
      }
      break;
    default: break;
  }
}

// The caption buttons of r, or of the child its menu bar speaks for (whose style is given).
void DrawButtons(CDC& dc, const WndRecord& r, DWORD style) {
  for (int button = 0; button < kButtonCount; ++button) {
    RECT box = FrameButtonRect(r, button);
    if (IsRectEmpty(&box)) continue;
    // A held button looks pressed only while the pointer is on it, which shows whether letting go
    // would act.
    const bool pressed = g_track.window == r.hwnd && g_track.button == button && g_track.over;
    dc.FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&box, GetSysColor(pressed ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT),
                  GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    // Moved after the button's face is drawn, so only the glyph shifts by a pixel.
    if (pressed) OffsetRect(&box, 1, 1);
    DrawButtonGlyph(dc, box, button, style, GetSysColor(ButtonEnabled(style, button) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
}

void DrawCaption(CDC& dc, const WndRecord& r) {
  const RECT caption = CaptionRect(r);
  if (IsRectEmpty(&caption)) return;
  dc.FillSolidRect(&caption, GetSysColor(r.ncActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  RECT text{caption.left + 4, caption.top, caption.right - 2, caption.bottom};
  for (int button = 0; button < kButtonCount; ++button) {
    const RECT box = CaptionButtonRect(r, button);
    // The title ends 2 pixels before the leftmost button that exists.
    if (!IsRectEmpty(&box)) text.right = std::min(text.right, box.left - 2);
  }
  DrawButtons(dc, r, r.style);
  // Tested after the buttons are drawn: a window without a title, or too narrow to show it, still
  // has them.
  if (text.right <= text.left || r.text.IsEmpty()) return;
  CFont* old = dc.SelectObject(&CaptionFont());
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(GetSysColor(r.ncActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  dc.DrawText(r.text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  dc.SelectObject(old);
}

void PaintNonClient(WndRecord& r) {
  if (!r.HasNonClient() && !HasBar(r, SB_VERT) && !HasBar(r, SB_HORZ)) return;
  HDC hdc = GetWindowDC(r.hwnd);
  if (!hdc) return;
  CDC* dc = CDC::FromHandle(hdc);
  if (!OwnFrame(r)) {
    DrawFrame(*dc, r);
    DrawCaption(*dc, r);
    PaintMenuBar(*dc, r);
    // Drawn after the menu bar, because these buttons lie on its strip.
    if (const WndRecord* child = BarButtonsChild(r)) DrawButtons(*dc, r, child->style);
    DrawBar(*dc, r, SB_VERT);
    DrawBar(*dc, r, SB_HORZ);
    // Neither bar covers the corner between them, so it is filled here.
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
  // The client rectangle is asked first and is kept in window coordinates like the point, so
  // whatever WM_NCCALCSIZE gave to the client area wins over the parts below.
  if (PtInRect(&r.client, at)) return HTCLIENT;
  const RECT menu = MenuBarRect(r);
  if (PtInRect(&menu, at)) return HTMENU;
  const RECT v = BarRect(r, SB_VERT);
  if (PtInRect(&v, at)) return HTVSCROLL;
  const RECT h = BarRect(r, SB_HORZ);
  if (PtInRect(&h, at)) return HTHSCROLL;
  const RECT caption = CaptionRect(r);
  if (PtInRect(&caption, at)) {
    for (int button = 0; button < kButtonCount; ++button) {
      const RECT box = CaptionButtonRect(r, button);
      if (PtInRect(&box, at)) return kButtonHit[button];
    }
    return HTCAPTION;
  }
  const RECT inside = InsideFrame(r);
  // Inside the frame but on none of its parts, such as the corner between two scroll bars.
  if (PtInRect(&inside, at)) return HTNOWHERE;
  if ((r.style & WS_THICKFRAME) && !(r.style & (WS_MAXIMIZE | WS_MINIMIZE)) && !ToolkitFramed(r) && !OwnFrame(r)) {
    // The corners reach along the edges as far as a caption button is wide.
    const int corner = GetSystemMetrics(SM_CXSIZE);
    const bool left = at.x < corner;
    const bool right = at.x >= r.Width() - corner;
    const bool top = at.y < corner;
    const bool bottom = at.y >= r.Height() - corner;
    const int border = BorderWidth(r);
    // With a border of 4 and corners of 18, a point at (10, 2) gives the top left corner and one
    // at (40, 2) the top edge.
    if (at.y < border) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (at.y >= r.Height() - border) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (at.x < border) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (at.x >= r.Width() - border) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  // Reached on a frame that cannot be sized, and on the sunken or static edge inside a frame that
  // can.
  return HTBORDER;
}

}  // namespace

RECT MenuBarRect(const WndRecord& record) {
  const int height = MenuBarHeight(record);
  if (height == 0) return RECT{0, 0, 0, 0};
  const RECT in = InsideFrame(record);
  return RECT{in.left, in.top, in.right, std::min<LONG>(in.bottom, in.top + height)};
}

void PlaceWidget(WndRecord& record) {
  if (!record.widget) return;
  const RECT g = WidgetGeometry(record);
  record.widget->setGeometry(g.left, g.top, g.right - g.left, g.bottom - g.top);
  // The toolkit clips a child to its parent's whole widget; a child window
  // shows only inside its parent's client area, never over its frame,
  // caption or scroll bars.
  const WndRecord* parent = Find(record.parent);
  // Stays empty for a window without a parent record; the next test then leaves such a widget
  // unmasked.
  RECT shown{0, 0, 0, 0};
  if (parent) IntersectRect(&shown, &g, &parent->client);
  if (!parent || EqualRect(&shown, &g)) {
    if (!record.widget->mask().isEmpty()) record.widget->clearMask();
    return;
  }
  // The mask counts from the widget's own corner. A child from 80 to 120 in a client area ending
  // at 100 is visible from 80 to 100, which becomes 0 to 20.
  OffsetRect(&shown, -g.left, -g.top);
  // An empty mask would show the whole widget: one outside it shows none of it.
  const QRegion mask = IsRectEmpty(&shown) ? QRegion(-1, -1, 1, 1)
                                           : QRegion(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
  if (record.widget->mask() != mask) record.widget->setMask(mask);
}

// Returns TRUE only when the client area's size changed; a mere shift, or a window destroyed by
// its handler, gives false.
bool RecalcClient(WndRecord& record) {
  const HWND window = record.hwnd;
  RECT proposed = record.rect;
  ::SendMessage(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed));
  // Looked up again because the handler may have destroyed the window while it answered.
  WndRecord* r = Find(window);
  if (!r) return false;
  // Whatever the handler says, the client area stays inside the window.
  RECT client{proposed.left - r->rect.left, proposed.top - r->rect.top, proposed.right - r->rect.left,
              proposed.bottom - r->rect.top};
  client.left = std::clamp<LONG>(client.left, 0, std::max(0, r->Width()));
  client.top = std::clamp<LONG>(client.top, 0, std::max(0, r->Height()));
  client.right = std::clamp<LONG>(client.right, client.left, std::max<LONG>(client.left, r->Width()));
  client.bottom = std::clamp<LONG>(client.bottom, client.top, std::max<LONG>(client.top, r->Height()));
  // Both comparisons need the old client rectangle, so they come before it is replaced.
  const bool sized = client.right - client.left != r->ClientWidth() || client.bottom - client.top != r->ClientHeight();
  const bool moved = client.left != r->client.left || client.top != r->client.top;
  r->client = client;
  ResizeSurface(*r);
  if (moved || sized) {
    // The children are placed relative to the client area and clipped to it, so both their
    // positions and their masks have to follow.
    for (HWND child : r->children) {
      if (WndRecord* c = Find(child)) PlaceWidget(*c);
    }
  }
  if (r->HasNonClient() || moved || sized) InvalidateNonClient(window);
  return sized;
}

// Paints nothing itself: it marks the frame dirty and asks for a paint, so several calls in a row
// are cheap. A stale handle is ignored.
void InvalidateNonClient(HWND window) {
  WndRecord* r = Find(window);
  if (!r) return;
  r->ncDirty = true;
  NotePaintDue();
  UpdateWidget(*r);
}

HDC MakeFrameDc(WndRecord& record) {
  // Created on first use and kept in the record. It starts with no size, and ResizeSurface is
  // called before anything draws on it.
  if (!record.frame) record.frame = std::make_shared<GdiSurface>(0, 0, false, 0xFFFFFFu);
  ResizeSurface(record);
  auto backend = MakeRasterBackend(record.frame);
  backend->dpiX = backend->dpiY = ScreenDpi();
  auto dc = std::make_shared<GdiDc>(std::move(backend));
  dc->s.clip = CRegionData::FromRect(0, 0, std::max(0, record.Width()), std::max(0, record.Height()));
  UpdateWidget(record);
  return gdi::InsertDc(std::move(dc));
}

// Returns true with the result set for the messages handled here; for others it returns false and
// leaves the result alone.
bool DefaultNonClientMessage(WndRecord& r, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT* rect = reinterpret_cast<RECT*>(lParam);
      // With a non-zero wParam the rectangle is the first one inside NCCALCSIZE_PARAMS; otherwise
      // lParam points to it directly.
      if (wParam && lParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
      if (rect) {
        Deflate(r, rect);
        // The menu bar and the scroll bars come off just as MenuBarRect and BarRect place them. A
        // window of 200 by 100 with a border of 4, a menu bar of 20 and two bars of 17 keeps 4 to
        // 179 across and 24 to 79 down.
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
      // A double click on the menu bar matches none of the branches and does nothing more than
      // count as handled.
      if (wParam == HTMENU && message == WM_NCLBUTTONDOWN) {
        const HWND window = r.hwnd;
        // The child's buttons are tried before the menu items, since both lie on the same strip. A
        // disabled button swallows the press.
        if (const WndRecord* child = BarButtonsChild(r)) {
          for (int button = 0; button < kButtonCount; ++button) {
            const RECT box = MenuBarButtonRect(r, button);
            if (!PtInRect(&box, at)) continue;
            if (ButtonEnabled(child->style, button)) {
              StopRepeat();
              g_track = Track{};
              g_track.window = window;
              g_track.button = button;
              g_track.over = true;
              g_track.target = child->hwnd;
              InvalidateNonClient(window);
            }
            *result = 0;
            return true;
          }
        }
        if (const int item = MenuBarItemAt(r, at); item >= 0) TrackMenuBar(window, item);
        *result = 0;
        return true;
      }
      // A double click is treated like a press, so quick clicks on an arrow scroll once each.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        PressBar(r, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, at);
        InvalidateNonClient(r.hwnd);
      } else if (wParam == HTCAPTION && message == WM_NCLBUTTONDBLCLK && HasCaption(r) &&
                 (r.style & WS_MAXIMIZEBOX)) {
        ::SendMessage(r.hwnd, WM_SYSCOMMAND, (r.style & WS_MINIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      } else if (wParam == HTCAPTION && !(r.style & WS_MAXIMIZE)) {
        // The window follows the pointer until the button comes up.
        StopRepeat();
        // A double click on the caption of a window that has no maximise box also ends up here and
        // starts a move.
        g_track = Track{r.hwnd, SB_VERT, Part::None, 0,
                        POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, r.rect, true, false, 0, 0};
      } else if (wParam == HTCLOSE || wParam == HTMAXBUTTON || wParam == HTMINBUTTON) {
        // A caption button acts when the button comes up over it.
        const int button = wParam == HTCLOSE ? kClose : wParam == HTMAXBUTTON ? kMaximize : kMinimize;
        if (ButtonEnabled(r.style, button)) {
          StopRepeat();
          g_track = Track{};
          g_track.window = r.hwnd;
          g_track.button = button;
          g_track.over = true;
          InvalidateNonClient(r.hwnd);
        }
      } else if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
        // The sizing codes run without gaps from HTLEFT to HTBOTTOMRIGHT; the code itself is kept
        // to tell SizedRect which edges to move.
        StopRepeat();
        g_track = Track{};
        g_track.window = r.hwnd;
        g_track.start = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        g_track.startRect = r.rect;
        g_track.sizing = static_cast<int>(wParam);
      }
      *result = 0;
      return true;
    }
    case WM_NCACTIVATE:
      // DrawCaption picks the active or inactive colours by this flag, so the frame has to be
      // repainted.
      r.ncActive = wParam != 0;
      InvalidateNonClient(r.hwnd);
      *result = TRUE;
      return true;
    case WM_SYSCOMMAND: {
      const HWND window = r.hwnd;
      // The low four bits of a system command are reserved and may be set, so they are masked off:
      // 0xF032 is treated as SC_MAXIMIZE, 0xF030.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: ::SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      *result = 0;
      return true;
    }
    default: return false;
  }
}

void SetMenuBarChildButtons(HWND window, HWND child) {
  WndRecord* r = Find(window);
  // Naming the same child again causes no repaint; a null child takes the buttons off the menu
  // bar.
  if (!r || r->barButtonsFor == child) return;
  r->barButtonsFor = child;
  InvalidateNonClient(window);
}

// A press whose window was destroyed no longer counts; RouteMouse then clears what is left of it.
bool TrackingNonClient() { return g_track.window && IsWindow(g_track.window); }

// local is relative to the window's corner, frame included, and is turned into screen and client
// coordinates as needed. While a press is tracked, input belongs to the tracked window, whichever
// window the pointer is over.
void RouteMouse(HWND physical, UINT message, POINT local, UINT keyFlags) {
  WndRecord* r = Find(physical);
  if (!r) return;
  const POINT origin = WindowScreenOrigin(*r);
  const POINT screen{local.x + origin.x, local.y + origin.y};
  if (TrackingNonClient()) {
    WndRecord* t = Find(g_track.window);
    if (message == WM_MOUSEMOVE) {
      if (g_track.moving) {
        // Moves from the starting rectangle by the whole travel since the press, so no rounding or
        // refused step adds up.
        RECT next = g_track.startRect;
        OffsetRect(&next, screen.x - g_track.start.x, screen.y - g_track.start.y);
        SetWindowPos(t->hwnd, nullptr, next.left, next.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (g_track.sizing) {
        const RECT next = SizedRect(g_track.startRect, g_track.sizing, screen.x - g_track.start.x,
                                    screen.y - g_track.start.y);
        SetWindowPos(t->hwnd, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (g_track.button >= 0) {
        const POINT to = WindowScreenOrigin(*t);
        const POINT at{screen.x - to.x, screen.y - to.y};
        const RECT box = FrameButtonRect(*t, g_track.button);
        const bool over = PtInRect(&box, at) != 0;
        // Repaints only when the pointer enters or leaves the button, not on every move.
        if (over != g_track.over) {
          g_track.over = over;
          InvalidateNonClient(t->hwnd);
        }
      } else if (g_track.part == Part::Thumb) {
        const POINT to = WindowScreenOrigin(*t);
        DragThumb(*t, POINT{screen.x - to.x, screen.y - to.y});
        InvalidateNonClient(t->hwnd);
      }
      return;
    }
    if (message == WM_LBUTTONUP) {
      // Copied first, because EndTrack clears g_track.
      const HWND was = g_track.window;
      const int button = g_track.button;
      const bool over = g_track.over;
      const HWND target = g_track.target ? g_track.target : was;
      EndTrack();
      InvalidateNonClient(was);
      if (button >= 0 && over && IsWindow(target)) {
        static constexpr UINT kCommand[kButtonCount] = {SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE};
        const DWORD style = static_cast<DWORD>(GetWindowLongPtr(target, GWL_STYLE));
        UINT command = kCommand[button];
        // The button that produced the current state undoes it: maximise on a maximised window
        // sends SC_RESTORE, and minimise does the same on a minimised one.
        if (button == kMaximize && (style & WS_MAXIMIZE)) command = SC_RESTORE;
        if (button == kMinimize && (style & WS_MINIMIZE)) command = SC_RESTORE;
        ::SendMessage(target, WM_SYSCOMMAND, command, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
      }
      return;
    }
    // Other buttons and the wheel do nothing while a press is held.
    return;
  }
  // Reached with no live press, so this clears a timer and state left by a window that went away
  // while it was tracked.
  StopRepeat();
  g_track = Track{};
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) EndMenuBarSelection();
  const POINT client{local.x - r->client.left, local.y - r->client.top};
  const bool wheel = message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL;
  // While a drag loop runs, input only moves the pointer and the buttons'
  // state, wherever the pointer is: outside every window too, where the
  // loop hands the drag on to other programs.
  if (GetCapture() || wheel || IsDragInputGrabbed()) {
    // Captured mouse input and the wheel skip the hit test and go straight on with client
    // coordinates, which may be negative or beyond the client area.
    DeliverMouse(physical, message, client, keyFlags, 0);
    return;
  }
  const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  // Asked before the activation message, which carries the code in the low word of its lParam.
  const auto hit = static_cast<int>(::SendMessage(physical, WM_NCHITTEST, 0, at));
  if (IsWindow(physical) && IsWindowEnabled(physical) &&
      (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)) {
    // A press brings the window it lands in forward first (an MDI child
    // activates itself); the answer may keep the press from the window.
    const auto answer = ::SendMessage(physical, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(GetAncestorTopLevel(physical)),
                                      MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT || !IsWindow(physical)) return;
  }
  // The window may have gone during the messages above; nothing is delivered to it then.
  if (hit == HTCLIENT || !IsWindow(physical)) {
    if (IsWindow(physical)) DeliverMouse(physical, message, client, keyFlags, 0);
    return;
  }
  if (hit == HTNOWHERE && !r->HasNonClient()) return;
  if (!IsWindowEnabled(physical)) return;
  ThreadState& s = State();
  s.cursorPos = screen;
  // A window waiting to hear that the pointer left is told now, because the pointer stands on the
  // frame of another one.
  if (s.tracked && s.tracked != physical) PointerLeft(s.tracked);
  s.hover = physical;
  ::SendMessage(physical, WM_SETCURSOR, reinterpret_cast<WPARAM>(physical), MAKELPARAM(static_cast<WORD>(hit), message));
  if (!IsWindow(physical)) return;
  // The non-client mouse messages stand in the same order as the client ones, so a shift converts
  // them: WM_LBUTTONDOWN 0x0201 becomes WM_NCLBUTTONDOWN 0x00A1. They carry the hit-test code and
  // the screen point.
  MSG msg{physical, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), at, 0, screen};
  DispatchQueued(msg);
}

}  // namespace ui
