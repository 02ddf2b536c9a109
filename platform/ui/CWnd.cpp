// Window creation, destruction and message dispatch through the message map.
#include "platform/ui/CWnd.h"

#include <QWidget>
#include <cstdint>
#include <set>

#include "platform/base/Clock.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/SysCommands.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WndWidget.h"
#include "platform/ui/menus/MenuBar.h"

// Implements windows as objects over a table of records: CreateEx inserts a record, backs it with
// a Qt widget and sends the first messages, and the destructor destroys a window that still
// exists. Messages enter through AfxCallWndProc, which notes them in t_current, and go from
// WindowProc to OnWndMsg, which routes commands and notifications and looks the others up in the
// message map. What stays unhandled reaches DefWindowProc, which prefers the window class's own
// procedure to the shared default. Handlers may destroy the window or delete its object, so code
// that sends messages looks the handle up again afterwards.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace ui {
bool DefaultTextMessage(WndRecord& r, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
}

namespace {

// The message now being handled on this thread, which Default and GetCurrentMessage read.
// AfxCallWndProc sets and restores it; outside any dispatch it is all zero.
thread_local MSG t_current{};
// Counts nested AfxCallWndProc calls, since a handler may send further messages; InDispatch is
// true while it is above zero.
thread_local int t_dispatchDepth = 0;

// A class background is either a real brush or a system colour index plus one stored in the
// pointer: 6 means colour index 5. The added one keeps index 0 apart from null, which means no
// background.
HBRUSH ClassBrush(const ui::WndRecord& r) {
  auto value = reinterpret_cast<ULONG_PTR>(r.windowClass.background);
  if (value == 0) return nullptr;
  if (value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return r.windowClass.background;
}

}  // namespace

bool ui::InDispatch() { return t_dispatchDepth > 0; }

CWnd::~CWnd() {
  // The z-order placeholders are never windows, and outlive the window table.
  const auto value = reinterpret_cast<std::uintptr_t>(m_hWnd);
  // The low test covers null and 1, the high one the two largest values, which are -2 and -1 seen
  // as unsigned. Together they take in the four placeholders above and an object that has no
  // window.
  if (value <= 1 || value >= static_cast<std::uintptr_t>(-2)) return;
  if (ui::Find(m_hWnd)) {
    // The object is going away: detach it first so that PostNcDestroy,
    // which may delete the object, is not called from its destructor.
    if (ui::WndRecord* r = ui::Find(m_hWnd)) r->wnd = nullptr;
    ::DestroyWindow(m_hWnd);
  }
  m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND window) {
  // The result is also null for a window that still exists but whose object has begun its
  // destructor, because ~CWnd clears wnd before destroying the window.
  ui::WndRecord* r = ui::Find(window);
  return r ? r->wnd : nullptr;
}

LRESULT AfxCallWndProc(CWnd* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The outer message is kept on the stack, so a handler that sends another message and then calls
  // Default still gets the default for its own. After WindowProc returns, window is not touched,
  // as the object may have deleted itself during the call.
  const MSG saved = t_current;
  t_current = MSG{hwnd, message, wParam, lParam, GetTickCount(), ui::State().cursorPos};
  ++t_dispatchDepth;
  const LRESULT result = window->WindowProc(message, wParam, lParam);
  --t_dispatchDepth;
  t_current = saved;
  return result;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  // WS_CHILD is always added, so this overload needs a live parent. The id travels in the menu
  // parameter, which CreateEx reads as an id for child windows, and the context becomes the
  // creation parameter.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  // Unlike Create, this leaves the style as given; the id is therefore kept only if the caller
  // included WS_CHILD.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  // One object holds at most one live window. A stale handle from an earlier window does not stop
  // the object from being used again.
  if (ui::Find(m_hWnd)) return FALSE;
  ui::EnsureUiApplication();
  CREATESTRUCT cs{param, nullptr, idOrMenu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  // An override may edit cs or refuse the creation. The class, parent, styles, position and size
  // are therefore taken from cs from here on, not from the arguments.
  if (!PreCreateWindow(cs)) return FALSE;
  style = static_cast<DWORD>(cs.style);
  const ui::WndClass* windowClass = ui::FindClass(cs.lpszClass);
  ui::WndRecord* parentRecord = ui::Find(cs.hwndParent);
  // A child cannot exist without a live parent, while a top-level window may have none. Failing
  // here leaves the table and m_hWnd as they were.
  if (!windowClass || ((style & WS_CHILD) && !parentRecord)) return FALSE;
  // For top-level windows the default marker in x decides both coordinates, and the one in cx
  // decides both sizes; y and cy are not examined for it.
  if (!(style & WS_CHILD) && cs.x == CW_USEDEFAULT) cs.x = cs.y = 100;
  if (!(style & WS_CHILD) && cs.cx == CW_USEDEFAULT) {
    cs.cx = 640;
    cs.cy = 480;
  }

  auto record = std::make_unique<ui::WndRecord>();
  record->wnd = this;
  // The visible bit is held back until ShowWindow at the end, so WM_CREATE and the first WM_SIZE
  // and WM_MOVE arrive before the window is shown.
  record->style = style & ~WS_VISIBLE;
  record->exStyle = cs.dwExStyle;
  record->windowClass = *windowClass;
  // Right and bottom are exclusive edges, and negative sizes count as zero: x 10 with cx 50 gives
  // right 60, while cx -5 gives right 10, an empty width.
  record->rect = RECT{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
  record->client = RECT{0, 0, record->Width(), record->Height()};
  if (style & WS_CHILD) {
    // A record gets either a parent or an owner here, never both; GetOwner relies on this when it
    // picks between them.
    record->parent = cs.hwndParent;
    record->id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
  } else {
    // An owner must be a top-level window, so a child passed as the parent is replaced by the
    // top-level window it sits in.
    record->owner = cs.hwndParent ? GetAncestorTopLevel(cs.hwndParent) : nullptr;
  }
  ui::WndRecord& r = ui::Insert(std::move(record));
  // The local copy serves the rest of the function, because destruction clears m_hWnd and may
  // delete this object. The reference r is good only while the record is in the table, hence the
  // repeated Find(hwnd) checks.
  const HWND hwnd = r.hwnd;
  // The object has its handle before any widget is made or message sent, so handlers that run
  // during creation can already use the window.
  m_hWnd = hwnd;
  // A new window goes to the bottom of its siblings, so that the first
  // child created comes first in the z-order (and the tab order).
  ui::Siblings(r).push_back(hwnd);
  ui::ResizeSurface(r);

  QWidget* parentWidget = nullptr;
  Qt::WindowFlags flags = Qt::Widget;
  if (style & WS_CHILD) {
    parentWidget = parentRecord->widget;
  } else {
    if (ui::WndRecord* owner = ui::Find(r.owner)) parentWidget = owner->widget;
    // An owned window is of the kind the window manager keeps in front of
    // its owner (a plain window only ever goes where it is raised).
    flags = parentWidget ? Qt::Dialog : Qt::Window;
    // The title bar's buttons are the ones the style asks for: a dialog
    // has a close button but no minimise or maximise button.
    if (ui::ToolkitFramed(style) && (style & WS_CAPTION) == WS_CAPTION) {
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
      if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    }
    // This replaces the kind and the title bar hints gathered above rather than adding to them.
    // The frameless hint is added afterwards so that it survives.
    if (r.exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
    // A pop-up list or tip with a border draws that border itself.
    if (!ui::ToolkitFramed(style)) flags |= Qt::FramelessWindowHint;
  }
  r.widget = ui::CreateWidgetFor(r, parentWidget, flags);
  ui::RecalcClient(r);
  // Making the widget and working out the client area may already have ended the window; r must
  // not be used if it has.
  if (!ui::Find(hwnd)) return FALSE;
  ui::PlaceWidget(r);
  if (style & WS_DISABLED) r.widget->setEnabled(false);
  // The text is in place before WM_CREATE, so a creation handler can read it.
  r.text = windowName ? windowName : "";
  if (!(style & WS_CHILD)) ::SetWindowText(hwnd, r.text);

  cs.style = static_cast<LONG>(style);
  // The structure is a local of this function, so a handler must copy whatever it wants to keep
  // from it.
  if (::SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // Destruction clears m_hWnd and may delete this object (PostNcDestroy):
    // nothing here touches it afterwards.
    ::DestroyWindow(hwnd);
    return FALSE;
  }
  // A handler can also destroy the window and still return something other than -1, so the result
  // alone does not prove that it exists.
  if (!ui::Find(hwnd)) return FALSE;
  // Set only once WM_CREATE has been accepted; a window destroyed during that message never gets
  // this far.
  ui::Find(hwnd)->created = true;
  // The first size message says the state the window was made in.
  const UINT sizeType =
      (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  ::SendMessage(hwnd, WM_SIZE, sizeType,
                MAKELPARAM(static_cast<WORD>(r.ClientWidth()), static_cast<WORD>(r.ClientHeight())));
  // The WM_MOVE that follows carries the origin of the client area, not of the frame: a window at
  // left 100 whose client area starts 4 pixels in reports 104.
  if (!ui::Find(hwnd)) return FALSE;
  ::SendMessage(hwnd, WM_MOVE, 0,
                MAKELPARAM(static_cast<WORD>(r.rect.left + r.client.left), static_cast<WORD>(r.rect.top + r.client.top)));
  if (ui::Find(hwnd) && (style & WS_VISIBLE)) {
    // Minimised is tested last and so wins if the style has both bits, in agreement with the
    // choice of sizeType above.
    int command = SW_SHOW;
    if (style & WS_MAXIMIZE) command = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) command = SW_SHOWMINIMIZED;
    ::ShowWindow(hwnd, command);
  }
  // Showing the window runs handlers too, so success is judged by whether it still exists.
  return ui::Find(hwnd) ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

// The base class deletes nothing, so a CWnd may live on the stack or inside another object. A
// class that deletes itself here must be created with new.
void CWnd::PostNcDestroy() {}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  const DWORD old = GetStyle();
  // Bits are removed before others are added, so a bit named in both ends up set. With old 0x5,
  // remove 0x4 and add 0x2 the result is 0x3.
  const DWORD next = (old & ~remove) | add;
  // FALSE means that nothing was changed, whether because the window is gone or because the style
  // already had this value.
  if (!IsWindow(m_hWnd) || old == next) return FALSE;
  SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  // The fixed flags keep size, position, z-order and activation as they are, so the zero arguments
  // are ignored and only what the caller's flags ask for takes effect.
  if (swpFlags) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

void CWnd::DragAcceptFiles(BOOL accept) {
  // Accepting files is nothing more than one extended style bit, so repeating the same call
  // changes nothing.
  ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  const DWORD old = GetExStyle();
  // Follows the same order as ModifyStyle: remove first, then add.
  const DWORD next = (old & ~remove) | add;
  if (!IsWindow(m_hWnd) || old == next) return FALSE;
  SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (swpFlags) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const {
  const ui::WndRecord* r = ui::Find(m_hWnd);
  // A top-level window answers with its owner and a child with its parent; with neither, the null
  // handle gives a null object.
  return r ? FromHandle(r->owner ? r->owner : r->parent) : nullptr;
}
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(GetAncestorTopLevel(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
BOOL CWnd::IsChild(const CWnd* window) const { return window ? ::IsChild(m_hWnd, window->m_hWnd) : FALSE; }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const { return ::GetWindowPlacement(m_hWnd, placement); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) { return ::SetWindowPlacement(m_hWnd, placement); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The object returned is that of the window that had the focus before, or null if there was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
// A RECT is four consecutive coordinates, so it is mapped as two points, its top left and bottom
// right corners. The same holds for the other rectangle overloads below.
void CWnd::ClientToScreen(LPRECT rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(LPRECT rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Only the handle inside insertAfter is used, which is why the static placeholders work here. A
  // null pointer gives the same null handle as wndTop.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(LPTSTR buffer, int bufferMax) const { return ::GetWindowText(m_hWnd, buffer, bufferMax); }
void CWnd::GetWindowText(CString& text) const { text = AfxGetWindowText(m_hWnd); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

// A null rectangle stands for the whole client area.
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::InvalidateRgn(CRgn* region, BOOL erase) {
  ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr, erase);
}
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::ValidateRgn(CRgn* region) { ::ValidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase) { return ::GetUpdateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}
int CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip) { return ::ScrollWindow(m_hWnd, dx, dy, rect, clip); }

namespace {
// Wrappers handed out by GetDC and BeginPaint until ReleaseDC and EndPaint.
std::set<CDC*>& LentWrappers() {
  // Holds every CDC made by Lend that has not been taken back; being in this set is what marks a
  // wrapper as one to delete.
  static std::set<CDC*> wrappers;
  return wrappers;
}

CDC* Lend(HDC dc) {
  // A failed GetDC or BeginPaint gives the caller null and leaves no wrapper behind.
  if (!dc) return nullptr;
  auto* wrapper = new CDC;
  wrapper->Attach(dc);
  LentWrappers().insert(wrapper);
  return wrapper;
}

// Returns the handle of a lent wrapper after freeing it; other wrappers keep theirs.
HDC TakeBack(CDC* dc) {
  // The handle is read first because the wrapper may be deleted below, and the caller still needs
  // it to release the DC.
  HDC handle = dc->GetSafeHdc();
  // Erasing gives 1 only for a lent wrapper, so a CDC the caller made itself can be passed in
  // without being deleted.
  if (LentWrappers().erase(dc)) {
    // Detaching leaves the handle out of the wrapper's destruction; it is released by the function
    // that called TakeBack.
    dc->Detach();
    delete dc;
  }
  return handle;
}
}  // namespace

CDC* CWnd::GetDC() { return Lend(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return Lend(::GetWindowDC(m_hWnd)); }
// A pointer obtained from GetDC or GetWindowDC is dead after this call, as TakeBack deletes the
// wrapper before the handle is released.
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, TakeBack(dc)) : 0; }
CDC* CWnd::BeginPaint(PAINTSTRUCT* paint) { return Lend(::BeginPaint(m_hWnd, paint)); }
void CWnd::EndPaint(const PAINTSTRUCT* paint) {
  if (paint) {
    for (CDC* dc : LentWrappers()) {
      // The paint structure holds only the raw handle, so the wrapper that BeginPaint lent is
      // found by comparing handles.
      if (dc->GetSafeHdc() == paint->hdc) {
        TakeBack(dc);
        // The loop must stop here: TakeBack has just erased the element it stands on, and stepping
        // on from that would be invalid.
        break;
      }
    }
  }
  ::EndPaint(m_hWnd, paint);
}

BOOL AfxCallEraseBkgnd(HDC dc, const std::function<BOOL(CDC*)>& handler) {
  // The wrapper lives only for the handler's call, so the handler must not keep the pointer. It is
  // detached before it goes out of scope because the DC belongs to the sender of the message.
  CDC wrapper;
  wrapper.Attach(dc);
  const BOOL result = handler(&wrapper);
  wrapper.Detach();
  return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  const ui::WndRecord* r = ui::Find(m_hWnd);
  if (!r) return;
  // The list is copied because a handler may create or destroy children while it is walked. After
  // that, neither r nor this object is used.
  const std::vector<HWND> children = r->children;
  for (HWND child : children) {
    ::SendMessage(child, message, wParam, lParam);
    // The lookup comes after the message, so a child destroyed by it yields null and is skipped.
    // Children without an object still get the message but are not descended into.
    if (CWnd* c = FromHandle(child); c && deep) c->SendMessageToDescendants(message, wParam, lParam, deep);
  }
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

void CWnd::CreateSolidCaret(int width, int height) { ::CreateCaret(m_hWnd, nullptr, width, height); }
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }
void CWnd::SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
CPoint CWnd::GetCaretPos() {
  POINT p{0, 0};
  ::GetCaretPos(&p);
  return CPoint(p);
}

BOOL CWnd::SetProp(LPCTSTR name, HANDLE data) { return ::SetProp(m_hWnd, name, data); }
HANDLE CWnd::GetProp(LPCTSTR name) const { return ::GetProp(m_hWnd, name); }
HANDLE CWnd::RemoveProp(LPCTSTR name) { return ::RemoveProp(m_hWnd, name); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg ? msg->hwnd : nullptr; h && h != stop;) {
    const ui::WndRecord* r = ui::Find(h);
    if (!r) break;
    // The parent is read before the call, because PreTranslateMessage may destroy the window and
    // its record with it.
    const HWND parent = r->parent;
    if (r->wnd && r->wnd->PreTranslateMessage(msg)) return TRUE;
    h = parent;
  }
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // OnWndMsg returning FALSE means that nobody took the message, and only then does the default
  // run.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window of a class with its own procedure (a control) keeps that
  // behaviour whichever object it is attached to.
  if (const ui::WndRecord* r = ui::Find(m_hWnd); r && r->windowClass.proc) {
    return r->windowClass.proc(m_hWnd, message, wParam, lParam);
  }
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG msg = t_current;
  // The default works from the recorded message, so a handler that changes its own parameters does
  // not affect it. The call goes through the virtual DefWindowProc, which lets a derived class's
  // default apply.
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return &t_current; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    // Returning FALSE for a command no one took lets WindowProc pass it to the default procedure.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT notifyResult = 0;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || !OnNotify(wParam, lParam, &notifyResult)) return FALSE;
    *result = notifyResult;
    return TRUE;
  }
  // The search starts at the most derived class, since GetMessageMap is virtual, and follows the
  // base links; an entry with a null pfn ends each table. A derived class's entry therefore comes
  // before its base's.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      // A registered message gets its number at run time, so the entry points to a variable
      // instead of holding the value. The range test keeps a variable that is still 0 from
      // matching message 0.
      const bool matches = e->pRegisteredMessage ? (message >= WM_REGISTERED_FIRST && *e->pRegisteredMessage == message)
                                                 : (e->nMessage == message && message != WM_COMMAND &&
                                                    message != WM_NOTIFY);
      if (!matches) continue;
      AFX_MSGCALL call{message, wParam, lParam, 0, nullptr, 0};
      // An entry can decline by returning false; the search then goes on through the later entries
      // and the base classes.
      if (e->pfn(this, call)) {
        *result = call.result;
        return TRUE;
      }
    }
  }
  return FALSE;
}

namespace {
// Looks at the command's update handler the way a menu would: a command
// whose handler disables it is not carried out from a menu or accelerator.
class CTestCmdUI : public CCmdUI {
 public:
  // Only the answer is kept, in a member of this class, because the base's m_enabled is private.
  // No window or menu item is touched.
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_enabled = on;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
  // Starts as TRUE so that a command without an update handler counts as enabled.
  BOOL m_enabled = TRUE;
};
}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the id and the high word the notification code: 0x00030064 is id 100 with code
  // 3. A null lParam means that no control sent it.
  const UINT id = LOWORD(wParam);
  const auto control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (!control) {
    if (id == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = id;
    // The command's state is asked for at the moment of use, so what a menu showed earlier does
    // not matter.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // A disabled command counts as handled, which ends its routing without running the command
    // handler.
    if (!state.m_enabled) return TRUE;
    // Whatever the high word held, menu and accelerator commands are routed under the one code
    // CN_COMMAND.
    code = CN_COMMAND;
  } else {
    CWnd* child = FromHandle(control);
    if (!child) return FALSE;
    // The control gets the first chance at its own notification; the parent's handlers see it only
    // if the control declines.
    if (child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  // The header is used unchecked here, as OnWndMsg has already turned away a null one; a direct
  // caller must do the same.
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (CWnd* child = FromHandle(header->hwndFrom); child && child->OnChildNotify(WM_NOTIFY, 0, lParam, result)) {
    return TRUE;
  }
  // Carries the caller's result pointer along, so a handler's answer ends up in the reply to the
  // message.
  AFX_NOTIFY notify{result, header};
  const UINT id = static_cast<UINT>(header->idFrom);
  // Code and message share one int: the low word is the notification code cut to 16 bits, the high
  // word WM_NOTIFY. Code -2 becomes 0x004EFFFE, which keeps it apart from command codes.
  return OnCmdMsg(id, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), static_cast<WORD>(WM_NOTIFY))),
                  &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// The handlers' default: what the window would do without a handler.
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
// The parameters of these handlers are unnamed because Default takes everything from the recorded
// message. An override that calls its base version therefore gets the default for the original
// values.
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
// The default's answer must be passed on, since -1 from WM_CREATE makes CreateEx destroy the
// window.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The base table has only its terminator, so the handlers above run for a message only when a
  // derived class maps it to them.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP messageMap = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &messageMap;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ui::WndRecord* r = ui::Find(window);
  if (!r) return 0;
  LRESULT result = 0;
  // Text and non-client handling come first, and a message either of them takes never reaches the
  // switch.
  if (ui::DefaultTextMessage(*r, message, wParam, lParam, &result)) return result;
  if (ui::DefaultNonClientMessage(*r, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // The empty paint cycle marks the update area as painted; without it WM_PAINT would keep
      // coming back.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(*r);
      // Zero tells the sender that the background was not erased.
      if (!brush) return 0;
      RECT client{0, 0, r->ClientWidth(), r->ClientHeight()};
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    // Closing destroys the window unless a handler takes WM_CLOSE, so that is where a window can
    // refuse or ask first.
    case WM_CLOSE: ::DestroyWindow(window); return 0;
    case WM_ACTIVATE: {
      // An activated window takes the keyboard unless something inside it has it.
      const HWND focus = GetFocus();
      if (LOWORD(wParam) != WA_INACTIVE && !(r->style & WS_MINIMIZE) && focus != window && !IsChild(window, focus)) {
        SetFocus(window);
      }
      return 0;
    }
    case WM_SETCURSOR: {
      // The parent has the first say; then the class cursor in the client area.
      if ((r->style & WS_CHILD) && ::SendMessage(r->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      const short hit = static_cast<short>(LOWORD(lParam));
      // A parent asked on a child's behalf leaves the child its own cursor.
      if (reinterpret_cast<HWND>(wParam) != window) return FALSE;
      if (hit == HTCLIENT && r->windowClass.cursor) {
        SetCursor(r->windowClass.cursor);
        return TRUE;
      }
      // Sizing edges show which way they pull.
      LPCSTR sizing = nullptr;
      if (hit == HTLEFT || hit == HTRIGHT) sizing = IDC_SIZEWE;
      if (hit == HTTOP || hit == HTBOTTOM) sizing = IDC_SIZENS;
      if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT) sizing = IDC_SIZENWSE;
      if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT) sizing = IDC_SIZENESW;
      if (sizing) {
        SetCursor(LoadCursor(nullptr, sizing));
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      // The parent has the first say, as an MDI child frame does for the view clicked in it.
      if (r->style & WS_CHILD) {
        // Any non-zero answer from the parent is final; zero falls through to MA_ACTIVATE.
        if (const LRESULT answer = ::SendMessage(r->parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      }
      return MA_ACTIVATE;
    }
    // Each parent's default passes the message on in turn, until a handler takes it or a window
    // without WS_CHILD returns 0.
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // Unhandled, they travel up to the parent.
      return (r->style & WS_CHILD) ? ::SendMessage(r->parent, message, wParam, lParam) : 0;
    case WM_RBUTTONUP: {
      // The coordinates are signed 16-bit values, so 0xFFFF is -1, a point just outside the client
      // area. They are turned into screen coordinates because WM_CONTEXTMENU carries those.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(window, &p);
      ::SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                    MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // The high bit of the key state means that the key is down. This branch comes first so that
      // Shift+F10 opens the context menu and not the menu bar; the position -1 marks a request
      // from the keyboard.
      if (wParam == VK_APPS || (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))) {
        ::SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), static_cast<LPARAM>(-1));
      } else if (message == WM_SYSKEYUP && ((wParam == VK_F10 && !(GetKeyState(VK_CONTROL) & 0x8000)) ||
                                            (wParam == VK_MENU && ui::LoneAltReleased()))) {
        ui::SelectMenuBar(GetAncestorTopLevel(window));
      }
      return 0;
    case WM_SYSCHAR:
      // Alt with a key opens the bar item it is the mnemonic of.
      if (lParam & (1 << 29)) ui::OpenMenuBarMnemonic(GetAncestorTopLevel(window), static_cast<char>(wParam));
      return 0;
    default: return 0;
  }
}
