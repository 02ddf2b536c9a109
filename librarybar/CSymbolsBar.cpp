/*
 * Lays out a wrapping grid of symbol cells, one per item of the Codes library up to
 * SymbolTableSize, and passes clicks to the active view. OnUpdateCmdUI pulls the disabled flag,
 * the topic count and the count per symbol from that view; DrawCell turns them into sunken, raised
 * or flat cells. The layout calculations write m_Columns, and GetCellRect derives each cell's
 * place from it, so painting, hit tests and invalidation agree. The mouse handlers keep the hot
 * and pressed cells, where -1 means none. A new column count is repainted at the next
 * OnUpdateCmdUI, not by the layout code.
 */
#include "librarybar/CSymbolsBar.h"

#include <algorithm>
#include <cstdlib>

#include "app/controls/SymbolsBarView.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "libraries/QuickSymbols.h"
#include "mapstructure/BuiltInLibraries.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/CDockContext.h"
#include "platform/ui/bars/CStatusBar.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"

namespace {

constexpr UINT kSymbolsColorStrip = 304;
constexpr UINT kSymbolsGreyStrip = 422;
constexpr UINT kSymbolsCursor = 253;
constexpr COLORREF kSymbolsMaskColor = RGB(192, 192, 192);
// The smallest length a dynamic layout takes.
constexpr int kSymbolsMinLength = 24;

// Rounds up, so a part-filled row still counts: 10 symbols in 4 columns give (10 + 3) / 4 = 3
// rows. A divisor of zero or less gives 0, which callers must replace where they need at least
// one.
int SymbolsCeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// The strip is cut into squares of kIconSize, and pixels of the mask colour become transparent.
bool SymbolsFillList(CImageList& list, UINT strip) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(strip)) return false;
  if (!list.Create(CSymbolsBar::kIconSize, CSymbolsBar::kIconSize, ILC_MASK, 0, 1)) return false;
  list.Add(&bitmap, kSymbolsMaskColor);
  return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSymbolsBar, CControlBar)

BEGIN_MESSAGE_MAP(CSymbolsBar, CControlBar)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSymbolsBar::CSymbolsBar() {
  m_Shadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_Face = ::GetSysColor(COLOR_BTNFACE);
  m_Highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // May well be empty this early; OnUpdateCmdUI sizes it again once the library's item count
  // differs.
  m_Counts.assign(static_cast<size_t>(GetSymbolCount()), 0);
}

int CSymbolsBar::GetSymbolCount() const {
  // The Codes library of the moment: the frame may be made before the
  // built-in libraries load. One cell per item that has a symbol number.
  CShapeLibrary* codes = GetCodesLibrary();
  // The cap keeps each cell index inside SymbolTableValues, which OnLButtonUp reads without a
  // check of its own.
  return codes != nullptr ? std::min(codes->GetItemCount(), SymbolTableSize) : 0;
}

// The window goes while the members are still alive, since messages sent during its destruction
// can reach this class's handlers.
CSymbolsBar::~CSymbolsBar() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CSymbolsBar::Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style) {
  LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  // Only the child and visible bits make the window; the whole style, CBRS_ bits included, is kept
  // as the bar style.
  if (!CreateBar(className, style & (WS_CHILD | WS_VISIBLE), style, parentFrame, id)) return FALSE;
  SetWindowText(title != nullptr ? title : "");
  // A strip that fails to load does not fail the creation: DrawCell compares the index with the
  // image count first.
  SymbolsFillList(m_ColorIcons, kSymbolsColorStrip);
  SymbolsFillList(m_GreyIcons, kSymbolsGreyStrip);
  return TRUE;
}

// ---- Cells ----

CRect CSymbolsBar::GetCellRect(int index) const {
  // At least one column, so that the divisions hold before any layout has run. With 3 columns,
  // index 7 lands in column 1 of row 2.
  const int columns = std::max(m_Columns, 1);
  const int left = (index % columns) * kCellSize + kMargin;
  const int top = (index / columns) * kCellSize + kMargin;
  return CRect(left, top, left + kCellSize, top + kCellSize);
}

// The margins and the unused places after the last symbol give -1. PtInRect leaves out the right
// and bottom edges, so neighbouring cells never both match.
int CSymbolsBar::HitTest(CPoint point) const {
  const int symbols = GetSymbolCount();
  for (int i = 0; i < symbols; ++i)
    if (GetCellRect(i).PtInRect(point)) return i;
  return -1;
}

void CSymbolsBar::InvalidateCell(int index) {
  // Callers pass m_HotCell and m_PressedCell unchecked, so -1 must be harmless here.
  if (index < 0 || index >= GetSymbolCount() || m_hWnd == nullptr) return;
  const CRect cell = GetCellRect(index);
  InvalidateRect(&cell, FALSE);
}

void CSymbolsBar::DrawCell(CDC* dc, int index) {
  // The counts can lag behind the library until the next update. A missing count becomes -1, which
  // cannot equal the topic count of an active bar.
  const int count = index < static_cast<int>(m_Counts.size()) ? m_Counts[static_cast<size_t>(index)] : -1;
  const bool active = !m_Disabled && m_TopicCount > 0;
  COLORREF topLeft = m_Face;
  COLORREF bottomRight = m_Face;
  // Sunken when the count reaches the topic count (3 of 3, but not 2 of 3), or while the pressed
  // cell is under the pointer. A hot cell is raised only when no cell is pressed; otherwise the
  // edges take the face colour and vanish.
  if ((active && count == m_TopicCount) || (index == m_PressedCell && index == m_HotCell)) {
    topLeft = m_Shadow;
    bottomRight = m_Highlight;
  } else if (active && index == m_HotCell && m_PressedCell == -1) {
    topLeft = m_Highlight;
    bottomRight = m_Shadow;
  }
  CRect cell = GetCellRect(index);
  dc->Draw3dRect(&cell, topLeft, bottomRight);
  // Shrinks past the one-pixel edge so that the fill does not wipe it out; the icon starts inside
  // it too.
  cell.DeflateRect(1, 1);
  dc->FillSolidRect(&cell, m_Face);
  CImageList& icons = m_Disabled ? m_GreyIcons : m_ColorIcons;
  if (index < icons.GetImageCount()) icons.Draw(dc, index, cell.TopLeft(), ILD_TRANSPARENT);
}

void CSymbolsBar::DoPaint(CDC* dc) {
  const int symbols = GetSymbolCount();
  for (int i = 0; i < symbols; ++i) DrawCell(dc, i);
}

// ---- State from the active view ----

ISymbolsBarView* CSymbolsBar::ActiveSymbolsView(CFrameWnd* frame) {
  // A missing frame or view, or a view without the symbols interface, ends as null, which callers
  // must check.
  if (frame == nullptr) return nullptr;
  CFrameWnd* active = frame->GetActiveFrame();
  CView* view = active != nullptr ? active->GetActiveView() : nullptr;
  return dynamic_cast<ISymbolsBarView*>(view);
}

void CSymbolsBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  const int symbols = GetSymbolCount();
  // The library can load or change after the bar was made. Erasing is needed because cells may
  // have disappeared.
  if (static_cast<int>(m_Counts.size()) != symbols) {
    m_Counts.assign(static_cast<size_t>(symbols), 0);
    if (m_hWnd != nullptr) Invalidate(TRUE);
  }
  if (ISymbolsBarView* view = ActiveSymbolsView(target)) {
    BOOL disabled = TRUE;
    int topics = 0;
    std::vector<int> counts;
    view->GetSymbolState(disabled, topics, counts);
    // Symbols past the bar's cells are not the bar's.
    counts.resize(static_cast<size_t>(symbols), 0);
    // With the same topic count and flag, only cells whose count changed are repainted: {0, 1}
    // becoming {0, 2} touches cell 1 alone. A change of either one can alter the look of any cell,
    // so the whole bar is repainted.
    if (topics == m_TopicCount && disabled == m_Disabled) {
      for (int i = 0; i < symbols; ++i) {
        if (counts[static_cast<size_t>(i)] == m_Counts[static_cast<size_t>(i)]) continue;
        m_Counts[static_cast<size_t>(i)] = counts[static_cast<size_t>(i)];
        InvalidateCell(i);
      }
    } else {
      if (m_hWnd != nullptr) Invalidate(FALSE);
      m_TopicCount = topics;
      m_Counts = std::move(counts);
      m_Disabled = disabled;
    }
  } else {
    // Zero topics makes DrawCell treat the bar as inactive and stops the hot tracking in
    // OnMouseMove.
    m_TopicCount = 0;
  }
  const bool floating = IsFloating() != FALSE;
  // Docked and floating bars are sized by different rules, so the frame lays out again once per
  // change.
  if (floating != m_WasFloating) {
    m_WasFloating = floating;
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->DelayRecalcLayout();
  }
  RepaintForColumns();
}

// Compares with the column count last painted, so repeated calls cost nothing. The background is
// erased because cells move when the grid wraps differently.
void CSymbolsBar::RepaintForColumns() {
  if (m_Columns == m_PaintedColumns) return;
  m_PaintedColumns = m_Columns;
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

// ---- Tool tips and prompts ----

BOOL CSymbolsBar::GetItemToolTip(int index, CString& text) const {
  if (index < 0 || index >= GetSymbolCount()) return FALSE;
  text = GetQuickSymbolText(index);
  // A single ampersand would be taken as a mnemonic prefix, so "R&D" becomes "R&&D".
  text.Replace("&", "&&");
  return TRUE;
}

// Writes the item's text to the main window's status bar, in the first pane if it is a CStatusBar,
// else as window text. A cell without an item clears the prompt.
void CSymbolsBar::ShowPrompt(int cell) const {
  CWnd* main = AfxGetMainWnd();
  CWnd* messageBar = main != nullptr ? main->GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR)) : nullptr;
  CShapeLibrary* codes = GetCodesLibrary();
  if (messageBar == nullptr || codes == nullptr) return;
  CLibraryItem* item = codes->GetItem(cell);
  CString text = item != nullptr ? item->m_Text : CString();
  text.Replace("&", "&&");
  if (auto* status = dynamic_cast<CStatusBar*>(messageBar)) {
    status->SetPaneText(0, text);
  } else {
    messageBar->SetWindowText(text);
  }
}

// Besides answering the tool id, this drives the status bar: a miss asks the owner for the idle
// message, a hit shows the cell's prompt. Ids are the cell index plus kToolBase.
INT_PTR CSymbolsBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  const int cell = HitTest(point);
  if (cell < 0) {
    CWnd* owner = GetOwner() != nullptr ? GetOwner() : GetParent();
    if (owner != nullptr) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    return -1;
  }
  // A caller without a TOOLINFO gets the id alone, and the prompt stays as it was.
  if (info == nullptr) return kToolBase + cell;
  const CRect rect = GetCellRect(cell);
  info->rect = rect;
  info->uId = kToolBase + static_cast<UINT_PTR>(cell);
  info->hwnd = m_hWnd;
  // The text is requested only when the tip is about to show.
  info->lpszText = LPSTR_TEXTCALLBACK;
  ShowPrompt(cell);
  return kToolBase + cell;
}

// ---- Mouse ----

void CSymbolsBar::OnMouseMove(UINT flags, CPoint point) {
  // Runs on the first move after the pointer enters. Leave tracking is one-shot, so OnMouseLeave
  // arms it again; if TrackMouseEvent fails, the next move retries.
  if (m_TrackingArmed) {
    if (HCURSOR cursor = AfxLoadCursor(kSymbolsCursor)) {
      // The class cursor is changed as well, because default WM_SETCURSOR handling would otherwise
      // restore the old one on the next move.
      SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
      ::SetCursor(cursor);
    }
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&track)) m_TrackingArmed = FALSE;
  }
  if (m_TopicCount > 0) {
    const int hot = HitTest(point);
    // Both the old and the new hot cell need repainting, but while a button is held only the
    // pressed cell changes its look. With cell 4 pressed, moving from 4 to 5 repaints 4 here;
    // moving back repaints it at the second test.
    if (m_PressedCell == -1 || m_HotCell == m_PressedCell) InvalidateCell(m_HotCell);
    m_HotCell = hot;
    if (m_PressedCell == -1 || m_HotCell == m_PressedCell) InvalidateCell(m_HotCell);
  }
  if (m_dwStyle & CBRS_TOOLTIPS) {
    if (m_ToolTip.GetSafeHwnd() != nullptr || m_ToolTip.Create(this)) {
      TOOLINFO info{};
      const INT_PTR tip = OnToolHitTest(point, &info);
      // m_TipCell holds a tool id, not a cell index. One tool is registered at a time and swapped
      // when the pointer reaches another cell.
      if (tip != m_TipCell) {
        if (m_TipCell >= 0) m_ToolTip.DelTool(this, static_cast<UINT_PTR>(m_TipCell));
        if (tip >= 0) m_ToolTip.AddTool(this, LPSTR_TEXTCALLBACK, &info.rect, static_cast<UINT_PTR>(tip));
        m_TipCell = tip;
      }
      MSG message{m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)), 0,
                  {point.x, point.y}};
      m_ToolTip.RelayEvent(&message);
    }
  }
  Default();
}

void CSymbolsBar::OnMouseLeave() {
  // Must come before the reset, which loses the index of the cell to repaint.
  if (m_HotCell != -1) InvalidateCell(m_HotCell);
  m_HotCell = -1;
  m_TrackingArmed = TRUE;
}

void CSymbolsBar::OnLButtonDown(UINT flags, CPoint point) {
  m_PressedCell = HitTest(point);
  if (m_PressedCell != -1) {
    InvalidateCell(m_PressedCell);
    // Capture brings the button release here even when the pointer has left the bar.
    SetCapture();
    return;
  }
  // A press outside the cells drags the bar itself; the dock context takes screen coordinates.
  if (m_pDockContext != nullptr) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_pDockContext->StartDrag(screen);
    return;
  }
  CControlBar::OnLButtonDown(flags, point);
}

void CSymbolsBar::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const int cell = HitTest(point);
  const int pressed = m_PressedCell;
  // Counts as a click only when the button is released over the cell it was pressed on, so sliding
  // off cancels it.
  if (cell != -1 && cell == pressed) {
    if (ISymbolsBarView* view = ActiveSymbolsView(dynamic_cast<CFrameWnd*>(AfxGetMainWnd())))
      ClickSymbolCell(*view, cell, 50 + SymbolTableValues[cell]);
  }
  // Reset before the repaint so that the cell is no longer drawn as pressed.
  m_PressedCell = -1;
  InvalidateCell(pressed);
}

// ---- Layout ----

int CSymbolsBar::RowsFor(int columns) const { return SymbolsCeilDiv(GetSymbolCount(), std::max(columns, 1)); }

// Wraps the grid to the room the docking side offers. m_Columns is stored only while docked, so a
// size query for a floating bar leaves its grid alone.
CSize CSymbolsBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CFrameWnd* frame = m_pDockSite;
  const bool docked = !IsFloating();
  if (horz) {
    CControlBar* top = frame != nullptr ? frame->GetControlBar(AFX_IDW_DOCKBAR_TOP) : nullptr;
    CRect topRect;
    if (top != nullptr && top->m_hWnd != nullptr) top->GetWindowRect(&topRect);
    // An empty dock bar of this platform has no length: the frame's then.
    if (topRect.Width() == 0 && frame != nullptr) frame->GetClientRect(&topRect);
    // 32767 stands for as long as the dock row allows; the columns still come from the measured
    // width.
    const int width = stretch ? 32767 : topRect.Width();
    int columns = (topRect.Width() - 2 * kMargin) / kCellSize;
    if (columns <= 0) columns = 2;
    if (docked) m_Columns = columns;
    return CSize(width, RowsFor(columns) * kCellSize + 2 * kMargin);
  }
  CControlBar* left = frame != nullptr ? frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT) : nullptr;
  CRect leftRect;
  if (left != nullptr && left->m_hWnd != nullptr) left->GetWindowRect(&leftRect);
  if (leftRect.Height() == 0 && frame != nullptr) {
    // The frame's height less the bars across it.
    frame->GetClientRect(&leftRect);
    for (UINT across : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_STATUS_BAR}) {
      // The status bar is fetched as a child window, the dock bars through GetControlBar.
      CWnd* bar = across == AFX_IDW_STATUS_BAR ? frame->GetDlgItem(static_cast<int>(across)) : frame->GetControlBar(across);
      CRect barRect;
      if (bar != nullptr && bar->m_hWnd != nullptr && bar->IsWindowVisible()) bar->GetWindowRect(&barRect);
      leftRect.bottom -= barRect.Height();
    }
  }
  const int height = leftRect.Height() != 0 ? leftRect.Height() : kSymbolsMinLength;
  // Divides the length of a single column of all cells by the height, rounding up: 500 pixels of
  // cells in a height of 200 give 3 columns.
  int columns = SymbolsCeilDiv(GetSymbolCount() * kCellSize + 2 * kMargin, height);
  if (columns <= 0) columns = 2;
  if (docked) m_Columns = columns;
  return CSize(columns * kCellSize + 2 * kMargin, stretch ? 32767 : leftRect.Height());
}

// The mode decides what length means: a height with LM_LENGTHY, else a width. Order matters, as
// the docked modes must leave before the floating rules. Only a positive length changes m_Columns.
CSize CSymbolsBar::CalcDynamicLayout(int length, DWORD mode) {
  if (mode & (LM_HORZDOCK | LM_VERTDOCK)) {
    if (length == -1) {
      if (CFrameWnd* frame = m_pDockSite) frame->DelayRecalcLayout();
    }
    return CControlBar::CalcDynamicLayout(length, mode);
  }
  // Answers the size of the present grid and ignores length.
  if (mode & LM_MRUWIDTH) {
    return CSize(m_Columns * kCellSize + 2 * kMargin, RowsFor(m_Columns) * kCellSize + 2 * kMargin);
  }
  // Fixes the width the user settled on: as many whole cells as fit between the margins, at least
  // one.
  if (mode & LM_COMMIT) {
    const int columns = std::max((length - 2 * kMargin) / kCellSize, 1);
    if (length > 0) m_Columns = columns;
    return CSize(length, RowsFor(columns) * kCellSize + 2 * kMargin);
  }
  // Works from the height: the columns follow from it, and the width is then fitted to them.
  if (mode & LM_LENGTHY) {
    const int h = std::max(length, kSymbolsMinLength);
    const int columns = std::max(SymbolsCeilDiv(GetSymbolCount() * kCellSize + 2 * kMargin, h), 1);
    if (length > 0) m_Columns = columns;
    return CSize(columns * kCellSize + 2 * kMargin, h);
  }
  // Without other flags length is a width, raised to the minimum before the columns are counted.
  const int w = std::max(length, kSymbolsMinLength);
  const int columns = std::max((w - 2 * kMargin) / kCellSize, 1);
  if (length > 0) m_Columns = columns;
  return CSize(length, RowsFor(columns) * kCellSize + 2 * kMargin);
}
