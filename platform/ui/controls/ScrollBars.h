// Scroll-bar state: the scroll bar controls (SB_CTL) and the standard bars of WS_HSCROLL/WS_VSCROLL windows.
#pragma once

#include "platform/ui/controls/ControlTypes.h"

// Range, page and position as a scroll bar keeps them: the page is at most
// the range's size plus one, and the position stays within
// min .. max - max(page - 1, 0).
struct ScrollModel {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;
  bool shown = true;

  int Limit() const;
  // Applies the masked fields and clamps; returns the position.
  int Apply(const SCROLLINFO& info);
  void Fill(SCROLLINFO& info) const;
  // True when the page covers the range, so the bar has nothing to scroll.
  bool Unneeded() const;
};

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// Returns the previous position.
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bars, UINT arrows);

// The model of a window's standard bar; null for other bars and stale handles.
ScrollModel* AfxWindowScrollModel(HWND window, int bar);
