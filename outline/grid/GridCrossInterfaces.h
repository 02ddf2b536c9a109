// The seams between the grid engine and its host window: the five sinks
// through which the host hands input to the engine, the host's drawing and
// scroll-bar services, and the lists of sinks the host calls in turn. The
// engine reaches a window only through these, so it runs on fakes.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/UiTypes.h"

class CFont;
class CGdiOutputDevice;

// The twelve scroll commands the host calls for scroll-bar messages, wheel
// turns and auto-scroll ticks; positions and steps are pixels.
class CGridCrossScrollSink {
 public:
  virtual int LineLeft(int step) { return 0; }
  virtual int LineRight(int step) { return 0; }
  virtual int PageLeft(int unused) { return 0; }
  virtual int PageRight(int unused) { return 0; }
  virtual int HorzThumb(int pos) { return 0; }
  virtual int LineUp(int unused) { return 0; }
  virtual int LineDown(int unused) { return 0; }
  virtual int PageUp(int unused) { return 0; }
  virtual int PageDown(int unused) { return 0; }
  virtual int VertThumb(int pos) { return 0; }
  virtual int ScrollVert(int delta) { return 0; }
  virtual int ScrollHorz(int delta) { return 0; }
  virtual ~CGridCrossScrollSink() = default;
};

class CGridCrossPaintSink {
 public:
  virtual int Paint() { return 0; }

 protected:
  ~CGridCrossPaintSink() = default;
};

// Modifier bits: 1 Shift, 2 Ctrl, 4 Alt; moves also carry 8 left,
// 0x10 middle and 0x20 right button. Points are client coordinates.
class CGridCrossMouseSink {
 public:
  virtual int OnLButtonUp(int mods, int x, int y) { return 0; }
  virtual int OnLButtonDown(int mods, int x, int y) { return 0; }
  virtual int OnMouseMove(int mods, int x, int y) { return 0; }
  virtual int OnLButtonDblClk(int mods, int x, int y) { return 0; }
  virtual int OnMouseLeave(int mods, int x, int y) { return 0; }

 protected:
  ~CGridCrossMouseSink() = default;
};

// Keys are virtual-key codes; a non-zero answer means the key was handled.
class CGridCrossKeySink {
 public:
  virtual int OnKeyDown(int key, int mods) { return 0; }
  virtual int OnChar(int ch, int mods) { return 0; }

 protected:
  ~CGridCrossKeySink() = default;
};

// The notifications of the in-place rich-edit control.
class CGridCrossEditSink {
 public:
  virtual int OnEditReturn(NMHDR* header, LRESULT* result) { return 0; }
  virtual int OnEditSelChange(NMHDR* header, LRESULT* result) { return 0; }
  virtual int OnEditChange() { return 0; }
  virtual int OnEditRequestResize(NMHDR* header, LRESULT* result) { return 0; }
  virtual int OnEditProtected(NMHDR* header, LRESULT* result) { return 0; }

 protected:
  ~CGridCrossEditSink() = default;
};

// The sinks a host window calls for one kind of event, in the order they
// were added; a sink is listed at most once.
template <class Sink>
class CGridCrossSinkList {
 public:
  bool Contains(const Sink* sink) const { return std::find(m_Sinks.begin(), m_Sinks.end(), sink) != m_Sinks.end(); }
  // Appends the sink unless it is listed already.
  void Add(Sink* sink) {
    if (sink != nullptr && !Contains(sink)) m_Sinks.push_back(sink);
  }
  int GetCount() const { return static_cast<int>(m_Sinks.size()); }
  // Calls the operation on every listed sink in list order and answers the
  // last sink's result (0 when the list is empty).
  template <class Call>
  int Dispatch(Call call) const {
    int result = 0;
    const std::vector<Sink*> sinks = m_Sinks;  // a sink may add another while called
    for (Sink* sink : sinks) result = call(*sink);
    return result;
  }

 private:
  std::vector<Sink*> m_Sinks;
};

// The host window's drawing services, in slot order. Cursor kinds: 1 arrow,
// 2 west-east sizing, 3 north-south sizing, 4 downward and 5 rightward drop
// arrows.
class CGridCrossHost {
 public:
  virtual int GetClientRect(RECT* rect) = 0;
  virtual COLORREF GetSysColor(int index) = 0;
  virtual CFont* GetFont() = 0;
  virtual int InvalidateRect(const RECT* rect) = 0;
  virtual int Invalidate() = 0;
  virtual int UpdateWindow() = 0;
  virtual int SetCursor(int kind) = 0;
  virtual int Reserved() { return 0; }
  virtual int SetFocus() = 0;
  virtual int InvertRect(const RECT* rect) = 0;
  virtual int DrawInsertMarker(int left, int top, int right, int bottom, int indent) = 0;
  virtual int IsAutoScrolling() = 0;
  virtual int GetLogPixelsY() = 0;

  // The engine's paint sink and the device it draws into while the host
  // paints (the host's back buffer).
  CGridCrossPaintSink* m_pPaintSink = nullptr;
  CGdiOutputDevice* m_pOutputDevice = nullptr;

 protected:
  ~CGridCrossHost() = default;
};

// The host window's scroll bars, in slot order; positions are pixels. The
// bar keeps the scroll sinks it notifies.
class CGridCrossScrollBars {
 public:
  virtual int GetVertPos() = 0;
  virtual int GetHorzPos() = 0;
  virtual int SetHorzPos(int pos) = 0;
  virtual int SetVertPos(int pos) = 0;
  virtual int SetHorzPage(int page) = 0;
  virtual int SetVertPage(int page) = 0;
  virtual int SetHorzMin(int min) = 0;
  virtual int SetVertMin(int min) = 0;
  virtual int SetHorzMax(int max) = 0;
  virtual int SetVertMax(int max) = 0;
  // area is both the part moved and the clip.
  virtual int ScrollWindow(int dx, int dy, const RECT* area) = 0;
  // bar: SB_HORZ (0) or SB_VERT (1).
  virtual int ShowScrollBar(int bar, int show) = 0;

  CGridCrossSinkList<CGridCrossScrollSink> m_ScrollSinks;

 protected:
  ~CGridCrossScrollBars() = default;
};

using CGridCrossMouseSource = CGridCrossSinkList<CGridCrossMouseSink>;
using CGridCrossKeySource = CGridCrossSinkList<CGridCrossKeySink>;
using CGridCrossEditSource = CGridCrossSinkList<CGridCrossEditSink>;
