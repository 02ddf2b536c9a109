// Tool bar buttons: layout, drawing, mouse handling and command updates.
#include "platform/ui/bars/CToolBar.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/Input.h"
#include "platform/ui/framework/CFrameWnd.h"

// Arranges tool bar buttons in rows or a column, paints them, follows the mouse over them and
// sends their commands. The shared state is m_buttons: its TBBS_WRAPPED bits hold the row breaks,
// and painting, hit testing and tooltips get their positions from it through ItemRect. Layout
// requests try out breaks as Wraps lists, which ApplyWraps writes back when a layout is taken. A
// press runs from OnLButtonDown through m_tracking to OnLButtonUp and ButtonClicked, while
// OnUpdateCmdUI turns handlers' answers into button styles.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SIZE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {
// The default width of a separator in a row, and its fixed height in a column.
constexpr int kSeparatorWidth = 8;
constexpr int kDropArrowWidth = 12;
constexpr COLORREF kTransparentGrey = RGB(192, 192, 192);

// The command's tip follows the status-bar prompt after a '\n'.
CString TipOf(UINT id) {
  const char* text = id ? AfxFindResourceString(id) : nullptr;
  if (!text) return CString();
  // The string "Open a file\nOpen" gives the tip "Open"; a string without a newline gives an empty
  // tip.
  const char* newline = std::strchr(text, '\n');
  return newline ? CString(newline + 1) : CString();
}

// A tool bar's command state applied to its button.
class CToolCmdUI : public CCmdUI {
 public:
  explicit CToolCmdUI(CToolBar* bar) : m_bar(bar) {}
  void Enable(BOOL on) override {
    CWnd* other = m_pOther;
    m_pOther = nullptr;  // the bar itself stays enabled
    CCmdUI::Enable(on);
    m_pOther = other;
    Apply(TBBS_DISABLED, !on);
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    // Both check bits are cleared first, so going from 2 to 1 does not leave TBBS_INDETERMINATE
    // behind.
    UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1) style |= TBBS_CHECKED;
    if (check == 2) style |= TBBS_INDETERMINATE;
    // A plain button that is checked behaves as a check box from now on.
    if (check) style |= TBBS_CHECKBOX;
    m_bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  // The buttons show no text, so a handler's text is dropped here and does not reach the bar's
  // window.
  void SetText(LPCTSTR) override {}

 private:
  void Apply(UINT bit, bool on) {
    const UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
    m_bar->SetButtonStyle(static_cast<int>(m_nIndex), on ? (style | bit) : (style & ~bit));
  }
  CToolBar* m_bar;
};
}  // namespace

CToolBar::CToolBar() { SetBorders(2, 2, 2, 2); }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, CRect(2, 2, 2, 2), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  m_dwCtrlStyle = ctrlStyle;
  SetBorders(borders.left, borders.top, borders.right, borders.bottom);
  const DWORD windowStyle = style & ~CBRS_ALL & ~0xFFFFu;
  if (!CreateBar(nullptr, windowStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, style, parent, id)) return FALSE;
  // The tooltip belongs to the bar's window and so comes after CreateBar. Without CBRS_TOOLTIPS it
  // is not created here, and RefreshTools and the relay in WindowProc pass it by as long as it has
  // no window.
  if (style & CBRS_TOOLTIPS) m_toolTip.Create(this);
  return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  // The two sizes are taken together or not at all.
  if (button.cx <= 0 || button.cy <= 0 || image.cx <= 0 || image.cy <= 0) return;
  m_sizeButton = button;
  m_sizeImage = image;
  RefreshTools();
}

void CToolBar::SetHeight(int height) {
  if (height <= 0) return;
  // The height is the whole bar's, so the borders come off: 26 with borders of 2 and 2 gives
  // buttons 22 high.
  m_sizeButton.cy = std::max(1, height - m_cyTopBorder - m_cyBottomBorder);
  RefreshTools();
}

BOOL CToolBar::LoadBitmap(UINT bitmapId) {
  CBitmap strip;
  if (!strip.LoadBitmap(bitmapId)) return FALSE;
  // The old images go after the strip has loaded, so a missing bitmap leaves them in place. The
  // new list is cut to m_sizeImage, so a different image size has to be set through SetSizes
  // before this call.
  m_images.DeleteImageList();
  if (!m_images.Create(m_sizeImage.cx, m_sizeImage.cy, ILC_MASK, 0, 4)) return FALSE;
  if (m_images.Add(&strip, kTransparentGrey) < 0) return FALSE;
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT bitmapId, const UINT* ids, int count) {
  if (!LoadBitmap(bitmapId)) return FALSE;
  return SetButtons(ids, count);
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    if (ids[i] == ID_SEPARATOR) {
      m_buttons.push_back({ID_SEPARATOR, TBBS_SEPARATOR, kSeparatorWidth});
    } else {
      // Separators use up no image: a button, a separator and a button get images 0 and 1 for the
      // two buttons. In a separator the same field holds its width.
      m_buttons.push_back({ids[i], TBBS_BUTTON, image++});
    }
  }
  RefreshTools();
  if (m_hWnd) Invalidate();
  return TRUE;
}

int CToolBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

UINT CToolBar::GetItemID(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_buttons[static_cast<size_t>(index)].id;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const {
  if (rect) *rect = ItemRect(index);
}

UINT CToolBar::GetButtonStyle(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_buttons[static_cast<size_t>(index)].style;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  Button& button = m_buttons[static_cast<size_t>(index)];
  if (button.style == style) return;
  // The exclusive or leaves the bits that differ. These four can change the size or place of
  // items, so the tips and the frame's layout must follow; a change of pressed, checked or
  // disabled just needs a repaint.
  const bool relayout = ((button.style ^ style) & (TBBS_SEPARATOR | TBBS_HIDDEN | TBBS_DROPDOWN | TBBS_WRAPPED)) != 0;
  button.style = style;
  if (relayout) {
    RefreshTools();
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
  }
  if (m_hWnd) Invalidate();
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
  if (index < 0 || index >= GetCount()) {
    id = 0;
    style = 0;
    image = 0;
    return;
  }
  const Button& button = m_buttons[static_cast<size_t>(index)];
  id = button.id;
  style = button.style;
  image = button.image;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  if (index < 0 || index >= GetCount()) return;
  // For a separator the image is its width, and a negative one asks for the default.
  if ((style & TBBS_SEPARATOR) && image < 0) image = kSeparatorWidth;
  m_buttons[static_cast<size_t>(index)] = {id, style, image};
  RefreshTools();
  if (m_hWnd) {
    Invalidate();
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
  }
}

DWORD CToolBar::SetExtendedStyle(DWORD exStyle) {
  const DWORD old = m_dwExStyle;
  m_dwExStyle = exStyle;
  RefreshTools();
  return old;
}

CString CToolBar::GetButtonTipText(int index) const { return TipOf(GetItemID(index)); }

bool CToolBar::IsHorizontalLayout() const {
  // Vertical needs the vertical bit without the horizontal one on a bar that is not floating; with
  // no orientation bit at all the bar counts as horizontal.
  return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || (m_dwStyle & CBRS_FLOATING) || !(m_dwStyle & CBRS_ORIENT_VERT);
}

int CToolBar::ButtonExtent(const Button& button, bool horz) const {
  if (button.style & TBBS_HIDDEN) return 0;
  if (button.style & TBBS_SEPARATOR) return horz ? std::max(0, button.image) : kSeparatorWidth;
  int extent = horz ? m_sizeButton.cx : m_sizeButton.cy;
  // Room for a separate arrow is added in rows but not in a column: a 23 wide button becomes 35.
  if (horz && (button.style & TBBS_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS)) extent += kDropArrowWidth;
  return extent;
}

CSize CToolBar::LayoutItemSize(int index) const {
  if (index < 0 || index >= GetCount()) return CSize(0, 0);
  const Button& button = m_buttons[static_cast<size_t>(index)];
  if (button.style & TBBS_HIDDEN) return CSize(0, 0);
  return CSize(ButtonExtent(button, true), m_sizeButton.cy);
}

CRect CToolBar::ItemRect(int index) const {
  if (index < 0 || index >= GetCount()) return CRect(0, 0, 0, 0);
  const bool horz = IsHorizontalLayout();
  // Positions are worked out afresh from the stored breaks at each call. The column below ignores
  // TBBS_WRAPPED.
  if (horz) return RowRects(StoredWraps())[static_cast<size_t>(index)];
  const int grip = GripperSize();
  // In a column the gripper sits above the buttons, so it shifts them down instead of to the
  // right.
  int at = m_cyTopBorder + grip;
  for (int i = 0; i < index; ++i) at += ButtonExtent(m_buttons[static_cast<size_t>(i)], false);
  const int extent = ButtonExtent(m_buttons[static_cast<size_t>(index)], false);
  return CRect(m_cxLeftBorder, at, m_cxLeftBorder + m_sizeButton.cx, at + extent);
}

CToolBar::Wraps CToolBar::StoredWraps() const {
  Wraps wraps(m_buttons.size(), false);
  for (size_t i = 0; i < m_buttons.size(); ++i) wraps[i] = (m_buttons[i].style & TBBS_WRAPPED) != 0;
  return wraps;
}

int CToolBar::ContentWidth(int barWidth) const {
  // A bar 100 wide with side borders of 2 and a gripper of 6 leaves 90 for the items.
  return std::max(0, barWidth - m_cxLeftBorder - m_cxRightBorder - GripperSize());
}

std::vector<CRect> CToolBar::RowRects(const Wraps& wraps) const {
  const int count = GetCount();
  std::vector<CRect> rects(static_cast<size_t>(count));
  const int left = m_cxLeftBorder + GripperSize();
  int top = m_cyTopBorder;
  int first = 0;
  // A set flag means that the row ends with that item. With buttons 23 by 22, a start at 2, 2 and
  // flags false, true, false, the first two buttons sit at x 2 and 25 in the top row and the third
  // at x 2, y 24. The last item ends its row whatever its flag says.
  while (first < count) {
    int last = first;
    while (last < count - 1 && !wraps[static_cast<size_t>(last)]) ++last;
    int height = m_sizeButton.cy;
    for (int i = first; i <= last; ++i) height = std::max(height, static_cast<int>(LayoutItemSize(i).cy));
    int x = left;
    for (int i = first; i <= last; ++i) {
      const bool wrappedSeparator = i == last && i < count - 1 && (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR);
      // A separator that ends a row takes no room in it.
      const int extent = wrappedSeparator ? 0 : static_cast<int>(LayoutItemSize(i).cx);
      rects[static_cast<size_t>(i)] = CRect(x, top, x + extent, top + height);
      x += extent;
    }
    top += height;
    first = last + 1;
  }
  return rects;
}

CSize CToolBar::MeasureRows(const Wraps& wraps) const {
  const std::vector<CRect> rects = RowRects(wraps);
  int right = m_cxLeftBorder + GripperSize();
  // Starting from one button's height keeps an empty bar from shrinking to its borders.
  int bottom = m_cyTopBorder + m_sizeButton.cy;
  for (const CRect& rect : rects) {
    right = std::max(right, static_cast<int>(rect.right));
    bottom = std::max(bottom, static_cast<int>(rect.bottom));
  }
  return CSize(right + m_cxRightBorder, bottom + m_cyBottomBorder);
}

int CToolBar::RowCount(const Wraps& wraps) const {
  int rows = 1;
  // The last item's flag is left out, as no row follows it.
  for (int i = 0; i + 1 < GetCount(); ++i) rows += wraps[static_cast<size_t>(i)] ? 1 : 0;
  return rows;
}

// Fills rows from the left. An item that would pass the width starts a new
// row; the row ends at the last separator before it where there is one (a
// group of buttons stays together), else at the nearest item before it
// where a row may end. With no such item the row goes on past the width.
CToolBar::Wraps CToolBar::WrapAt(int contentWidth) const {
  const int count = GetCount();
  Wraps wraps(static_cast<size_t>(count), false);
  auto isSeparator = [this](int i) { return (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR) != 0; };
  auto isHidden = [this](int i) { return (m_buttons[static_cast<size_t>(i)].style & TBBS_HIDDEN) != 0; };
  int x = 0;
  int rowStart = 0;
  for (int i = 0; i < count; ++i) {
    if (isHidden(i)) continue;
    const int extent = static_cast<int>(LayoutItemSize(i).cx);
    // The first item of a row is accepted even when it is too wide, so a row does not stay empty.
    // That is why WrapAt(0) works: it breaks wherever IsWrapPoint lets it.
    if (x == 0 || x + extent <= contentWidth) {
      x += extent;
      continue;
    }
    // A separator that does not fit can end its own row, since RowRects gives it no width there.
    // As the last item it cannot, because nothing would follow.
    if (isSeparator(i) && IsWrapPoint(i) && i < count - 1) {
      wraps[static_cast<size_t>(i)] = true;
      x = 0;
      rowStart = i + 1;
      continue;
    }
    // With 20 wide buttons A B, an 8 wide separator, then C D and a width of 60, C would reach 68.
    // The search goes back to the separator, if a row may end there, and the next row starts with
    // C. The second loop runs when the first found no separator.
    int end = -1;
    for (int k = i - 1; k >= rowStart && end < 0; --k) {
      if (!isHidden(k) && isSeparator(k) && IsWrapPoint(k)) end = k;
    }
    for (int k = i - 1; k >= rowStart && end < 0; --k) {
      if (!isHidden(k) && IsWrapPoint(k)) end = k;
    }
    if (end < 0) {
      x += extent;
      continue;
    }
    wraps[static_cast<size_t>(end)] = true;
    rowStart = end + 1;
    x = 0;
    // The items from the new row's start up to this one move down together, so x restarts at their
    // combined width.
    for (int k = rowStart; k <= i; ++k) x += static_cast<int>(LayoutItemSize(k).cx);
  }
  return wraps;
}

// Rows only grow as the width shrinks, so halving the range of widths finds
// the narrowest one that keeps the rows the requested width gives.
CToolBar::Wraps CToolBar::FitWidth(int length) const {
  const int width = ContentWidth(length);
  const int rows = RowCount(WrapAt(width));
  int low = 0;
  int high = width;
  // Throughout, a width of high gives no more rows than wanted, and low ends on the narrowest such
  // width. Six 20 wide buttons that may break anywhere take two rows at a width of 70, and the
  // search ends at 60, where three still fit in a row.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (RowCount(WrapAt(middle)) <= rows) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return WrapAt(low);
}

// The narrowest rows no higher than the length; one row when even that is
// higher.
CToolBar::Wraps CToolBar::FitHeight(int length) const {
  const Wraps oneRow(m_buttons.size(), false);
  int low = 0;
  int high = ContentWidth(MeasureRows(oneRow).cx);
  if (MeasureRows(oneRow).cy > length) return oneRow;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    // With buttons 22 high and borders of 2 and 2, a length of 50 admits two rows (48) but not
    // three (70).
    if (MeasureRows(WrapAt(middle)).cy <= length) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return WrapAt(low);
}

void CToolBar::ApplyWraps(const Wraps& wraps) {
  // Equal breaks end here, which spares a repaint and a rebuild of the tips when the same layout
  // is asked for again.
  if (wraps == StoredWraps()) return;
  // The old rectangles must be taken before the bits change, because ItemRect reads those bits.
  // OnItemsMoved gets them once the new breaks are in force.
  std::vector<CRect> before(m_buttons.size());
  for (int i = 0; i < GetCount(); ++i) before[static_cast<size_t>(i)] = ItemRect(i);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (wraps[i]) {
      m_buttons[i].style |= TBBS_WRAPPED;
    } else {
      m_buttons[i].style &= ~TBBS_WRAPPED;
    }
  }
  RefreshTools();
  if (m_hWnd) Invalidate();
  OnItemsMoved(before);
}

int CToolBar::HitTest(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i) {
    const Button& button = m_buttons[static_cast<size_t>(i)];
    // Separators and hidden items are passed over, but a disabled button is still hit, so callers
    // test TBBS_DISABLED themselves.
    if (button.style & (TBBS_SEPARATOR | TBBS_HIDDEN)) continue;
    if (ItemRect(i).PtInRect(point)) return i;
  }
  return -1;
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  const int grip = GripperSize();
  CSize size;
  if (horz) {
    const Wraps oneRow(m_buttons.size(), false);
    // A horizontal measurement also changes the bar: breaks left from a layout in several rows are
    // cleared, so that what is drawn matches the single row measured here.
    ApplyWraps(oneRow);
    size = MeasureRows(oneRow);
    if (stretch) size.cx = 32767;
  } else {
    int length = 0;
    for (const Button& button : m_buttons) length += ButtonExtent(button, false);
    size = CSize(m_cxLeftBorder + m_sizeButton.cx + m_cxRightBorder, m_cyTopBorder + grip + length + m_cyBottomBorder);
    if (stretch) size.cy = 32767;
  }
  return size;
}

CSize CToolBar::CalcDynamicLayout(int length, DWORD mode) {
  // A length of -1 means that none was asked for. With a real length, a commit or the remembered
  // width, the request goes on to CalcLayout.
  if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) && (mode & (LM_HORZDOCK | LM_VERTDOCK))) {
    // Docked tool bars keep their natural length rather than the frame's.
    return CalcFixedLayout(FALSE, (mode & LM_VERTDOCK) ? FALSE : TRUE);
  }
  return CalcLayout(mode, length);
}

CSize CToolBar::CalcLayout(DWORD mode, int length) {
  Wraps wraps;
  // The first match decides: the remembered width, then a given length, read as a height with
  // LM_LENGTHY and as a width otherwise, then one row for the horizontal modes. What remains is
  // broken as narrow as it can be.
  if (mode & LM_MRUWIDTH) {
    wraps = WrapAt(ContentWidth(m_nMRUWidth));
  } else if (length != -1) {
    wraps = (mode & LM_LENGTHY) ? FitHeight(length) : FitWidth(length);
  } else if (mode & (LM_HORZ | LM_HORZDOCK)) {
    wraps.assign(m_buttons.size(), false);
  } else {
    wraps = WrapAt(0);
  }
  const CSize size = MeasureRows(wraps);
  if (mode & (LM_COMMIT | LM_MRUWIDTH)) ApplyWraps(wraps);
  // The width is remembered on a commit alone, so trial measurements do not disturb what
  // LM_MRUWIDTH brings back.
  if (mode & LM_COMMIT) m_nMRUWidth = size.cx;
  return size;
}

CImageList* CToolBar::DrawnImages() { return m_pImageList ? m_pImageList : &m_images; }

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolCmdUI state(this);
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    // A copy, so it stays valid if a handler changes the buttons during DoUpdate.
    const Button button = m_buttons[static_cast<size_t>(i)];
    if (button.style & TBBS_SEPARATOR) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = button.id;
    state.DoUpdate(target, disableIfNoHandler);
  }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TB_SETIMAGELIST: {
      CImageList* old = m_pImageList;
      m_pImageList = reinterpret_cast<CImageList*>(lParam);
      if (m_hWnd) Invalidate();
      // The previous list goes back to the caller; it is null if the bar was drawing from its own
      // m_images.
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_pImageList);
    case TB_SETEXTENDEDSTYLE: return static_cast<LRESULT>(SetExtendedStyle(static_cast<DWORD>(lParam)));
    case TB_GETEXTENDEDSTYLE: return static_cast<LRESULT>(m_dwExStyle);
    // Kept for the controls a bar carries; the buttons show no text.
    case WM_SETFONT: m_hFont = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_hFont);
    default: break;
  }
  // The mouse messages go to the bar's window, so the tooltip is given a copy of them before the
  // bar's own handlers run.
  if (m_toolTip.GetSafeHwnd() && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    m_toolTip.RelayEvent(&msg);
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

void CToolBar::RefreshTools() {
  if (!m_toolTip.GetSafeHwnd()) return;
  // The old tools are removed by the ids noted when they were added, because m_buttons may hold
  // other ids by now.
  for (UINT id : m_toolIds) m_toolTip.DelTool(this, id);
  m_toolIds.clear();
  for (int i = 0; i < GetCount(); ++i) {
    const Button& button = m_buttons[static_cast<size_t>(i)];
    if (button.style & (TBBS_SEPARATOR | TBBS_HIDDEN)) continue;
    // The text is asked for when the tip shows, so the owner frame answers.
    const CRect rect = ItemRect(i);
    if (m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &rect, button.id)) m_toolIds.push_back(button.id);
  }
}

void CToolBar::OnSize(UINT, int, int) { RefreshTools(); }

void CToolBar::SetState(int index, UINT state, bool on) {
  const UINT style = GetButtonStyle(index);
  SetButtonStyle(index, on ? (style | state) : (style & ~state));
}

void CToolBar::OnLButtonDown(UINT flags, CPoint point) {
  const int index = HitTest(point);
  if (index < 0) {
    CControlBar::OnLButtonDown(flags, point);
    return;
  }
  const Button& button = m_buttons[static_cast<size_t>(index)];
  // A press on a disabled button stops here and does not reach the base bar.
  if (button.style & TBBS_DISABLED) return;
  const CRect rect = ItemRect(index);
  const bool separateArrow = (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
  // With separate arrows, the last 12 pixels open the menu: on a button from 100 to 135 that is x
  // 123 and up. Without them the whole button does.
  if ((button.style & TBBS_DROPDOWN) && (!separateArrow || point.x >= rect.right - kDropArrowWidth)) {
    // The owner shows its menu under the button while it looks pressed.
    SetState(index, TBBS_PRESSED, true);
    NMTOOLBAR info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = TBN_DROPDOWN;
    // The owner is told the command id, not the index.
    info.iItem = static_cast<int>(button.id);
    info.rcButton = rect;
    const LRESULT answer = ::SendMessage(GetDockingFrame() ? GetDockingFrame()->GetSafeHwnd() : ::GetParent(m_hWnd),
                                         WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // The owner's handler has run inside SendMessage and may have replaced the buttons, so the
    // index is checked again and the reference to the button is not used from here on.
    if (index < GetCount()) SetState(index, TBBS_PRESSED, false);
    // TBDDRET_TREATPRESSED lets a button without a separate arrow carry on as an ordinary press.
    if (answer != TBDDRET_TREATPRESSED || separateArrow) return;
  }
  m_tracking = index;
  SetState(index, TBBS_PRESSED, true);
  // The capture brings the button-up message here even when the mouse is let go outside the bar.
  SetCapture();
}

void CToolBar::OnLButtonDblClk(UINT flags, CPoint point) {
  if (HitTest(point) >= 0) {
    // The second press of a quick pair arrives as a double click; handled as a press, it makes
    // fast clicking count in full.
    OnLButtonDown(flags, point);
  } else {
    CControlBar::OnLButtonDblClk(flags, point);
  }
}

void CToolBar::OnMouseMove(UINT flags, CPoint point) {
  if (m_tracking < 0) {
    if (m_dwStyle & CBRS_FLYBY) ShowFlyby(HitTest(point));
    CControlBar::OnMouseMove(flags, point);
    return;
  }
  // The button comes up while the pointer is off it and goes down again on its return, and
  // m_tracking stays set until the release.
  SetState(m_tracking, TBBS_PRESSED, ItemRect(m_tracking).PtInRect(point) != FALSE);
}

void CToolBar::OnLButtonUp(UINT flags, CPoint point) {
  if (m_tracking < 0) {
    CControlBar::OnLButtonUp(flags, point);
    return;
  }
  const int index = m_tracking;
  // Cleared before the capture is released and the command sent, so code reached from there finds
  // no press in progress.
  m_tracking = -1;
  ::ReleaseCapture();
  if (index >= GetCount()) return;
  // The button is drawn up before ButtonClicked, whose command may run long or replace the
  // buttons.
  SetState(index, TBBS_PRESSED, false);
  if (ItemRect(index).PtInRect(point)) ButtonClicked(index);
}

void CToolBar::ShowFlyby(int index) {
  // Moves within one button end here, so the frame gets a message when the button changes and not
  // at each mouse move.
  if (index == m_flyby) return;
  m_flyby = index;
  if (index >= 0) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again on entering a
    // button. The message leads to ShowFlyby(-1), which brings back the idle text.
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&track);
  }
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return;
  const UINT id = index >= 0 ? GetItemID(index) : AFX_IDS_IDLEMESSAGE;
  frame->SendMessage(WM_SETMESSAGESTRING, id, 0);
}

void CToolBar::OnMouseLeave() { ShowFlyby(-1); }

void CToolBar::ButtonClicked(int index) {
  const Button button = m_buttons[static_cast<size_t>(index)];
  if (button.style & TBBS_DISABLED) return;
  // TBBS_CHECKGROUP combines several bits, the check-box bit among them, hence the comparison with
  // the full value and the place of this test before the check-box one.
  if ((button.style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) {
    // A group is the run of neighbouring check-group buttons around this one.
    auto inGroup = [this](int i) {
      return (m_buttons[static_cast<size_t>(i)].style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP;
    };
    int first = index;
    while (first > 0 && inGroup(first - 1)) --first;
    // In a group at 3 to 5, a click on 4 checks 4 and clears 3 and 5.
    for (int i = first; i < GetCount() && inGroup(i); ++i) SetState(i, TBBS_CHECKED, i == index);
  } else if (button.style & TBBS_CHECKBOX) {
    SetState(index, TBBS_CHECKED, !(button.style & TBBS_CHECKED));
  }
  CWnd* target = GetDockingFrame();
  if (!target) target = GetParent();
  // Sent last, so the handler finds the new check state already in the styles.
  if (target) target->SendMessage(WM_COMMAND, MAKEWPARAM(button.id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::DrawButton(CDC* dc, const Button& button, const CRect& rect) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const bool down = (button.style & (TBBS_PRESSED | TBBS_CHECKED)) != 0;
  const bool disabled = (button.style & TBBS_DISABLED) != 0;
  if (button.style & TBBS_CHECKED) {
    // Checked buttons show a lighter face, as they always have.
    dc->FillSolidRect(&rect, light);
  }
  if (down) {
    dc->Draw3dRect(&rect, shadow, light);
  } else if (!(m_dwCtrlStyle & TBSTYLE_FLAT)) {
    dc->Draw3dRect(&rect, light, shadow);
  }
  CRect imageArea = rect;
  if ((button.style & TBBS_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS)) {
    imageArea.right -= kDropArrowWidth;
  }
  if (button.style & TBBS_DROPDOWN) {
    const int ax = (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) ? imageArea.right + 3 : rect.right - 8;
    const int ay = rect.top + rect.Height() / 2 - 1;
    const COLORREF arrow = disabled ? shadow : ::GetSysColor(COLOR_BTNTEXT);
    // Three lines of 5, 3 and 1 pixels, each starting one pixel further right, form the arrow.
    for (int row = 0; row < 3; ++row) dc->FillSolidRect(ax + row, ay + row, 5 - 2 * row, 1, arrow);
  }
  CImageList* images = DrawnImages();
  // A button without an image ends here, its face, edge and arrow already drawn.
  if (button.image < 0 || button.image >= images->GetImageCount()) return;
  int imageWidth = m_sizeImage.cx;
  int imageHeight = m_sizeImage.cy;
  // A list set through TB_SETIMAGELIST may hold images of another size than m_sizeImage, so the
  // list is asked for its own.
  images->GetIconSize(&imageWidth, &imageHeight);
  const CSize image(imageWidth, imageHeight);
  const int shift = down ? 1 : 0;
  const int x = imageArea.left + (imageArea.Width() - image.cx) / 2 + shift;
  const int y = imageArea.top + (imageArea.Height() - image.cy) / 2 + shift;
  images->Draw(dc, button.image, CPoint(x, y), ILD_TRANSPARENT);
  if (disabled) {
    // A disabled image shows through a fine checker of the face colour.
    for (int py = 0; py < image.cy; ++py) {
      // Even rows start at column 0 and odd ones at 1, which makes the checker.
      for (int px = (py & 1); px < image.cx; px += 2) dc->SetPixelV(x + px, y + py, face);
    }
  }
}

void CToolBar::DoPaint(CDC* dc) {
  const bool horz = IsHorizontalLayout();
  for (int i = 0; i < GetCount(); ++i) {
    const Button& button = m_buttons[static_cast<size_t>(i)];
    if (button.style & TBBS_HIDDEN) continue;
    const CRect rect = ItemRect(i);
    if (button.style & TBBS_SEPARATOR) {
      // A separator that ends a row has no width and so draws no line.
      if (rect.IsRectEmpty()) continue;
      if (horz) {
        // The line is two pixels wide, so it starts one before the middle: a separator 8 wide at
        // 50 gets its line at 53 and 54.
        const int mid = rect.left + rect.Width() / 2 - 1;
        dc->Draw3dRect(mid, rect.top + 1, 2, rect.Height() - 2, ::GetSysColor(COLOR_BTNSHADOW),
                       ::GetSysColor(COLOR_BTNHIGHLIGHT));
      } else {
        const int mid = rect.top + rect.Height() / 2 - 1;
        dc->Draw3dRect(rect.left + 1, mid, rect.Width() - 2, 2, ::GetSysColor(COLOR_BTNSHADOW),
                       ::GetSysColor(COLOR_BTNHIGHLIGHT));
      }
      continue;
    }
    DrawButton(dc, button, rect);
  }
}
