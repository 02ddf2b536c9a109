// Window relations, state, geometry and texts over the window table.
#include "platform/ui/WindowApi.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/framework/ole/SystemDrag.h"
#include "platform/ui/WndWidget.h"

namespace {

// Turns a name into the key under which properties are stored and class names are compared. An
// integer id becomes "#" and its decimal number, so id 42 gives "#42", the same key as the text
// "#42". Other names are upper-cased, which makes look-ups ignore case. The name must not be null:
// null counts as an integer id and would give "#0".
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  std::string s(name);
  // The cast to unsigned char matters for ANSI letters above 127: toupper is undefined for a
  // negative char other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Decodes ANSI text through the process code page, since Qt takes Unicode. The length is passed
// along, so the conversion does not stop at an embedded NUL.
QString ToQString(const CString& text) {
  const std::u16string wide = CodePageToUtf16(std::string_view(text, static_cast<size_t>(text.GetLength())), CP_ACP);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Puts the widgets in the stacking order of the z-order list.
void SyncStacking(const std::vector<HWND>& order) {
  // The list runs from the topmost window to the lowest. Raising from its end leaves the first
  // entry raised last and so on top: for A, B, C the calls are C, B, A.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (ui::WndRecord* r = ui::Find(*it); r && r->widget) r->widget->raise();
  }
}

// Destroys a window with the windows it owns and its children. WM_DESTROY reaches a parent before
// its children, WM_NCDESTROY after them. Handlers run in between and may change the window table,
// so the record is looked up again after each message and the function stops if it is gone.
void DestroyTree(HWND window) {
  ui::WndRecord* r = ui::Find(window);
  if (!r || r->destroying) return;
  // Set before anything else runs, so that a handler calling DestroyWindow on the same window
  // again returns at once instead of starting a second teardown.
  r->destroying = true;
  // Owned windows go first, as the owner takes them with it.
  std::vector<HWND> owned;
  // The owned windows are collected first and destroyed in a second loop, because each destruction
  // takes an entry out of the top-level list that this loop walks.
  for (HWND top : ui::TopLevels()) {
    if (ui::WndRecord* t = ui::Find(top); t && t->owner == window) owned.push_back(top);
  }
  for (HWND h : owned) DestroyTree(h);
  ui::ForgetWindow(window);
  ::SendMessage(window, WM_DESTROY, 0, 0);
  r = ui::Find(window);
  if (!r) return;
  // A copy, because each child erases itself from its parent's list as it is destroyed.
  const std::vector<HWND> children = r->children;
  for (HWND child : children) DestroyTree(child);
  ui::KillWindowTimers(window);
  ::SendMessage(window, WM_NCDESTROY, 0, 0);
  r = ui::Find(window);
  if (!r) return;
  // The window leaves the z-order only now, so handlers of both destroy messages could still find
  // it among its siblings.
  auto& siblings = ui::Siblings(*r);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  if (r->widget) {
    ui::DetachWidget(r->widget);
    r->widget->hide();
    // Deletion waits for the event loop, as this call may come from within one of the widget's own
    // event handlers.
    r->widget->deleteLater();
  }
  // The object pointer has to be read before Remove, which takes the record away.
  CWnd* wnd = r->wnd;
  ui::Remove(window);
  // The object is told only if it still stands for this window; a handler may have detached it or
  // tied it to another. The handle is cleared first because PostNcDestroy is where a CWnd may
  // delete itself, after which no member can be touched.
  if (wnd && wnd->m_hWnd == window) {
    wnd->m_hWnd = nullptr;
    wnd->PostNcDestroy();
  }
}

// True when the window and all its ancestors have WS_VISIBLE. A null record passes the loop
// untouched and also gives true, so callers must check that the window exists.
bool Visible(const ui::WndRecord* r) {
  for (; r; r = ui::Find(r->parent)) {
    if (!(r->style & WS_VISIBLE)) return false;
  }
  return true;
}

}  // namespace

BOOL IsWindow(HWND window) { return ui::Find(window) ? TRUE : FALSE; }

// Returns the topmost top-level window that fits. A null argument matches anything; the class is
// compared without regard to case, the title exactly.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  const std::string wantedClass = className ? PropKey(className) : std::string();
  for (HWND top : ui::TopLevels()) {
    const ui::WndRecord* r = ui::Find(top);
    if (!r) continue;
    if (className && PropKey(r->windowClass.name.c_str()) != wantedClass) continue;
    // Reads the stored text directly, without sending WM_GETTEXT, so a window that answers that
    // message itself is still matched by its record.
    if (windowName && std::strcmp(r->text, windowName) != 0) continue;
    return top;
  }
  return nullptr;
}

int GetClassName(HWND window, LPSTR buffer, int bufferMax) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !buffer || bufferMax <= 0) return 0;
  // One place is kept for the terminator: with bufferMax 5, "Button" comes back as "Butt" and the
  // result is 4.
  const size_t n = std::min(static_cast<size_t>(bufferMax - 1), r->windowClass.name.size());
  std::memcpy(buffer, r->windowClass.name.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL DestroyWindow(HWND window) {
  if (!ui::Find(window)) return FALSE;
  DestroyTree(window);
  return TRUE;
}

// A child gives its parent, a popup its owner. An owned window with neither style gives null here,
// though GetWindow with GW_OWNER still names its owner.
HWND GetParent(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r) return nullptr;
  if (r->style & WS_CHILD) return r->parent;
  return (r->style & WS_POPUP) ? r->owner : nullptr;
}

// Sibling lists run from the top of the z-order down, so GW_CHILD is the topmost child,
// GW_HWNDNEXT the window just below and GW_HWNDPREV the one just above. Both ends give null, as
// does an unknown relation.
HWND GetWindow(HWND window, UINT relation) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r) return nullptr;
  if (relation == GW_OWNER) return r->owner;
  if (relation == GW_CHILD) return r->children.empty() ? nullptr : r->children.front();
  const auto& siblings = ui::Siblings(*r);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

// Climbs parents only, not owners, so an owned dialog is its own top level. A top-level window
// returns itself, an unknown handle null.
HWND GetAncestorTopLevel(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  while (r && r->parent) r = ui::Find(r->parent);
  return r ? r->hwnd : nullptr;
}

// True for descendants at any depth, but not for the window itself.
BOOL IsChild(HWND parent, HWND window) {
  for (const ui::WndRecord* r = ui::Find(window); r; r = ui::Find(r->parent)) {
    // Without the test for a null parent, every top-level window would count as a child of null,
    // since its own parent is null too.
    if (r->parent == parent && parent) return TRUE;
  }
  return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  const ui::WndRecord* r = ui::Find(dialog);
  if (!r) return nullptr;
  for (HWND child : r->children) {
    // Looks at direct children only, and the topmost wins when ids repeat. The cast lets negative
    // ids match: -1 is stored as 0xFFFFFFFF and compares equal to -1 again.
    if (const ui::WndRecord* c = ui::Find(child); c && static_cast<int>(c->id) == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  return r && (r->style & WS_CHILD) ? static_cast<int>(r->id) : 0;
}

// The point is in the parent's client coordinates. Outside the client area the result is null;
// inside it is the topmost visible direct child there, or the parent itself when no child covers
// the point. Right and bottom edges are exclusive: in a client 100 wide, x = 99 is inside and 100
// is not.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  const ui::WndRecord* r = ui::Find(parent);
  if (!r || point.x < 0 || point.y < 0 || point.x >= r->ClientWidth() || point.y >= r->ClientHeight()) return nullptr;
  for (HWND child : r->children) {
    const ui::WndRecord* c = ui::Find(child);
    if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, point)) return child;
  }
  return parent;
}

// Finds the topmost visible top-level window under a screen point, then goes down one child level
// per turn until no deeper child covers it.
HWND WindowFromPoint(POINT point) {
  for (HWND top : ui::TopLevels()) {
    const ui::WndRecord* r = ui::Find(top);
    if (!r || !(r->style & WS_VISIBLE) || !PtInRect(&r->rect, point)) continue;
    HWND found = top;
    // Moves the point from the screen into client coordinates. With the window at (100,100) and
    // its client area at (4,24) inside it, screen (150,160) becomes (46,36).
    POINT local{point.x - r->rect.left - r->client.left, point.y - r->rect.top - r->client.top};
    for (;;) {
      HWND child = ChildWindowFromPoint(found, local);
      // Null means the point lies on the frame of the window found so far, outside its client
      // area; that window is still the answer.
      if (!child || child == found) return found;
      const ui::WndRecord* c = ui::Find(child);
      // A child's rectangle is relative to its parent's client area, and its client area to that
      // rectangle, so both offsets come off. For a child at (10,10) with a 2-pixel border, (46,36)
      // becomes (34,24).
      local.x -= c->rect.left + c->client.left;
      local.y -= c->rect.top + c->client.top;
      found = child;
    }
  }
  return nullptr;
}

namespace {
// Visits each child before its own descendants. False means that the callback asked to stop, and
// it is passed up through all levels.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  const ui::WndRecord* r = ui::Find(parent);
  if (!r) return true;
  const std::vector<HWND> children = r->children;  // the callback may change the list
  for (HWND child : children) {
    // An earlier callback may have destroyed this window since the list was copied.
    if (!ui::Find(child)) continue;
    if (!proc(child, lParam)) return false;
    if (!EnumTree(child, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

// FALSE stands both for a missing callback or parent and for an enumeration that the callback cut
// short.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || !ui::Find(parent)) return FALSE;
  return EnumTree(parent, proc, lParam) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(r->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(r->exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(r->id);
    case GWLP_USERDATA: return r->userData;
    // Unlike GetParent this ignores the style bits: a parent is preferred, and without one the
    // owner is given.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(r->parent ? r->parent : r->owner);
    default: return 0;
  }
}

// Returns the former value. A 0 is ambiguous: it may be that value, an unknown window or an index
// that cannot be set. GWLP_HWNDPARENT can be read but not set here.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return 0;
  LONG_PTR old = GetWindowLongPtr(window, index);
  switch (index) {
    case GWL_STYLE: {
      const DWORD visible = r->style & WS_VISIBLE;
      const DWORD before = r->style;
      r->style = static_cast<DWORD>(value);
      // Visibility changes through ShowWindow only, so the widget stays in step.
      if ((r->style & WS_VISIBLE) != visible) ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
      // A maximised window's frame goes outside its parent, so its client area changes at once.
      if (((before ^ r->style) & WS_MAXIMIZE) && ui::Find(window)) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    case GWL_EXSTYLE:
      r->exStyle = static_cast<DWORD>(value);
      // The widget must go on accepting drops while an OLE drop target is registered, even when
      // WS_EX_ACCEPTFILES is taken away, as both kinds of drop come through the same widget
      // switch.
      if (r->widget)
        r->widget->setAcceptDrops((r->exStyle & WS_EX_ACCEPTFILES) != 0 || ole::HasDropTarget(window));
      break;
    case GWLP_ID: r->id = static_cast<UINT>(value); break;
    case GWLP_USERDATA: r->userData = value; break;
    default: return 0;
  }
  return old;
}

BOOL SetProp(HWND window, LPCSTR name, HANDLE data) {
  ui::WndRecord* r = ui::Find(window);
  // Refuses an empty string, but the pointer is examined only once it is known not to be an
  // integer id, which must not be dereferenced.
  if (!r || !name || (!IS_INTRESOURCE(name) && !*name)) return FALSE;
  r->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND window, LPCSTR name) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !name) return nullptr;
  auto it = r->props.find(PropKey(name));
  return it == r->props.end() ? nullptr : it->second;
}

// Hands the stored handle back to the caller and drops only the entry; what the handle stands for
// is not released.
HANDLE RemoveProp(HWND window, LPCSTR name) {
  ui::WndRecord* r = ui::Find(window);
  if (!r || !name) return nullptr;
  auto it = r->props.find(PropKey(name));
  if (it == r->props.end()) return nullptr;
  HANDLE data = it->second;
  r->props.erase(it);
  return data;
}

// The window takes the region over: the caller must neither delete it nor go on using it as its
// own. A null region removes the shape.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return 0;
  // Setting the same region again must not delete it, or the record would keep a dead handle.
  if (r->shape != nullptr && r->shape != region) DeleteObject(r->shape);
  r->shape = region;
  if (redraw) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || r->shape == nullptr || region == nullptr) return ERROR;
  // The caller gets a copy in its own region, so the one the window holds is never given away. The
  // region passed in must already exist.
  return CombineRgn(region, r->shape, nullptr, RGN_COPY);
}

// Changes the show state in order: style bits, then size, then visibility, then the widget, then
// activation. The result tells whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  const BOOL wasVisible = (r->style & WS_VISIBLE) ? TRUE : FALSE;
  const DWORD styleBefore = r->style;
  const bool show = command != SW_HIDE;
  if (command == SW_SHOWMAXIMIZED) r->style = (r->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    r->style = (r->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  }
  if (command == SW_RESTORE || command == SW_SHOWNORMAL) r->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  // A maximised top-level window covers the screen whether or not a window
  // manager takes part (it may have been made with the maximised style);
  // restoring brings its own place back.
  const bool maximise = !r->parent && show && (r->style & WS_MAXIMIZE) && IsRectEmpty(&r->normalRect);
  // Also entered without a change of style when a window was created with WS_MAXIMIZE and has no
  // restored rectangle stored yet.
  if (((styleBefore ^ r->style) & WS_MAXIMIZE) || maximise) {
    if (maximise) {
      // An empty normalRect means that none is stored. A window at (100,100) sized 400 by 300 is
      // remembered here, and maximising it again does not overwrite that with the screen's size.
      r->normalRect = r->rect;
      SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!r->parent && !IsRectEmpty(&r->normalRect)) {
      const RECT normal = r->normalRect;
      // Cleared before the move, so that handlers of the move and size messages see no stored
      // place and the next maximising stores a fresh one.
      r->normalRect = RECT{0, 0, 0, 0};
      SetWindowPos(window, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // A child window keeps its rectangle; only its frame and client area are worked out anew for
      // the changed style.
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!(r = ui::Find(window))) return wasVisible;
  }
  // WM_SHOWWINDOW goes out only on a real change and before the style bit flips, so its handler
  // still sees the former state.
  if (show != static_cast<bool>(wasVisible)) {
    ::SendMessage(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(r = ui::Find(window))) return wasVisible;
    if (show) {
      r->style |= WS_VISIBLE;
      InvalidateRect(window, nullptr, TRUE);
      if (r->HasNonClient()) ui::InvalidateNonClient(window);
      // Its children may have been made invalid while it was hidden.
      ui::NotePaintDue();
    } else {
      r->style &= ~WS_VISIBLE;
      HWND focus = GetFocus();
      // Focus must not stay inside a hidden window. It goes to the parent; a top-level window has
      // none, so the focus is cleared.
      if (focus == window || IsChild(window, focus)) SetFocus(r->parent);
    }
  }
  if (r->widget) {
    if (show && r->owner) ui::KeepInFrontOfOwner(r->widget, r->owner);
    if (!show) {
      r->widget->hide();
    } else if (r->widget->isWindow() && (r->style & WS_MAXIMIZE)) {
      r->widget->showMaximized();
    } else if (r->widget->isWindow() && (r->style & WS_MINIMIZE)) {
      r->widget->showMinimized();
    } else {
      r->widget->show();
    }
  }
  // Only top-level windows are activated, and the commands that promise to leave activation alone
  // are left out, as are windows with WS_EX_NOACTIVATE.
  const bool activate = show && !r->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                        command != SW_SHOWMINNOACTIVE && !(r->exStyle & WS_EX_NOACTIVATE);
  if (activate) SetActiveWindow(window);
  return wasVisible;
}

// The second look-up is needed because Visible gives true for a null record.
BOOL IsWindowVisible(HWND window) { return Visible(ui::Find(window)) && ui::Find(window) ? TRUE : FALSE; }

BOOL IsIconic(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  return r && (r->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  return r && (r->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  const BOOL wasDisabled = (r->style & WS_DISABLED) ? TRUE : FALSE;
  // Equal values mean a change: enabling a disabled window or disabling an enabled one. Otherwise
  // neither the widget nor WM_ENABLE is touched. The result is the former disabled state.
  if (static_cast<bool>(enable) == static_cast<bool>(wasDisabled)) {
    if (enable) {
      r->style &= ~WS_DISABLED;
    } else {
      r->style |= WS_DISABLED;
      // A disabled window keeps neither focus nor capture.
      if (GetFocus() == window) SetFocus(nullptr);
      if (GetCapture() == window) ReleaseCapture();
    }
    if (r->widget) r->widget->setEnabled(enable != FALSE);
    ::SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  const ui::WndRecord* r = ui::Find(window);
  return r && !(r->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
  ui::ThreadState& s = ui::State();
  if (window && !ui::Find(window)) return nullptr;
  HWND old = ui::Find(s.focus) ? s.focus : nullptr;
  if (old == window) return old;
  // Stored before the messages go out, so GetFocus already names the new window while the old one
  // handles WM_KILLFOCUS.
  s.focus = window;
  if (old) ::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this call must not go on to
  // claim it.
  if (window && s.focus == window) {
    if (HWND top = GetAncestorTopLevel(window); top != GetActiveWindow()) SetActiveWindow(top);
    ::SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    // Asks Qt only when the widget lacks the focus, as this call may itself follow from the widget
    // having received it.
    if (ui::WndRecord* r = ui::Find(window); r && r->widget && !r->widget->hasFocus()) r->widget->setFocus();
  }
  return old;
}

HWND GetFocus() {
  ui::ThreadState& s = ui::State();
  return ui::Find(s.focus) ? s.focus : nullptr;
}

// A child handle activates its top-level window. Null or the window already active changes
// nothing. The former active window is returned.
HWND SetActiveWindow(HWND window) {
  ui::ThreadState& s = ui::State();
  window = GetAncestorTopLevel(window);
  HWND old = ui::Find(s.active) ? s.active : nullptr;
  if (!window || old == window) return old;
  s.active = window;
  ui::ForgetHeldKeys();
  // The active window moves to the front of the list, which is also the z-order that FindWindow
  // and WindowFromPoint search from the top.
  auto& tops = ui::TopLevels();
  tops.erase(std::remove(tops.begin(), tops.end(), window), tops.end());
  tops.insert(tops.begin(), window);
  if (old) ::SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  if (ui::Find(window)) {
    ::SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    if (ui::WndRecord* r = ui::Find(window); r && r->widget && r->widget->isVisible()) r->widget->activateWindow();
  }
  return old;
}

HWND GetActiveWindow() {
  ui::ThreadState& s = ui::State();
  return ui::Find(s.active) ? s.active : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  if (!ui::Find(window)) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL GetClientRect(HWND window, LPRECT rect) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !rect) return FALSE;
  *rect = RECT{0, 0, r->ClientWidth(), r->ClientHeight()};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !rect) return FALSE;
  const POINT o = ui::WindowScreenOrigin(*r);
  *rect = RECT{o.x, o.y, o.x + r->Width(), o.y + r->Height()};
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !point) return FALSE;
  const POINT o = ui::ScreenOrigin(*r);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !point) return FALSE;
  const POINT o = ui::ScreenOrigin(*r);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Shifts points from one window's client coordinates to another's; null stands for the screen.
// With client origins (100,50) and (30,70) each point moves by (70,-20). The result packs that
// shift, x in the low word and y in the high one, so 0 means either failure or equal origins.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  if (from && !ClientToScreen(from, &a)) return 0;
  if (to && !ClientToScreen(to, &b)) return 0;
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // The null handle equals HWND_TOP, so without SWP_NOZORDER every move would also raise the
  // window.
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  const ui::WndRecord* r = ui::Find(window);
  if (!r || !placement) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  placement->showCmd = (r->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (r->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // A maximised window reports the place it will return to, not the screen-filling rectangle it
  // has now.
  placement->rcNormalPosition = (r->style & WS_MAXIMIZE) && !IsRectEmpty(&r->normalRect) ? r->normalRect : r->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  // Unlike GetWindowPlacement, which fills in length itself, this needs the caller to have set it.
  // The flags and the minimised and maximised positions are not used.
  if (!ui::Find(window) || !placement || placement->length != sizeof(WINDOWPLACEMENT) ||
      placement->showCmd > static_cast<UINT>(SW_SHOWDEFAULT)) {
    return FALSE;
  }
  const RECT& normal = placement->rcNormalPosition;
  if (!MoveWindow(window, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top, TRUE)) {
    return FALSE;
  }
  if (ui::Find(window)) ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

// Stores the new rectangle and z-order, then recalculates the client area, places the widget and
// only then sends WM_MOVE and WM_SIZE, so handlers see the final geometry. Any of these steps may
// end with the window destroyed, which still counts as success.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return FALSE;
  RECT next = r->rect;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&next, x - next.left, y - next.top);
  if (!(flags & SWP_NOSIZE)) {
    // Negative sizes are taken as 0, so the rectangle never turns inside out.
    next.right = next.left + std::max(0, cx);
    next.bottom = next.top + std::max(0, cy);
  }
  const bool moved = next.left != r->rect.left || next.top != r->rect.top;
  const bool sized = next.right - next.left != r->Width() || next.bottom - next.top != r->Height();
  // Taken before the rectangle changes, to tell later whether the client area really got another
  // size.
  const SIZE oldClient{r->ClientWidth(), r->ClientHeight()};
  r->rect = next;
  if (!(flags & SWP_NOZORDER)) {
    auto& siblings = ui::Siblings(*r);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    if (insertAfter == HWND_BOTTOM) {
      siblings.push_back(window);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      if (insertAfter == HWND_TOPMOST) r->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) r->exStyle &= ~WS_EX_TOPMOST;
      siblings.insert(siblings.begin(), window);
    } else {
      auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
      // The window goes directly below insertAfter; if that one is not a sibling, it goes to the
      // top.
      siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, window);
    }
    SyncStacking(siblings);
  }
  if (sized || (flags & SWP_FRAMECHANGED)) {
    ui::RecalcClient(*r);
    if (!(r = ui::Find(window))) return TRUE;
  }
  ui::PlaceWidget(*r);
  // WM_SIZE follows the client area, not the outer size: with SWP_FRAMECHANGED the client area can
  // change while the window's rectangle stays the same.
  const bool clientSized = r->ClientWidth() != oldClient.cx || r->ClientHeight() != oldClient.cy;
  if (moved) {
    ::SendMessage(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(next.left + r->client.left),
                                                 static_cast<WORD>(next.top + r->client.top)));
  }
  if (clientSized && (r = ui::Find(window))) {
    const UINT type = (r->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    ::SendMessage(window, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(r->ClientWidth()), static_cast<WORD>(r->ClientHeight())));
  }
  if (!ui::Find(window)) return TRUE;
  if ((sized || clientSized) && !(flags & SWP_NOREDRAW)) InvalidateRect(window, nullptr, TRUE);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  // Goes through WM_SETTEXT rather than writing the record, so a window can handle its text
  // itself; DefaultTextMessage does the storing otherwise.
  return ui::Find(window) ? static_cast<BOOL>(::SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)))
                         : FALSE;
}

int GetWindowText(HWND window, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  // Leaves an empty string behind should the window's handler write nothing.
  buffer[0] = '\0';
  return static_cast<int>(::SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(bufferMax),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) { return static_cast<int>(::SendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

// Asks for the length and then the text, each by message. The extra byte holds the terminator, and
// the count actually copied decides the result's length, as the two answers may differ.
CString AfxGetWindowText(HWND window) {
  const int length = GetWindowTextLength(window);
  if (length <= 0) return CString();
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowText(window, buffer.data(), length + 1);
  return CString(buffer.c_str(), std::max(got, 0));
}

namespace ui {
// The default handling of the messages that keep window texts.
bool DefaultTextMessage(WndRecord& r, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SETTEXT: {
      r.text = reinterpret_cast<LPCSTR>(lParam) ? reinterpret_cast<LPCSTR>(lParam) : "";
      // Only a widget that is a window of its own has a title to show; for others the text is just
      // kept.
      if (r.widget && r.widget->isWindow()) r.widget->setWindowTitle(ToQString(r.text));
      *result = TRUE;
      return true;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      const auto room = static_cast<size_t>(wParam);
      // A room of 0 must stop here, as room - 1 below would wrap round to a huge size and the copy
      // would overrun the buffer.
      if (!buffer || room == 0) {
        *result = 0;
        return true;
      }
      const size_t n = std::min(room - 1, static_cast<size_t>(r.text.GetLength()));
      std::memcpy(buffer, static_cast<const char*>(r.text), n);
      buffer[n] = '\0';
      *result = static_cast<LRESULT>(n);
      return true;
    }
    case WM_GETTEXTLENGTH: *result = r.text.GetLength(); return true;
    default: return false;
  }
}
}  // namespace ui
