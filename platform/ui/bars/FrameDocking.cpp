// Docking bars to a frame's sides, floating them, laying them out and
// keeping their places in the settings.
#include "platform/ui/bars/FrameDocking.h"

#include <algorithm>
#include <vector>

#include "platform/ui/WindowTable.h"
#include "platform/ui/bars/BarWindows.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CDockState.h"
#include "platform/ui/bars/CMiniDockFrameWnd.h"
#include "platform/ui/framework/CFrameWnd.h"

namespace {

// Pairs a dock bar's child id with its alignment bit, so one table entry serves both to find the
// window and to test a bar's or frame's dock style mask.
struct DockSide {
  UINT id;
  DWORD align;
};
// The order in which sides are tried and laid out.
constexpr DockSide kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                               {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                               {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                               {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
// How far into the view a dragged bar still docks to a side.
constexpr int kDockZone = 24;
// An id that is none of the four sides gives 0, so masking a dock style with the result always
// fails and the caller treats that side as not allowed.
DWORD AlignOf(UINT dockBarId) {
  for (const DockSide& side : kSides) {
    if (side.id == dockBarId) return side.align;
  }
  return 0;
}

// The mini frames floating the frame's bars.
std::vector<CMiniDockFrameWnd*> MiniFrames(CFrameWnd* frame) {
  std::vector<CMiniDockFrameWnd*> frames;
  for (HWND top : ui::TopLevels()) {
    const ui::WndRecord* record = ui::Find(top);
    // Only top levels owned by this frame count. The later cast drops its other owned windows,
    // such as dialogs.
    if (!record || record->owner != frame->GetSafeHwnd()) continue;
    if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(record->wnd)) frames.push_back(mini);
  }
  return frames;
}

// Walks the children in window order and descends into dock bars, which are not listed themselves.
// Other children that are not control bars are skipped along with whatever they contain.
void CollectBars(CWnd* parent, std::vector<CControlBar*>& bars) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CControlBar*>(child);
    if (!bar) continue;
    if (bar->IsDockBar()) {
      CollectBars(bar, bars);
    } else {
      bars.push_back(bar);
    }
  }
}

// The result is a snapshot: bars directly in the frame or in its side docks first, then the
// floating ones. It holds plain pointers, so it must not outlive a step that destroys bars.
std::vector<CControlBar*> AllBars(CFrameWnd* frame) {
  std::vector<CControlBar*> bars;
  CollectBars(frame, bars);
  for (CMiniDockFrameWnd* mini : MiniFrames(frame)) CollectBars(mini, bars);
  return bars;
}

// Takes bar out of its dock; a floating bar's empty mini frame goes away.
void Undock(CFrameWnd* frame, CControlBar* bar) {
  CDockBar* dock = bar->m_pDockBar;
  if (!dock) return;
  dock->RemoveBar(bar);
  if (dock->IsFloatingDockBar()) {
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(dock->GetParent());
    // The bar's window must leave the mini frame before that is destroyed, because destroying a
    // window destroys its children too. A bar taken from a side dock keeps that dock as its parent
    // window until the caller reparents it.
    ui::ReparentChild(bar->GetSafeHwnd(), frame->GetSafeHwnd());
    if (mini && dock->GetCount() == 0) mini->DestroyWindow();
  }
}

void RememberDock(CControlBar* bar) {
  // A floating or undocked bar returns here with its remembered values untouched, so they go on
  // describing the last side dock it was in. AfxToggleDocking depends on this to send the bar
  // back.
  if (!bar->m_pDockBar || bar->m_pDockBar->IsFloatingDockBar()) return;
  int row = 0;
  int pos = 0;
  if (!bar->m_pDockBar->FindBar(bar, &row, &pos)) return;
  bar->m_nMRUDockID = static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID());
  bar->m_nMRURow = row;
  bar->m_nMRUPos = pos;
  bar->GetWindowRect(&bar->m_rectMRUDockPos);
}

void DockAt(CFrameWnd* frame, CControlBar* bar, CDockBar* dock, int row, int pos, bool newRow) {
  // A bar moving within its own dock skips this step. One coming from a mini frame closes that
  // frame here if it was the last bar in it.
  if (bar->m_pDockBar != dock) Undock(frame, bar);
  ui::ReparentChild(bar->GetSafeHwnd(), dock->GetSafeHwnd());
  bar->m_pDockSite = frame;
  const DWORD align = dock->GetBarStyle() & CBRS_ALIGN_ANY;
  // The old alignment and the floating bit are replaced by the dock's own alignment, while the
  // other style bits survive.
  bar->SetBarStyle((bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align);
  dock->InsertBar(bar, row, pos, newRow);
  // The id, row and position can only be read once InsertBar has placed the bar. The rectangle
  // stored with them still predates the layout, so it is read again below.
  RememberDock(bar);
  frame->RecalcLayout();
  // Where the laid-out bar now sits.
  bar->GetWindowRect(&bar->m_rectMRUDockPos);
}

// Row and place along it of a screen point over a dock bar.
void PlaceInDock(CDockBar* dock, CPoint screenPoint, int* row, int* pos) {
  // For a dock whose client area starts at screen (10, 80), the point (210, 95) becomes (200, 15).
  // A horizontal dock then takes the row from 15 and the position 200; a vertical one takes the
  // row from 200 and the position 15. Negative offsets count as 0.
  CPoint p = screenPoint;
  dock->ScreenToClient(&p);
  const bool horz = dock->IsHorizontal();
  *row = dock->RowFromOffset(std::max(0, static_cast<int>(horz ? p.y : p.x)));
  *pos = std::max(0, static_cast<int>(horz ? p.x : p.y));
}

CDockBar* FirstAllowedDock(CFrameWnd* frame, CControlBar* bar) {
  // A side needs both the bar's permission and an existing dock bar, so a bar allowed on top and
  // left goes left when the frame has no top dock. Null means no side qualifies.
  for (const DockSide& side : kSides) {
    if (!(bar->GetDockStyle() & side.align)) continue;
    if (CDockBar* dock = AfxGetDockBar(frame, side.id)) return dock;
  }
  return nullptr;
}

}  // namespace

void AfxEnableDocking(CFrameWnd* frame, DWORD dockStyle) {
  if (!frame) return;
  for (const DockSide& side : kSides) {
    // Sides that already have a dock bar are left alone, so repeated calls only add sides. Leaving
    // out a side does not remove its dock.
    if (!(dockStyle & side.align) || AfxGetDockBar(frame, side.id)) continue;
    auto* dock = new CDockBar;
    if (!dock->Create(frame, side.align, side.id)) {
      delete dock;
      continue;
    }
    // Set only after the window exists: a failed Create is cleaned up by the delete above, and
    // from here on the dock bar frees itself with its window.
    dock->m_bAutoDelete = TRUE;
  }
}

CDockBar* AfxGetDockBar(CFrameWnd* frame, UINT dockBarId) {
  if (!frame) return nullptr;
  // Yields null both when no child has the id and when the child with it is not a dock bar.
  return dynamic_cast<CDockBar*>(frame->GetDlgItem(static_cast<int>(dockBarId)));
}

void AfxDockControlBar(CFrameWnd* frame, CControlBar* bar, UINT dockBarId, LPCRECT rect) {
  if (!frame || !bar || !bar->GetSafeHwnd()) return;
  // Id 0 means the first side that the bar allows. An explicit id is used without checking the
  // bar's dock style.
  CDockBar* dock = dockBarId ? AfxGetDockBar(frame, dockBarId) : FirstAllowedDock(frame, bar);
  if (!dock) return;
  // Without a rectangle the bar gets a new row after the existing ones. With one, only its top
  // left corner counts, in screen coordinates, and the bar joins the row found there.
  if (!rect) {
    DockAt(frame, bar, dock, dock->GetRowCount(), 0, true);
    return;
  }
  int row = 0;
  int pos = 0;
  PlaceInDock(dock, CPoint(rect->left, rect->top), &row, &pos);
  DockAt(frame, bar, dock, row, pos, false);
}

void AfxFloatControlBar(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint, DWORD style) {
  if (!frame || !bar || !bar->GetSafeHwnd()) return;
  bar->m_pDockSite = frame;
  // A bar that already floats just has its mini frame moved; style is not applied in this case.
  if (bar->IsFloating()) {
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(bar->m_pDockBar->GetParent());
    if (mini) mini->SetWindowPos(nullptr, screenPoint.x, screenPoint.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    bar->m_ptMRUFloatPos = screenPoint;
    return;
  }
  // Must come before Undock, after which the dock can no longer tell the bar's row and position.
  RememberDock(bar);
  auto* mini = new CMiniDockFrameWnd;
  // The mini frame is created before the bar leaves its dock, so a failure here leaves the bar
  // where it was.
  if (!mini->Create(frame, screenPoint)) {
    delete mini;
    return;
  }
  Undock(frame, bar);
  ui::ReparentChild(bar->GetSafeHwnd(), mini->GetDockBar().GetSafeHwnd());
  // Side alignment and borders belong to the docked state and are dropped; the alignment passed in
  // style takes their place.
  const DWORD keep = bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
  bar->SetBarStyle(keep | CBRS_FLOATING | (style & CBRS_ALIGN_ANY));
  mini->GetDockBar().InsertBar(bar, 0, 0, true);
  bar->m_ptMRUFloatPos = screenPoint;
  mini->RecalcLayout();
  // A hidden bar's mini frame stays hidden too, so no empty frame appears on the screen.
  if (bar->IsVisible()) mini->ShowWindow(SW_SHOWNA);
  frame->RecalcLayout();
}

void AfxToggleDocking(CFrameWnd* frame, CControlBar* bar) {
  if (!frame || !bar) return;
  if (bar->IsFloating()) {
    CDockBar* dock = bar->m_nMRUDockID ? AfxGetDockBar(frame, bar->m_nMRUDockID) : nullptr;
    // The remembered dock is given up if it is gone or the bar's dock style no longer allows that
    // side.
    if (!dock || !(bar->GetDockStyle() & AlignOf(bar->m_nMRUDockID))) dock = FirstAllowedDock(frame, bar);
    if (!dock) return;
    // The remembered row and position hold only for the dock they were taken from. A bar last at
    // row 1, position 120 of the left dock returns there, but if it has to use the top dock
    // instead it gets a new last row at position 0.
    const bool known = bar->m_nMRUDockID == static_cast<UINT>(dock->GetDlgCtrlID()) && bar->m_nMRURow >= 0;
    DockAt(frame, bar, dock, known ? bar->m_nMRURow : dock->GetRowCount(), known ? bar->m_nMRUPos : 0, !known);
    return;
  }
  CPoint at = bar->m_ptMRUFloatPos;
  // The point (0, 0) stands for no remembered floating place, and the bar then floats where it now
  // is on the screen.
  if (at.x == 0 && at.y == 0) {
    CRect rect;
    bar->GetWindowRect(&rect);
    at = rect.TopLeft();
  }
  AfxFloatControlBar(frame, bar, at);
}

UINT AfxDockSideAt(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint) {
  if (!frame || !bar) return 0;
  CRect client;
  frame->GetClientRect(&client);
  // The client rectangle is turned into screen coordinates to match both the pointer and the dock
  // rectangles from GetWindowRect.
  frame->ClientToScreen(&client);
  if (!client.PtInRect(screenPoint)) return 0;
  for (const DockSide& side : kSides) {
    if (!(bar->GetDockStyle() & side.align)) continue;
    CDockBar* dock = AfxGetDockBar(frame, side.id);
    if (!dock) continue;
    CRect zone;
    dock->GetWindowRect(&zone);
    // Each zone runs from the client edge over the dock and kDockZone pixels beyond it. With the
    // client top at 100 and a top dock ending at 126, y from 100 to 149 docks on top; an empty
    // dock ending at 100 still catches 100 to 123.
    switch (side.align) {
      case CBRS_ALIGN_TOP: zone = CRect(client.left, client.top, client.right, zone.bottom + kDockZone); break;
      case CBRS_ALIGN_BOTTOM: zone = CRect(client.left, zone.top - kDockZone, client.right, client.bottom); break;
      case CBRS_ALIGN_LEFT: zone = CRect(client.left, client.top, zone.right + kDockZone, client.bottom); break;
      default: zone = CRect(zone.left - kDockZone, client.top, client.right, client.bottom); break;
    }
    // Zones overlap in the corners, where the first matching side in kSides order wins, so top and
    // bottom go before left and right.
    if (zone.PtInRect(screenPoint)) return side.id;
  }
  return 0;
}

void AfxDropControlBar(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint, CPoint offset) {
  if (!frame || !bar) return;
  if (CDockBar* dock = AfxGetDockBar(frame, AfxDockSideAt(frame, bar, screenPoint))) {
    int row = 0;
    int pos = 0;
    PlaceInDock(dock, screenPoint, &row, &pos);
    // The row comes from the pointer, but the position along it from the bar's leading corner, so
    // the bar does not jump by the grab offset. In a horizontal dock whose client area starts at
    // screen x 10, a pointer at x 300 with offset 40 gives 300 - 40 - 10 = 250.
    CPoint corner(screenPoint.x - offset.x, screenPoint.y - offset.y);
    dock->ScreenToClient(&corner);
    pos = std::max(0, static_cast<int>(dock->IsHorizontal() ? corner.x : corner.y));
    DockAt(frame, bar, dock, row, pos, false);
    return;
  }
  AfxFloatControlBar(frame, bar, CPoint(screenPoint.x - offset.x, screenPoint.y - offset.y));
}

void AfxShowControlBar(CFrameWnd* frame, CControlBar* bar, BOOL show, BOOL delay) {
  if (!frame || !bar || !bar->GetSafeHwnd()) return;
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  if (bar->IsFloating()) {
    // A floating bar's mini frame has to be shown or hidden with it, and is laid out first so that
    // it appears at the right size.
    if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(bar->m_pDockBar->GetParent())) {
      mini->RecalcLayout();
      mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
  }
  if (delay) {
    frame->DelayRecalcLayout();
  } else {
    frame->RecalcLayout();
  }
}

CControlBar* AfxGetControlBar(CFrameWnd* frame, UINT id) {
  if (!frame) return nullptr;
  // The frame's dock bars are control bars of it too, under their own ids.
  if (CDockBar* dock = AfxGetDockBar(frame, id)) return dock;
  // Searches nested and floating bars as well, which GetDlgItem on the frame would miss because it
  // sees only direct children. The first match wins if ids repeat.
  for (CControlBar* bar : AllBars(frame)) {
    if (static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  }
  return nullptr;
}

void AfxIdleUpdateFloatingBars(CDockBar* dock, BOOL disableIfNoHandler) {
  if (!dock || dock->IsFloatingDockBar() || !dock->m_pDockSite) return;
  CFrameWnd* frame = dock->m_pDockSite;
  // Only the first existing side dock in kSides order gets past this loop. If each side dock makes
  // this call during an idle pass, the floating bars are still updated once and not once per side.
  for (const DockSide& side : kSides) {
    CDockBar* first = AfxGetDockBar(frame, side.id);
    if (!first) continue;
    if (first != dock) return;
    break;
  }
  for (CMiniDockFrameWnd* mini : MiniFrames(frame)) {
    mini->SendMessageToDescendants(WM_IDLEUPDATECMDUI, static_cast<WPARAM>(disableIfNoHandler), 0, TRUE);
  }
}

void AfxRepositionFrameBars(CFrameWnd* frame, UINT paneId) {
  if (!frame) return;
  CRect free;
  // Holds the area not yet taken. In an 800 by 600 client, a top bar 26 high takes the full width,
  // a left bar 50 wide after it gets y 26 to 600, and the pane is left with (50, 26) to (800,
  // 600). The order of the child windows therefore decides who owns the corners.
  frame->GetClientRect(&free);
  for (CWnd* child = frame->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CControlBar*>(child);
    // Hidden bars and, below, bars without an alignment take no space and are not moved.
    if (!bar || !bar->IsVisible()) continue;
    const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    if (!align) continue;
    const bool horz = (align & CBRS_ORIENT_HORZ) != 0;
    CSize size = bar->CalcDynamicLayout(-1, LM_STRETCH | (horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
    if (horz) {
      size.cx = std::min(static_cast<int>(size.cx), free.Width());
      size.cy = std::min(static_cast<int>(size.cy), free.Height());
    } else {
      size.cx = std::min(static_cast<int>(size.cx), free.Width());
      size.cy = std::min(static_cast<int>(size.cy), free.Height());
    }
    CRect place;
    if (align & CBRS_ALIGN_TOP) {
      place = CRect(free.left, free.top, free.right, free.top + size.cy);
      free.top += size.cy;
    } else if (align & CBRS_ALIGN_BOTTOM) {
      place = CRect(free.left, free.bottom - size.cy, free.right, free.bottom);
      free.bottom -= size.cy;
    } else if (align & CBRS_ALIGN_LEFT) {
      place = CRect(free.left, free.top, free.left + size.cx, free.bottom);
      free.left += size.cx;
    } else {
      place = CRect(free.right - size.cx, free.top, free.right, free.bottom);
      free.right -= size.cx;
    }
    bar->MoveWindow(&place);
    // The dock bar arranges its own bars only after it has received its final size.
    if (auto* dock = dynamic_cast<CDockBar*>(bar)) dock->LayoutBars();
  }
  for (CMiniDockFrameWnd* mini : MiniFrames(frame)) mini->RecalcLayout();
  // The pane comes last because it takes whatever the bars have left.
  if (CWnd* pane = frame->GetDlgItem(static_cast<int>(paneId))) pane->MoveWindow(&free);
}

void AfxGetDockState(CFrameWnd* frame, CDockState& state) {
  state.Clear();
  if (!frame) return;
  for (CControlBar* bar : AllBars(frame)) {
    const int id = bar->GetDlgCtrlID();
    // AfxSetDockState finds bars by id, so one without a positive id could not be matched again.
    if (id <= 0) continue;
    // Refreshes the remembered place of docked bars, so the values stored below are current;
    // floating bars keep their last docked place.
    RememberDock(bar);
    CDockState::BarInfo info;
    info.id = static_cast<UINT>(id);
    info.visible = bar->IsVisible() != FALSE;
    info.floating = bar->IsFloating() != FALSE;
    // Row, position and dock id are filled in only for a bar found in a side dock. In other cases
    // they keep the defaults of BarInfo.
    if (bar->m_pDockBar && !info.floating && bar->m_pDockBar->FindBar(bar, &info.row, &info.pos)) {
      info.dockBarId = static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID());
    }
    CRect rect;
    bar->GetWindowRect(&rect);
    info.floatPos = info.floating ? rect.TopLeft() : bar->m_ptMRUFloatPos;
    info.mruDockId = bar->m_nMRUDockID;
    info.mruRow = bar->m_nMRURow;
    info.mruPos = bar->m_nMRUPos;
    state.m_arrBarInfo.push_back(info);
  }
}

// Only bars that the state names and the frame still has are touched; any other bar keeps its
// place.
void AfxSetDockState(CFrameWnd* frame, const CDockState& state) {
  if (!frame) return;
  struct Entry {
    CControlBar* bar;
    CDockState::BarInfo info;
  };
  std::vector<Entry> entries;
  for (const CDockState::BarInfo& info : state.m_arrBarInfo) {
    CControlBar* bar = AfxGetControlBar(frame, info.id);
    // If the state lists a bar twice, the first record wins.
    if (!bar || std::any_of(entries.begin(), entries.end(), [bar](const Entry& e) { return e.bar == bar; })) continue;
    entries.push_back({bar, info});
  }
  // Rows are rebuilt from the top: every bar leaves its dock first, then
  // the docked ones go back row by row in their stored order.
  for (Entry& e : entries) {
    if (e.info.dockBarId || e.info.floating) Undock(frame, e.bar);
  }
  // Orders by dock, then row, then position, so row 0 at 0 and row 0 at 120 both go in before row
  // 1 at 0. Entries with dock id 0 come ahead of the docked ones.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.info.dockBarId != b.info.dockBarId) return a.info.dockBarId < b.info.dockBarId;
    return a.info.row != b.info.row ? a.info.row < b.info.row : a.info.pos < b.info.pos;
  });
  for (Entry& e : entries) {
    const CDockState::BarInfo& info = e.info;
    // Visibility is set before the bar is placed, since AfxFloatControlBar looks at it to decide
    // whether to show the mini frame.
    e.bar->ShowWindow(info.visible ? SW_SHOWNA : SW_HIDE);
    e.bar->m_ptMRUFloatPos = info.floatPos;
    if (info.floating) {
      AfxFloatControlBar(frame, e.bar, info.floatPos);
    } else if (CDockBar* dock = info.dockBarId ? AfxGetDockBar(frame, info.dockBarId) : nullptr) {
      // The row is limited to the rows present now: a stored row 3 in a dock with one row becomes
      // 1, the index just after the last.
      DockAt(frame, e.bar, dock, std::min(info.row, dock->GetRowCount()), info.pos, false);
    }
    // Written after the placing, because DockAt records the new place through RememberDock and
    // would overwrite the stored values.
    e.bar->m_nMRUDockID = info.mruDockId;
    e.bar->m_nMRURow = info.mruRow;
    e.bar->m_nMRUPos = info.mruPos;
  }
  frame->RecalcLayout();
}

void AfxSaveBarState(CFrameWnd* frame, LPCTSTR section) {
  if (!frame || !section) return;
  CDockState state;
  AfxGetDockState(frame, state);
  state.SaveState(section);
}

void AfxLoadBarState(CFrameWnd* frame, LPCTSTR section) {
  if (!frame || !section) return;
  CDockState state;
  state.LoadState(section);
  AfxSetDockState(frame, state);
}
