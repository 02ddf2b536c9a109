// A ruler of the map child frame, 18 pixels thick along its top or left
// edge: the page coordinates of the map view in the document's unit with
// ticks and numbers that follow the view's zoom and scroll, a cyan mark
// following the mouse over the view, and guides dragged out of it.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/controls/CScrollBar.h"

class CView;
class IMapFrameView;

class CRulerBar : public CControlBar {
 public:
  static constexpr int kThickness = 18;
  static constexpr COLORREF kAreaColour = RGB(200, 200, 200);
  static constexpr COLORREF kMarkColour = RGB(0, 255, 255);
  // The ruler from which guides can be dragged; the child frame makes both
  // of its rulers of this kind.
  static constexpr int kGuideRuler = 1;
  // Drag modes: a guide can be dragged out, cannot, or never can.
  static constexpr int kNoGuide = 0;
  static constexpr int kGuide = 1;
  static constexpr int kNeverGuides = 2;

  CRulerBar();
  ~CRulerBar() override;

  virtual BOOL Create(CWnd* parent, DWORD style, int kind);
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override {}

  // Moves the mouse mark to a screen point: the mark at the old place is
  // drawn again, which removes it, and then drawn at the new one.
  void TrackCursor(POINT screenPoint);

  // The number shown at a major tick; a "%.5f" text is cut to the
  // characters that fit room pixels at 5 pixels each (none when room is
  // not positive), an exponent text never.
  static CString FormatTickNumber(double value, int room);
  // How many ticks a major step is divided into for a measurement unit.
  static int Subdivisions(int unit);

  BOOL IsHorizontal() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)) != 0; }
  int GetDragMode() const { return m_dragMode; }
  // The cursor resource shown over the ruler now.
  UINT GetCursorId() const { return m_cursorId; }
  int GetMarkX() const { return m_markX; }
  int GetMarkY() const { return m_markY; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // The frame's active view when it is a map view, with its window.
  IMapFrameView* FindView(CView** window) const;
  void DrawTicks(CDC* dc, IMapFrameView* view, const CRect& area);
  void SetRulerCursor(UINT id);
  void ReplaceBitmap(int width, int height);

  CFont* m_cornerFont = nullptr;
  CFont* m_horzLabelFont = nullptr;
  CFont* m_vertLabelFont = nullptr;
  CBitmap m_bitmap;
  CRect m_clientRect;
  int m_markX = -1;
  int m_markY = -1;
  int m_dragMode = -1;
  UINT m_cursorId = 0;
};

// The bar along the right edge of the map child frame that holds the view's
// vertical scroll bar and passes its scroll messages on to the frame.
class CFrameScrollBar : public CControlBar {
 public:
  static constexpr UINT kScrollBarId = 100;

  virtual BOOL Create(CWnd* parent, DWORD style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override {}

  CScrollBar* GetScrollBar() { return &m_scrollBar; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnScrollMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  CScrollBar m_scrollBar;
  CBitmap m_bitmap;
  CRect m_clientRect;
};
