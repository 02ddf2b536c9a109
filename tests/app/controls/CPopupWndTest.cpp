// The popup command lists: layout, the swatch grid, hot tracking and its
// prompts, the commands a click posts, and closing exactly once by every
// road while the object frees itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/controls/CPopupMenuWnd.h"
#include "app/controls/CPopupWnd.h"
#include "app/controls/PopupMessages.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

const UINT kLineColorItems[] = {32966, 0, 32968, 0, 32967};
// The zeros in the list above are separators; 32968 stands at index 2 and is the item that holds
// the swatch grid, which is why GetSwatchItem gives 2.
constexpr UINT kSelectColor = 32968;

// Stands in for a frame: keeps the open popups, lets them see every message
// first, and records what they tell it.
class PopupOwner : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    // The loop walks a copy: a close notice sent while a popup handles the message makes
    // WindowProc erase from m_open, which would invalidate the iterators of a loop over m_open
    // itself.
    const std::vector<CWnd*> popups = m_open;
    BOOL handled = FALSE;
    // The call stands left of the || so that it is made for each popup in the copy. With the
    // operands swapped, one popup handling a key would hide that key from the next.
    for (CWnd* popup : popups) handled = popup->PreTranslateMessage(msg) || handled;
    return handled;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ClosePopupMessage()) {
      // The pointer is recorded and compared but never dereferenced, so a notice can arrive while
      // the object is already being destroyed.
      auto* popup = reinterpret_cast<CWnd*>(lParam);
      EXPECT_EQ(wParam, 0u);
      closed.push_back(popup);
      // Erasing a popup that is not in the list does nothing, so a repeated notice shows only as
      // an extra entry in closed, which is what the tests count.
      m_open.erase(std::remove(m_open.begin(), m_open.end(), popup), m_open.end());
      return 0;
    }
    if (message == WM_SETMESSAGESTRING) {
      // A popup with nothing to explain sends IDS_IDLE_PROMPT, so clearing a prompt is recorded as
      // an entry too and the order can be checked.
      prompts.push_back(static_cast<UINT>(wParam));
      return 0;
    }
    if (message == WM_COMMAND) {
      // The whole wParam is kept, because a swatch command carries the item id in the low word and
      // the swatch index in the high word.
      commands.push_back(static_cast<UINT>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // Only the address is stored, not ownership: the popup deletes itself, and its close notice
  // takes it out again.
  void Open(CWnd* popup) { m_open.push_back(popup); }
  bool IsOpen(const CWnd* popup) const { return std::find(m_open.begin(), m_open.end(), popup) != m_open.end(); }

  std::vector<CWnd*> closed;
  std::vector<UINT> prompts;
  std::vector<UINT> commands;

 private:
  std::vector<CWnd*> m_open;
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr));
  }
  void TearDown() override {
    // A popup still open at this point goes down with its owner, so a test may end without closing
    // its list.
    m_owner.DestroyWindow();
    AfxSetResourceTables(nullptr);
  }
  // A line-colour popup rising from (x, y), as the frames open them.
  CPopupWnd* OpenLineColorPopup(int x = 200, int y = 400) {
    auto* popup = new CPopupWnd;
    // The colours are in place before the window opens and first paints. Red is ten times the
    // index, so a pixel tells which swatch drew it: swatch 6 is RGB(60, 100, 200).
    for (int i = 0; i < CPopupWnd::kSwatchCount; ++i) popup->m_SwatchColors[i] = RGB(10 * i, 100, 200);
    EXPECT_TRUE(popup->Popup(&m_owner, x, y, kLineColorItems, 5, kSelectColor));
    // Unregistered, the popup would not see messages aimed at the owner's window, such as the key
    // that closes it.
    m_owner.Open(popup);
    m_driver.Pump();
    return popup;
  }
  static CPoint Centre(const CRect& rect) { return rect.CenterPoint(); }
  // The point is in the popup's client coordinates, as the driver's mouse calls on the popup's
  // window expect.
  static CPoint ItemCentre(const CPopupMenuWnd& popup, int index) {
    CRect rect;
    popup.GetItemRect(index, &rect);
    return rect.CenterPoint();
  }

  UiTestDriver m_driver;
  PopupOwner m_owner;
};

TEST_F(PopupTest, TheLineColourListLaysOutNamesSeparatorsAndTheSwatchGrid) {
  CPopupWnd* popup = OpenLineColorPopup(200, 400);
  const HWND window = popup->m_hWnd;
  const int h = popup->GetItemHeight();
  ASSERT_EQ(popup->GetItemCount(), 5);
  EXPECT_EQ(popup->GetSwatchItem(), 2);
  // The items are stacked without gaps. If h were 20, the tops would be 0, 20, 24, 100 and 104,
  // and the last item would end at 124.
  const int heights[] = {h, 4, 76, 4, h};
  int top = 0;
  for (int i = 0; i < 5; ++i) {
    CRect rect;
    popup->GetItemRect(i, &rect);
    EXPECT_EQ(rect, CRect(0, top, popup->GetListWidth(), top + heights[i])) << "item " << i;
    top += heights[i];
  }
  // Two spare pixels follow the last item; with h at 20 the list would be 126 high. The end of
  // this test checks that this strip stays empty.
  EXPECT_EQ(popup->GetListHeight(), top + 2);
  EXPECT_EQ(CPopupMenuWnd::ShortName(32966), "No Line Color");
  EXPECT_EQ(CPopupMenuWnd::ShortName(32967), "More Colors");

  // The outer corner sits at the point given, the border is two pixels.
  CRect outer;
  popup->GetWindowRect(&outer);
  EXPECT_EQ(outer.left, 200);
  // The y given is the bottom edge, so the list grows upwards from it. Two border pixels on each
  // side make the 4 added to the width below.
  EXPECT_EQ(outer.bottom, 400);
  EXPECT_EQ(outer.Width(), popup->GetListWidth() + 4);
  CRect client;
  popup->GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(popup->GetListWidth(), popup->GetListHeight()));
  EXPECT_EQ(popup->GetStyle() & WS_CAPTION, 0u);
  EXPECT_NE(popup->GetExStyle() & WS_EX_TOOLWINDOW, 0u);

  // A separator is an etched line around its middle.
  CRect separator;
  popup->GetItemRect(1, &separator);
  // A separator is 4 high, so from a top of h the middle is h + 2: the dark row is h + 1 and the
  // light row h + 2.
  const int middle = (separator.top + separator.bottom) / 2;
  EXPECT_EQ(m_driver.Pixel(window, 20, middle - 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(m_driver.Pixel(window, 20, middle), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(m_driver.Pixel(window, 1, middle), GetSysColor(COLOR_BTNFACE)) << "2 pixels in from the side";

  // Every swatch shows its colour inside a shadow frame.
  for (int swatch = 0; swatch < CPopupWnd::kSwatchCount; ++swatch) {
    // The three samples step outwards along one row: 9 pixels in lies the fill, 3 pixels in the
    // frame, and 1 pixel in the margin, which has the face colour while the swatch is not hot.
    const CRect cell = popup->GetSwatchRect(swatch);
    EXPECT_EQ(m_driver.Pixel(window, cell.left + 9, cell.top + 9), RGB(10 * swatch, 100, 200)) << swatch;
    EXPECT_EQ(m_driver.Pixel(window, cell.left + 3, cell.top + 9), GetSysColor(COLOR_BTNSHADOW)) << swatch;
    EXPECT_EQ(m_driver.Pixel(window, cell.left + 1, cell.top + 9), GetSysColor(COLOR_BTNFACE)) << swatch;
  }
  // The grid is centred in the item.
  CRect swatchItem;
  popup->GetItemRect(2, &swatchItem);
  // Two pixels on each side of the item are set aside before centring. If the item were 154 wide
  // and the grid 72, the left edge would be 2 + (154 - 4 - 72) / 2 = 41.
  EXPECT_EQ(popup->GetSwatchRect(0).TopLeft(),
            CPoint(2 + (swatchItem.Width() - 4 - CPopupWnd::kGridWidth) / 2, swatchItem.top + 2));

  // The names are drawn: the command items hold text pixels, the strip
  // below the last item does not.
  const auto textPixels = [&](const CRect& area) {
    int count = 0;
    // Any pixel that differs from the face colour counts as text. This works only while no item is
    // hot, since a highlight fill would count as well; the mouse is not moved in this test.
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) count += m_driver.Pixel(window, x, y) != GetSysColor(COLOR_BTNFACE);
    return count;
  };
  CRect first;
  popup->GetItemRect(0, &first);
  CRect last;
  popup->GetItemRect(4, &last);
  EXPECT_GT(textPixels(first), 0);
  EXPECT_GT(textPixels(last), 0);
  EXPECT_EQ(textPixels(CRect(0, last.bottom, client.right, client.bottom)), 0);
}

// Whatever rectangle an item is given, nothing is drawn outside it.
TEST_F(PopupTest, AnItemDrawsOnlyInsideItsRectangle) {
  CPopupWnd* popup = OpenLineColorPopup();
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  // At 32 bits a pixel, the ground RGB(1, 2, 3) reads back exactly. A coarser format could round
  // it, and untouched pixels would then count as drawn.
  ASSERT_TRUE(bitmap.CreateBitmap(120, 120, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  constexpr COLORREF kGround = RGB(1, 2, 3);
  // The first rectangle is empty and the second is inverted. PtInRect is false everywhere for
  // both, so a single painted pixel fails them. The others are 3 by 2, 10 by 4 and 80 by 10, tight
  // for text or a grid.
  const CRect rects[] = {CRect(40, 40, 40, 40), CRect(60, 60, 30, 30), CRect(50, 50, 53, 52), CRect(50, 50, 60, 54),
                         CRect(20, 30, 100, 40)};
  // One id for each way of drawing: a separator, a named command and the swatch grid.
  for (const UINT item : {UINT{0}, UINT{32966}, kSelectColor}) {
    for (const CRect& rect : rects) {
      dc.FillSolidRect(0, 0, 120, 120, kGround);
      popup->DrawItem(rect, item, &dc, CPopupMenuWnd::kItemHot);
      int outside = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) outside += !rect.PtInRect(CPoint(x, y)) && dc.GetPixel(x, y) != kGround;
      EXPECT_EQ(outside, 0) << item << " in " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
  }
  // The bitmap is destroyed before the DC, being declared after it, and GDI does not delete a
  // bitmap that is still selected. It therefore has to leave the DC first.
  dc.SelectObject(old);
  m_driver.PressKey(m_owner, VK_ESCAPE);
}

TEST_F(PopupTest, ASwatchClickPostsTheSwatchCommandWithItsIndexAndCloses) {
  CPopupWnd* popup = OpenLineColorPopup();
  // The handle is copied while the object lives. After the close popup is only an address to
  // compare, and IsWindow needs the handle.
  const HWND window = popup->m_hWnd;
  // The third swatch of the second row.
  const CPoint point = Centre(popup->GetSwatchRect(6));
  // Swatches count row by row, four to a row, so the third of the second row is 1 * 4 + 2 = 6.
  m_driver.MouseMove(window, point);
  EXPECT_EQ(popup->GetHotItem(), 2);
  EXPECT_EQ(popup->GetHotSwatch(), 6);
  // The hot swatch is raised.
  const CRect cell = popup->GetSwatchRect(6);
  EXPECT_EQ(m_driver.Pixel(window, cell.left, cell.top + 9), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(m_driver.Pixel(window, cell.right - 1, cell.top + 9), GetSysColor(COLOR_BTNSHADOW));

  m_driver.Click(window, point);
  m_driver.Pump();
  ASSERT_EQ(m_owner.commands.size(), 1u);
  // Both numbers travel in one wParam: 6 * 65536 + 32968 = 426184.
  EXPECT_EQ(LOWORD(m_owner.commands[0]), kSelectColor);
  EXPECT_EQ(HIWORD(m_owner.commands[0]), 6);
  EXPECT_EQ(m_owner.closed.size(), 1u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(m_owner.IsOpen(popup));
}

TEST_F(PopupTest, ClicksThatChooseNothingOnlyClose) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and get the popup as an argument.
    // It is called only after the popup opens, when its rectangles are known.
    CPoint (*where)(const CPopupWnd&);
    bool onPopup;
  };
  const Case cases[] = {
      {"the swatch item's margin above the grid",
       [](const CPopupWnd& p) {
         CRect item;
         p.GetItemRect(2, &item);
         // The grid starts 2 pixels below the item's top, so top + 1 still lies in the margin.
         return CPoint(item.CenterPoint().x, item.top + 1);
       },
       true},
      {"the swatch item's margin below the grid",
       [](const CPopupWnd& p) {
         CRect item;
         p.GetItemRect(2, &item);
         // The bottom edge is exclusive, so bottom - 1 is the item's last row.
         return CPoint(item.CenterPoint().x, item.bottom - 1);
       },
       true},
      {"a separator", [](const CPopupWnd& p) { return ItemCentre(p, 1); }, true},
      {"the owner, nothing hot", [](const CPopupWnd&) { return CPoint(20, 20); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One owner serves all cases, so the records of the case before have to go first.
    m_owner.commands.clear();
    m_owner.closed.clear();
    CPopupWnd* popup = OpenLineColorPopup();
    const HWND window = popup->m_hWnd;
    const CPoint point = c.where(*popup);
    if (c.onPopup) {
      m_driver.MouseMove(window, point);
      // The pointer is over an item but on no swatch, which -1 stands for; without a swatch there
      // is no index to send.
      EXPECT_EQ(popup->GetHotSwatch(), -1);
      m_driver.Click(window, point);
    } else {
      // This click lands on the owner's window, and the popup learns of it through
      // PopupOwner::PreTranslateMessage.
      m_driver.Click(m_owner, point);
    }
    m_driver.Pump();
    EXPECT_TRUE(m_owner.commands.empty());
    EXPECT_EQ(m_owner.closed.size(), 1u);
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(PopupTest, PointingShowsTheItemsPromptAndASeparatorOrLeavingClearsIt) {
  CPopupWnd* popup = OpenLineColorPopup();
  const HWND window = popup->m_hWnd;
  m_driver.MouseMove(window, ItemCentre(*popup, 0));
  EXPECT_EQ(popup->GetHotItem(), 0);
  EXPECT_NE(popup->GetItem(0).flags & CPopupMenuWnd::kItemHot, 0u);
  // The hot item is filled with the highlight colour.
  CRect first;
  popup->GetItemRect(0, &first);
  EXPECT_EQ(m_driver.Pixel(window, first.left + 3, first.top + 3), GetSysColor(COLOR_HIGHLIGHT));

  m_driver.MouseMove(window, ItemCentre(*popup, 1));
  EXPECT_EQ(popup->GetHotItem(), 1);
  EXPECT_EQ(popup->GetItem(0).flags & CPopupMenuWnd::kItemHot, 0u);
  // Losing the hot flag has to repaint the item as well: the pixel that was highlighted above is
  // back to the face colour.
  EXPECT_EQ(m_driver.Pixel(window, first.left + 3, first.top + 3), GetSysColor(COLOR_BTNFACE));

  m_driver.MouseMove(window, ItemCentre(*popup, 4));
  // Moving within an item says nothing new.
  m_driver.MouseMove(window, ItemCentre(*popup, 4) + CPoint(3, 1));
  m_driver.MouseLeave(window);
  m_driver.Pump();
  EXPECT_EQ(popup->GetHotItem(), -1);
  // Five steps give four prompts: item 0, the separator, item 4 and the leaving. The second move
  // inside item 4 adds none. A command's prompt has the same id as the command.
  EXPECT_EQ(m_owner.prompts, (std::vector<UINT>{32966, IDS_IDLE_PROMPT, 32967, IDS_IDLE_PROMPT}));
  EXPECT_EQ(IDS_IDLE_PROMPT, 57345u);
}

TEST_F(PopupTest, AKeyClosesWithoutACommandEvenOverAnItem) {
  // Return is no exception: it does not run the hot item but closes the list like a letter or
  // Escape.
  for (const UINT key : {UINT{'A'}, UINT{VK_RETURN}, UINT{VK_ESCAPE}}) {
    m_owner.closed.clear();
    CPopupWnd* popup = OpenLineColorPopup();
    const HWND window = popup->m_hWnd;
    // Item 4 is made hot so that there is a command the key could wrongly run.
    m_driver.MouseMove(window, ItemCentre(*popup, 4));
    m_driver.PressKey(m_owner, key);
    m_driver.Pump();
    EXPECT_TRUE(m_owner.commands.empty()) << key;
    EXPECT_EQ(m_owner.closed.size(), 1u) << key;
    EXPECT_FALSE(IsWindow(window)) << key;
  }
}

TEST_F(PopupTest, AReleaseOverAnItemRunsItAndAReleaseElsewherePassesOn) {
  CPopupWnd* popup = OpenLineColorPopup();
  const HWND window = popup->m_hWnd;
  m_driver.MouseMove(window, ItemCentre(*popup, 4));
  // A release over the owner, as after the press on the drop-down button.
  m_driver.MouseUp(m_owner, CPoint(20, 20));
  m_driver.Pump();
  EXPECT_TRUE(m_owner.commands.empty());
  EXPECT_TRUE(IsWindow(window));

  m_driver.MouseMove(window, ItemCentre(*popup, 4));
  // No press comes first: the release alone runs the item, so a user can press the button, drag to
  // an item and let go.
  m_driver.MouseUp(window, ItemCentre(*popup, 4));
  m_driver.Pump();
  EXPECT_EQ(m_owner.commands, (std::vector<UINT>{32967}));
  EXPECT_EQ(m_owner.closed.size(), 1u);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(PopupTest, TwoPopupsKeepTheirOwnHotItems) {
  CPopupWnd* left = OpenLineColorPopup(50, 400);
  // The base class gives a plain list of commands without a swatch grid.
  auto* right = new CPopupMenuWnd;
  const UINT ids[] = {32971, 32972};
  ASSERT_TRUE(right->Popup(&m_owner, 350, 400, ids, 2));
  m_owner.Open(right);
  EXPECT_EQ(right->GetItemCount(), 2);
  CRect item;
  right->GetItemRect(1, &item);
  EXPECT_EQ(item, CRect(0, right->GetItemHeight(), 152, 2 * right->GetItemHeight())) << "150 wide, + 2";

  // Pointing at one leaves the other's items alone; leaving one for the
  // other clears its own hot item only.
  m_driver.MouseMove(left->m_hWnd, ItemCentre(*left, 0));
  EXPECT_EQ(left->GetHotItem(), 0);
  EXPECT_EQ(right->GetHotItem(), -1);
  EXPECT_EQ(right->GetItem(0).flags & CPopupMenuWnd::kItemHot, 0u);
  // The test makes no MouseLeave call for the left list. Entering the right one and pumping has to
  // be enough to clear the left list's hot item.
  m_driver.MouseMove(right->m_hWnd, ItemCentre(*right, 1));
  m_driver.Pump();
  EXPECT_EQ(right->GetHotItem(), 1);
  EXPECT_EQ(left->GetHotItem(), -1);
  EXPECT_EQ(left->GetItem(0).flags & CPopupMenuWnd::kItemHot, 0u);
  m_driver.MouseMove(right->m_hWnd, ItemCentre(*right, 0));
  EXPECT_EQ(right->GetHotItem(), 0);
  EXPECT_EQ(left->GetHotItem(), -1);

  // A click on one runs its own item only; a key then closes the other
  // without a command.
  m_driver.Click(right->m_hWnd, ItemCentre(*right, 0));
  m_driver.Pump();
  EXPECT_EQ(m_owner.commands, (std::vector<UINT>{32971}));
  EXPECT_EQ(m_owner.closed, (std::vector<CWnd*>{right}));
  m_driver.PressKey(m_owner, 'A');
  m_driver.Pump();
  EXPECT_EQ(m_owner.commands, (std::vector<UINT>{32971}));
  // Both lists have closed by now, so the two pointers serve only as addresses to compare.
  EXPECT_EQ(m_owner.closed, (std::vector<CWnd*>{right, left}));
}

// The owner hears of the closing once, whichever way the window goes, and
// never keeps a popup that is gone.
TEST_F(PopupTest, TheOwnerIsToldExactlyOnceByEveryRoad) {
  struct Road {
    const char* what;
    void (*close)(UiTestDriver&, PopupOwner&, CPopupWnd*);
  };
  const Road roads[] = {
      {"a key and a click over an item before the close request is served",
       [](UiTestDriver& driver, PopupOwner& owner, CPopupWnd* popup) {
         // The item is made hot, then the key asks for the close. With no pump in between, the
         // click arrives while the window still stands. It must neither run the item nor cause a
         // second notice.
         driver.MouseMove(popup->m_hWnd, ItemCentre(*popup, 4));
         driver.KeyDown(owner, 'A');
         driver.Click(popup->m_hWnd, ItemCentre(*popup, 4));
         driver.KeyUp(owner, 'A');
       }},
      {"a key sent to the popup window itself",
       [](UiTestDriver&, PopupOwner&, CPopupWnd* popup) { popup->SendMessage(WM_KEYDOWN, 'A', 0); }},
      {"a system key sent to the popup window itself",
       [](UiTestDriver&, PopupOwner&, CPopupWnd* popup) { popup->SendMessage(WM_SYSKEYDOWN, VK_MENU, 0); }},
      {"the window destroyed directly",
       [](UiTestDriver&, PopupOwner&, CPopupWnd* popup) { popup->DestroyWindow(); }},
      {"the object deleted from outside", [](UiTestDriver&, PopupOwner&, CPopupWnd* popup) { delete popup; }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    m_owner.closed.clear();
    CPopupWnd* popup = OpenLineColorPopup();
    const HWND window = popup->m_hWnd;
    road.close(m_driver, m_owner, popup);
    m_driver.Pump();
    // A second round brings out a late notice or command that was posted while the first was being
    // served.
    m_driver.Pump();
    EXPECT_EQ(m_owner.closed, (std::vector<CWnd*>{popup}));
    EXPECT_FALSE(m_owner.IsOpen(popup));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(m_owner.commands.empty());
  }
}

TEST_F(PopupTest, AnOpenPopupGoesWithItsOwner) {
  CPopupWnd* popup = OpenLineColorPopup();
  const HWND window = popup->m_hWnd;
  m_owner.DestroyWindow();
  // No pump comes before this check: the notice and the end of the popup's window both happen
  // inside DestroyWindow.
  EXPECT_EQ(m_owner.closed, (std::vector<CWnd*>{popup}));
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
