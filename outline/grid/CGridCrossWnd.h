// The grid's host window, class "PPGridCross": it turns window messages
// into calls of the sinks registered with it, offers the engine the host
// and scroll-bar services, paints through an off-screen buffer and runs the
// auto-scroll timer while a captured drag is outside the scrolling area.
#pragma once

#include <memory>

#include "core/CGdiOutputDevice.h"
#include "outline/grid/GridCrossInterfaces.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"

class CClientDC;
class CGridCross;
class IGridCrossOwner;

class CGridCrossWnd : public CWnd, public CGridCrossHost, public CGridCrossScrollBars {
 public:
  static constexpr UINT kWindowId = 2222;
  static constexpr UINT kEditorId = 1144;
  static constexpr UINT_PTR kAutoScrollTimer = 23;
  static constexpr UINT kAutoScrollPeriod = 70;

  // Registers the window class once; a failed registration throws the
  // resource exception.
  CGridCrossWnd();
  ~CGridCrossWnd() override;

  BOOL Create(const RECT& rect, CWnd* parent);
  // The wheel: n = MulDiv(-delta, 1, 120) notches scroll n tenths of the
  // client extent, at most nine tenths; Shift prefers the horizontal bar.
  // FALSE without scroll bars.
  BOOL DoMouseWheel(UINT keyFlags, short delta, CPoint point);

  // ---- CGridCrossHost ----
  int GetClientRect(RECT* rect) override;
  COLORREF GetSysColor(int index) override;
  CFont* GetFont() override { return &m_font; }
  int InvalidateRect(const RECT* rect) override;
  int Invalidate() override;
  int UpdateWindow() override;
  int SetCursor(int kind) override;
  int SetFocus() override;
  int InvertRect(const RECT* rect) override;
  int DrawInsertMarker(int left, int top, int right, int bottom, int indent) override;
  int IsAutoScrolling() override { return m_nTimer != 0 ? 1 : 0; }
  int GetLogPixelsY() override;

  // ---- CGridCrossScrollBars ----
  int GetVertPos() override;
  int GetHorzPos() override;
  int SetHorzPos(int pos) override;
  int SetVertPos(int pos) override;
  int SetHorzPage(int page) override;
  int SetVertPage(int page) override;
  int SetHorzMin(int min) override;
  int SetVertMin(int min) override;
  int SetHorzMax(int max) override;
  int SetVertMax(int max) override;
  int ScrollWindow(int dx, int dy, const RECT* area) override;
  int ShowScrollBar(int bar, int show) override;

  BOOL PreTranslateMessage(MSG* msg) override;

  CGridCrossMouseSource m_mouseSinks;
  CGridCrossKeySource m_keySinks;
  CGridCrossEditSource m_editSinks;
  // Height of the fixed header band, which is not part of the scrolling
  // area; set by the creator from the engine.
  int m_nHeaderHeight = 0;
  IGridCrossOwner* m_pOwner = nullptr;

  // The off-screen buffer and its size, for tests.
  SIZE GetBufferSize() const;
  HDC GetBufferDC() const { return m_memDC.GetSafeHdc(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnCaptureChanged(CWnd* window);
  void OnTimer(UINT_PTR id);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnEditReturn(NMHDR* header, LRESULT* result);
  void OnEditSelChange(NMHDR* header, LRESULT* result);
  void OnEditRequestResize(NMHDR* header, LRESULT* result);
  void OnEditProtected(NMHDR* header, LRESULT* result);
  void OnEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  // The engine whose paint sink is set, for its dirty rectangle and for
  // ending its mouse mode when the capture is lost.
  CGridCross* Engine() const;
  void RebuildBuffer();
  void StartAutoScroll();
  void StopAutoScroll();
  RECT ScrollingArea();
  static int KeyFlags();
  template <class Sink, class Call>
  int Dispatch(const CGridCrossSinkList<Sink>& sinks, Call call);

  CGdiOutputDevice m_device;
  std::unique_ptr<CClientDC> m_pWindowDC;
  CFont m_font;
  BOOL m_bTracking = FALSE;
  UINT_PTR m_nTimer = 0;
  POINT m_ptOutside{-1, -1};
  CDC m_memDC;
  CBitmap m_bitmap;
  HBITMAP m_hOldBitmap = nullptr;
  bool m_bReleasingCapture = false;
};
