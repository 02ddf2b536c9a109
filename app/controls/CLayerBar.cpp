// The page-tab bar: tabs kept in step with the document's pages, painted
// off-screen, scrolled by the up-down control, and clicked to switch pages.
#include "app/controls/CLayerBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/controls/MapFrameView.h"
#include "document/CPlexarDoc.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/ResourceTypes.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/bars/CStatusBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuApi.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CLayerBar, CControlBar)

BEGIN_MESSAGE_MAP(CLayerBar, CControlBar)
ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
ON_NOTIFY(UDN_DELTAPOS, CLayerBar::kUpDownId, OnDeltaPos)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kCurrentTabFill = RGB(223, 223, 223);
// Added once to the text width; as the text is centred, about 10 pixels stay free on each side.
constexpr int kTabPadding = 20;
constexpr int kUpDownWidth = 30;
// Where the right edge of the first visible tab shows after the strip was
// scrolled with the up-down control.
constexpr int kScrolledEdge = 40;

// For places that take a single ampersand as a prefix mark: "R&D" becomes "R&&D" and shows as
// typed.
CString DoubleAmpersands(CString text) {
  text.Replace("&", "&&");
  return text;
}

}  // namespace

// Only changes the tab's state bit and does not repaint; OnUpdateCmdUI compares the states
// afterwards and repaints once. Setting m_bEnableChanged tells the framework that a handler has
// decided, so it does not apply its own default.
void CTabCmdUI::Enable(BOOL on) {
  const int index = static_cast<int>(m_nIndex);
  if (index < 0 || index >= m_bar->GetTabCount()) return;
  UINT& state = m_bar->m_tabs[static_cast<std::size_t>(index)].state;
  state = on ? (state & ~CLayerBar::kDisabled) : (state | CLayerBar::kDisabled);
  m_bEnableChanged = TRUE;
}

CLayerBar::CLayerBar() { m_font.CreatePointFont(80, "Times New Roman"); }

CLayerBar::~CLayerBar() {
  // The children go before this object's members do.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CLayerBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (parent == nullptr) return FALSE;
  // The one style argument is split: the CBRS_ bits stay in m_dwStyle for the control-bar code,
  // and the rest goes to the window.
  m_dwStyle = (style | WS_CLIPSIBLINGS) & CBRS_ALL;
  LPCTSTR className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  const DWORD windowStyle = (style | WS_CLIPSIBLINGS) & ~CBRS_ALL;
  if (!CWnd::Create(className, "", windowStyle, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) m_pDockSite = frame;
  return TRUE;
}

// Create passes an empty rectangle, so the children start without a size and OnSize places them
// later. Answering -1 makes the creation of the whole bar fail.
int CLayerBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  GetClientRect(&m_clientRect);
  ReplaceBitmap(m_clientRect.Width(), m_clientRect.Height());
  const int third = m_clientRect.Width() / 3;
  if (!m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ | SBS_BOTTOMALIGN,
                          CRect(third, 0, m_clientRect.right, m_clientRect.bottom), this, kScrollBarId)) {
    return -1;
  }
  if (!m_upDown.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, CRect(0, 0, 0, 0), this, kUpDownId)) return -1;
  m_upDown.SetRange(0, 3);
  m_upDown.SetPos(0);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  m_scrollBar.SetScrollInfo(&info, FALSE);
  return 0;
}

// Keeps the off-screen bitmap as large as the client area, with 10 standing in for an empty side.
// OnPaint deselects the bitmap before it returns, so it can be deleted here. The window's context
// is used because a fresh memory context would give a monochrome bitmap.
void CLayerBar::ReplaceBitmap(int width, int height) {
  CClientDC dc(this);
  m_bitmap.DeleteObject();
  m_bitmap.CreateCompatibleBitmap(&dc, width > 0 ? width : 10, height > 0 ? height : 10);
}

void CLayerBar::OnSize(UINT, int cx, int cy) {
  const CRect client(0, 0, cx, cy);
  if (::EqualRect(&client, &m_clientRect)) return;
  m_clientRect = client;
  ReplaceBitmap(cx, cy);
  // The left third holds the up-down control and the tabs, the rest the scroll bar. With cx = 900
  // and an arrow of 17, the up-down control takes 0 to 30, the tabs 30 to 300 and the scroll bar
  // 300 to 883. At cx = 60 the up-down control fills the third and the tab area is empty.
  const int third = cx / 3;
  const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
  if (m_scrollBar.GetSafeHwnd()) m_scrollBar.MoveWindow(third, 0, cx - third - arrow, cy);
  const int upDown = std::min(third, kUpDownWidth);
  if (m_upDown.GetSafeHwnd()) m_upDown.MoveWindow(0, 0, upDown, cy);
  m_tabArea = CRect(upDown, 0, third, cy);
}

// The base class works out the length; a horizontal bar is then made exactly as high as a
// horizontal scroll bar.
CSize CLayerBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size = CControlBar::CalcFixedLayout(stretch, horz);
  if (horz) {
    size.cy = ::GetSystemMetrics(SM_CYHSCROLL);
  } else {
    size.cx = ::GetSystemMetrics(SM_CYVSCROLL);
  }
  return size;
}

// ---- the tabs ----

CString CLayerBar::ShortenTabName(const CString& name) {
  // Counts characters, not bytes, so that a double-byte character is not cut in half. The loop
  // goes on past the short end, because only the full count tells whether the name is too long.
  // The result can then be kShortNameChars characters and three dots.
  const UINT codePage = GetACP();
  const char* begin = name;
  const char* end = begin + name.GetLength();
  int characters = 0;
  const char* shortEnd = begin;
  for (const char* p = begin; p < end;) {
    const int length = CodePageCharLength(codePage, p, end);
    if (length <= 0) break;
    p += length;
    ++characters;
    if (characters == kShortNameChars) shortEnd = p;
  }
  if (characters <= kMaxNameChars) return name;
  return CString(begin, static_cast<int>(shortEnd - begin)) + "...";
}

// The answer includes kTabPadding: text 45 pixels wide makes a tab of 65. Without a context the
// padding alone is the width.
int CLayerBar::MeasureTab(CDC* dc, const CString& text) {
  if (dc == nullptr) return kTabPadding;
  CFont* old = dc->SelectObject(&m_font);
  const int width = dc->GetTextExtent(text).cx + kTabPadding;
  dc->SelectObject(old);
  return width;
}

// Turns a page number into a tab index. The two are kept apart in CLayerTab, so callers holding a
// page must come through here.
int CLayerBar::FindTab(int page) const {
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

BOOL CLayerBar::AddTab(const CString& name, int page, BOOL makeCurrent) {
  CLayerTab tab;
  tab.text = ShortenTabName(name);
  int width = 0;
  if (GetSafeHwnd() != nullptr) {
    CClientDC dc(this);
    width = MeasureTab(&dc, tab.text);
  } else {
    // Tabs can be added before the window exists; the text is then measured without it.
    CMeasuringDC screen;
    width = MeasureTab(screen.GetDC(), tab.text);
  }
  // Tab rectangles lie in strip coordinates, edge to edge and unaware of scrolling; m_scrollOffset
  // is subtracted only to paint or invalidate. After a tab ending at 120, a new one 65 wide runs
  // from 120 to 185.
  const int left = m_tabs.empty() ? kFirstTabLeft : static_cast<int>(m_tabs.back().rect.right);
  tab.rect = RECT{left, 0, left + width, ::GetSystemMetrics(SM_CYHSCROLL)};
  tab.page = page;
  m_tabs.push_back(tab);
  InvalidateTabArea();
  // Neither scrolls the tab into view nor tells the owner; SelectTab does the first and SelectHit
  // the second.
  if (makeCurrent) m_currentTab = static_cast<int>(m_tabs.size()) - 1;
  return TRUE;
}

void CLayerBar::RenameTab(int page, const CString& name) {
  const int index = FindTab(page);
  if (index < 0) return;
  const CString text = ShortenTabName(name);
  CMeasuringDC screen;
  const int width = MeasureTab(screen.GetDC(), text);
  CLayerTab& tab = m_tabs[static_cast<std::size_t>(index)];
  // Later tabs move by the difference so that the strip stays without gaps: a tab growing from 65
  // to 80 pushes them 15 to the right.
  const int change = width - (tab.rect.right - tab.rect.left);
  tab.text = text;
  tab.rect.right = tab.rect.left + width;
  tab.rect.bottom = tab.rect.top + ::GetSystemMetrics(SM_CYHSCROLL);
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_tabs.size(); ++i) {
    m_tabs[i].rect.left += change;
    m_tabs[i].rect.right += change;
  }
  InvalidateTabArea();
}

// Sends nothing to the owner, unlike SelectHit, so it can follow a page change without asking for
// another one.
void CLayerBar::SelectTab(int page) {
  const int index = FindTab(page);
  if (index < 0) return;
  m_currentTab = index;
  EnsureTabVisible(index);
  InvalidateTabArea();
}

void CLayerBar::RemoveTab(int page) {
  const int index = FindTab(page);
  if (index < 0) return;
  // The width must be read before the erase, since the loop below closes the gap with it.
  const int width = m_tabs[static_cast<std::size_t>(index)].rect.right - m_tabs[static_cast<std::size_t>(index)].rect.left;
  m_tabs.erase(m_tabs.begin() + index);
  for (std::size_t i = static_cast<std::size_t>(index); i < m_tabs.size(); ++i) {
    m_tabs[i].rect.left -= width;
    m_tabs[i].rect.right -= width;
    // The later pages have moved down by one in number as well. This relies on tabs standing in
    // page order.
    --m_tabs[i].page;
  }
  // The page the view shows keeps its tab current; when that tab itself
  // went, the tab now in its place (or the last one) takes over.
  if (m_currentTab > index) {
    --m_currentTab;
  } else if (m_currentTab == index) {
    // With four tabs and the last one current, removing it leaves a count of 3, so min(3, 2) makes
    // tab 2 current.
    m_currentTab = std::min(index, std::max(0, GetTabCount() - 1));
  }
  InvalidateTabArea();
}

void CLayerBar::EnsureTabVisible(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  CRect r(m_tabs[static_cast<std::size_t>(index)].rect);
  // From strip to client coordinates, in which m_tabArea is given.
  r.OffsetRect(-m_scrollOffset, 0);
  if (r.left < m_tabArea.left) {
    // Moves the strip just far enough. With the area starting at 30, an offset of 90 and a tab at
    // 100, the tab shows at 10; the offset drops by 20 to 70 and the tab shows at 30.
    m_scrollOffset -= m_tabArea.left - r.left;
    m_firstVisibleTab = index - 1;
  } else if (r.right > m_tabArea.right) {
    // With the area ending at 300, an offset of 0 and a tab from 280 to 345, the offset becomes 45
    // and the tab ends at 300.
    m_scrollOffset += r.right - m_tabArea.right;
    // Painting starts with the tab just left of the area's edge, so one that is partly scrolled
    // out is still drawn; -1 when no tab lies there.
    m_firstVisibleTab = HitTest(m_tabArea.left + m_scrollOffset - 1, r.top + 2);
  }
}

// Takes strip coordinates: callers with a client point add m_scrollOffset to x first. The right
// edge is not part of a tab, so a shared edge belongs to the tab after it.
int CLayerBar::HitTest(int x, int y) const {
  const POINT point{x, y};
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    if (::PtInRect(&m_tabs[i].rect, point)) return static_cast<int>(i);
  }
  return -1;
}

void CLayerBar::InvalidateTabArea() {
  if (GetSafeHwnd() != nullptr) InvalidateRect(&m_tabArea, FALSE);
}

// ---- painting ----

BOOL CLayerBar::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CLayerBar::OnSysColorChangeMessage(WPARAM, LPARAM) {
  // Colours are fetched anew at each paint, so a repaint is enough to pick up the new ones.
  Default();
  Invalidate(TRUE);
  return 0;
}

void InvalidateCornerStrips(CWnd* bar, const WINDOWPOS* position) {
  CRect client;
  bar->GetClientRect(&client);
  CRect old(client.right - 2, client.bottom - 6, client.right, client.bottom);
  bar->InvalidateRect(&old, TRUE);
  // With SWP_NOSIZE the cx field carries no width and must not be read. Otherwise the strips at
  // both the old and the new right edge are repainted: going from 300 to 400 wide, these are 298
  // to 300 and 398 to 400.
  if (position != nullptr && !(position->flags & SWP_NOSIZE)) {
    CRect now(position->cx - 2, client.bottom - 6, position->cx, client.bottom);
    bar->InvalidateRect(&now, TRUE);
  }
}

LRESULT CLayerBar::OnWindowPosChanging(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  InvalidateCornerStrips(this, reinterpret_cast<const WINDOWPOS*>(lParam));
  return result;
}

// Everything is composed in m_bitmap and copied in one step, so with the erase message suppressed
// the bar does not flicker.
void CLayerBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  if (!memory.CreateCompatibleDC(&paint)) return;
  CBitmap* oldBitmap = memory.SelectObject(&m_bitmap);
  memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CFont* oldFont = memory.SelectObject(&m_font);
  const int oldMode = memory.SetBkMode(TRANSPARENT);
  memory.Draw3dRect(client.left, client.bottom, client.Width(), 0, ::GetSysColor(COLOR_BTNSHADOW),
                    ::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  // m_firstVisibleTab can be -1 when the strip is not scrolled, hence the lower limit.
  for (int i = std::max(0, m_firstVisibleTab); i < GetTabCount(); ++i) {
    const CLayerTab& tab = m_tabs[static_cast<std::size_t>(i)];
    CRect r(tab.rect);
    r.OffsetRect(-m_scrollOffset, 0);
    const bool current = i == m_currentTab;
    if (current) memory.FillSolidRect(&r, kCurrentTabFill);
    memory.SetTextColor((tab.state & kDisabled) ? ::GetSysColor(COLOR_GRAYTEXT) : black);
    // DT_NOPREFIX shows ampersands as they are, so the name is not doubled here.
    memory.DrawText(tab.text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (current) {
      // Black above and white below make the current tab look pressed in; the other tabs get the
      // reverse and look raised.
      memory.Draw3dRect(&r, black, white);
    } else {
      memory.Draw3dRect(&r, white, black);
    }
  }
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SetBkMode(oldMode);
  memory.SelectObject(oldFont);
  // The bitmap must leave the memory context, or ReplaceBitmap could not delete it.
  memory.SelectObject(oldBitmap);
}

// ---- the up-down control and the scroll bar ----

void CLayerBar::OnDeltaPos(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* upDown = reinterpret_cast<const NMUPDOWN*>(header);
  if (upDown->iDelta == 1) {
    // Stops while the last tab still lies wholly to the right of the first visible one: with 5
    // tabs, 2 may still step to 3, but 3 stays.
    if (m_firstVisibleTab > GetTabCount() - 3) return;
    ++m_firstVisibleTab;
    m_scrollOffset = m_tabs[static_cast<std::size_t>(m_firstVisibleTab)].rect.right;
  } else {
    if (m_firstVisibleTab < 0) return;
    --m_firstVisibleTab;
    // Stepping back from tab 0 gives -1; the offset is then 40 - 40 = 0, which is the unscrolled
    // strip.
    m_scrollOffset =
        m_firstVisibleTab >= 0 ? static_cast<int>(m_tabs[static_cast<std::size_t>(m_firstVisibleTab)].rect.right)
                               : kScrolledEdge;
  }
  // Leaves the right edge of the first visible tab at client x = 40; a tab ending at 185 gives an
  // offset of 145.
  m_scrollOffset -= kScrolledEdge;
  InvalidateTabArea();
}

CWnd* CLayerBar::Target() const { return GetOwner(); }

LRESULT CLayerBar::OnHScrollMessage(WPARAM wParam, LPARAM lParam) {
  // The scroll bar's messages arrive here as its parent and go on unchanged, with the bar's handle
  // still in lParam, so the owner does the scrolling.
  if (CWnd* target = Target()) target->SendMessage(WM_HSCROLL, wParam, lParam);
  return 0;
}

// ---- the mouse ----

void CLayerBar::SelectHit(int hit, bool reselect) {
  if (hit < 0 || hit >= GetTabCount()) return;
  // A left click on the current tab does nothing; a right click passes reselect and sends the page
  // command again.
  if (!reselect && hit == m_currentTab) return;
  const CLayerTab& tab = m_tabs[static_cast<std::size_t>(hit)];
  if (tab.state & kDisabled) return;
  // Works from the scrolled position and takes 4 more pixels on either side, so the edges next to
  // the tab are redrawn too.
  auto invalidate = [this](int index) {
    if (index < 0 || index >= GetTabCount()) return;
    CRect r(m_tabs[static_cast<std::size_t>(index)].rect);
    r.OffsetRect(-m_scrollOffset, 0);
    r.InflateRect(4, 0);
    r.top = 0;
    r.bottom = m_tabArea.bottom;
    InvalidateRect(&r, FALSE);
  };
  invalidate(hit);
  if (m_currentTab != -1) invalidate(m_currentTab);
  m_currentTab = hit;
  // Paints the new current tab at once, before the owner starts changing the page.
  UpdateWindow();
  // Copied before the messages go out, because their handlers may change m_tabs and leave the
  // reference dangling. The page travels in the high word of WM_COMMAND's wParam, so only 16 bits
  // arrive.
  const int page = tab.page;
  CWnd* target = Target();
  if (target == nullptr) return;
  target->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
  // Sent, so that the view shows the page before the click is done.
  if (page != -1) target->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SET_ACTIVE_PAGE, static_cast<WORD>(page)), 0);
}

void CLayerBar::OnLButtonDown(UINT flags, CPoint point) {
  SelectHit(HitTest(point.x + m_scrollOffset, point.y), false);
  // The page command ran inside SelectHit and its handlers may have destroyed the bar, so the
  // handle is tested before going on.
  if (::IsWindow(m_hWnd)) CControlBar::OnLButtonDown(flags, point);
}

void CLayerBar::OnRButtonDown(UINT, CPoint point) {
  // The tab's page becomes active before any context menu opens, so the menu's commands meet the
  // page that was clicked.
  SelectHit(HitTest(point.x + m_scrollOffset, point.y), true);
  if (::IsWindow(m_hWnd)) Default();
}

void CLayerBar::OnLButtonUp(UINT, CPoint) { Default(); }

// Prefers the document's full name, since the tab's own text may be shortened. index must be a
// valid tab, and it is handed to the document as it is, so tabs and pages must stand in the same
// order.
CString CLayerBar::PageName(int index) const {
  auto* frame = dynamic_cast<CFrameWnd*>(Target());
  auto* document = frame != nullptr ? dynamic_cast<CPlexarDoc*>(frame->GetActiveDocument()) : nullptr;
  if (document != nullptr) return document->GetPageName(index);
  return m_tabs[static_cast<std::size_t>(index)].text;
}

void CLayerBar::OnMouseMove(UINT, CPoint point) {
  CString text;
  text.LoadString(IDS_READY);
  const int hit = HitTest(point.x + m_scrollOffset, point.y);
  // A disabled tab shows the ready text, because clicking it goes nowhere.
  if (hit >= 0 && !(m_tabs[static_cast<std::size_t>(hit)].state & kDisabled)) {
    CString goTo;
    goTo.LoadString(IDS_GO_TO);
    text = goTo + PageName(hit);
  }
  text = DoubleAmpersands(text);
  CWnd* main = AfxGetMainWnd();
  CWnd* messageBar = main != nullptr ? main->GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR)) : nullptr;
  if (auto* status = dynamic_cast<CStatusBar*>(messageBar)) {
    status->SetPaneText(0, text);
  } else if (messageBar != nullptr) {
    messageBar->SetWindowText(text);
  }

  // Without CBRS_TOOLTIPS in the style given to Create, a move only updates the status text.
  if (!(m_dwStyle & CBRS_TOOLTIPS)) return;
  // The tab under the pointer is the one tool of the bar's tip control.
  if (m_toolTip.GetSafeHwnd() == nullptr && !m_toolTip.Create(this)) return;
  TOOLINFO info{};
  const INT_PTR tipHit = OnToolHitTest(point, &info);
  // The tool is replaced only when the pointer reaches another tab, so the tip is not restarted by
  // each move; off the tabs it is just removed.
  if (tipHit != m_tipHit || tipHit < 0) {
    m_toolTip.DelTool(this, m_commandId);
    if (tipHit >= 0 && info.lpszText != nullptr) m_toolTip.AddTool(this, info.lpszText, &info.rect, m_commandId);
    m_tipHit = tipHit;
  }
  // OnToolHitTest hands over allocated text, which is released after AddTool has used it.
  // LPSTR_TEXTCALLBACK is a marker and not memory, so it must not be freed.
  if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACK) std::free(info.lpszText);
  MSG message{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)), 0,
              {point.x, point.y}};
  m_toolTip.RelayEvent(&message);
}

INT_PTR CLayerBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  HWND child = ::ChildWindowFromPoint(m_hWnd, point);
  // ChildWindowFromPoint answers the bar itself when no child lies under the point, and null
  // outside the bar.
  if (child != nullptr && child != m_hWnd) {
    const int id = ::GetDlgCtrlID(child);
    if (info != nullptr) {
      info->hwnd = m_hWnd;
      info->uId = static_cast<UINT_PTR>(id);
      info->lpszText = LPSTR_TEXTCALLBACK;
      ::GetWindowRect(child, &info->rect);
      ScreenToClient(&info->rect);
    }
    return id;
  }
  const int hit = HitTest(point.x + m_scrollOffset, point.y);
  if (hit < 0) return -1;
  const CLayerTab& tab = m_tabs[static_cast<std::size_t>(hit)];
  if (info != nullptr) {
    info->rect = tab.rect;
    ::OffsetRect(&info->rect, -m_scrollOffset, 0);
    info->uId = m_commandId;
    info->hwnd = m_hWnd;
    const CString text = DoubleAmpersands(PageName(hit));
    // The copy belongs to the caller, which must release it with free.
    info->lpszText = strdup(text);
  }
  // The page number serves as the hit code, so the answer differs from tab to tab; children answer
  // with their control id instead.
  return tab.page;
}

// ---- the context menu ----

void CLayerBar::ShowContextMenu(CPoint screenPoint) {
  // The menu is loaded anew for each opening and destroyed on return; TrackPopupMenu does not come
  // back before the menu is closed. TPM_BOTTOMALIGN opens it above the point.
  CMenu menu;
  if (!menu.LoadMenu(kContextMenuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  // The main window owns the menu, so its commands reach the active view.
  CWnd* owner = AfxGetMainWnd();
  if (owner == nullptr || !::IsWindow(owner->GetSafeHwnd())) owner = Target();
  if (owner == nullptr) return;
  popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, screenPoint.x, screenPoint.y, owner);
}

void CLayerBar::OnContextMenu(CWnd*, CPoint screenPoint) {
  // From the keyboard: at the bar's top left corner, as Shift+F10 opens it.
  if (screenPoint.x == -1 && screenPoint.y == -1) {
    screenPoint = CPoint(5, 5);
    ClientToScreen(&screenPoint);
  }
  ShowContextMenu(screenPoint);
}

BOOL CLayerBar::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr) return FALSE;
  // Windows treats F10 as a system key, so it can arrive as either message. The high bit of
  // GetKeyState says that Shift is down.
  const bool shiftF10 = (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F10 &&
                        (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (shiftF10 || msg->message == WM_CONTEXTMENU) {
    CPoint point(5, 5);
    ClientToScreen(&point);
    ShowContextMenu(point);
    // TRUE ends the message here, so F10 does not go on to activate the menu bar.
    return TRUE;
  }
  return CControlBar::PreTranslateMessage(msg);
}

// ---- command updates ----

void CLayerBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  // The states are noted first because the handlers write straight into m_tabs through
  // CTabCmdUI::Enable; comparing afterwards shows whether anything changed.
  std::vector<UINT> before;
  before.reserve(m_tabs.size());
  for (const CLayerTab& tab : m_tabs) before.push_back(tab.state);
  CTabCmdUI state(this);
  state.m_pOther = this;
  state.m_nID = m_commandId;
  state.m_nIndexMax = static_cast<UINT>(GetTabCount());
  for (int i = 0; i < GetTabCount(); ++i) {
    // The tabs share one command id, so a handler can tell them apart only by this index.
    state.m_nIndex = static_cast<UINT>(i);
    state.DoUpdate(target, disableIfNoHandler);
  }
  // The second limit covers handlers that add tabs during the update. One change is enough, since
  // the whole tab area is repainted.
  for (std::size_t i = 0; i < m_tabs.size() && i < before.size(); ++i) {
    if (m_tabs[i].state != before[i]) {
      InvalidateTabArea();
      break;
    }
  }
}
