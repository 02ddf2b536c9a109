// The menu bar of top-level windows: layout, drawing, popups per item and the keyboard.
#include "platform/ui/menus/MenuBar.h"

#include <algorithm>
#include <cctype>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/menus/MenuApi.h"
#include "platform/ui/menus/MenuTable.h"

namespace ui {
namespace {

// The bar item that is open or selected, drawn highlighted.
struct BarState {
  // A default-built BarState, with a null window and hot -1, means that no bar is highlighted.
  HWND window = nullptr;
  int hot = -1;
  bool keyboard = false;  // selected by F10 or Alt, no popup open
};
// One state serves all windows, so at most one bar item is highlighted at a time.
BarState g_bar;

// Alt went down with no other key since; its release selects the bar.
bool g_altAlone = false;
// Holds only until the next key event, because MenuBarTakesKey clears it on entry.
bool g_loneAltReleased = false;

// Made once and kept to the end: no object table may be gone before it.
CFont& MenuFont() {
  static CFont* font = new CFont;
  // If the metrics query fails the font stays without a handle, so the next call tries again.
  if (!font->GetSafeHandle()) {
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font->CreateFontIndirect(&metrics.lfMenuFont);
    }
  }
  return *font;
}

// Room either side of an item's text.
int ItemPadding() { return std::max(1, GetSystemMetrics(SM_CXMENUCHECK) / 2); }

// Returns the upper-case character after the first single '&', or 0 when there is none. "Save &&
// E&xit" gives 'X'. A '&' at the very end has nothing after it and is ignored.
char Mnemonic(const CString& text) {
  for (int i = 0; i + 1 < text.GetLength(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    // Steps over the second '&' of a pair, which would otherwise be read as the start of a
    // mnemonic.
    ++i;
  }
  return 0;
}

bool ItemDisabled(const menu::Item& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

void Repaint(HWND window) {
  if (IsWindow(window)) InvalidateNonClient(window);
}

}  // namespace

// The result keeps the order of the menu's items, so an index here is also a menu position. It is
// empty when there is no menu, no bar area or no memory DC.
std::vector<RECT> MenuBarItemRects(const WndRecord& record) {
  std::vector<RECT> rects;
  const RECT bar = MenuBarRect(record);
  const menu::Menu* m = menu::Find(GetMenu(record.hwnd));
  if (!m || IsRectEmpty(&bar)) return rects;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return rects;
  CFont* old = dc.SelectObject(&MenuFont());
  int x = bar.left;
  const int height = bar.bottom - bar.top;
  for (const menu::Item& item : m->items) {
    int width = height;  // pictures (a child's system menu) are square
    if (!(item.flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))) {
      RECT text{0, 0, 0, 0};
      dc.DrawText(item.text, &text, DT_SINGLELINE | DT_CALCRECT);
      // The width is measured with the font PaintMenuBar draws with. A text 30 wide with a padding
      // of 6 gives 42, and centred drawing leaves 6 on each side.
      width = static_cast<int>(text.right - text.left) + 2 * ItemPadding();
    } else if (item.flags & MF_SEPARATOR) {
      width = ItemPadding();
    }
    // Items past the right edge are clipped, not dropped, so that indexes stay aligned. In a bar
    // from 0 to 100, three items 60 wide become 0-60, 60-100 and an empty 100-100.
    rects.push_back(RECT{x, bar.top, std::min<int>(x + width, bar.right), bar.bottom});
    x = std::min<int>(x + width, bar.right);
  }
  dc.SelectObject(old);
  return rects;
}

int MenuBarItemAt(const WndRecord& record, POINT at) {
  const std::vector<RECT> rects = MenuBarItemRects(record);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (PtInRect(&rects[i], at) && !IsRectEmpty(&rects[i])) return static_cast<int>(i);
  }
  return -1;
}

void PaintMenuBar(CDC& dc, const WndRecord& record) {
  const RECT bar = MenuBarRect(record);
  if (IsRectEmpty(&bar)) return;
  dc.FillSolidRect(&bar, GetSysColor(COLOR_MENU));
  const menu::Menu* m = menu::Find(GetMenu(record.hwnd));
  if (!m) return;
  const std::vector<RECT> rects = MenuBarItemRects(record);
  CFont* old = dc.SelectObject(&MenuFont());
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // Both sizes are checked because the rectangles can come back empty while the menu has items.
  for (size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
    const menu::Item& item = m->items[i];
    RECT box = rects[i];
    if (IsRectEmpty(&box) || (item.flags & MF_SEPARATOR)) continue;
    const bool hot = g_bar.window == record.hwnd && g_bar.hot == static_cast<int>(i);
    if (hot) dc.FillSolidRect(&box, GetSysColor(COLOR_HIGHLIGHT));
    // Picture items get only the background or the highlight here; no text is drawn for them.
    if (item.flags & (MF_BITMAP | MF_OWNERDRAW)) continue;
    // Disabled wins over highlighted, so a greyed item keeps its grey text on the highlight
    // colour.
    dc.SetTextColor(GetSysColor(ItemDisabled(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    dc.DrawText(item.text, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  dc.SetBkMode(oldMode);
  dc.SelectObject(old);
}

// Runs until the popup is closed: each round of the loop handles one bar item, and a hand-over
// from the popup starts another round. Every message sent to the window can destroy it or replace
// its menu, so both are looked up again instead of being trusted across a call.
void TrackMenuBar(HWND window, int item) {
  HMENU bar = GetMenu(window);
  WndRecord* r = Find(window);
  if (!r || !bar || item < 0 || item >= GetMenuItemCount(bar)) return;
  // With keyboard false, MenuBarTakesKey does not claim keys while a popup is open.
  g_bar = BarState{window, item, false};
  ::SendMessage(window, WM_ENTERMENULOOP, FALSE, 0);
  if (IsWindow(window)) ::SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  UINT chosen = 0;
  int next = item;
  while (next >= 0 && (r = Find(window)) && GetMenu(window) == bar && next < GetMenuItemCount(bar)) {
    const int current = next;
    // Ends the loop after this round unless the popup names a neighbour to open.
    next = -1;
    g_bar = BarState{window, current, false};
    Repaint(window);
    const UINT state = GetMenuState(bar, static_cast<UINT>(current), MF_BYPOSITION);
    ::SendMessage(window, WM_MENUSELECT,
                  MAKEWPARAM(static_cast<WORD>(current), static_cast<WORD>((state & 0xFF) | MF_HILITE)),
                  reinterpret_cast<LPARAM>(bar));
    if (!(r = Find(window))) break;
    HMENU popup = GetSubMenu(bar, current);
    if (!popup) {
      // A command on the bar itself is chosen by the click.
      const UINT id = GetMenuItemID(bar, current);
      // A disabled command still ends the loop, but leaves chosen at 0, so nothing is posted.
      if (id != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED))) chosen = id;
      break;
    }
    if (state & (MF_GRAYED | MF_DISABLED)) break;
    const POINT origin = WindowScreenOrigin(*r);
    menu::BarSwitch handOver;
    for (RECT box : MenuBarItemRects(*r)) {
      // The popup is placed, and the pointer compared, in screen coordinates. With the window at
      // (100, 50), an item whose left is 10 and bottom is 40 opens its popup at (110, 90).
      OffsetRect(&box, origin.x, origin.y);
      handOver.items.push_back(box);
    }
    handOver.current = current;
    const RECT& below = handOver.items[static_cast<size_t>(current)];
    chosen = menu::RunPopup(popup, TPM_LEFTALIGN | TPM_TOPALIGN, below.left, below.bottom, window,
                            static_cast<UINT>(current), &handOver);
    // A choice wins over a hand-over; after a plain cancel switchTo is still -1 and the loop ends.
    if (!chosen) next = handOver.switchTo;
  }
  // Reset before the window is tested, so that a destroyed window does not stay recorded here.
  g_bar = BarState{};
  if (!IsWindow(window)) return;
  ::SendMessage(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (IsWindow(window)) ::SendMessage(window, WM_EXITMENULOOP, FALSE, 0);
  Repaint(window);
  // Posted, not sent, so the command runs from the message queue after the menu loop has been
  // closed.
  if (chosen && IsWindow(window)) ::PostMessage(window, WM_COMMAND, chosen, 0);
}

// The first item with a matching mnemonic wins. Returns only after tracking has ended, and true
// says that an item matched, not that a command was chosen.
bool OpenMenuBarMnemonic(HWND window, char mnemonic) {
  const menu::Menu* m = menu::Find(GetMenu(window));
  // A zero mnemonic must be refused, since it would match items that have none.
  if (!m || !mnemonic) return false;
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(mnemonic)));
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (Mnemonic(m->items[i].text) == wanted) {
      TrackMenuBar(window, static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void SelectMenuBar(HWND window) {
  if (GetMenuItemCount(GetMenu(window)) <= 0) return;
  const HWND was = g_bar.window;
  g_bar = BarState{window, 0, true};
  // The bar selected before, perhaps in another window, has to lose its highlight.
  Repaint(was);
  Repaint(window);
}

void EndMenuBarSelection() {
  // Leaves the state alone while a popup is open, as TrackMenuBar owns it then.
  if (!g_bar.keyboard) return;
  const HWND was = g_bar.window;
  g_bar = BarState{};
  Repaint(was);
}

bool LoneAltReleased() { return g_loneAltReleased; }

// Without a selection this only watches Alt and returns false. Alt down then Alt up sets
// g_loneAltReleased; Alt down, F down, Alt up does not, because the F press clears g_altAlone.
bool MenuBarTakesKey(HWND target, bool press, UINT virtualKey, const std::string& ansiChars) {
  g_loneAltReleased = false;
  // Keys meant for another top-level window (a dialog that opened) end the selection.
  if (g_bar.keyboard && GetAncestorTopLevel(target) != g_bar.window) EndMenuBarSelection();
  if (!(g_bar.keyboard && g_bar.window)) {
    if (virtualKey == VK_MENU) {
      if (!press) g_loneAltReleased = g_altAlone;
      g_altAlone = press;
    } else if (press) {
      g_altAlone = false;
    }
    return false;
  }
  // When an Alt press ends the selection below, its release finds this false and does not count as
  // a lone Alt.
  g_altAlone = false;
  const HWND window = g_bar.window;
  const int count = GetMenuItemCount(GetMenu(window));
  // The window or its items can vanish while the bar is selected; the key then goes on as usual.
  if (!IsWindow(window) || count <= 0) {
    g_bar = BarState{};
    return false;
  }
  // Releases are swallowed too, but only presses act.
  if (!press) return true;
  switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT:
      // Adding count - 1 steps left without going negative: of three items, Left from 0 gives (0 +
      // 2) % 3 = 2, and Right from 2 gives 0.
      g_bar.hot = (g_bar.hot + (virtualKey == VK_LEFT ? count - 1 : 1)) % count;
      Repaint(window);
      return true;
    case VK_RETURN:
    case VK_DOWN:
    case VK_UP: TrackMenuBar(window, g_bar.hot); return true;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10: EndMenuBarSelection(); return true;
    default: break;
  }
  // A letter of the bar opens its item; others are swallowed while it is selected.
  if (ansiChars.size() == 1) OpenMenuBarMnemonic(window, ansiChars[0]);
  return true;
}

}  // namespace ui
