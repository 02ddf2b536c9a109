// The layer's private record of every window and of the thread's window
// state (focus, capture, activation); used by the layer's own files only.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Region.h"
#include "platform/ui/UiTypes.h"

class CWnd;
class QWidget;

namespace ui {

struct WndClass {
  std::string name;  // as registered; looked up without regard to case
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  HICON icon = nullptr;
  // The class's own procedure (controls); windows of classes without one
  // get the default processing.
  WNDPROC proc = nullptr;
};

struct WndRecord {
  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // pop-up and overlapped windows only
  std::vector<HWND> children;  // z-order, topmost first
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  CString text;
  RECT rect{0, 0, 0, 0};  // in the parent's client area, or the screen for top-level windows
  RECT client{0, 0, 0, 0};  // the client area within the window (window coordinates)
  // Where a maximised top-level window goes back to when it is restored.
  RECT normalRect{0, 0, 0, 0};
  WndClass windowClass;
  std::shared_ptr<GdiSurface> surface;  // the client area, once made
  // The client surface was let go while children covered the client area
  // whole: what it held is painted again once any of it is needed.
  bool surfaceLost = false;
  std::shared_ptr<GdiSurface> frame;    // the whole window, when it has a non-client area
  bool ncDirty = false;                 // the non-client area needs WM_NCPAINT
  bool ncActive = false;                // its caption is drawn active (WM_NCACTIVATE)
  // A maximised MDI child whose caption buttons the menu bar carries.
  HWND barButtonsFor = nullptr;
  CRegionData update;  // client coordinates
  bool erase = false;
  std::map<std::string, HANDLE> props;  // upper-cased names
  LONG_PTR userData = 0;
  QWidget* widget = nullptr;
  bool destroying = false;
  bool created = false;  // WM_CREATE answered
  // The window's shape, owned by the window once set; null: its whole rectangle.
  HRGN shape = nullptr;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  int ClientWidth() const { return std::max(0, static_cast<int>(client.right - client.left)); }
  int ClientHeight() const { return std::max(0, static_cast<int>(client.bottom - client.top)); }
  bool HasNonClient() const {
    return client.left != 0 || client.top != 0 || client.right != Width() || client.bottom != Height();
  }
};

// The record of a live window; null for null, stale or foreign handles.
WndRecord* Find(HWND window);
WndRecord& Insert(std::unique_ptr<WndRecord> record);  // assigns the handle
void Remove(HWND window);
// Top-level windows, topmost first.
std::vector<HWND>& TopLevels();
// The z-order list the window is in.
std::vector<HWND>& Siblings(const WndRecord& record);

struct ThreadState {
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  HWND tracked = nullptr;  // TME_LEAVE
  HWND hoverTracked = nullptr;  // TME_HOVER
  UINT hoverTime = 0;
  UINT_PTR hoverTimer = 0;
  POINT hoverAt{0, 0};  // screen point the pointer must stay near
  HWND hover = nullptr;    // the window the pointer was last over
  HWND cursorWindow = nullptr;
  POINT cursorPos{0, 0};
  HCURSOR cursor = nullptr;
};
ThreadState& State();

const WndClass* FindClass(const char* name);
const WndClass& DefaultClass();

// The client area's origin in screen coordinates.
POINT ScreenOrigin(const WndRecord& record);
// The window's own top-left corner (non-client area included) on the screen.
POINT WindowScreenOrigin(const WndRecord& record);
// Where the widget goes within its parent's widget, which covers the
// parent's whole window.
RECT WidgetGeometry(const WndRecord& record);
// Makes the surfaces match the client and window sizes (new pixels white).
// The frame surface covers the window down to the lowest row of its
// non-client area (FrameSurfaceHeight); below it only the client area shows.
// A client surface is made only when something draws on it, reads it or
// shows it (MakeSurface): one never made is white, as a new one would be.
void ResizeSurface(WndRecord& record);
int FrameSurfaceHeight(const WndRecord& record);
void MakeSurface(WndRecord& record);
// Asks the window for its client area (WM_NCCALCSIZE) and applies it;
// true when the client size changed.
bool RecalcClient(WndRecord& record);
// Puts the window's widget where its rectangle says, showing only the part
// inside its parent's client area.
void PlaceWidget(WndRecord& record);

}  // namespace ui
