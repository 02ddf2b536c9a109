// Scroll-bar state of controls and of the standard bars of windows.
#include "platform/ui/controls/ScrollBars.h"

#include <algorithm>
#include <map>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"

// Keeps the range, page and position of scroll bars and offers the scroll functions that windows
// use. ScrollModel holds the arithmetic: a position runs from min to max less page - 1, so 0 to
// 100 with page 10 ends at 91. For SB_CTL the functions pass the request to the control's window,
// by message or ShowWindow; for standard bars they go through WindowBar to one table keyed by
// window. ShowBar keeps the model's shown flag and the window's style bits in step.
int ScrollModel::Limit() const { return std::max(min, max - std::max(static_cast<int>(page) - 1, 0)); }

// Returns the position after clamping. The order matters: the page is limited by the new range,
// and the position by both. Shrinking 0 to 100 with page 10 and position 91 to 0 to 50 moves the
// position to 41, though only the range was given. An nMax below nMin collapses the range to nMin,
// and nTrackPos is not read.
int ScrollModel::Apply(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = std::max(info.nMin, info.nMax);
  }
  const long long span = static_cast<long long>(max) - min + 1;
  if (info.fMask & SIF_PAGE) page = static_cast<UINT>(std::min<long long>(info.nPage, span));
  // Runs even without SIF_PAGE, since a smaller range may no longer hold the old page.
  page = static_cast<UINT>(std::min<long long>(page, span));
  if (info.fMask & SIF_POS) pos = info.nPos;
  pos = std::clamp(pos, min, Limit());
  trackPos = std::clamp(trackPos, min, Limit());
  return pos;
}

// Fields whose mask bit is not set keep what the caller had in them.
void ScrollModel::Fill(SCROLLINFO& info) const {
  if (info.fMask & SIF_RANGE) {
    info.nMin = min;
    info.nMax = max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = page;
  if (info.fMask & SIF_POS) info.nPos = pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = trackPos;
}

// True when a single position is left. For 0 to 100, page 101 covers everything, while page 100
// still leaves positions 0 and 1. Page 0 means no page is set, so then only an empty range counts.
bool ScrollModel::Unneeded() const {
  return min == max || (page > 0 && static_cast<long long>(page) > static_cast<long long>(max) - min);
}

namespace {

struct WindowBars {
  ScrollModel horz;
  ScrollModel vert;
};

// Map entries keep their address while others come and go, so a model pointer stays good until its
// own window's entry is erased.
std::map<HWND, WindowBars>& Bars() {
  static std::map<HWND, WindowBars> bars;
  return bars;
}

// The standard bar of a window; null for stale handles and other bars.
ScrollModel* WindowBar(HWND window, int bar) {
  if (!IsWindow(window) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  // Handles are never handed out again, so dropping dead windows' bars
  // here only keeps the table small.
  for (auto it = Bars().begin(); it != Bars().end();) it = IsWindow(it->first) ? std::next(it) : Bars().erase(it);
  // The style bits are read only when the entry is first made; after that ShowBar updates the
  // shown flags.
  auto [it, added] = Bars().try_emplace(window);
  if (added) {
    // A standard bar starts with the range 0 to 100.
    it->second.horz.max = it->second.vert.max = 100;
    const auto style = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE));
    it->second.horz.shown = (style & WS_HSCROLL) != 0;
    it->second.vert.shown = (style & WS_VSCROLL) != 0;
  }
  return bar == SB_HORZ ? &it->second.horz : &it->second.vert;
}

void ShowBar(HWND window, int bar, bool show) {
  ScrollModel* model = WindowBar(window, bar);
  if (!model) return;
  model->shown = show;
  const DWORD flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  const auto style = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE));
  const DWORD next = show ? (style | flag) : (style & ~flag);
  // Skips the frame change, and the messages it sends, when the style already matches.
  if (next == style) return;
  SetWindowLongPtr(window, GWL_STYLE, static_cast<LONG_PTR>(next));
  // The client area grows or shrinks by the bar.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The pointer must not be kept beyond the window's life: a later lookup for any live window erases
// the entries of dead ones.
ScrollModel* AfxWindowScrollModel(HWND window, int bar) { return WindowBar(window, bar); }

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessage(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
  }
  ScrollModel* model = WindowBar(window, bar);
  if (!model) return 0;
  const int pos = model->Apply(*info);
  // A new position alone never shows or hides the bar. With range 0 to 9, page 10 hides it and
  // page 5 brings it back with both arrows enabled, even if they had been disabled before.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar with nothing to scroll goes away, or stays disabled when asked.
    if (model->Unneeded()) {
      if (info->fMask & SIF_DISABLENOSCROLL) {
        model->disabledArrows = ESB_DISABLE_BOTH;
      } else {
        ShowBar(window, bar, false);
      }
    } else {
      model->disabledArrows = ESB_ENABLE_BOTH;
      ShowBar(window, bar, true);
    }
  }
  if (redraw) ui::InvalidateNonClient(window);
  return pos;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (!info) return FALSE;
  if (bar == SB_CTL) {
    return static_cast<BOOL>(SendMessage(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  }
  const ScrollModel* model = WindowBar(window, bar);
  if (!model) return FALSE;
  model->Fill(*info);
  return TRUE;
}

// The old position is read first because SetScrollInfo returns the new one. A result of 0 can mean
// failure or a real position 0.
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO before{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(window, bar, &before)) return 0;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return before.nPos;
}

int GetScrollPos(HWND window, int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

// SetScrollInfo's result cannot tell failure from position 0, so the window and bar are checked
// here first. Equal bounds hide a standard bar, because SetScrollInfo finds nothing to scroll.
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  // The range may span at most the largest 32-bit signed value.
  if (static_cast<long long>(maxPos) - minPos > 0x7FFFFFFFLL) return FALSE;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  if (bar != SB_CTL && !WindowBar(window, bar)) return FALSE;
  if (bar == SB_CTL && !IsWindow(window)) return FALSE;
  SetScrollInfo(window, bar, &info, redraw);
  return TRUE;
}

// Either pointer may be null, and on failure the outputs are set to 0.
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  const BOOL ok = GetScrollInfo(window, bar, &info);
  if (minPos) *minPos = ok ? info.nMin : 0;
  if (maxPos) *maxPos = ok ? info.nMax : 0;
  return ok;
}

// For SB_CTL the window is itself the bar, so the whole window is shown or hidden. An unknown bar
// value changes nothing and returns FALSE.
BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (!IsWindow(window)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (bar == SB_HORZ || bar == SB_BOTH) ShowBar(window, SB_HORZ, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) ShowBar(window, SB_VERT, show != FALSE);
  return bar >= SB_HORZ && bar <= SB_BOTH;
}

// SB_BOTH matches both passes of the loop, and the result is TRUE if at least one bar changed.
// Visibility is left alone.
BOOL EnableScrollBar(HWND window, UINT bars, UINT arrows) {
  if (!IsWindow(window)) return FALSE;
  if (bars == static_cast<UINT>(SB_CTL)) {
    return static_cast<BOOL>(SendMessage(window, SBM_ENABLE_ARROWS, arrows, 0));
  }
  BOOL changed = FALSE;
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (bars != static_cast<UINT>(bar) && bars != static_cast<UINT>(SB_BOTH)) continue;
    ScrollModel* model = WindowBar(window, bar);
    if (model && model->disabledArrows != arrows) {
      model->disabledArrows = arrows & ESB_DISABLE_BOTH;
      changed = TRUE;
      ui::InvalidateNonClient(window);
    }
  }
  return changed;
}
