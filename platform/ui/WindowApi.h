// The windowing functions of the Windows API over the layer's window table.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

// Window classes. Windows created with no class name are of the class
// "AfxWnd". RegisterClass copies the class; AfxRegisterWndClass
// registers (once) a class with those attributes and returns its name,
// valid for the rest of the process.
BOOL RegisterClass(const WNDCLASS* windowClass);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* windowClass);
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
// A value of the window's class, shared by every window of that class, live
// or made later: GCLP_HCURSOR, the cursor shown over their client areas at
// the next WM_SETCURSOR. Set answers the previous value; both answer 0 for a
// bad window or an index they do not keep.
LONG_PTR GetClassLongPtr(HWND window, int index);
LONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value);

// Top-level windows by class name and title (either may be null, meaning any).
HWND FindWindow(LPCSTR className, LPCSTR windowName);
// The class name the window was created with; returns its length.
int GetClassName(HWND window, LPSTR buffer, int bufferMax);

// A handle is valid from creation until the window is destroyed; afterwards
// every function refuses it, and it is never handed out again.
BOOL IsWindow(HWND window);
BOOL DestroyWindow(HWND window);
// The parent of a child window, the owner of a pop-up, otherwise null.
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
HWND GetAncestorTopLevel(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
// Calls proc for every descendant, parents before their children, until
// it returns FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);

LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
// Property names compare without regard to case.
BOOL SetProp(HWND window, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND window, LPCSTR name);
HANDLE RemoveProp(HWND window, LPCSTR name);

BOOL ShowWindow(HWND window, int command);
// The window's shape in window coordinates: the window owns region from
// then on and frees the one it had (null gives back the whole rectangle).
// 0 for a bad window, which leaves region to the caller.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window's shape into region: its kind, or ERROR when the window
// has none.
int GetWindowRgn(HWND window, HRGN region);
BOOL IsWindowVisible(HWND window);  // the window and all its parents are shown
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // TRUE when it was disabled before
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

// Windows have no non-client area here: the client rectangle is the window
// rectangle moved to (0, 0).
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// A null window stands for the screen. Returns the horizontal offset in
// the low word and the vertical in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND window);
// The show command and the normal rectangle. Windows here are not moved
// to icons or to a maximised place of their own, so the minimised and
// maximised positions answer -1, -1. SetWindowPlacement refuses a length
// other than sizeof(WINDOWPLACEMENT) and a show command above
// SW_SHOWDEFAULT; it moves the window to the normal rectangle, then shows
// it by the command.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// Texts are bytes in the process ANSI code page.
BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR buffer, int bufferMax);
int GetWindowTextLength(HWND window);
// The whole text of a window; empty for a stale handle.
CString AfxGetWindowText(HWND window);

// Painting. Invalid areas collect until the window is painted: by
// UpdateWindow, or by the message loop once no posted message waits.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetWindowDC(HWND window);
// GetDCEx's flags: the whole window rather than its client area; a shared
// context; drawing allowed while the window is locked against updates.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
// A context of the window (DCX_WINDOW) or of its client area; the clip
// region is not taken. Released with ReleaseDC.
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
// While a window is locked it is not painted (its invalid areas collect);
// one window at a time. A null window unlocks.
BOOL LockWindowUpdate(HWND window);
// Scrolls the client area's pixels and invalidates what was uncovered.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);

// What the default window procedure does with a message.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
