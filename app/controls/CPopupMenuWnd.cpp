// The popup command list of the tool-bar drop-down buttons.
#include "app/controls/CPopupMenuWnd.h"

#include <algorithm>

#include "app/controls/PopupMessages.h"
#include "platform/base/ResourceException.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

constexpr char kClassName[] = "PlexarPopupMenu";
// The string buffer the short names are read into.
constexpr int kNameChars = 256;
// Room for the two one-pixel frames of OnNcPaint. Popup adds it to the window size and
// OnNcCalcSize takes it off again, so the three must agree.
constexpr int kBorder = 2;

// The class outlives the popup that registered it, so later popups find it and return early. It
// has no background brush: OnPaint fills the client area itself.
void RegisterPopupClass() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, kClassName, &existing)) return;
  WNDCLASS popupClass{};
  popupClass.lpfnWndProc = DefWindowProc;
  popupClass.lpszClassName = kClassName;
  if (!RegisterClass(&popupClass)) AfxThrowResourceException();
}

}  // namespace

BEGIN_MESSAGE_MAP(CPopupMenuWnd, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
END_MESSAGE_MAP()

CPopupMenuWnd::CPopupMenuWnd() {
  RegisterPopupClass();
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // Six pixels above the system's menu height: 19 gives items 25 high.
    m_ItemHeight = metrics.iMenuHeight + 6;
    m_Font.CreateFontIndirect(&metrics.lfMenuFont);
  } else {
    m_ItemHeight = GetSystemMetrics(SM_CYMENU) + 6;
  }
}

CPopupMenuWnd::~CPopupMenuWnd() {
  if (m_hWnd) {
    // Deleted from outside: the window goes now, and must not delete the
    // object a second time.
    m_bAutoDelete = FALSE;
    DestroyWindow();
  }
}

// A string "Draw a box\nBox" gives "Box". The cut to 255 characters comes before the search, so a
// line break beyond it is not seen.
CString CPopupMenuWnd::ShortName(UINT commandId) {
  CString text;
  text.LoadString(commandId);
  if (text.GetLength() >= kNameChars) text = text.Left(kNameChars - 1);
  const int newline = text.Find('\n');
  return newline < 0 ? text : text.Mid(newline + 1);
}

// The refusals come before SetItems, so a refused call leaves the list as it was. The items must
// be laid out before the window is made, as they decide its size: three items of 150 by 25 give a
// list of 152 by 77 and a window of 156 by 81, and with y at 500 its top is at 419.
BOOL CPopupMenuWnd::Popup(CWnd* owner, int x, int y, const UINT* ids, int count) {
  if (owner == nullptr || owner->m_hWnd == nullptr || m_hWnd != nullptr) return FALSE;
  SetItems(ids, count);
  m_hOwner = owner->m_hWnd;
  const int width = m_ListWidth + 2 * kBorder;
  const int height = m_ListHeight + 2 * kBorder;
  if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, x, y - height, width, height, m_hOwner, nullptr))
    return FALSE;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void CPopupMenuWnd::MeasureItem(Item& item) {
  item.width = 150;
  item.height = item.commandId == 0 ? 4 : m_ItemHeight;
}

// Each new item is measured through the virtual MeasureItem, so a derived list sets its own sizes.
// The totals run over the whole list, not just the new ids, and so stay right when ids are added
// in several calls.
int CPopupMenuWnd::SetItems(const UINT* ids, int count) {
  for (int i = 0; ids != nullptr && i < count; ++i) {
    Item item;
    item.commandId = ids[i];
    MeasureItem(item);
    m_Items.push_back(item);
  }
  int widest = 0;
  int total = 0;
  for (const Item& item : m_Items) {
    widest = std::max(widest, item.width);
    total += item.height;
  }
  m_ListWidth = widest + 2;
  m_ListHeight = total + 2;
  return m_ListWidth;
}

// Items are stacked from the top at the full list width. With heights 25, 4 and 25, item 2 spans
// 29 to 54; an index out of range gives an empty rectangle.
void CPopupMenuWnd::GetItemRect(int index, CRect* rect) const {
  if (rect == nullptr) return;
  rect->SetRectEmpty();
  if (index < 0 || index >= GetItemCount()) return;
  int top = 0;
  for (int i = 0; i < index; ++i) top += m_Items[static_cast<size_t>(i)].height;
  rect->SetRect(0, top, m_ListWidth, top + m_Items[static_cast<size_t>(index)].height);
}

// The list is two pixels higher than its items, so a point just below the last item hits nothing.
int CPopupMenuWnd::HitTest(int x, int y) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    if (rect.PtInRect(CPoint(x, y))) return i;
  }
  return -1;
}

void CPopupMenuWnd::InvalidateItem(int index) {
  if (m_hWnd == nullptr || index < 0 || index >= GetItemCount()) return;
  CRect rect;
  GetItemRect(index, &rect);
  InvalidateRect(&rect, FALSE);
}

void CPopupMenuWnd::Execute() {
  if (m_HotItem < 0 || m_HotItem >= GetItemCount()) return;
  const UINT command = m_Items[static_cast<size_t>(m_HotItem)].commandId;
  // Posted, not sent, so the owner's handler runs from the message loop and not inside the popup's
  // handling of the click.
  if (command != 0) ::PostMessage(m_hOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

void CPopupMenuWnd::DrawItem(const CRect& rect, UINT commandId, CDC* dc, UINT state) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  // The saved state brings back the clip region, font, colours and background mode together at
  // RestoreDC, so no item's settings reach the next.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
  if (commandId == 0) {
    const int centre = (rect.top + rect.bottom) / 2;
    // The line is two pixels high, a shadow above a highlight: a separator from 25 to 29 has its
    // centre at 27 and the line from 26 to 28.
    const CRect line(rect.left + 2, centre - 1, rect.right - 2, centre + 1);
    if (!line.IsRectEmpty()) dc->Draw3dRect(&line, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  } else {
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    if (!inner.IsRectEmpty()) {
      dc->SelectObject(&m_Font);
      COLORREF text = GetSysColor(COLOR_MENUTEXT);
      if ((state & kItemHot) != 0) {
        dc->FillSolidRect(&inner, GetSysColor(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      dc->SetTextColor(text);
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(ShortName(commandId), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  dc->RestoreDC(saved);
}

void CPopupMenuWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    const Item& item = m_Items[static_cast<size_t>(i)];
    DrawItem(rect, item.commandId, &dc, item.flags);
  }
}

LRESULT CPopupMenuWnd::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  RECT* rect = reinterpret_cast<RECT*>(lParam);
  // With wParam set, lParam points to a larger structure whose first rectangle is the proposed
  // window; otherwise it points to the rectangle itself. What is left after the border becomes the
  // client area.
  if (wParam != 0 && lParam != 0) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
  if (rect != nullptr) {
    InflateRect(rect, -kBorder, -kBorder);
    // A window smaller than its two borders would otherwise end up with an inverted client
    // rectangle.
    rect->right = std::max(rect->right, rect->left);
    rect->bottom = std::max(rect->bottom, rect->top);
  }
  return 0;
}

LRESULT CPopupMenuWnd::OnNcPaint(WPARAM, LPARAM) {
  CDC* dc = GetWindowDC();
  if (dc == nullptr) return 0;
  CRect window;
  GetWindowRect(&window);
  // A window device context has its origin at the window's own corner, so the frame starts at 0, 0
  // and not at the screen position.
  CRect frame(0, 0, window.Width(), window.Height());
  dc->Draw3dRect(&frame, RGB(223, 233, 233), RGB(0, 0, 0));
  frame.DeflateRect(1, 1);
  dc->Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  ReleaseDC(dc);
  return 0;
}

// Command 0, meaning a separator or no item, brings back the idle prompt.
void CPopupMenuWnd::SetPrompt(UINT commandId) {
  ::SendMessage(m_hOwner, WM_SETMESSAGESTRING, commandId != 0 ? commandId : IDS_IDLE_PROMPT, 0);
}

// Moves the hot mark to the item under the mouse, repaints just the two items concerned and shows
// the new prompt. Execute later relies on the m_HotItem kept here.
void CPopupMenuWnd::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  // A leave request is good for one WM_MOUSELEAVE, so it is made again on the first move after
  // each leave.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_bTracking = TrackMouseEvent(&track);
  }
  const int hit = HitTest(point.x, point.y);
  if (hit == m_HotItem) return;
  if (hit >= 0) {
    m_Items[static_cast<size_t>(hit)].flags |= kItemHot;
    InvalidateItem(hit);
  }
  if (m_HotItem >= 0) {
    m_Items[static_cast<size_t>(m_HotItem)].flags &= ~kItemHot;
    InvalidateItem(m_HotItem);
  }
  m_HotItem = hit;
  SetPrompt(hit >= 0 ? m_Items[static_cast<size_t>(hit)].commandId : 0);
  UpdateWindow();
}

// Clearing the hot item also means that a click outside the popup closes it without running a
// command.
void CPopupMenuWnd::OnMouseLeave() {
  if (m_HotItem >= 0) {
    m_Items[static_cast<size_t>(m_HotItem)].flags &= ~kItemHot;
    InvalidateItem(m_HotItem);
    m_HotItem = -1;
  }
  SetPrompt(0);
  m_bTracking = FALSE;
}

BOOL CPopupMenuWnd::PreTranslateMessage(MSG* msg) {
  // Once closing, the popup takes nothing more: a release that follows the
  // closing press must not run the item a second time.
  if (msg == nullptr || m_hWnd == nullptr || m_bClosing) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_NCLBUTTONDOWN:
      RequestClose();
      return TRUE;
    // The position is not tested here: the hot item decides, and with none Execute posts nothing.
    case WM_LBUTTONDOWN:
      Execute();
      RequestClose();
      return TRUE;
    // Covers pressing the button, dragging onto the list and letting go there. A release outside
    // the client area is passed on and leaves the popup open.
    case WM_LBUTTONUP: {
      // The message's coordinates belong to the window that received it and can be negative, so
      // they are taken as signed 16-bit values before being mapped to the popup.
      POINT point{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
      if (msg->hwnd == nullptr || !::IsWindow(msg->hwnd)) return FALSE;
      ::MapWindowPoints(msg->hwnd, m_hWnd, &point, 1);
      CRect client;
      GetClientRect(&client);
      if (!client.PtInRect(point)) return FALSE;
      Execute();
      RequestClose();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// A key that reaches the window itself, past the owner's filtering, closes
// through the same request, so that the owner hears of it.
void CPopupMenuWnd::OnKeyDown(UINT, UINT, UINT) { RequestClose(); }
void CPopupMenuWnd::OnSysKeyDown(UINT, UINT, UINT) { RequestClose(); }

// Destruction waits for the posted WM_CLOSE, since callers are still inside a method of this
// object, which deletes itself with its window.
void CPopupMenuWnd::RequestClose() {
  if (m_bClosing || m_hWnd == nullptr) return;
  m_bClosing = true;
  PostMessage(WM_CLOSE);
}

void CPopupMenuWnd::OnClose() {
  TellOwnerClosed();
  // The object may be gone once this returns.
  DestroyWindow();
}

void CPopupMenuWnd::OnDestroy() {
  // The window can also go with its owner or by a direct destroy: the owner
  // must drop the popup from its list all the same.
  TellOwnerClosed();
  CWnd::OnDestroy();
}

// Reached from both OnClose and OnDestroy, so the flag lets one message through. It is set before
// sending, as the owner may destroy the popup while handling the message.
void CPopupMenuWnd::TellOwnerClosed() {
  if (m_bOwnerTold) return;
  m_bOwnerTold = true;
  m_bClosing = true;
  if (::IsWindow(m_hOwner))
    ::SendMessage(m_hOwner, ClosePopupMessage(), 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
}

// The last call the window makes on its object, hence the place to delete it. Unless m_bAutoDelete
// is cleared, the object must have come from new.
void CPopupMenuWnd::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}
