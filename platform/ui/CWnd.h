// A window: a handle into the layer's window table, backed by a toolkit
// widget, receiving messages through its message map.
#pragma once

#include <functional>

#include "platform/base/CString.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"

class CDC;
class CMenu;
class CRgn;
class CScrollBar;
struct CCreateContext;

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd() = default;
  explicit CWnd(HWND placeholder) : m_hWnd(placeholder) {}
  // Destroys the window if it still exists (PostNcDestroy is not called).
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }  // NOLINT: the framework's conversion
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object of a live window, or nullptr for a null or stale handle.
  static CWnd* FromHandle(HWND window);
  static CWnd* FromHandlePermanent(HWND window) { return FromHandle(window); }

  // z-order places for SetWindowPos
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // Creation. A null class name takes the default class (double clicks,
  // arrow cursor, window-colour background). WM_CREATE returning -1 fails
  // the creation and destroys the window again.
  virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  // Whether files dropped from outside the program arrive here (WM_DROPFILES).
  void DragAcceptFiles(BOOL accept = TRUE);

  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT relation) const;
  CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
  CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
  CWnd* GetDlgItem(int id) const;
  BOOL IsChild(const CWnd* window) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);  // returns the previous id

  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();

  void GetClientRect(LPRECT rect) const;
  void GetWindowRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
  void MapWindowPoints(CWnd* to, LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void BringWindowToTop();

  void SetWindowText(LPCTSTR text);
  int GetWindowText(LPTSTR buffer, int bufferMax) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;

  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void ValidateRgn(CRgn* region);
  BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  int ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);
  int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
  int GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }
  // The DC objects of GetDC and BeginPaint belong to the caller until
  // ReleaseDC and EndPaint.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  CDC* BeginPaint(PAINTSTRUCT* paint);
  void EndPaint(const PAINTSTRUCT* paint);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  CWnd* SetCapture();
  static CWnd* GetCapture();

  void CreateSolidCaret(int width, int height);
  void ShowCaret();
  void HideCaret();
  static void SetCaretPos(POINT point);
  static CPoint GetCaretPos();

  BOOL SetProp(LPCTSTR name, HANDLE data);
  HANDLE GetProp(LPCTSTR name) const;
  HANDLE RemoveProp(LPCTSTR name);

  // The scroll-bar control that stands in for the window's own horizontal
  // (SB_HORZ) or vertical (SB_VERT) bar, or null when the window uses its
  // own; a view whose frame carries its scroll bars answers them here.
  virtual CScrollBar* GetScrollBarCtrl(int bar) const;
  // The window's standard scroll bars (SB_HORZ, SB_VERT) or, for a scroll
  // bar control, SB_CTL; a bar GetScrollBarCtrl answers goes to that
  // control instead.
  int SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
  int GetScrollLimit(int bar);

  // Takes over an existing window: its messages come to this object.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window back a plain object of its own; returns its handle.
  HWND UnsubclassWindow();
  BOOL Attach(HWND window);
  HWND Detach();

  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, LPTSTR buffer, int bufferMax) const;
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int first, int last, int check);
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  BOOL SetMenu(CMenu* menu);
  CMenu* GetMenu() const;
  void DrawMenuBar();

  // Input messages pass here, from the window they are for up to stop
  // (exclusive), before they are dispatched; TRUE consumes the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A control's chance to handle the notification it sent to its parent.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Called after the last message; windows that own themselves delete here.
  virtual void PostNcDestroy();
  // The default handling of the message being handled now.
  LRESULT Default();
  // The message being handled now, as the window it was sent to got it: a
  // command's handler finds its whole wParam here.
  static const MSG* GetCurrentMessage();

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnRButtonDblClk(UINT flags, CPoint point);
  void OnMButtonDown(UINT flags, CPoint point);
  void OnMButtonUp(UINT flags, CPoint point);
  void OnMButtonDblClk(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
  void OnSysChar(UINT ch, UINT repeat, UINT flags);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnTimer(UINT_PTR id);
  void OnContextMenu(CWnd* window, CPoint screenPoint);
  void OnDropFiles(HDROP drop);
  void OnSetFocus(CWnd* oldWindow);
  void OnKillFocus(CWnd* newWindow);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnMouseLeave();
  void OnCaptureChanged(CWnd* window);
  void OnShowWindow(BOOL show, UINT status);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnEnable(BOOL enable);
  // Owner-drawn menu items go to their menu's object.
  void OnMeasureItem(int controlId, MEASUREITEMSTRUCT* item);
  void OnDrawItem(int controlId, DRAWITEMSTRUCT* item);

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
};

// A window handle in a message, converted to whichever window class the
// handler takes (a scroll bar, say).
struct AfxWndArg {
  HWND hwnd;
  template <class T>
  operator T*() const {  // NOLINT: converts to the handler's parameter type
    return static_cast<T*>(CWnd::FromHandle(hwnd));
  }
};

// Calls an erase handler with a CDC for the message's DC.
BOOL AfxCallEraseBkgnd(HDC dc, const std::function<BOOL(CDC*)>& handler);

// Sends a message to a window object through its window procedure with the
// message recorded for Default.
LRESULT AfxCallWndProc(CWnd* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
