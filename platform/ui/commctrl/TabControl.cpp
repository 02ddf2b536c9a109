// The tab control: a row of tabs over a display area, one of them current,
// changed by mouse and keys with the parent asked first.
#include <algorithm>
#include <cstring>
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

constexpr int kPaddingX = 6;
constexpr int kBorder = 2;

// Image -1 means the tab has no image; layout, hit testing and painting all check for that.
struct Tab {
  CString text;
  int image = -1;
  LPARAM lParam = 0;
  DWORD state = 0;
};

// Holds the tabs in display order and derives their rectangles from text, font and image sizes
// whenever they are needed, so nothing cached can go stale. Mouse and key input go through Change,
// which notifies the parent. The parent may delete tabs or destroy the window while handling a
// notification, so the window handle is copied to a local first and checked before members are
// used again.
class TabControl : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const int index = static_cast<int>(wParam);
    switch (message) {
      case TCM_GETITEMCOUNT: *result = static_cast<LRESULT>(m_tabs.size()); return true;
      case TCM_INSERTITEM: *result = Insert(index, reinterpret_cast<const TCITEM*>(lParam)); return true;
      case TCM_DELETEITEM: *result = Delete(index); return true;
      case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_current = m_focus = -1;
        Redraw();
        *result = TRUE;
        return true;
      case TCM_GETITEM: *result = GetItem(index, reinterpret_cast<TCITEM*>(lParam)); return true;
      case TCM_SETITEM: *result = SetItem(index, reinterpret_cast<const TCITEM*>(lParam)); return true;
      case TCM_GETCURSEL: *result = m_current; return true;
      case TCM_SETCURSEL:
        // Selecting by message asks and tells nobody.
        *result = m_current;
        // An invalid index answers -1 and leaves the selection as it was.
        if (!Valid(index)) return *result = -1, true;
        m_current = m_focus = index;
        Redraw();
        return true;
      case TCM_GETCURFOCUS: *result = m_focus; return true;
      case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL, this goes through Change, so the parent is asked and can refuse.
        if (Valid(index)) Change(index);
        return true;
      case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(index)) return *result = FALSE, true;
        *rect = TabRect(index);
        *result = TRUE;
        return true;
      }
      case TCM_HITTEST: {
        auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
        *result = hit ? HitTest(hit) : -1;
        return true;
      }
      case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return true;
        const int top = TabHeight() + kBorder;
        // A nonzero wParam grows a display area into the full control rectangle; zero does the
        // reverse. With a 16 pixel font and no images the tab height is 22 and top is 24, so
        // 0,0,200,100 becomes 2,24,198,98 and converts back exactly.
        if (wParam) {
          rect->left -= kBorder;
          rect->right += kBorder;
          rect->bottom += kBorder;
          rect->top -= top;
        } else {
          rect->left += kBorder;
          rect->right -= kBorder;
          rect->bottom -= kBorder;
          rect->top += top;
        }
        return true;
      }
      case TCM_GETIMAGELIST: *result = reinterpret_cast<LRESULT>(m_images); return true;
      case TCM_SETIMAGELIST:
        *result = reinterpret_cast<LRESULT>(m_images);
        m_images = reinterpret_cast<HIMAGELIST>(lParam);
        Redraw();
        return true;
      // Without this reply a dialog would use the arrow keys to move between its controls, and
      // WM_KEYDOWN would not see them.
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
      case WM_LBUTTONDOWN: {
        // The casts through short keep the sign of negative coordinates.
        TCHITTESTINFO hit{POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, 0};
        const int tab = HitTest(&hit);
        const HWND self = Hwnd();
        SetFocus(self);
        if (tab >= 0) Change(tab);
        // Change may have run parent code that destroyed the window, so this check must come
        // before the next Notify.
        if (!IsWindow(self)) return true;
        NMHDR header{};
        Notify(header, NM_CLICK);
        return true;
      }
      case WM_KEYDOWN: {
        const HWND self = Hwnd();
        struct {
          NMHDR hdr;
          WORD wVKey;
          UINT flags;
        } key{};
        key.wVKey = static_cast<WORD>(wParam);
        Notify(key.hdr, TCN_KEYDOWN);
        if (!IsWindow(self)) return true;
        if (wParam == VK_LEFT && m_current > 0) Change(m_current - 1);
        // With no current tab m_current is -1, so the right arrow selects tab 0 if there is one.
        if (wParam == VK_RIGHT && m_current + 1 < static_cast<int>(m_tabs.size())) Change(m_current + 1);
        return true;
      }
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      default: return false;
    }
  }

 private:
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_tabs.size()); }

  void Assign(Tab& tab, const TCITEM& item) {
    // LPSTR_TEXTCALLBACK is a marker value, not a readable string, so it must be excluded before
    // the copy; the tab then keeps its old text.
    if ((item.mask & TCIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACK) tab.text = item.pszText;
    if (item.mask & TCIF_IMAGE) tab.image = item.iImage;
    if (item.mask & TCIF_PARAM) tab.lParam = item.lParam;
    // Only bits in dwStateMask change: state 5 with mask 3 and new bits 2 becomes 6.
    if (item.mask & TCIF_STATE) tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
  }

  int Insert(int index, const TCITEM* item) {
    if (!item || index < 0) return -1;
    // An index past the end appends, and the caller gets back the position really used.
    const int at = std::min(index, static_cast<int>(m_tabs.size()));
    Tab tab;
    Assign(tab, *item);
    m_tabs.insert(m_tabs.begin() + at, tab);
    // Keeps the same tab current after the shift: with tab 1 current, inserting at 1 moves it to
    // 2, and so does m_current.
    if (m_current >= at) ++m_current;
    if (m_focus >= at) ++m_focus;
    // The first tab becomes the current one.
    if (m_current < 0) m_current = m_focus = 0;
    Redraw();
    return at;
  }

  BOOL Delete(int index) {
    if (!Valid(index)) return FALSE;
    m_tabs.erase(m_tabs.begin() + index);
    if (m_current == index) {
      // Deleting the current tab selects no neighbour and sends no notification; the next
      // insertion makes tab 0 current.
      m_current = -1;
    } else if (m_current > index) {
      --m_current;
    }
    if (m_focus == index) {
      m_focus = -1;
    } else if (m_focus > index) {
      --m_focus;
    }
    Redraw();
    return TRUE;
  }

  BOOL GetItem(int index, TCITEM* item) const {
    if (!item || !Valid(index)) return FALSE;
    const Tab& tab = m_tabs[static_cast<size_t>(index)];
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
      // Leaves room for the terminator: a buffer of 4 receives "Gen" from "General".
      const int n = std::min(tab.text.GetLength(), item->cchTextMax - 1);
      std::memcpy(item->pszText, static_cast<const char*>(tab.text), static_cast<size_t>(n));
      item->pszText[n] = '\0';
    }
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_PARAM) item->lParam = tab.lParam;
    if (item->mask & TCIF_STATE) item->dwState = tab.state & item->dwStateMask;
    return TRUE;
  }

  BOOL SetItem(int index, const TCITEM* item) {
    if (!item || !Valid(index)) return FALSE;
    Assign(m_tabs[static_cast<size_t>(index)], *item);
    Redraw();
    return TRUE;
  }

  // The user's change: the parent may refuse it, then hears of it.
  void Change(int index) {
    // Choosing the current tab again is silent: neither notification is sent.
    if (index == m_current) return;
    const HWND self = Hwnd();
    NMHDR header{};
    // The order matters: Valid reads m_tabs, so it may run only once the window is known to have
    // survived. The index is tested again because the parent may have removed tabs while being
    // asked.
    if (Notify(header, TCN_SELCHANGING) != 0 || !IsWindow(self) || !Valid(index)) return;
    m_current = m_focus = index;
    Redraw();
    // Sent after the selection is stored, so a parent that asks for TCM_GETCURSEL here gets the
    // new tab. Members are not touched afterwards, as this handler too may destroy the window.
    Notify(header, TCN_SELCHANGE);
  }

  int TabHeight() const {
    int cx = 0;
    int cy = 0;
    if (m_images) m_images->GetIconSize(&cx, &cy);
    // The taller of font and image sets the height for the whole row, even for tabs without an
    // image.
    return std::max(FontHeight(), cy) + 6;
  }

  int TabWidth(const Tab& tab) const {
    int width = TextExtent(tab.text).cx + 2 * kPaddingX;
    int cx = 0;
    int cy = 0;
    // Text 40 pixels wide gives a tab of 52; a 16 pixel image and its 3 pixel gap make it 71.
    if (m_images && tab.image >= 0 && m_images->GetIconSize(&cx, &cy)) width += cx + 3;
    return width;
  }

  RECT TabRect(int index) const {
    int left = kBorder;
    // Tabs sit side by side, so a left edge is the border plus all earlier widths: after widths 52
    // and 71 the third tab starts at 125. The index must already be valid.
    for (int i = 0; i < index; ++i) left += TabWidth(m_tabs[static_cast<size_t>(i)]);
    return RECT{left, 0, left + TabWidth(m_tabs[static_cast<size_t>(index)]), TabHeight()};
  }

  int HitTest(TCHITTESTINFO* hit) const {
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      const RECT r = TabRect(i);
      // PtInRect leaves out the right and bottom edges, so a point on a shared boundary belongs to
      // the right-hand tab only.
      if (PtInRect(&r, hit->pt)) {
        int cx = 0;
        int cy = 0;
        const Tab& tab = m_tabs[static_cast<size_t>(i)];
        // GetIconSize must succeed before cx is used. The icon zone includes the left padding: for
        // a tab starting at 2 with a 16 pixel image, x below 24 is the icon and the rest is the
        // label.
        const bool onImage = m_images && tab.image >= 0 && m_images->GetIconSize(&cx, &cy) &&
                             hit->pt.x < r.left + kPaddingX + cx;
        hit->flags = onImage ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
        return i;
      }
    }
    hit->flags = TCHT_NOWHERE;
    return -1;
  }

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    const int height = TabHeight();
    // The page edge is drawn before the tabs so that the current tab can paint over part of it.
    DrawEdge3d(dc, RECT{0, height, client.right, client.bottom}, true);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      RECT r = TabRect(i);
      // The other tabs start 2 pixels lower, which makes the current one stand out.
      if (i != m_current) r.top += 2;
      DrawEdge3d(dc, RECT{r.left, r.top, r.right, r.bottom + (i == m_current ? 1 : 0)}, true);
      // Covers the line between the current tab and the page, so the two look joined.
      if (i == m_current) FillSolid(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom + 1}, GetSysColor(COLOR_BTNFACE));
      const Tab& tab = m_tabs[static_cast<size_t>(i)];
      int x = r.left + kPaddingX;
      int cx = 0;
      int cy = 0;
      if (m_images && tab.image >= 0 && m_images->GetIconSize(&cx, &cy)) {
        // Centres the image in the tab: in the current tab, 22 high, a 16 pixel image starts 3
        // pixels down.
        m_images->Draw(CDC::FromHandle(dc), tab.image, POINT{x, r.top + (r.bottom - r.top - cy) / 2}, ILD_TRANSPARENT);
        x += cx + 3;
      }
      RECT text{x, r.top, r.right, r.bottom};
      DrawText(dc, tab.text, tab.text.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    // Puts the previous font back before EndPaint gives up the device context.
    if (old) SelectObject(dc, old);
    EndPaint(Hwnd(), &ps);
  }

  std::vector<Tab> m_tabs;
  // Index of the selected tab, or -1 for none. m_focus is changed along with it everywhere, so
  // both name the same tab.
  int m_current = -1;
  int m_focus = -1;
  // Stored as handed in and not freed by this class, so the list must outlive its use here or be
  // replaced through TCM_SETIMAGELIST.
  HIMAGELIST m_images = nullptr;
};

}  // namespace

std::unique_ptr<Control> MakeTabControl(HWND window) { return std::make_unique<TabControl>(window); }

}  // namespace ui::commctrl
