// Tool bars: the frame's layout with two bars and a status bar, update
// handlers, clicks, drop-downs, tips, drawing and controls over separators.
#include <string>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/controls/CComboBox.h"
#include "tests/platform/ui/BarsFixture.h"

namespace bars {
namespace {

// Builds tool bars on the fixture's frame, drives them with simulated mouse input through m_driver
// and checks item rectangles, button styles, pixels and what the frame recorded. The usual bar
// holds New, a separator, Bold, Locked and Orphan at indexes 0 to 4. Buttons are 23 by 22, the
// separator is 8 wide and the borders are 2, and nearly all expected geometry is summed from
// these. Enabled and checked states reach the buttons only through IdleUpdate, so tests that
// depend on them run it first. Item rectangles are in the bar's own coordinates, which the
// driver's clicks also use.
class BarsToolBar : public BarsTest {};

TEST_F(BarsToolBar, FrameLaysOutDockedBarsStatusBarAndView) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(m_frame));
  const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
  status.SetIndicators(panes, 2);
  AfxEnableDocking(m_frame, CBRS_ALIGN_ANY);
  CToolBar first;
  CToolBar second;
  MakeToolBar(first, AFX_IDW_TOOLBAR);
  MakeToolBar(second, kSecondBarId);
  first.EnableDocking(CBRS_ALIGN_ANY);
  second.EnableDocking(CBRS_ALIGN_ANY);
  // The docking order decides the stacking: the first bar takes the top row and the second the row
  // under it.
  AfxDockControlBar(m_frame, &first);
  AfxDockControlBar(m_frame, &second);
  m_frame->RecalcLayout();

  CRect client;
  m_frame->GetClientRect(&client);
  // Five buttons of 23 less one that is a separator of 8, plus borders of 2.
  const int barWidth = 2 + 23 + 8 + 23 + 23 + 23 + 2;
  // The sums come to 104 by 26, so the second bar spans 26 to 52 and the view starts at 52.
  const int barHeight = 2 + 22 + 2;
  // The status bar's height is asked for rather than fixed, and the view must end exactly where
  // that height begins.
  const CSize statusSize = status.CalcFixedLayout(FALSE, TRUE);
  EXPECT_EQ(RectIn(first, *m_frame), CRect(0, 0, barWidth, barHeight));
  EXPECT_EQ(RectIn(second, *m_frame), CRect(0, barHeight, barWidth, 2 * barHeight));
  EXPECT_EQ(RectIn(status, *m_frame), CRect(0, client.bottom - statusSize.cy, client.right, client.bottom));
  EXPECT_EQ(RectIn(m_view, *m_frame), CRect(0, 2 * barHeight, client.right, client.bottom - statusSize.cy));

  // A bar docked on the left stands its buttons in a column beside the view.
  AfxDockControlBar(m_frame, &second, AFX_IDW_DOCKBAR_LEFT);
  // Only the first bar is left on top, so the column starts at 26. It is 27 wide and ends at 26 +
  // 2 + 88 + 8 + 2 = 126. No RecalcLayout is called after this docking, so the new places must
  // already be in force.
  EXPECT_EQ(RectIn(second, *m_frame), CRect(0, barHeight, 2 + 23 + 2, barHeight + 2 + 22 * 4 + 8 + 2));
  EXPECT_EQ(RectIn(m_view, *m_frame), CRect(27, barHeight, client.right, client.bottom - statusSize.cy));
  EXPECT_FALSE(second.IsFloating());
  EXPECT_EQ(second.GetDockingFrame(), m_frame);
}

TEST_F(BarsToolBar, UpdateHandlersEnableAndCheckButtons) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  IdleUpdate();
  EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(kCmdNew)) & TBBS_DISABLED, 0u);
  EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(kCmdBold)) & TBBS_CHECKED, 0u);
  EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(kCmdLocked)) & TBBS_DISABLED, 0u);
  EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(kCmdOrphan)) & TBBS_DISABLED, 0u)
      << "a command nobody handles is greyed";
  EXPECT_TRUE(bar.IsWindowEnabled()) << "updating buttons never disables the bar itself";

  // Changing the frame's flag does not touch the button by itself. The next idle pass has to clear
  // the checked bit as well as set it.
  m_frame->m_boldChecked = FALSE;
  IdleUpdate();
  EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(kCmdBold)) & TBBS_CHECKED, 0u);
}

TEST_F(BarsToolBar, ClicksSendCommandsOnlyForEnabledButtonsReleasedOver) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  m_frame->RecalcLayout();
  // Locked gets its disabled bit from this pass; the last click below relies on it.
  IdleUpdate();
  CRect rect;
  bar.GetItemRect(bar.CommandToIndex(kCmdNew), &rect);
  m_driver.Click(bar, Center(rect));
  EXPECT_EQ(m_frame->m_newCount, 1);

  // Pressed, then let go away from the button: nothing happens.
  m_driver.MouseDown(bar, Center(rect));
  // Index 0 is New, whose rectangle is still in rect.
  EXPECT_NE(bar.GetButtonStyle(0) & TBBS_PRESSED, 0u);
  // MK_LBUTTON tells the bar that the button is still held during the move. New spans 2 to 25, so
  // x is 65, which lies over Locked: releasing over a different button must send nothing either.
  m_driver.MouseMove(bar, CPoint(rect.right + 40, rect.top + 3), MK_LBUTTON);
  EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_PRESSED, 0u);
  m_driver.MouseUp(bar, CPoint(rect.right + 40, rect.top + 3));
  EXPECT_EQ(m_frame->m_newCount, 1);

  bar.GetItemRect(bar.CommandToIndex(kCmdLocked), &rect);
  m_driver.Click(bar, Center(rect));
  EXPECT_EQ(m_frame->m_lockedCount, 0) << "a button its update handler disabled sends nothing";
}

TEST_F(BarsToolBar, CheckBoxesToggleAndCheckGroupsKeepOneChecked) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  const int bold = bar.CommandToIndex(kCmdBold);
  // No IdleUpdate runs in this test. It would set Bold from the frame's flag and grey Locked and
  // Orphan, hiding the effect of the clicks.
  bar.SetButtonStyle(bold, TBBS_CHECKBOX);
  CRect rect;
  bar.GetItemRect(bold, &rect);
  m_driver.Click(bar, Center(rect));
  EXPECT_NE(bar.GetButtonStyle(bold) & TBBS_CHECKED, 0u);
  m_driver.Click(bar, Center(rect));
  EXPECT_EQ(bar.GetButtonStyle(bold) & TBBS_CHECKED, 0u);

  const int news = bar.CommandToIndex(kCmdNew);
  bar.SetButtonStyle(bold, TBBS_CHECKGROUP);
  bar.SetButtonStyle(bar.CommandToIndex(kCmdLocked), TBBS_CHECKGROUP);
  bar.SetButtonStyle(bar.CommandToIndex(kCmdOrphan), TBBS_CHECKGROUP);
  // The picks are indexes 4, 2 and 3, so the check has to move both backwards and forwards within
  // the group.
  const int picks[] = {bar.CommandToIndex(kCmdOrphan), bold, bar.CommandToIndex(kCmdLocked)};
  for (int pick : picks) {
    bar.GetItemRect(pick, &rect);
    m_driver.Click(bar, Center(rect));
    // Starts at Bold because the group does. After each pick exactly one of buttons 2 to 4 may be
    // checked.
    for (int i = bold; i < bar.GetCount(); ++i) {
      EXPECT_EQ((bar.GetButtonStyle(i) & TBBS_CHECKED) != 0, i == pick) << "pick " << pick << " button " << i;
    }
  }
  EXPECT_EQ(bar.GetButtonStyle(news) & TBBS_CHECKED, 0u) << "the group ends at the separator";
}

TEST_F(BarsToolBar, DropDownButtonsNotifyTheFrameInsteadOfCommanding) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  bar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  // The index is taken first, because SetButtonInfo replaces the kCmdNew id by which the button is
  // found.
  const int index = bar.CommandToIndex(kCmdNew);
  bar.SetButtonInfo(index, kCmdShape, TBBS_DROPDOWN, 0);
  CRect rect;
  bar.GetItemRect(index, &rect);
  EXPECT_EQ(rect.Width(), 23 + 12) << "the arrow has its own part";
  // The item spans 2 to 37, with the arrow in the last 12 pixels. This click at x = 33 therefore
  // falls on the arrow.
  m_driver.Click(bar, CPoint(rect.right - 4, rect.top + 8));
  EXPECT_EQ(m_frame->m_dropDowns, std::vector<UINT>{kCmdShape});
  EXPECT_EQ(bar.GetButtonStyle(index) & TBBS_PRESSED, 0u);
  // The button part still commands.
  m_driver.Click(bar, CPoint(rect.left + 6, rect.top + 8));
  // The second click, 6 pixels in, lies within the 23-pixel button part, so the list of drop-downs
  // must not grow.
  EXPECT_EQ(m_frame->m_dropDowns.size(), 1u);
}

TEST_F(BarsToolBar, TipsAskTheOwnerFrameAndElseShowTheTextAfterTheNewline) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  ASSERT_NE(bar.GetToolTips(), nullptr);
  const HWND tips = bar.GetToolTips()->GetSafeHwnd();
  // Moves the pointer to a button, advances the driver's time so that the hover delay runs out,
  // and returns the text the tip window then shows. Each call leaves the pointer on that button
  // for the next one.
  auto hover = [&](UINT id) {
    CRect rect;
    bar.GetItemRect(bar.CommandToIndex(id), &rect);
    m_driver.MouseMove(bar, Center(rect));
    m_driver.Advance(600);
    return std::string(m_driver.WindowText(tips).Str());
  };
  EXPECT_EQ(hover(kCmdNew), "New") << "the frame gave no text";
  // The frame is asked even though it has no answer, and just once for one hover.
  EXPECT_EQ(m_frame->m_tipRequests, std::vector<UINT>{kCmdNew});
  m_frame->m_tipAnswer = "From the frame";
  EXPECT_EQ(hover(kCmdBold), "From the frame");
  EXPECT_EQ(m_frame->m_tipRequests.back(), kCmdBold);
  EXPECT_STREQ(bar.GetButtonTipText(bar.CommandToIndex(kCmdOrphan)), "") << "a string without a tip part";

  CToolBar plain;
  // These styles leave out CBRS_TOOLTIPS, so the bar creates no tip window.
  MakeToolBar(plain, kSecondBarId, WS_CHILD | WS_VISIBLE | CBRS_TOP);
  EXPECT_EQ(plain.GetToolTips(), nullptr);
}

TEST_F(BarsToolBar, FlybyShowsThePromptOfTheButtonUnderThePointer) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY);
  CRect news;
  CRect bold;
  bar.GetItemRect(bar.CommandToIndex(kCmdNew), &news);
  bar.GetItemRect(bar.CommandToIndex(kCmdBold), &bold);
  m_driver.MouseMove(bar, Center(news));
  // A second move within the same button must not prompt again: New is expected once in the list
  // below.
  m_driver.MouseMove(bar, Center(news) + CPoint(1, 0));
  m_driver.MouseMove(bar, Center(bold));
  // Leaving the bar brings back the idle message, the last entry expected.
  m_driver.MouseLeave(bar);
  m_driver.Pump();
  EXPECT_EQ(m_frame->m_prompts, (std::vector<WPARAM>{kCmdNew, kCmdBold, AFX_IDS_IDLEMESSAGE}));

  CToolBar quiet;
  MakeToolBar(quiet, kSecondBarId);
  // The three prompts of the first bar are still recorded and would make the empty check fail.
  m_frame->m_prompts.clear();
  quiet.GetItemRect(0, &news);
  m_driver.MouseMove(quiet, Center(news));
  EXPECT_TRUE(m_frame->m_prompts.empty()) << "only CBRS_FLYBY bars prompt";
}

TEST_F(BarsToolBar, ButtonsDrawTheirImagesAndGreyWhenDisabled) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  m_frame->RecalcLayout();
  // Disables Locked, which the checker test below needs.
  IdleUpdate();
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  auto imageCentre = [&](UINT id) {
    CRect rect;
    bar.GetItemRect(bar.CommandToIndex(id), &rect);
    return Center(rect);
  };
  // The images follow the button order, skipping the separator.
  const CPoint news = imageCentre(kCmdNew);
  EXPECT_EQ(m_driver.Pixel(bar, news.x, news.y), kImageColours[0]);
  // Locked is button 3 but uses image 2, since the separator takes an index and no image.
  const CPoint locked = imageCentre(kCmdLocked);
  const COLORREF a = m_driver.Pixel(bar, locked.x, locked.y);
  // Neighbouring pixels of a checker differ, but which of them shows the face depends on the
  // position, so both orders are accepted.
  const COLORREF b = m_driver.Pixel(bar, locked.x + 1, locked.y);
  EXPECT_TRUE((a == face && b == kImageColours[2]) || (a == kImageColours[2] && b == face))
      << "a disabled image shows through a checker of the face colour";
  // The transparent grey frame of each image shows the bar's face.
  CRect rect;
  bar.GetItemRect(0, &rect);
  // The 16-pixel image is centred in the 23-pixel button: (23 - 16) / 2 = 3, so its first column
  // is at 2 + 3 = 5.
  const int left = rect.left + (rect.Width() - 16) / 2;
  EXPECT_EQ(m_driver.Pixel(bar, left, news.y), face);
}

TEST_F(BarsToolBar, ASeparatorCarriesAControlAtItsRectangle) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  const CSize before = bar.CalcFixedLayout(FALSE, TRUE);
  const int index = bar.CommandToIndex(ID_SEPARATOR);
  // For a separator the last argument is its width in pixels, not an image index. GetButtonInfo
  // gives it back through the image parameter.
  bar.SetButtonInfo(index, 777, TBBS_SEPARATOR, 100);
  UINT id = 0;
  UINT style = 0;
  int image = 0;
  bar.GetButtonInfo(index, id, style, image);
  EXPECT_EQ(id, 777u);
  EXPECT_EQ(image, 100);
  // The width goes from 104 to 104 - 8 + 100 = 196.
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE).cx, before.cx - 8 + 100);
  CRect rect;
  bar.GetItemRect(index, &rect);
  EXPECT_EQ(rect.Width(), 100);
  // The height given when a drop-down combo box is created includes its list, so the rectangle is
  // made taller than the bar.
  rect.bottom = rect.top + 120;
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, rect, &bar, 777));
  EXPECT_EQ(RectIn(combo, bar).left, rect.left);
  // The buttons after it move along.
  CRect bold;
  bar.GetItemRect(bar.CommandToIndex(kCmdBold), &bold);
  // New ends at 25 and the widened separator at 125, where Bold now starts.
  EXPECT_EQ(bold.left, rect.right);
  EXPECT_EQ(bar.CommandToIndex(kCmdShape), -1);
  // rect still holds the combo box's rectangle, so an empty result shows that GetItemRect
  // overwrites it even for a bad index.
  bar.GetItemRect(99, &rect);
  EXPECT_TRUE(rect.IsRectEmpty()) << "an index past the end has no rectangle";
}

TEST_F(BarsToolBar, AFloatingLayoutWrapsAtSeparatorsIntoTheNarrowestRows) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  const int separator = bar.CommandToIndex(ID_SEPARATOR);
  // New | Bold Locked Orphan: at 77 pixels inside the borders the fourth
  // button does not fit and the row ends at the separator; 69 pixels, the
  // second row's width, still give two rows.
  const CSize twoRows(2 + 69 + 2, 2 + 2 * 22 + 2);
  EXPECT_EQ(bar.CalcDynamicLayout(2 + 77 + 2, LM_HORZ | LM_COMMIT), twoRows);
  // The break is stored as TBBS_WRAPPED on the last item of a row, here the separator.
  EXPECT_NE(bar.GetButtonStyle(separator) & TBBS_WRAPPED, 0u);
  CRect rect;
  bar.GetItemRect(bar.CommandToIndex(kCmdBold), &rect);
  // The second row starts at the left border and directly under the first: 2 + 22 = 24. The
  // separator adds no gap between the rows.
  EXPECT_EQ(rect, CRect(2, 24, 25, 46));
  bar.GetItemRect(bar.CommandToIndex(kCmdOrphan), &rect);
  EXPECT_EQ(rect.right, 2 + 69);
  EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), twoRows) << "the committed width is kept";

  // One pixel less gives a third row: Orphan goes below Locked.
  EXPECT_EQ(bar.CalcDynamicLayout(2 + 68 + 2, LM_HORZ | LM_COMMIT).cy, 2 + 3 * 22 + 2);
  // Bold and Locked take 46, and Orphan would need 69 of the 68 pixels. That row has no separator
  // to break at, so the break falls on Locked itself.
  EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(kCmdLocked)) & TBBS_WRAPPED, 0u);

  // A height: the narrowest rows that fit it, or one row when none do.
  EXPECT_EQ(bar.CalcDynamicLayout(48, LM_LENGTHY | LM_COMMIT), twoRows);
  const CSize oneRow(2 + 23 + 8 + 3 * 23 + 2, 2 + 22 + 2);
  // With LM_LENGTHY the first argument is a height. 48 holds exactly two rows, 30 holds only the
  // 26 of one, and 10 holds none, which still yields one row.
  EXPECT_EQ(bar.CalcDynamicLayout(30, LM_LENGTHY | LM_COMMIT), oneRow);
  EXPECT_EQ(bar.CalcDynamicLayout(10, LM_LENGTHY | LM_COMMIT), oneRow);

  // Docked, the bar is one row again whatever it was floating.
  bar.CalcDynamicLayout(2 + 68 + 2, LM_HORZ | LM_COMMIT);
  // The layout committed just before left wrap marks on the buttons. The docked layout must clear
  // them, although this call passes no LM_COMMIT.
  EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), oneRow);
  for (int i = 0; i < bar.GetCount(); ++i) EXPECT_EQ(bar.GetButtonStyle(i) & TBBS_WRAPPED, 0u) << i;
  bar.GetItemRect(bar.CommandToIndex(kCmdOrphan), &rect);
  EXPECT_EQ(rect.top, 2);
}

TEST_F(BarsToolBar, ButtonsDrawFromAnImageListGivenByMessage) {
  CToolBar bar;
  MakeToolBar(bar, AFX_IDW_TOOLBAR);
  CImageList other;
  ASSERT_TRUE(other.Create(16, 15, ILC_MASK, 0, 4));
  CBitmap strip;
  ASSERT_TRUE(strip.LoadBitmap(kStripId));
  // Grey 192 becomes the transparent colour. The result is the index of the first image added, 0
  // in an empty list.
  ASSERT_EQ(other.Add(&strip, RGB(192, 192, 192)), 0);
  // The strip's last image in the first place.
  ASSERT_TRUE(other.ReplaceWithImage(0, other, 3));
  // The message carries the address of the CImageList object itself, so the list has to stay alive
  // while the bar draws from it. The result is the list set before; the bar's own strip does not
  // count as one.
  EXPECT_EQ(bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&other)), 0);
  EXPECT_EQ(bar.SendMessage(TB_GETIMAGELIST), reinterpret_cast<LRESULT>(&other));
  CRect rect;
  bar.GetItemRect(bar.CommandToIndex(kCmdNew), &rect);
  // New draws image 0, which is now a copy of the strip's image 3.
  EXPECT_EQ(m_driver.Pixel(bar, Center(rect).x, Center(rect).y), kImageColours[3]);
  bar.SendMessage(TB_SETIMAGELIST, 0, 0);
  EXPECT_EQ(m_driver.Pixel(bar, Center(rect).x, Center(rect).y), kImageColours[0]) << "back to the bar's own strip";
  // Returns the previous extended style. A zero mask in wParam means that all bits of the new
  // style apply.
  EXPECT_EQ(bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS), 0);
  EXPECT_EQ(bar.GetExtendedStyle(), TBSTYLE_EX_DRAWDDARROWS);
}

}  // namespace
}  // namespace bars
