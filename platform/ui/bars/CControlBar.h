// The base of tool bars, status bars, dialog bars and dock bars: bar
// styles, fixed and dynamic layout, idle command updates and docking.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/bars/BarTypes.h"

class CDC;
class CDockBar;
class CDockContext;
class CFrameWnd;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar() = default;
  ~CControlBar() override;

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style);
  // Which sides of the frame the bar may dock to (CBRS_ALIGN_*); 0 keeps
  // it where it is.
  void EnableDocking(DWORD dockStyle);
  DWORD GetDockStyle() const { return m_dwDockStyle; }
  BOOL IsFloating() const;
  BOOL IsVisible() const;
  virtual BOOL IsDockBar() const { return FALSE; }
  // The frame the bar docks in, even while it floats.
  CFrameWnd* GetDockingFrame() const;
  // Items the bar holds (buttons, panes).
  virtual int GetCount() const { return 0; }

  // The size the bar wants: stretched to the frame's full length or not,
  // horizontal or vertical.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
  // The size for a length (mode LM_*); bars that cannot change their shape
  // answer their fixed layout.
  virtual CSize CalcDynamicLayout(int length, DWORD mode);
  // Brings the items up to date with the commands' update handlers.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

  // Blank space kept inside the bar's edges.
  void SetBorders(int left, int top, int right, int bottom);
  CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }

  // Where the bar sits or sat in a dock: the dock bar id, row and offset
  // along the row, kept while the bar floats so it can go back there.
  UINT m_nMRUDockID = 0;
  int m_nMRURow = -1;
  int m_nMRUPos = 0;
  CPoint m_ptMRUFloatPos{0, 0};
  // The bar's window rectangle on the screen where it was last docked.
  CRect m_rectMRUDockPos;

  CFrameWnd* m_pDockSite = nullptr;
  CDockBar* m_pDockBar = nullptr;
  // Made by the first EnableDocking; the bar deletes it.
  CDockContext* m_pDockContext = nullptr;

 protected:
  BOOL CreateBar(LPCTSTR className, DWORD windowStyle, DWORD barStyle, CWnd* parent, UINT id);
  // The bar's contents, drawn after the background and edges.
  virtual void DoPaint(CDC* dc);
  // The client area less borders and gripper.
  CRect ContentRect() const;
  int GripperSize() const;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* window);
  void OnDestroy();
  BOOL IsDragging() const;
  // A notice from a control on the bar (a combo box's edit change, its
  // Return) that the bar does not take itself goes to the bar's owner, so
  // that the frame routes it to the view as it routes the bar's commands.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A tool tip's text request for one of the bar's tools goes to the owner
  // frame, which answers for every bar; when it gives no text, the tip part
  // of the command's prompt (after the line break) is the answer. Other
  // notices the bar does not take go to the owner too.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  int m_cxLeftBorder = 6;
  int m_cxRightBorder = 6;
  int m_cyTopBorder = 2;
  int m_cyBottomBorder = 2;

 private:
  DECLARE_MESSAGE_MAP()
};
