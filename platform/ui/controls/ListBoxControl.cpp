// List boxes: items in order or sorted, single and multiple selection, owner drawing, mouse and keys.
#include "platform/ui/controls/ListBoxControl.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"

namespace {

// Texts sort and match without regard to case, byte by byte after
// upper-casing, the way the list compares them.
int CompareNoCase(const std::string& a, const std::string& b) {
  // Only the shared length is compared byte by byte. When that is equal the shorter text sorts
  // first, so "Ab" comes before "abc".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps bytes above 127 from reaching toupper as negative numbers, for which it is
    // undefined.
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Compares just as many bytes as the prefix has, so an empty prefix matches any text.
bool StartsNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

POINT PointOf(LPARAM lParam) {
  // Each half is read as a signed 16-bit number, because a captured mouse reports negative
  // coordinates left of or above the window.
  return POINT{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))), static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

bool ListBoxControlHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

namespace {
// Carries the combo and its style from PrepareComboList to the next constructor on the same
// thread.
thread_local HWND t_pendingCombo = nullptr;
thread_local DWORD t_pendingComboStyle = 0;
}  // namespace

// Call this directly before creating the list's window and on the same thread, because the next
// list constructed there takes the values.
void CListBoxControl::PrepareComboList(HWND combo, DWORD comboStyle) {
  t_pendingCombo = combo;
  t_pendingComboStyle = comboStyle;
}

CListBoxControl::CListBoxControl(HWND window) : CControlState(window) {
  m_itemHeight = LineHeight();
  m_combo = t_pendingCombo;
  m_comboStyle = t_pendingComboStyle;
  // Cleared once taken, so a later ordinary list does not attach itself to this combo. The style
  // may stay, as it counts only together with a combo.
  t_pendingCombo = nullptr;
}

// Translates the combo's style bits into list styles. No multiple selection style is among them,
// so a combo's list has single selection throughout this code.
DWORD CListBoxControl::ListStyle() const {
  if (!m_combo) return Style();
  // The list of a combo takes its manner from the combo's style.
  DWORD style = LBS_NOTIFY;
  if (m_comboStyle & CBS_SORT) style |= LBS_SORT;
  if (m_comboStyle & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
  if (m_comboStyle & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
  if (m_comboStyle & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
  return style;
}

// A combo hears of everything, with the list's window in lParam; another parent is told only when
// the list has LBS_NOTIFY.
void CListBoxControl::NotifyOwner(WORD code) const {
  if (m_combo) {
    SendMessage(m_combo, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(m_hwnd));
  } else if (ListStyle() & LBS_NOTIFY) {
    Notify(code);
  }
}

int CListBoxControl::ItemsHeight() const {
  int height = 0;
  for (int i = 0; i < Count(); ++i) height += (ListStyle() & LBS_OWNERDRAWVARIABLE) ? m_items[static_cast<size_t>(i)].height : m_itemHeight;
  return height;
}

// Binary search over a list that must already be in order. An equal item sends the search to the
// right, so a new item goes behind its equals: "B" into a, b, b, c tests position 2, then 3, and
// lands at 3.
int CListBoxControl::SortedPosition(const Item& item, LPARAM value) {
  int low = 0;
  int high = Count();
  while (low < high) {
    const int mid = (low + high) / 2;
    const Item& other = m_items[static_cast<size_t>(mid)];
    int order = 0;
    if (HasStrings()) {
      order = CompareNoCase(item.text, other.text);
    } else {
      // The owner orders items without texts; the new item has no index yet.
      COMPAREITEMSTRUCT compare{CtlType(), CtlId(), Identity(), static_cast<UINT>(-1), static_cast<ULONG_PTR>(value),
                                static_cast<UINT>(mid), other.data, 0};
      order = SendCompareItem(compare);
    }
    if (order < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

int CListBoxControl::Insert(int index, LPARAM value, bool sorted) {
  // An index of -1 means the end, and an index equal to the count also appends.
  if (index < -1 || index > Count()) return LB_ERR;
  Item item;
  if (HasStrings()) {
    const char* text = reinterpret_cast<const char*>(value);
    item.text = text ? text : "";
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  // Sorting overrides the index the caller gave.
  if (sorted) index = SortedPosition(item, value);
  if (index == -1) index = Count();
  item.height = m_itemHeight;
  // With variable heights the owner is asked once for each item, here, before the item joins the
  // list. Later changes come through LB_SETITEMHEIGHT.
  if (ListStyle() & LBS_OWNERDRAWVARIABLE) {
    MEASUREITEMSTRUCT measure{CtlType(), CtlId(), static_cast<UINT>(index), 0, static_cast<UINT>(m_itemHeight),
                              item.data};
    SendMeasureItem(measure);
    item.height = static_cast<int>(measure.itemHeight);
  }
  m_items.insert(m_items.begin() + index, std::move(item));
  // The stored indexes move along so that they keep naming the same items: with 2 selected, an
  // insertion at 1 makes it 3. No selection is -1 and stays so.
  if (m_current >= index) ++m_current;
  // The first item is left out, because the caret of an empty list is 0 and should rest on that
  // item, not behind it.
  if (Count() > 1 && m_caret >= index) ++m_caret;
  if (Count() > 1 && m_anchor >= index) ++m_anchor;
  Redraw();
  return index;
}

// Removes the item, repairs the stored indexes and then tells the owner. The index must be valid;
// callers check it.
void CListBoxControl::DeleteAt(int index) {
  // A copy is taken because the data is still needed for the owner after the item has left the
  // list.
  const Item item = m_items[static_cast<size_t>(index)];
  m_items.erase(m_items.begin() + index);
  // Deleting the selected item leaves no selection; it does not pass to a neighbour.
  if (m_current == index) {
    m_current = -1;
  } else if (m_current > index) {
    --m_current;
  }
  if (m_caret > index) --m_caret;
  if (m_anchor > index) --m_anchor;
  // The caret may have stood on the last item. With three items, deleting item 2 brings a caret at
  // 2 back to 1, and an empty list gives 0.
  m_caret = std::clamp(m_caret, 0, std::max(0, Count() - 1));
  m_anchor = std::clamp(m_anchor, 0, std::max(0, Count() - 1));
  m_top = std::clamp(m_top, 0, std::max(0, Count() - 1));
  // Items that carry data are announced as they go, so that owners can free it.
  if (OwnerDraw() || item.data != 0) {
    DELETEITEMSTRUCT removed{CtlType(), CtlId(), static_cast<UINT>(index), Identity(), item.data};
    SendDeleteItem(removed);
  }
  Redraw();
}

int CListBoxControl::Find(int startAfter, const char* text, bool exact) const {
  if (Count() == 0 || !text) return LB_ERR;
  // Starting from -1 makes the first step land on item 0.
  const int start = (startAfter < 0 || startAfter >= Count()) ? -1 : startAfter;
  // The search starts after the given item and wraps round to it.
  for (int step = 1; step <= Count(); ++step) {
    // With four items and a start after 2, the order is 3, 0, 1, 2, so the given item is itself
    // tried last.
    const int i = (start + step) % Count();
    const Item& item = m_items[static_cast<size_t>(i)];
    if (!HasStrings()) {
      // Without strings, the pointer argument is itself the value to look for and is not read as
      // text.
      if (item.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    if (exact ? CompareNoCase(item.text, text) == 0 : StartsNoCase(item.text, text)) return i;
  }
  return LB_ERR;
}

// Gives the top edge relative to the first visible item. Items above the view get negative values:
// with heights 10, 20, 30 and item 2 on top, item 0 is at -30.
int CListBoxControl::ItemTop(int index) const {
  if (!(ListStyle() & LBS_OWNERDRAWVARIABLE)) return (index - m_top) * m_itemHeight;
  int y = 0;
  for (int i = m_top; i < index && i < Count(); ++i) y += m_items[static_cast<size_t>(i)].height;
  for (int i = index; i < m_top; ++i) y -= m_items[static_cast<size_t>(i)].height;
  return y;
}

RECT CListBoxControl::ItemRect(int index) const {
  const RECT client = Client();
  // An index without an item, such as 0 in an empty list, falls back to the common height.
  const int height = (ListStyle() & LBS_OWNERDRAWVARIABLE) && Valid(index) ? m_items[static_cast<size_t>(index)].height : m_itemHeight;
  if ((Style() & LBS_MULTICOLUMN) && !m_combo) {
    // Columns fill downwards. A client height of 100 and items of 16 give six rows, so with item 0
    // on top item 8 is in column 1, row 2.
    const int perColumn = std::max(1, static_cast<int>(client.bottom / std::max(1, m_itemHeight)));
    // Until a column width is set, one column takes the full client width.
    const int width = m_columnWidth > 0 ? m_columnWidth : std::max(1, static_cast<int>(client.right));
    const int column = (index - m_top) / perColumn;
    const int row = (index - m_top) % perColumn;
    return RECT{column * width, row * m_itemHeight, (column + 1) * width, (row + 1) * m_itemHeight};
  }
  const int top = ItemTop(index);
  return RECT{0, top, client.right, top + height};
}

// Answers with an item even when the point hits none; outside tells the two cases apart, so
// callers must test it before choosing the item. An empty list gives 0 and outside.
int CListBoxControl::ItemAt(POINT point, bool* outside) const {
  const RECT client = Client();
  *outside = !PtInRect(&client, point);
  if (Count() == 0) {
    *outside = true;
    return 0;
  }
  for (int i = m_top; i < Count(); ++i) {
    const RECT r = ItemRect(i);
    if (r.top > client.bottom && !(Style() & LBS_MULTICOLUMN)) break;
    if (PtInRect(&r, point)) return i;
  }
  // Past the items: the nearest one, flagged as outside.
  *outside = true;
  // Above the list the nearest item is the first visible one; otherwise it is the last one that
  // begins at or above the point.
  if (point.y < 0) return m_top;
  int last = m_top;
  for (int i = m_top; i < Count(); ++i) {
    if (ItemRect(i).top <= point.y) last = i;
  }
  return last;
}

// Counts the items that fit completely from the top one on. The answer is at least 1, even when a
// single item is taller than the list.
int CListBoxControl::VisibleCount() const {
  const RECT client = Client();
  int count = 0;
  for (int i = m_top; i < Count() && ItemRect(i).bottom <= client.bottom; ++i) ++count;
  return std::max(1, count);
}

// Adds up heights from the last item backwards to find the greatest top index that leaves no empty
// space below. Ten items of 16 in a room of 70 allow four at the bottom, so the answer is 6.
int CListBoxControl::LastTop() const {
  if (Count() == 0) return 0;
  // Columns scroll a column at a time; only a single column stops short.
  if (ListStyle() & LBS_MULTICOLUMN) return Count() - 1;
  const RECT client = Client();
  const int room = client.bottom - client.top;
  int top = Count();
  for (int used = 0; top > 0; --top) {
    const int height =
        (ListStyle() & LBS_OWNERDRAWVARIABLE) ? m_items[static_cast<size_t>(top - 1)].height : m_itemHeight;
    if (used + height > room) break;
    used += height;
  }
  // When not even the last item fits, it still becomes the top one.
  return std::min(top, Count() - 1);
}

// Scrolls up directly to the item, or down one item at a time, counting the visible ones anew at
// every step because heights can differ.
void CListBoxControl::EnsureVisible(int index) {
  if (!Valid(index)) return;
  if (index < m_top) {
    m_top = index;
  } else {
    while (index >= m_top + VisibleCount() && m_top < index) ++m_top;
  }
  Redraw();
}

void CListBoxControl::SelectOnly(int index) {
  // Passing -1 matches no item and so clears every flag.
  for (int i = 0; i < Count(); ++i) m_items[static_cast<size_t>(i)].selected = i == index;
}

std::vector<bool> CListBoxControl::Selection() const {
  std::vector<bool> selection;
  for (const Item& item : m_items) selection.push_back(item.selected);
  return selection;
}

// Applies a choice made with mouse or keys; the messages that set the selection do not come
// through here and so send no LBN_SELCHANGE. The state is noted beforehand to tell whether the
// choice changed anything.
void CListBoxControl::Choose(int index, bool extend, bool toggle) {
  if (!Valid(index) || (ListStyle() & LBS_NOSEL)) return;
  const std::vector<bool> before = Selection();
  const int beforeCurrent = m_current;
  const DWORD style = ListStyle();
  if (style & LBS_EXTENDEDSEL) {
    if (extend) {
      // The range runs from the anchor, which stays in place. With the anchor at 2, extending to 5
      // and then to 3 leaves 2 and 3 selected; toggle keeps the earlier selection as well.
      if (!toggle) SelectOnly(-1);
      for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i) m_items[static_cast<size_t>(i)].selected = true;
    } else if (toggle) {
      m_items[static_cast<size_t>(index)].selected = !m_items[static_cast<size_t>(index)].selected;
      m_anchor = index;
    } else {
      SelectOnly(index);
      m_anchor = index;
    }
  } else if (style & LBS_MULTIPLESEL) {
    // Without toggle, a multiple selection list only moves its caret.
    if (toggle) m_items[static_cast<size_t>(index)].selected = !m_items[static_cast<size_t>(index)].selected;
  } else {
    m_current = index;
  }
  m_caret = index;
  EnsureVisible(index);
  // The owner is told last, when selection, caret and scrolling are settled, and only if the
  // selection differs.
  if (Selection() != before || m_current != beforeCurrent) NotifyOwner(LBN_SELCHANGE);
}

void CListBoxControl::Paint(HDC dc) {
  const RECT client = Client();
  FillRect(dc, &client, ColorBrush(WM_CTLCOLORLISTBOX, dc, COLOR_WINDOW));
  const int saved = SaveDC(dc);
  SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  for (int i = m_top; i < Count(); ++i) {
    const RECT r = ItemRect(i);
    // In a single column, items below this one are out of view too. With several columns each
    // starts again at the top, so there the left edge ends the loop.
    if (r.top >= client.bottom && !(Style() & LBS_MULTICOLUMN)) break;
    if (r.left >= client.right) break;
    const Item& item = m_items[static_cast<size_t>(i)];
    // Lists with multiple selection keep a flag in each item; the others use m_current alone.
    const bool selected = Multiple() ? item.selected : i == m_current;
    const bool focused = m_focus && i == m_caret;
    if (OwnerDraw()) {
      UINT state = 0;
      if (selected) state |= ODS_SELECTED;
      if (focused) state |= ODS_FOCUS;
      if (!Enabled()) state |= ODS_DISABLED;
      DRAWITEMSTRUCT draw{CtlType(), CtlId(), static_cast<UINT>(i), ODA_DRAWENTIRE, state, Identity(), dc, r, item.data};
      SendDrawItem(draw);
      // The owner has drawn the whole item, including its selection and focus marks.
      continue;
    }
    if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!Enabled() ? COLOR_GRAYTEXT : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    RECT text = r;
    text.left += 2;
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    DrawText(dc, item.text.data(), static_cast<int>(item.text.size()), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (focused) CDC::FromHandle(dc)->DrawFocusRect(&r);
  }
  RestoreDC(dc, saved);
}

LRESULT CListBoxControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Many messages carry an item index in wParam; a few use the same number as a count or a width.
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_CREATE:
      // Owner-drawn items of one fixed height are measured once, at creation; variable ones wait
      // for Insert.
      if (OwnerDraw() && !(ListStyle() & LBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT measure{CtlType(), CtlId(), 0, 0, static_cast<UINT>(m_itemHeight), 0};
        SendMeasureItem(measure);
        if (measure.itemHeight > 0) m_itemHeight = static_cast<int>(measure.itemHeight);
      }
      return 0;
    case LB_ADDSTRING: return Insert(-1, lParam, (ListStyle() & LBS_SORT) != 0);
    // Inserting at a given place does not sort, even in a sorted list.
    case LB_INSERTSTRING: return Insert(index, lParam, false);
    case LB_DELETESTRING:
      if (!Valid(index)) return LB_ERR;
      DeleteAt(index);
      return Count();
    // Items go from the last to the first, each announced by DeleteAt. The owner may destroy the
    // list while being told, so Alive() is asked on every round.
    case LB_RESETCONTENT:
      while (Count() > 0 && Alive()) DeleteAt(Count() - 1);
      m_current = -1;
      m_caret = m_anchor = m_top = 0;
      return 0;
    case LB_GETCOUNT: return Count();
    case LB_GETTEXTLEN:
      if (!Valid(index)) return LB_ERR;
      return HasStrings() ? static_cast<LRESULT>(ItemText(index).size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETTEXT: {
      if (!Valid(index) || !lParam) return LB_ERR;
      auto* buffer = reinterpret_cast<char*>(lParam);
      const Item& item = m_items[static_cast<size_t>(index)];
      if (!HasStrings()) {
        std::memcpy(buffer, &item.data, sizeof(item.data));
        return sizeof(item.data);
      }
      // The terminating zero is copied too but not counted in the result, so the buffer needs one
      // byte more than LB_GETTEXTLEN reports.
      std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
      return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETITEMDATA:
      if (!Valid(index)) return LB_ERR;
      return static_cast<LRESULT>(m_items[static_cast<size_t>(index)].data);
    case LB_SETITEMDATA:
      if (!Valid(index)) return LB_ERR;
      m_items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_SETCURSEL:
      if (Multiple()) return LB_ERR;
      // Clearing the selection answers LB_ERR although it worked, as the message is defined.
      if (index == -1) {
        m_current = -1;
        Redraw();
        return LB_ERR;
      }
      if (!Valid(index)) return LB_ERR;
      m_current = m_caret = index;
      EnsureVisible(index);
      return index;
    case LB_GETCURSEL:
      // With multiple selection there is no single current item, so the caret's index is given.
      if (Multiple()) return Count() ? m_caret : LB_ERR;
      return m_current;
    case LB_SETSEL: {
      if (!Multiple()) return LB_ERR;
      const auto which = static_cast<int>(lParam);
      // An index of -1 applies the change to every item.
      if (which == -1) {
        for (Item& item : m_items) item.selected = wParam != 0;
      } else {
        if (!Valid(which)) return LB_ERR;
        m_items[static_cast<size_t>(which)].selected = wParam != 0;
      }
      Redraw();
      return 0;
    }
    case LB_GETSEL: {
      if (!Valid(index)) return LB_ERR;
      return Multiple() ? (m_items[static_cast<size_t>(index)].selected ? 1 : 0) : (index == m_current ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
      if (!Multiple()) return LB_ERR;
      return std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return item.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multiple()) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      if (!out) return LB_ERR;
      int copied = 0;
      // Here wParam is the room in the caller's array, counted in items, and the copy stops when
      // it is full.
      for (int i = 0; i < Count() && copied < index; ++i) {
        if (m_items[static_cast<size_t>(i)].selected) out[copied++] = i;
      }
      return copied;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multiple()) return LB_ERR;
      int first = message == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD_PTR>(lParam)) : index;
      int last = message == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(lParam);
      // The extended message has no flag; the order of its ends decides. From 2 to 5 selects, from
      // 5 to 2 deselects the same items, so this is read before the ends are swapped.
      bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
      if (first > last) std::swap(first, last);
      first = std::max(first, 0);
      // The range is cut to the existing items, and in an empty list the loop does not run.
      last = std::min(last, Count() - 1);
      for (int i = first; i <= last; ++i) m_items[static_cast<size_t>(i)].selected = select;
      Redraw();
      return 0;
    }
    case LB_FINDSTRING: return Find(index, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT: return Find(index, reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING: {
      const int found = Find(index, reinterpret_cast<const char*>(lParam), false);
      if (found == LB_ERR) return LB_ERR;
      if (Multiple()) {
        // Other selected items keep their state, and the owner gets no LBN_SELCHANGE.
        m_items[static_cast<size_t>(found)].selected = true;
      } else {
        m_current = found;
      }
      m_caret = found;
      EnsureVisible(found);
      return found;
    }
    case LB_GETTOPINDEX: return m_top;
    case LB_SETTOPINDEX:
      // An empty list accepts index 0, since that is the top index it reports.
      if (!Valid(index) && !(index == 0 && Count() == 0)) return LB_ERR;
      // As far as the item, or until the last item reaches the bottom.
      m_top = std::min(index, LastTop());
      Redraw();
      return 0;
    case LB_GETITEMRECT: {
      if (!lParam || (!Valid(index) && !(index == 0 && Count() == 0))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(index);
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int item = ItemAt(PointOf(lParam), &outside);
      // The high word is 1 when the point hit no item and the low word is just the nearest one.
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(item), outside ? 1 : 0));
    }
    case LB_SETITEMHEIGHT: {
      if (lParam < 0 || lParam > 255) return LB_ERR;
      if (ListStyle() & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(index)) return LB_ERR;
        m_items[static_cast<size_t>(index)].height = static_cast<int>(lParam);
      } else {
        m_itemHeight = static_cast<int>(lParam);
      }
      Redraw();
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if (ListStyle() & LBS_OWNERDRAWVARIABLE) return Valid(index) ? m_items[static_cast<size_t>(index)].height : LB_ERR;
      return m_itemHeight;
    case LB_SETCARETINDEX:
      if (!Valid(index)) return LB_ERR;
      m_caret = index;
      // A nonzero lParam moves the caret without scrolling to it.
      if (!lParam) EnsureVisible(index);
      Redraw();
      return 0;
    case LB_GETCARETINDEX: return m_caret;
    case LB_SETANCHORINDEX:
      if (!Valid(index)) return LB_ERR;
      m_anchor = index;
      return 0;
    case LB_GETANCHORINDEX: return m_anchor;
    case LB_SETCOLUMNWIDTH: m_columnWidth = index; Redraw(); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A combo's list does not take the focus when clicked.
      if (!m_combo) SetFocus(m_hwnd);
      const RECT client = Client();
      if (m_combo && !PtInRect(&client, PointOf(lParam))) {
        // The dropped list holds the mouse: a click elsewhere dismisses it.
        SendMessage(m_combo, WM_COMMAND, MAKEWPARAM(0, kComboListDismissed), reinterpret_cast<LPARAM>(m_hwnd));
        return 0;
      }
      bool outside = false;
      const int item = ItemAt(PointOf(lParam), &outside);
      if (!outside) {
        SetCapture(m_hwnd);
        m_tracking = true;
        const bool multi = (ListStyle() & LBS_MULTIPLESEL) != 0;
        // In a multiple selection list a plain click toggles the item; elsewhere toggling takes
        // Ctrl, and Shift extends from the anchor.
        Choose(item, (wParam & MK_SHIFT) != 0, multi || (wParam & MK_CONTROL) != 0);
        // Choose may have notified the owner, who can destroy the list before the double click is
        // reported.
        if (message == WM_LBUTTONDBLCLK && Alive()) NotifyOwner(LBN_DBLCLK);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_tracking && GetCapture() == m_hwnd && !(ListStyle() & LBS_MULTIPLESEL)) {
        bool outside = false;
        const int item = ItemAt(PointOf(lParam), &outside);
        // Choosing only when the item changes keeps small movements within one item from repeating
        // the work. In extended lists a drag selects from the anchor to the item.
        if (!outside && item != (Multiple() ? m_caret : m_current)) Choose(item, (ListStyle() & LBS_EXTENDEDSEL) != 0, false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_tracking) {
        m_tracking = false;
        // A combo's list keeps the capture here, because it needs the mouse to notice clicks
        // elsewhere.
        if (GetCapture() == m_hwnd && !m_combo) ReleaseCapture();
        // A click in a combo's list chooses the item and closes the list.
        if (m_combo && Alive()) SendMessage(m_combo, WM_COMMAND, MAKEWPARAM(0, kComboListChosen), reinterpret_cast<LPARAM>(m_hwnd));
      }
      return 0;
    case WM_CAPTURECHANGED:
      m_tracking = false;
      // lParam names the window that gains the capture, so the list's own SetCapture does not
      // dismiss it, and neither does a loss once it is hidden.
      if (m_combo && reinterpret_cast<HWND>(lParam) != m_hwnd && IsWindowVisible(m_hwnd)) {
        SendMessage(m_combo, WM_COMMAND, MAKEWPARAM(0, kComboListDismissed), reinterpret_cast<LPARAM>(m_hwnd));
      }
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam))) / WHEEL_DELTA;
      // One notch scrolls three items, and a positive turn goes towards the start. The upper bound
      // stops at the last full view.
      const int top = std::clamp(m_top - 3 * notches, 0, std::max(0, Count() - VisibleCount()));
      if (top != m_top) {
        m_top = top;
        Redraw();
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (Count() == 0) return 0;
      int target = Multiple() ? m_caret : (m_current < 0 ? 0 : m_current);
      switch (wParam) {
        case VK_UP: target = std::max(0, target - 1); break;
        case VK_DOWN: target = std::min(Count() - 1, target + 1); break;
        // A page is one item less than what is visible, so one item stays in view for orientation:
        // with five visible, Page Down goes from 0 to 4.
        case VK_PRIOR: target = std::max(0, target - VisibleCount() + 1); break;
        case VK_NEXT: target = std::min(Count() - 1, target + VisibleCount() - 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = Count() - 1; break;
        case VK_SPACE:
          if (Multiple()) Choose(m_caret, false, true);
          return 0;
        default: return 0;
      }
      // In multiple selection lists the arrows move only the caret and Space toggles; in the
      // others the selection follows the keys.
      if (ListStyle() & LBS_MULTIPLESEL) {
        m_caret = target;
        EnsureVisible(target);
      } else {
        Choose(target, ListBoxControlHeld(VK_SHIFT) && (ListStyle() & LBS_EXTENDEDSEL), false);
      }
      return 0;
    }
    case WM_CHAR: {
      // A typed character moves to the next item that starts with it.
      if (!HasStrings() || wParam < 0x20) return 0;
      const char text[2] = {static_cast<char>(wParam & 0xFF), 0};
      // The search begins behind the current item, so pressing the same letter again goes on to
      // the next match and wraps round at the end.
      const int found = Find(Multiple() ? m_caret : m_current, text, false);
      if (found != LB_ERR) Choose(found, false, false);
      return 0;
    }
    case WM_SETFOCUS:
      m_focus = true;
      Redraw();
      NotifyOwner(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      m_focus = false;
      Redraw();
      NotifyOwner(LBN_KILLFOCUS);
      return 0;
    case WM_NCDESTROY:
      // Items with data are announced on the way out too.
      for (int i = Count() - 1; i >= 0; --i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        if (OwnerDraw() || item.data != 0) {
          DELETEITEMSTRUCT removed{CtlType(), CtlId(), static_cast<UINT>(i), Identity(), item.data};
          SendDeleteItem(removed);
        }
      }
      m_items.clear();
      return CControlState::Handle(message, wParam, lParam);
    default: return CControlState::Handle(message, wParam, lParam);
  }
}
