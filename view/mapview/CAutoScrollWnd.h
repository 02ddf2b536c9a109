// The round window that the middle mouse button opens over a scrollable
// window: while it is open, its owner scrolls every 10 ms at a speed that
// grows with the pointer's distance from where the button was pressed.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/ui/CWnd.h"

// An owner that scrolls by rows rather than pixels (the library bar): one
// row per tick in the direction of delta, within its range, repainted;
// a zero delta does nothing.
class IAutoScrollRows {
 public:
  virtual ~IAutoScrollRows() = default;
  virtual void ScrollStep(int unused, int delta) = 0;
};

class CAutoScrollWnd : public CWnd {
 public:
  static constexpr UINT_PTR kTimerId = 1968;
  static constexpr UINT kTimerPeriod = 10;
  // Where the pointer goes while the window is open: this far left and up
  // of the press, so that the window's centre lies under the press.
  static constexpr int kPointerShift = 15;
  static constexpr int kSize = 30;
  static constexpr int kImageSize = 26;

  CAutoScrollWnd() = default;

  // 1 when the window runs. Otherwise 0, and the object is gone: it frees
  // itself when nothing can scroll and when its window cannot be made.
  BOOL Create(CWnd* owner, BOOL vertical, BOOL horizontal);

  // One step of the timer: what the pointer's offset from the anchor
  // scrolls, per axis (dead zone below 5 pixels, then distance / 8), and the
  // cursor that shows it.
  struct CStep {
    int sx = 0;
    int sy = 0;
    UINT cursorId = 0;
  };
  static CStep ComputeStep(int dx, int dy, BOOL noHorizontal, BOOL noVertical);

  CWnd* m_pOwner = nullptr;
  CPoint m_ptAnchor;
  CBitmap m_bmpArrows;
  // 0 four-way, 26 left-right, 52 up-down.
  int m_nImageX = 0;
  UINT_PTR m_nTimer = 0;
  BOOL m_bNoVertical = TRUE;
  BOOL m_bNoHorizontal = TRUE;

 protected:
  ~CAutoScrollWnd() override = default;
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnMButtonDown(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* newWindow);
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  void ScrollOwner(int sx, int sy);
  // Whether the owner's window still lives: the owner object is reached
  // only while it does.
  bool OwnerAlive() const { return m_hOwner != nullptr && ::IsWindow(m_hOwner); }
  HWND m_hOwner = nullptr;
};

// Opens the auto-scroll window over owner; 1 when it runs.
BOOL StartAutoScroll(CWnd* owner, BOOL vertical, BOOL horizontal);
