// The standard control window classes: their registration, their window procedure and the state each control keeps.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/ui/controls/ControlTypes.h"

class CWnd;

// The state and behaviour of one control window, kept apart from whichever
// CWnd object is attached to the window so that a wrapper attached later
// (a dialog's member) sees the same control.
class CControlState {
 public:
  explicit CControlState(HWND window) : m_hwnd(window) {}
  virtual ~CControlState() = default;
  CControlState(const CControlState&) = delete;
  CControlState& operator=(const CControlState&) = delete;

  // The control's window procedure; what it does not take goes to DefWindowProc.
  virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND Window() const { return m_hwnd; }
  HFONT Font() const;
  // The window that owner drawing names as the control: the combo box for
  // the list of a combo box.
  virtual HWND Identity() const { return m_hwnd; }
  // Paints the whole control during WM_PAINT.
  virtual void Paint(HDC dc) = 0;

 protected:
  DWORD Style() const;
  UINT Id() const;
  HWND Parent() const;
  bool Enabled() const;
  bool Alive() const;
  RECT Client() const;
  // WM_COMMAND to the parent with the control's id and the code.
  void Notify(WORD code) const;
  // Asks the parent for the background brush (WM_CTLCOLOR*); the DC gets the
  // default text colours first, and the default brush stands in for none.
  HBRUSH ColorBrush(UINT message, HDC dc, int defaultBackground) const;
  // WM_DRAWITEM to the parent; when the parent leaves it unhandled the
  // attached wrapper gets it as a reflected notification.
  bool SendDrawItem(DRAWITEMSTRUCT& item) const;
  void SendMeasureItem(MEASUREITEMSTRUCT& item) const;
  void SendDeleteItem(DELETEITEMSTRUCT& item) const;
  int SendCompareItem(COMPAREITEMSTRUCT& item) const;
  // Text extent of bytes in the control's font.
  SIZE Measure(const char* text, int count) const;
  int LineHeight() const;
  void Redraw() const;

  HWND m_hwnd;
  HFONT m_font = nullptr;
};

// Draws an icon's picture with its top-left corner at (x, y); pixels the
// picture leaves transparent keep what is under them.
void AfxDrawControlIcon(HDC dc, int x, int y, HICON icon);
// The size of an icon's picture; 0 by 0 for an icon without one.
SIZE AfxControlIconSize(HICON icon);

// Registers "Static", "Button", "Edit", "ComboBox", "ListBox" and
// "ScrollBar" (and the combo's list); safe to call more than once.
void AfxRegisterControlClasses();
// The state of a control window; null for other windows.
std::shared_ptr<CControlState> AfxControlState(HWND window);
// The control's procedure for a window (DefWindowProc for other windows).
LRESULT AfxControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes a window of any registered class. The window gets a CWnd object
// of its own, the control wrapper for the standard controls, which goes
// away with the window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, HINSTANCE instance, LPVOID param);
// Attaches a wrapper object to an existing window in place of its present
// object (a window object of the window's own is deleted).
BOOL AfxSubclassWindow(CWnd& wrapper, HWND window);
