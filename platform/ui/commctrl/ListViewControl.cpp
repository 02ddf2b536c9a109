// The list view: rows of items with sub-item texts under columns (report
// view) or a flow of labelled items (list and icon views), selected by
// mouse and keys, each state change asked of and told to the parent.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/commctrl/CommonControl.h"

namespace ui::commctrl {
namespace {

// Holds the columns and rows of a list view and answers the LVM messages, input and painting from
// them. Layout is not stored: CellSize, Bounds and ItemRect compute it from the style, font,
// images and client size, and both HitTest and Paint use the same rectangles. Mouse and keyboard
// selection goes through ChangeState, which asks the parent before storing a state and tells it
// afterwards. Notifications run parent code that may delete rows or destroy the window, so code
// that continues after one often checks the window and index again.
constexpr int kPadding = 4;
constexpr int kIconCellWidth = 80;
constexpr int kListCellWidth = 100;

struct Column {
  CString text;
  int width = 0;
  int fmt = LVCFMT_LEFT;
};

// With callback set, text stays empty and CellText asks the parent for the string each time it is
// needed.
struct Cell {
  CString text;
  bool callback = false;
};

// The cells grow only as texts are set, so a row may have fewer cells than there are columns; a
// missing cell reads as empty text.
struct Row {
  std::vector<Cell> cells;  // cell 0 is the item's own label
  // A negative index draws no image.
  int image = 0;
  LPARAM lParam = 0;
  UINT state = 0;
};

class ListView : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // For many list messages wParam is the item or column index. The cast to int brings back -1,
    // which some messages use for all items or for the start of a search.
    const int index = static_cast<int>(wParam);
    switch (message) {
      case LVM_INSERTCOLUMN: *result = InsertColumn(index, reinterpret_cast<const LVCOLUMN*>(lParam)); return true;
      case LVM_DELETECOLUMN: *result = DeleteColumn(index); return true;
      case LVM_GETCOLUMN: *result = GetColumn(index, reinterpret_cast<LVCOLUMN*>(lParam)); return true;
      case LVM_SETCOLUMN: *result = SetColumn(index, reinterpret_cast<const LVCOLUMN*>(lParam)); return true;
      case LVM_GETCOLUMNWIDTH: *result = ValidColumn(index) ? m_columns[static_cast<size_t>(index)].width : 0; return true;
      // The width travels in 16 bits and is sign-extended here, so that the negative
      // LVSCW_AUTOSIZE values survive.
      case LVM_SETCOLUMNWIDTH: *result = SetColumnWidth(index, static_cast<short>(LOWORD(lParam))); return true;
      case LVM_GETITEMCOUNT: *result = static_cast<LRESULT>(m_rows.size()); return true;
      case LVM_INSERTITEM: *result = InsertItem(reinterpret_cast<const LVITEM*>(lParam)); return true;
      case LVM_DELETEITEM: *result = DeleteItem(index); return true;
      case LVM_DELETEALLITEMS: *result = DeleteAll(); return true;
      case LVM_GETITEM: *result = GetItem(reinterpret_cast<LVITEM*>(lParam)); return true;
      case LVM_SETITEM: *result = SetItem(reinterpret_cast<const LVITEM*>(lParam)); return true;
      case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        // The comma expression sets the result and then returns true, so a failed request still
        // counts as handled and does not reach DefWindowProc.
        if (!item || !Valid(index)) return *result = 0, true;
        *result = CopyOut(CellText(index, item->iSubItem), item->pszText, item->cchTextMax);
        return true;
      }
      case LVM_SETITEMTEXT: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item || !Valid(index) || item->iSubItem < 0 || item->iSubItem > ColumnLimit()) return *result = FALSE, true;
        SetText(m_rows[static_cast<size_t>(index)], item->iSubItem, item->pszText);
        Redraw();
        *result = TRUE;
        return true;
      }
      case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item) return *result = FALSE, true;
        if (index == -1) {
          // The size is read again on each turn because ChangeState notifies the parent, which may
          // remove rows meanwhile.
          for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) ChangeState(i, item->state, item->stateMask);
        } else if (Valid(index)) {
          ChangeState(index, item->state, item->stateMask);
        } else {
          return *result = FALSE, true;
        }
        *result = TRUE;
        return true;
      }
      case LVM_GETITEMSTATE: *result = Valid(index) ? m_rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam) : 0; return true;
      case LVM_GETNEXTITEM: *result = NextItem(index, static_cast<UINT>(LOWORD(lParam))); return true;
      case LVM_GETSELECTEDCOUNT:
        *result = std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
        return true;
      case LVM_FINDITEM: *result = Find(index, reinterpret_cast<const LVFINDINFO*>(lParam)); return true;
      case LVM_SORTITEMS: *result = Sort(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam)); return true;
      case LVM_GETITEMRECT: {
        // The caller passes the wanted LVIR part in rect->left, which is read before the rectangle
        // is overwritten.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(index)) return *result = FALSE, true;
        *rect = ItemRect(index, static_cast<int>(rect->left));
        *result = TRUE;
        return true;
      }
      case LVM_HITTEST:
      case LVM_SUBITEMHITTEST: *result = HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam)); return true;
      case LVM_ENSUREVISIBLE:
        if (!Valid(index)) return *result = FALSE, true;
        ScrollInto(index);
        *result = TRUE;
        return true;
      case LVM_GETTOPINDEX: *result = Report() ? m_top : 0; return true;
      case LVM_GETCOUNTPERPAGE: *result = PerPage(); return true;
      case LVM_GETIMAGELIST: *result = reinterpret_cast<LRESULT>(ImageSlot(index)); return true;
      case LVM_SETIMAGELIST: {
        // The slot is a reference, so the assignment below replaces the member itself. The earlier
        // handle goes back to the caller; the control does not destroy it.
        HIMAGELIST& slot = ImageSlot(index);
        *result = reinterpret_cast<LRESULT>(slot);
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Redraw();
        return true;
      }
      case LVM_GETBKCOLOR: *result = static_cast<LRESULT>(m_back); return true;
      case LVM_SETBKCOLOR: m_back = static_cast<COLORREF>(lParam); Redraw(); *result = TRUE; return true;
      case LVM_GETTEXTCOLOR: *result = static_cast<LRESULT>(m_textColor); return true;
      case LVM_SETTEXTCOLOR: m_textColor = static_cast<COLORREF>(lParam); Redraw(); *result = TRUE; return true;
      case LVM_GETEXTENDEDLISTVIEWSTYLE: *result = static_cast<LRESULT>(m_exStyle); return true;
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        *result = static_cast<LRESULT>(m_exStyle);
        // A zero mask means that all the bits are replaced. Otherwise only the masked bits change:
        // style 0x20 with mask 0x1 and value 0x1 becomes 0x21.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Redraw();
        return true;
      }
      case LVM_REDRAWITEMS:
      case LVM_UPDATE: Redraw(); *result = TRUE; return true;
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // Mouse coordinates are signed 16-bit values; without the casts to short a point left of
        // or above the client area would turn into a large positive one.
        MouseDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                  static_cast<UINT>(wParam), message == WM_LBUTTONDBLCLK);
        return true;
      case WM_RBUTTONDOWN: SetFocus(Hwnd()); return true;
      case WM_RBUTTONUP: {
        NMHDR header{};
        // A nonzero answer from the parent ends the message here. Zero passes it on to
        // DefWindowProc, which in Windows turns it into WM_CONTEXTMENU.
        return Notify(header, NM_RCLICK) != 0;
      }
      case WM_MOUSEWHEEL:
        // Turning the wheel away from the user gives a positive delta, which must lower the top
        // row: 120 becomes -120 / 120 * 3 = -3 rows.
        if (Report()) Scroll(-static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * 3);
        return true;
      case WM_KEYDOWN: KeyDown(static_cast<UINT>(wParam)); return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        Redraw();
        NMHDR header{};
        Notify(header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return true;
      }
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      // Emptying the list here lets the parent release its per-item data before WM_NCDESTROY drops
      // the state. Returning false keeps the default handling of the message.
      case WM_DESTROY: DeleteAll(); return false;
      default: return false;
    }
  }

 private:
  // Reads the window style on each call, so a view switched at run time takes effect without any
  // cached mode to update.
  DWORD View() const { return Style() & LVS_TYPEMASK; }
  bool Report() const { return View() == LVS_REPORT; }
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_rows.size()); }
  bool ValidColumn(int index) const { return index >= 0 && index < static_cast<int>(m_columns.size()); }
  // Sub-items exist for every column; without columns only the label does.
  int ColumnLimit() const { return std::max(0, static_cast<int>(m_columns.size()) - 1); }

  // Any kind other than small or state selects the normal list, so the returned reference is valid
  // for every value.
  HIMAGELIST& ImageSlot(int kind) {
    if (kind == LVSIL_SMALL) return m_smallImages;
    if (kind == LVSIL_STATE) return m_stateImages;
    return m_images;
  }
  HIMAGELIST ShownImages() const { return View() == LVS_ICON ? m_images : m_smallImages; }

  // Returns the characters copied, without the terminator. Longer text is cut: ten characters into
  // a buffer of five copy four and a zero. LPSTR_TEXTCALLBACK is a marker value and not a real
  // address, so nothing may be written through it.
  static int CopyOut(const CString& text, LPSTR buffer, int size) {
    if (!buffer || buffer == LPSTR_TEXTCALLBACK || size <= 0) return 0;
    const int n = std::min(text.GetLength(), size - 1);
    std::memcpy(buffer, static_cast<const char*>(text), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
  }

  // Needs a sub-item that is not negative, which the callers check; the row grows to reach it.
  // Null text and the callback marker both leave an empty string, and only the flag tells them
  // apart.
  static void SetText(Row& row, int subItem, LPCSTR text) {
    if (row.cells.size() <= static_cast<size_t>(subItem)) row.cells.resize(static_cast<size_t>(subItem) + 1);
    Cell& cell = row.cells[static_cast<size_t>(subItem)];
    cell.callback = text == LPSTR_TEXTCALLBACK;
    cell.text = (!cell.callback && text) ? CString(text) : CString();
  }

  // Can run parent code when the cell is a callback cell, so callers must not rely on rows staying
  // put across it. That is also why the text comes back as a copy.
  CString CellText(int index, int subItem) {
    if (!Valid(index) || subItem < 0) return CString();
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (static_cast<size_t>(subItem) >= row.cells.size()) return CString();
    const Cell& cell = row.cells[static_cast<size_t>(subItem)];
    if (!cell.callback) return cell.text;
    NMLVDISPINFO info{};
    char buffer[260] = {};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = subItem;
    // The item's own value goes along so that the parent can find its data without keeping track
    // of indexes.
    info.item.lParam = row.lParam;
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(sizeof buffer);
    Notify(info.hdr, LVN_GETDISPINFO);
    // The parent may fill the buffer or point pszText at a string of its own. A parent that does
    // neither leaves the zeroed buffer, which reads as empty text.
    if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACK) return CString();
    // Only our own buffer can be terminated by force; a string supplied by the parent must end in
    // a zero already.
    if (info.item.pszText == buffer) buffer[sizeof buffer - 1] = '\0';
    return CString(info.item.pszText);
  }

  // Columns

  int InsertColumn(int index, const LVCOLUMN* column) {
    if (!column || index < 0) return -1;
    // An index past the end appends.
    const int at = std::min(index, static_cast<int>(m_columns.size()));
    Column c;
    if ((column->mask & LVCF_TEXT) && column->pszText && column->pszText != LPSTR_TEXTCALLBACK) c.text = column->pszText;
    if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
    if (column->mask & LVCF_FMT) c.fmt = column->fmt;
    m_columns.insert(m_columns.begin() + at, c);
    // The label stays in cell 0; a later column shifts the sub-items after it.
    if (at > 0 && m_columns.size() > 1) {
      for (Row& row : m_rows) {
        // Inserting at 1 turns the cells label, A, B into label, empty, A, B, which keeps A and B
        // under their old headings. Rows too short to reach the new column need no change, as
        // missing cells read as empty.
        if (row.cells.size() > static_cast<size_t>(at)) row.cells.insert(row.cells.begin() + at, Cell{});
      }
    }
    Redraw();
    return at;
  }

  BOOL DeleteColumn(int index) {
    if (!ValidColumn(index)) return FALSE;
    m_columns.erase(m_columns.begin() + index);
    // Removing column 0 leaves the cells alone because cell 0 is the item's label and not merely a
    // column text. For other columns the cells after the removed one move left with their
    // headings.
    if (index > 0) {
      for (Row& row : m_rows) {
        if (row.cells.size() > static_cast<size_t>(index)) row.cells.erase(row.cells.begin() + index);
      }
    }
    Redraw();
    return TRUE;
  }

  BOOL GetColumn(int index, LVCOLUMN* column) const {
    if (!column || !ValidColumn(index)) return FALSE;
    const Column& c = m_columns[static_cast<size_t>(index)];
    // The mask says which fields the caller wants; the others are left as they were.
    if (column->mask & LVCF_TEXT) CopyOut(c.text, column->pszText, column->cchTextMax);
    if (column->mask & LVCF_WIDTH) column->cx = c.width;
    if (column->mask & LVCF_FMT) column->fmt = c.fmt;
    if (column->mask & LVCF_SUBITEM) column->iSubItem = index;
    return TRUE;
  }

  BOOL SetColumn(int index, const LVCOLUMN* column) {
    if (!column || !ValidColumn(index)) return FALSE;
    Column& c = m_columns[static_cast<size_t>(index)];
    if ((column->mask & LVCF_TEXT) && column->pszText && column->pszText != LPSTR_TEXTCALLBACK) c.text = column->pszText;
    if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
    if (column->mask & LVCF_FMT) c.fmt = column->fmt;
    Redraw();
    return TRUE;
  }

  // Takes a pixel width or one of the two autosize codes. Negative widths that are not such a code
  // become 0.
  BOOL SetColumnWidth(int index, int width) {
    if (!ValidColumn(index)) return FALSE;
    Column& c = m_columns[static_cast<size_t>(index)];
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
      // The header variant starts from the heading's width, so the column fits both heading and
      // cells. A widest text of 50 pixels gives 50 + 2 * 4 = 58.
      int widest = width == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(c.text) : 0;
      for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) widest = std::max(widest, TextWidth(CellText(i, index)));
      c.width = widest + 2 * kPadding;
    } else {
      c.width = std::max(0, width);
    }
    Redraw();
    return TRUE;
  }

  // Items

  int InsertItem(const LVITEM* item) {
    // Only whole items are inserted; texts for further columns follow through LVM_SETITEM or
    // LVM_SETITEMTEXT.
    if (!item || item->iSubItem != 0) return -1;
    Row row;
    row.cells.resize(1);
    if (item->mask & LVIF_TEXT) SetText(row, 0, item->pszText);
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    if (item->mask & LVIF_PARAM) row.lParam = item->lParam;
    // The initial state is stored directly, without the changing and changed notifications that
    // ChangeState sends.
    if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
    // The requested place is limited to the list: item 1000 in a list of three rows is appended at
    // 3. A sorting style replaces this place below.
    int at = std::clamp(item->iItem, 0, static_cast<int>(m_rows.size()));
    const DWORD sort = Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    if (sort) {
      const bool ascending = (sort & LVS_SORTASCENDING) != 0;
      at = 0;
      while (at < static_cast<int>(m_rows.size())) {
        const int order = strcasecmp(CellText(at, 0), row.cells[0].text);
        // Stops at the first row that must follow the new one, ignoring case. In ascending order,
        // banana goes between apple and Pear at index 1. Equal labels do not stop the scan, so the
        // new item lands after them.
        if (ascending ? order > 0 : order < 0) break;
        ++at;
      }
    }
    m_rows.insert(m_rows.begin() + at, row);
    // Keeps the anchor on the same item: an anchor of 2 becomes 3 when a row goes in at 1.
    if (m_anchor >= at) ++m_anchor;
    NMLISTVIEW info{};
    info.iItem = at;
    info.lParam = row.lParam;
    // The handle is kept so that the window can be tested after the handler returns, before it is
    // redrawn.
    const HWND self = Hwnd();
    Notify(info.hdr, LVN_INSERTITEM);
    if (IsWindow(self)) Redraw();
    return at;
  }

  BOOL DeleteItem(int index) {
    if (!Valid(index)) return FALSE;
    NMLISTVIEW info{};
    info.iItem = index;
    info.lParam = m_rows[static_cast<size_t>(index)].lParam;
    const HWND self = Hwnd();
    // Sent while the row still exists, so the handler can read the item and release what its value
    // refers to.
    Notify(info.hdr, LVN_DELETEITEM);
    // The handler may have deleted rows itself or destroyed the window, so the index must be
    // checked again before erasing.
    if (!IsWindow(self) || !Valid(index)) return FALSE;
    m_rows.erase(m_rows.begin() + index);
    // An anchor on the deleted row is dropped, one after it moves up with its row, and one before
    // it stays.
    if (m_anchor == index) m_anchor = -1;
    if (m_anchor > index) --m_anchor;
    // With fewer rows the old top row may leave empty space at the bottom, so it is limited again.
    ClampTop();
    Redraw();
    return TRUE;
  }

  BOOL DeleteAll() {
    // Also keeps WM_DESTROY quiet for a list already emptied.
    if (m_rows.empty()) return TRUE;
    const HWND self = Hwnd();
    NMLISTVIEW info{};
    info.iItem = -1;
    // A parent that answers TRUE does without one notification per item.
    const bool quiet = Notify(info.hdr, LVN_DELETEALLITEMS) != 0;
    if (!IsWindow(self)) return FALSE;
    // The rows leave the member before the per-item notifications, so a handler that queries the
    // list finds it empty and a nested delete has nothing to tell twice. The local copy supplies
    // the values.
    const std::vector<Row> rows = std::move(m_rows);
    m_rows.clear();
    if (!quiet) {
      for (size_t i = 0; i < rows.size() && IsWindow(self); ++i) {
        NMLISTVIEW each{};
        each.iItem = static_cast<int>(i);
        each.lParam = rows[i].lParam;
        Notify(each.hdr, LVN_DELETEITEM);
      }
    }
    m_anchor = -1;
    m_top = 0;
    if (IsWindow(self)) Redraw();
    return TRUE;
  }

  BOOL GetItem(LVITEM* item) {
    if (!item || !Valid(item->iItem) || item->iSubItem < 0) return FALSE;
    const int index = item->iItem;
    if (item->mask & LVIF_TEXT) CopyOut(CellText(index, item->iSubItem), item->pszText, item->cchTextMax);
    // Fetching the text may have run a handler that removed rows, so the index is checked again
    // and the row reference is taken only after that.
    if (!Valid(index)) return FALSE;
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (item->mask & LVIF_IMAGE) item->iImage = row.image;
    if (item->mask & LVIF_PARAM) item->lParam = row.lParam;
    if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
    return TRUE;
  }

  BOOL SetItem(const LVITEM* item) {
    if (!item || !Valid(item->iItem) || item->iSubItem < 0 || item->iSubItem > ColumnLimit()) return FALSE;
    const int index = item->iItem;
    Row& row = m_rows[static_cast<size_t>(index)];
    if (item->mask & LVIF_TEXT) SetText(row, item->iSubItem, item->pszText);
    // Image, value and state belong to the whole item, so a request for a sub-item changes its
    // text only. The state goes last because its notifications may alter the rows and invalidate
    // the row reference.
    if (item->iSubItem == 0) {
      if (item->mask & LVIF_IMAGE) row.image = item->iImage;
      if (item->mask & LVIF_PARAM) row.lParam = item->lParam;
      if (item->mask & LVIF_STATE) ChangeState(index, item->state, item->stateMask);
    }
    Redraw();
    return TRUE;
  }

  // A state change the parent may refuse and then hears of; false when
  // nothing changed.
  bool ChangeState(int index, UINT state, UINT mask) {
    if (!Valid(index)) return false;
    const HWND self = Hwnd();
    const UINT old = m_rows[static_cast<size_t>(index)].state;
    // Bits outside the mask keep their old value. With LVIS_FOCUSED as 1 and LVIS_SELECTED as 2, a
    // selected item given state 1 and mask 1 goes from 2 to 3.
    UINT next = (old & ~mask) | (state & mask);
    // Without a real change there is no notification, so callers can sweep over all rows and tell
    // the parent only about those that differ.
    if (next == old) return false;
    // One item has the focus; a single-selection view one selected item.
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
      for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        // The nested call only clears a bit, so it cannot enter either sweep itself and the
        // recursion stays one level deep.
        if (i != index && (m_rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)) ChangeState(i, 0, LVIS_FOCUSED);
      }
    }
    if ((Style() & LVS_SINGLESEL) && (next & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
      for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (i != index && (m_rows[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
      }
    }
    if (!IsWindow(self) || !Valid(index)) return false;
    NMLISTVIEW info{};
    info.iItem = index;
    info.uOldState = old;
    info.uNewState = next;
    info.uChanged = LVIF_STATE;
    info.lParam = m_rows[static_cast<size_t>(index)].lParam;
    // A nonzero answer refuses the change. The row is looked up afresh below because the handler
    // may have moved the rows in memory.
    if (Notify(info.hdr, LVN_ITEMCHANGING) != 0 || !IsWindow(self) || !Valid(index)) return false;
    m_rows[static_cast<size_t>(index)].state = next;
    Redraw();
    // Sent after the state is stored, so a handler that counts or reads the selection sees the new
    // one.
    Notify(info.hdr, LVN_ITEMCHANGED);
    return true;
  }

  // The search begins after start, so -1 covers the whole list and passing each result back in
  // walks the matches. Only the selected and focused flags count; with both given an item must
  // have both, and with neither the next item matches.
  int NextItem(int start, UINT flags) const {
    const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    for (int i = std::max(-1, start) + 1; i < static_cast<int>(m_rows.size()); ++i) {
      if ((m_rows[static_cast<size_t>(i)].state & want) == want) return i;
    }
    return -1;
  }

  // Looks at each row at most once, beginning after start. With five rows, start 2 and LVFI_WRAP
  // the order is 3, 4, 0, 1, 2; without wrapping it ends after 4. Text comparison ignores case.
  int Find(int start, const LVFINDINFO* find) {
    if (!find) return -1;
    const int count = static_cast<int>(m_rows.size());
    const int first = std::max(-1, start) + 1;
    for (int n = 0; n < count; ++n) {
      const int i = first + n;
      if (i >= count && !(find->flags & LVFI_WRAP)) break;
      const int index = i % count;
      // A search by value takes precedence: the string flags are then not looked at.
      if (find->flags & LVFI_PARAM) {
        if (m_rows[static_cast<size_t>(index)].lParam == find->lParam) return index;
        continue;
      }
      if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->psz) continue;
      const CString text = CellText(index, 0);
      // In a partial search only this many characters are compared, so the search text must be a
      // prefix of the label.
      const size_t length = std::strlen(find->psz);
      const bool match = (find->flags & LVFI_PARTIAL) ? strncasecmp(text, find->psz, length) == 0
                                                       : strcasecmp(text, find->psz) == 0;
      if (match) return index;
    }
    return -1;
  }

  BOOL Sort(PFNLVCOMPARE compare, LPARAM sortParam) {
    if (!compare) return FALSE;
    // The parent's function sees only the items' values and not their indexes or texts. Stable
    // sorting keeps items it calls equal in their present order. Selection and focus are part of
    // the row and move with it.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Row& a, const Row& b) { return compare(a.lParam, b.lParam, sortParam) < 0; });
    // The anchor is an index, which after sorting may belong to a different item.
    m_anchor = -1;
    Redraw();
    return TRUE;
  }

  // Layout

  int TextWidth(const CString& text) const { return TextExtent(text).cx; }
  int TextHeight() const { return FontHeight(); }

  // Without an image list the size is 0 by 0, so the layout closes up around the text alone.
  SIZE ImageSize(HIMAGELIST images) const {
    int cx = 0;
    int cy = 0;
    if (images) images->GetIconSize(&cx, &cy);
    return SIZE{cx, cy};
  }

  // Zero when no header is shown, so the row calculations can subtract it in every view. Text 16
  // pixels high gives a header of 22.
  int HeaderHeight() const { return Report() && !(Style() & LVS_NOCOLUMNHEADER) ? TextHeight() + 6 : 0; }

  SIZE CellSize() const {
    const SIZE image = ImageSize(ShownImages());
    // The 8 extra pixels cover the gaps that ItemRect leaves: 2 above the icon, 2 between icon and
    // label, and 4 more in the label. An image 32 high with text 16 high gives 56.
    if (View() == LVS_ICON) return SIZE{kIconCellWidth, image.cy + TextHeight() + 8};
    const int height = std::max(static_cast<int>(image.cy), TextHeight()) + 2;
    if (Report()) {
      int width = 0;
      for (const Column& c : m_columns) width += c.width;
      // Report rows are at least as wide as the client area, so bounds and full-row selection
      // reach its right edge even with narrow columns.
      return SIZE{std::max(width, static_cast<int>(Client().right)), height};
    }
    return SIZE{kListCellWidth, height};
  }

  // Counts whole cells only, and never less than one, so that page moves and clamping also work in
  // a tiny window. A client height of 200, a header of 22 and rows of 18 give 178 / 18 = 9.
  int PerPage() const {
    const SIZE cell = CellSize();
    const int rows = std::max(1, (static_cast<int>(Client().bottom) - HeaderHeight()) / std::max(1, static_cast<int>(cell.cy)));
    if (Report()) return rows;
    const int columns = std::max(1, static_cast<int>(Client().right) / std::max(1, static_cast<int>(cell.cx)));
    return rows * columns;
  }

  // The item's whole cell: report rows scroll; list views flow down then
  // across, icon views across then down.
  RECT Bounds(int index) const {
    const SIZE cell = CellSize();
    const int header = HeaderHeight();
    if (Report()) {
      // With top row 5, header 22 and rows of 18, item 7 starts at 22 + 2 * 18 = 58. Items before
      // the top row start above the header's lower edge, which HitTest uses to skip them.
      const int top = header + (index - m_top) * cell.cy;
      return RECT{0, top, cell.cx, top + cell.cy};
    }
    const int rows = std::max(1, (static_cast<int>(Client().bottom) - header) / std::max(1, static_cast<int>(cell.cy)));
    const int columns = std::max(1, static_cast<int>(Client().right) / std::max(1, static_cast<int>(cell.cx)));
    // For item 6, a list view with four rows gives column 1, row 2; an icon view with four columns
    // gives column 2, row 1.
    const int column = View() == LVS_ICON ? index % columns : index / rows;
    const int row = View() == LVS_ICON ? index / columns : index % rows;
    return RECT{column * cell.cx, row * cell.cy, (column + 1) * cell.cx, (row + 1) * cell.cy};
  }

  // Returns the icon, the label or, for any other part code, the bounds. It may ask the parent for
  // the label text in order to measure it.
  RECT ItemRect(int index, int part) {
    const RECT bounds = Bounds(index);
    const SIZE image = ImageSize(ShownImages());
    if (View() == LVS_ICON) {
      // The icon is centred in the cell: an image 32 wide in a cell 80 wide runs from 24 to 56.
      const RECT icon{bounds.left + (bounds.right - bounds.left - image.cx) / 2, bounds.top + 2,
                      bounds.left + (bounds.right - bounds.left + image.cx) / 2, bounds.top + 2 + image.cy};
      const RECT label{bounds.left, icon.bottom + 2, bounds.right, bounds.bottom};
      return part == LVIR_ICON ? icon : (part == LVIR_LABEL ? label : bounds);
    }
    const RECT icon{bounds.left, bounds.top, bounds.left + image.cx, bounds.bottom};
    int labelRight = bounds.left + image.cx + TextWidth(CellText(index, 0)) + 2 * kPadding;
    // Report rows start at x 0, so the width of the first column is also the right edge of its
    // label.
    if (Report() && !m_columns.empty()) labelRight = m_columns[0].width;
    const RECT label{icon.right, bounds.top, labelRight, bounds.bottom};
    if (part == LVIR_ICON) return icon;
    if (part == LVIR_LABEL) return label;
    // In a list view the bounds end with the label, so a click in the rest of the cell misses the
    // item.
    return Report() ? bounds : RECT{bounds.left, bounds.top, label.right, bounds.bottom};
  }

  // Fills in the caller's structure and returns the item index, or -1 for no hit. In the report
  // view a point inside a row but off its icon and label still reports item and column, yet
  // returns -1 unless full-row selection is on.
  int HitTest(LVHITTESTINFO* hit) {
    if (!hit) return -1;
    hit->iItem = -1;
    hit->iSubItem = 0;
    hit->flags = LVHT_NOWHERE;
    int first = 0;
    int last = static_cast<int>(m_rows.size()) - 1;
    if (Report()) {
      // Rows are evenly spaced: only the one under the point can be hit.
      if (hit->pt.y < HeaderHeight()) return -1;
      // With top row 5, header 22 and rows of 18, a point at y 60 gives 5 + 38 / 18 = 7. The loop
      // below rejects an index past the last row.
      first = last = m_top + (hit->pt.y - HeaderHeight()) / std::max(1, static_cast<int>(CellSize().cy));
    }
    for (int i = std::max(0, first); i <= last && i < static_cast<int>(m_rows.size()); ++i) {
      const RECT icon = ItemRect(i, LVIR_ICON);
      const RECT label = ItemRect(i, LVIR_LABEL);
      const RECT bounds = ItemRect(i, LVIR_BOUNDS);
      if (Report() && bounds.top < HeaderHeight()) continue;
      UINT flags = 0;
      if (PtInRect(&icon, hit->pt)) {
        flags = LVHT_ONITEMICON;
      } else if (PtInRect(&label, hit->pt)) {
        flags = LVHT_ONITEMLABEL;
      } else if (Report() && PtInRect(&bounds, hit->pt) && (m_exStyle & LVS_EX_FULLROWSELECT)) {
        flags = LVHT_ONITEMLABEL;
      } else if (!(Report() && PtInRect(&bounds, hit->pt))) {
        continue;
      }
      hit->iItem = i;
      hit->flags = flags ? flags : LVHT_NOWHERE;
      int x = 0;
      for (int c = 0; Report() && c < static_cast<int>(m_columns.size()); ++c) {
        // Each column owns its left edge but not its right, so a point on a border belongs to one
        // column only.
        if (hit->pt.x >= x && hit->pt.x < x + m_columns[static_cast<size_t>(c)].width) hit->iSubItem = c;
        x += m_columns[static_cast<size_t>(c)].width;
      }
      return flags ? i : -1;
    }
    return -1;
  }

  void ClampTop() {
    // The last allowed top row fills the page: 20 rows at 9 per page stop at 11. A list shorter
    // than a page stays at 0.
    m_top = std::clamp(m_top, 0, std::max(0, static_cast<int>(m_rows.size()) - PerPage()));
  }

  void Scroll(int rows) {
    m_top += rows;
    ClampTop();
    Redraw();
  }

  void ScrollInto(int index) {
    if (!Report()) return;
    if (index < m_top) m_top = index;
    // Puts the item on the last whole row of the page: item 12 with 9 rows per page makes the top
    // row 4, showing 4 to 12.
    if (index >= m_top + PerPage()) m_top = index - PerPage() + 1;
    ClampTop();
    Redraw();
  }

  // Input

  void SelectOnly(int index) {
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
      if (i != index && (m_rows[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
    }
    if (Valid(index)) ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  void ClickItem(int index, UINT keys) {
    const bool multiple = !(Style() & LVS_SINGLESEL);
    // Selects everything between anchor and click and clears the rest: anchor 2 and a click on 5
    // select 2 to 5. The anchor stays, so a further shift-click measures from the same start.
    if (multiple && (keys & MK_SHIFT) && Valid(m_anchor)) {
      const int from = std::min(m_anchor, index);
      const int to = std::max(m_anchor, index);
      for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        ChangeState(i, (i >= from && i <= to) ? LVIS_SELECTED : 0, LVIS_SELECTED);
      }
      ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
      return;
    }
    if (multiple && (keys & MK_CONTROL)) {
      const UINT state = m_rows[static_cast<size_t>(index)].state;
      // Toggles this item's selection, leaves the others to the single-selection rule in
      // ChangeState, and always gives it the focus.
      ChangeState(index, ((state & LVIS_SELECTED) ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_anchor = index;
      return;
    }
    SelectOnly(index);
    m_anchor = index;
  }

  void MouseDown(POINT p, UINT keys, bool doubleClick) {
    const HWND self = Hwnd();
    SetFocus(self);
    // Clicks on the header never reach the items. A single click names its column to the parent
    // unless LVS_NOSORTHEADER is set; sorting is left to the parent.
    if (Report() && p.y < HeaderHeight()) {
      int x = 0;
      for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        const int width = m_columns[static_cast<size_t>(c)].width;
        if (p.x >= x && p.x < x + width && !(Style() & LVS_NOSORTHEADER) && !doubleClick) {
          NMLISTVIEW info{};
          info.iItem = -1;
          info.iSubItem = c;
          Notify(info.hdr, LVN_COLUMNCLICK);
          return;
        }
        x += width;
      }
      return;
    }
    LVHITTESTINFO hit{p, 0, -1, 0};
    const int index = HitTest(&hit);
    // A double click leaves the selection alone, as the first click of the pair has already set
    // it.
    if (index >= 0 && !doubleClick) {
      ClickItem(index, keys);
    } else if (index < 0 && !(keys & (MK_SHIFT | MK_CONTROL))) {
      SelectOnly(-1);
    }
    // The selection changes above may have led a handler to destroy the window.
    if (!IsWindow(self)) return;
    NMHDR header{};
    Notify(header, doubleClick ? NM_DBLCLK : NM_CLICK);
  }

  void KeyDown(UINT key) {
    const HWND self = Hwnd();
    NMLVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    // The parent hears of the key first and may react by deleting items, so the row count and the
    // focused item are read only after this call.
    Notify(info.hdr, LVN_KEYDOWN);
    if (!IsWindow(self) || m_rows.empty()) return;
    const int count = static_cast<int>(m_rows.size());
    const int focus = NextItem(-1, LVNI_FOCUSED);
    int target = -1;
    switch (key) {
      case VK_UP: target = focus < 0 ? 0 : std::max(0, focus - 1); break;
      case VK_DOWN: target = focus < 0 ? 0 : std::min(count - 1, focus + 1); break;
      case VK_HOME: target = 0; break;
      case VK_END: target = count - 1; break;
      // Moves by one row less than a page, so one row of context stays. From item 20 with 9 rows
      // per page this gives 12; with no focused item it gives 0.
      case VK_PRIOR: target = std::max(0, focus - PerPage() + 1); break;
      // The same step downwards: item 3 goes to 11 with 9 rows per page. No focused item counts as
      // item 0.
      case VK_NEXT: target = std::min(count - 1, std::max(0, focus) + PerPage() - 1); break;
      case VK_RETURN: {
        NMHDR header{};
        Notify(header, NM_RETURN);
        return;
      }
      default: return;
    }
    SelectOnly(target);
    // Keyboard moves set the anchor too, so a later shift-click extends from the item reached by
    // keys.
    m_anchor = target;
    if (IsWindow(self)) ScrollInto(target);
  }

  // Painting

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    // Both special values stand for the system window colour, which is looked up at each painting
    // and so follows colour changes.
    const COLORREF back = m_back == CLR_NONE || m_back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_back;
    FillSolid(dc, client, back);
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == Hwnd();
    const int header = HeaderHeight();
    if (header > 0) {
      int x = 0;
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      for (const Column& c : m_columns) {
        const RECT cell{x, 0, x + c.width, header};
        FillSolid(dc, cell, GetSysColor(COLOR_BTNFACE));
        DrawEdge3d(dc, cell, true);
        RECT text{cell.left + kPadding, cell.top, cell.right - kPadding, cell.bottom};
        DrawText(dc, c.text, c.text.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | Align(c.fmt));
        x += c.width;
      }
    }
    const HIMAGELIST images = ShownImages();
    const int first = Report() ? m_top : 0;
    // One row more than a page, because PerPage leaves out the row cut off at the bottom edge. Top
    // row 5 with 9 per page draws up to row 14.
    const int last = Report() ? std::min(static_cast<int>(m_rows.size()), m_top + PerPage() + 1)
                              : static_cast<int>(m_rows.size());
    for (int i = first; i < last; ++i) {
      const RECT bounds = ItemRect(i, LVIR_BOUNDS);
      // Skips cells outside the client area before their texts are drawn. This matters in list and
      // icon views, where the loop runs over all items.
      if (bounds.bottom <= header || bounds.top >= client.bottom || bounds.left >= client.right) continue;
      const Row& row = m_rows[static_cast<size_t>(i)];
      const RECT icon = ItemRect(i, LVIR_ICON);
      RECT label = ItemRect(i, LVIR_LABEL);
      if (images && row.image >= 0) {
        const SIZE size = ImageSize(images);
        // The image is centred vertically in its rectangle, since report rows may be taller than
        // the image.
        images->Draw(CDC::FromHandle(dc), row.image, POINT{icon.left, icon.top + (icon.bottom - icon.top - size.cy) / 2},
                     ILD_TRANSPARENT);
      }
      // Without the focus a selection is shown only under LVS_SHOWSELALWAYS, and then in the
      // button colour with normal text.
      const bool selected = (row.state & LVIS_SELECTED) && (focused || (Style() & LVS_SHOWSELALWAYS));
      COLORREF textColor = m_textColor == CLR_NONE || m_textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_textColor;
      if (selected) {
        const RECT fill = (Report() && (m_exStyle & LVS_EX_FULLROWSELECT)) ? bounds : label;
        FillSolid(dc, fill, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (focused) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      SetTextColor(dc, textColor);
      const UINT format = DT_SINGLELINE | DT_NOPREFIX | (View() == LVS_ICON ? DT_CENTER | DT_TOP : DT_VCENTER);
      const CString text = CellText(i, 0);
      // Moved in after the highlight is filled, so the fill starts a little before the text.
      label.left += kPadding;
      DrawText(dc, text, text.GetLength(), &label, format | (Report() && !m_columns.empty() ? Align(m_columns[0].fmt) : 0));
      if (Report()) {
        // Sub-items begin after the first column, which the label has already used.
        int x = m_columns.empty() ? 0 : m_columns[0].width;
        for (int c = 1; c < static_cast<int>(m_columns.size()); ++c) {
          const int width = m_columns[static_cast<size_t>(c)].width;
          RECT cell{x + kPadding, bounds.top, x + width - kPadding, bounds.bottom};
          const CString sub = CellText(i, c);
          // The highlighted text colour is used only where the fill reaches the sub-items, that is
          // with full-row selection and the focus.
          SetTextColor(dc, (selected && (m_exStyle & LVS_EX_FULLROWSELECT) && focused) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                                      : GetSysColor(COLOR_WINDOWTEXT));
          DrawText(dc, sub, sub.GetLength(), &cell, format | Align(m_columns[static_cast<size_t>(c)].fmt));
          x += width;
        }
      }
      // Callback texts run parent code during painting; once the window is gone the loop must
      // stop, while the cleanup below still runs.
      if (!IsWindow(Hwnd())) break;
    }
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(Hwnd(), &ps);
  }

  // Only the two low bits of the format hold the alignment, so other column flags are masked off
  // before comparing.
  static UINT Align(int fmt) {
    if ((fmt & 3) == LVCFMT_RIGHT) return DT_RIGHT;
    if ((fmt & 3) == LVCFMT_CENTER) return DT_CENTER;
    return DT_LEFT;
  }

  std::vector<Column> m_columns;
  std::vector<Row> m_rows;
  int m_anchor = -1;  // where a shift-click range starts
  int m_top = 0;      // the first row of the report view shown
  DWORD m_exStyle = 0;
  HIMAGELIST m_images = nullptr;
  HIMAGELIST m_smallImages = nullptr;
  HIMAGELIST m_stateImages = nullptr;
  COLORREF m_back = CLR_DEFAULT;
  COLORREF m_textColor = CLR_DEFAULT;
};

}  // namespace

std::unique_ptr<Control> MakeListView(HWND window) { return std::make_unique<ListView>(window); }

}  // namespace ui::commctrl
