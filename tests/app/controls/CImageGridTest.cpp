// The image grid (cells, scrolling, clicks, the selection frame) and the
// image popup (size, selection by the mouse, the raised cell).
#include <gtest/gtest.h>

#include "app/controls/CImageGridStatic.h"
#include "app/controls/CImagePopupWnd.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/app/controls/ImageStripFixture.h"

namespace {

// Holds a grid as child 1 of a popup window. Each test calls MakeGrid first, since SetUp makes
// only the parent; after that, points and cell rectangles are in the grid's client coordinates.
class ImageGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dialog.CreateEx(0, nullptr, "Dialog", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
  }
  // A grid of count 32 by 32 images in a client area of width by height.
  void MakeGrid(int count, int width, int height) {
    // A static control without SS_NOTIFY lets the mouse through to its parent; the style makes the
    // grid take the clicks itself.
    ASSERT_TRUE(m_grid.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 10 + width, 10 + height), &m_dialog, 1));
    strips::FillImageList(m_images, count, 32, 32);
    m_grid.SetImageList(&m_images);
  }
  // Packs the message as a window's own scroll bar does: code in the low word, 16-bit position in
  // the high word, and no control handle in lParam. The position matters to the thumb codes alone.
  void Scroll(UINT code, UINT position = 0) { m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(code, position), 0); }

  UiTestDriver m_driver;
  CWnd m_dialog;
  CImageGridStatic m_grid;
  CImageList m_images;
};

TEST_F(ImageGrid, CellsWrapToTheWidthAndAClickSelectsTheCellUnderIt) {
  MakeGrid(4, 100, 100);
  // 104 / 38 is 2 with 28 left over. Cells lie 38 apart, a 32 pixel image and 6 of spacing, and
  // the first starts at 3, so the second starts at 41.
  EXPECT_EQ(m_grid.GetColumnCount(), 2) << "(100 + 4) / 38";
  EXPECT_EQ(m_grid.GetCellRect(2), CRect(3, 41, 35, 73)) << "image 2 starts the second row";
  EXPECT_EQ(m_grid.GetCellRect(1), CRect(41, 3, 73, 35));
  // Setting the image list selects image 0, unlike the popup below, which starts at -1.
  EXPECT_EQ(m_grid.GetSelection(), 0);

  // (72, 72) is the last pixel inside cell 3, whose rectangle runs from 41 up to but not including
  // 73.
  m_driver.Click(m_grid, CPoint(41 + 31, 41 + 31));
  EXPECT_EQ(m_grid.GetSelection(), 3);
  // The gap between cells and the cells' right and bottom edges hit nothing.
  for (const CPoint miss : {CPoint(37, 50), CPoint(73, 50), CPoint(50, 73), CPoint(90, 90)}) {
    EXPECT_EQ(m_grid.HitTest(miss), -1) << miss.x << "," << miss.y;
    m_driver.Click(m_grid, miss);
    // A miss keeps the earlier selection of 3 instead of clearing it.
    EXPECT_EQ(m_grid.GetSelection(), 3);
  }
}

TEST_F(ImageGrid, ANarrowGridKeepsOneColumn) {
  MakeGrid(3, 20, 200);
  // (20 + 4) / 38 is 0, so the count has to be held at one; with no columns an image would have no
  // row to go to.
  EXPECT_EQ(m_grid.GetColumnCount(), 1);
  EXPECT_EQ(m_grid.GetCellRect(2).top, 2 * 38 + 3);
}

TEST_F(ImageGrid, RowsThatFitShowNoScrollBarAndNeverScroll) {
  MakeGrid(4, 100, 100);
  // Four images in two columns make two rows, and 100 / 38 gives room for two.
  EXPECT_EQ(m_grid.GetStyle() & WS_VSCROLL, 0u);
  Scroll(SB_LINEDOWN);
  Scroll(SB_PAGEDOWN);
  // The messages are sent straight to the window, so they arrive although there is no bar; the
  // maximum of 0 is what stops them.
  EXPECT_EQ(m_grid.GetScrollPosition(), 0);
  EXPECT_EQ(m_grid.GetCellRect(0).top, 3);
}

TEST_F(ImageGrid, ScrollingStepsAndStaysBetweenZeroAndTheMaximum) {
  MakeGrid(10, 100, 60);
  ASSERT_NE(m_grid.GetStyle() & WS_VSCROLL, 0u);
  CRect client;
  // Read after the scroll bar has appeared, because the bar takes its width from the client area
  // and the columns follow what is left. With a bar 17 wide, 83 remain and (83 + 4) / 38 is still
  // 2.
  m_grid.GetClientRect(&client);
  const int columns = (client.Width() + 4) / 38;
  ASSERT_EQ(m_grid.GetColumnCount(), columns);
  // Rounds the row count up and takes one off for the index: with two columns, 11 / 2 - 1 is row
  // 4.
  const int lastRow = (10 + columns - 1) / columns - 1;
  // The last row ends up as the top one of those that fit whole: 60 / 38 is 1, so with two columns
  // the maximum is 38 * (4 - 1) = 114.
  const int maximum = 38 * (lastRow - client.Height() / 38);
  // The table below goes through 10 and 60 without meeting the clamp, which holds only if the
  // maximum lies beyond 60.
  ASSERT_GT(maximum, 60);
  EXPECT_EQ(m_grid.GetScrollMaximum(), maximum);
  int low = -1;
  int high = -1;
  m_grid.GetScrollRange(SB_VERT, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, maximum);

  struct Step {
    UINT code;
    UINT position;
    int expected;
  };
  // The steps build on each other, so their order matters: a line moves by 10 and a page by 50,
  // from 10 to 60. Page up from 30 would reach -20 and stops at 0.
  const Step steps[] = {
      {SB_LINEUP, 0, 0},  // never below 0
      {SB_LINEDOWN, 0, 10},
      {SB_PAGEDOWN, 0, 60},
      {SB_THUMBTRACK, 5, 60},  // dragging the thumb leaves the grid alone
      {SB_THUMBPOSITION, 30, 30},
      {SB_PAGEUP, 0, 0},
      {SB_THUMBPOSITION, static_cast<UINT>(maximum - 5), maximum - 5},
      {SB_LINEDOWN, 0, maximum},
      {SB_LINEDOWN, 0, maximum},  // the clamp
      {SB_PAGEDOWN, 0, maximum},
  };
  for (const Step& step : steps) {
    Scroll(step.code, step.position);
    EXPECT_EQ(m_grid.GetScrollPosition(), step.expected) << step.code << " " << step.position;
    // The grid's own position and the bar's thumb must agree after every step, including those
    // that were clamped.
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), step.expected);
  }
  // Cell rectangles move with the scrolling: at a maximum of 114 the first cell's top is -111.
  EXPECT_EQ(m_grid.GetCellRect(0).top, 3 - maximum);

  // A new image list starts from the top again.
  m_grid.SetImageList(&m_images);
  // The grid stood at the maximum, and handing it the same list again is enough to reset it.
  EXPECT_EQ(m_grid.GetScrollPosition(), 0);
}

TEST_F(ImageGrid, TheSelectedImageIsFramedInRed) {
  MakeGrid(4, 100, 100);
  m_driver.Click(m_grid, CPoint(50, 10));
  ASSERT_EQ(m_grid.GetSelection(), 1);
  const CRect selected = m_grid.GetCellRect(1);
  const CRect other = m_grid.GetCellRect(2);
  // The frame lies outside the cell: x = 40 is just left of it, and (73, 35) in the next check is
  // just past its exclusive right and bottom edges, so no image pixel is covered.
  EXPECT_EQ(m_driver.Pixel(m_grid, selected.left - 1, selected.top + 5), RGB(255, 0, 0));
  EXPECT_EQ(m_driver.Pixel(m_grid, selected.right, selected.bottom), RGB(255, 0, 0));
  EXPECT_EQ(m_driver.Pixel(m_grid, other.left - 1, other.top + 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(m_driver.Pixel(m_grid, other.left + 5, other.top + 5), strips::ImageColour(2));
  EXPECT_EQ(m_driver.Pixel(m_grid, 0, 50), RGB(0, 0, 0)) << "the black edge";
}

// The popup is created hidden with its images set, and each test shows it itself. TrackPoint takes
// screen points, while the driver's mouse and pixel calls take the popup's client points.
class ImagePopup : public ::testing::Test {
 protected:
  static constexpr int kCellHeight = 23;
  static constexpr int kCellWidth = 22;

  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(m_popup.Create(&m_owner));
    strips::FillImageList(m_images, 4, 16, 15);
    m_popup.SetImageList(&m_images);
  }
  // Show takes the cell height before the width; swapping the two would still compile.
  void Show() { m_popup.Show(kLeft, kTop, kCellHeight, kCellWidth); }
  // A screen point at y pixels below the popup's top, in its middle.
  static POINT At(int y) { return POINT{kLeft + 10, kTop + y}; }

  static constexpr int kLeft = 50;
  // Below the owner, which ends at y = 100, so the two windows do not overlap.
  static constexpr int kTop = 200;
  UiTestDriver m_driver;
  CWnd m_owner;
  CImagePopupWnd m_popup;
  CImageList m_images;
};

TEST_F(ImagePopup, ItShowsOneCellPerImageWithNothingSelected) {
  EXPECT_EQ(GetWindow(m_popup, GW_OWNER), m_owner.m_hWnd);
  EXPECT_FALSE(m_popup.IsWindowVisible());
  Show();
  ASSERT_TRUE(m_popup.IsWindowVisible());
  CRect rect;
  m_popup.GetWindowRect(&rect);
  // One border pixel on each side: 22 + 2 = 24 wide and 4 * 23 + 2 = 94 tall.
  EXPECT_EQ(rect, CRect(kLeft, kTop, kLeft + kCellWidth + 2, kTop + 4 * kCellHeight + 2));
  EXPECT_EQ(m_popup.GetSelection(), -1) << "a button released at once takes no choice";

  // y = 52 lies in cell 2, which covers 47 to 69.
  m_popup.TrackPoint(At(1 + 2 * kCellHeight + 5));
  EXPECT_EQ(m_popup.GetSelection(), 2);
  m_popup.Hide();
  Show();
  EXPECT_EQ(m_popup.GetSelection(), -1) << "every showing starts without a choice";
}

TEST_F(ImagePopup, TrackingSelectsTheCellUnderThePoint) {
  Show();
  struct Case {
    POINT point;
    int selection;
  };
  // The border pixel comes off before dividing: y = 46 gives 45 / 23 = 1, where 46 / 23 would give
  // 2. The first point below the images is y = 93.
  const Case cases[] = {
      {At(0), 0},  // the top border line belongs to the first cell
      {At(1 + kCellHeight - 1), 0},
      {At(1 + kCellHeight), 1},
      {At(1 + 4 * kCellHeight - 1), 3},
      {At(1 + 4 * kCellHeight), -1},  // the bottom border line is below every image
      {POINT{kLeft - 1, kTop + 5}, -1},
      {At(-1), -1},
      {At(2 * kCellHeight), 1},
      {POINT{kLeft + 300, kTop + 5}, -1},
  };
  // One popup takes all the points in turn. The fifth and the last follow a selected cell, so
  // their -1 shows that leaving the cells clears the choice.
  for (const Case& c : cases) {
    m_popup.TrackPoint(c.point);
    EXPECT_EQ(m_popup.GetSelection(), c.selection) << c.point.x << "," << c.point.y;
  }
  // The popup's own mouse moves select too, and a release hides it.
  m_driver.MouseMove(m_popup, CPoint(5, 1 + kCellHeight + 3));
  EXPECT_EQ(m_popup.GetSelection(), 1);
  m_driver.MouseLeave(m_popup);
  m_driver.MouseUp(m_popup, CPoint(5, 5));
  EXPECT_FALSE(m_popup.IsWindowVisible());
}

TEST_F(ImagePopup, TheSelectedCellIsRaisedAndTheImagesCentred) {
  Show();
  m_popup.TrackPoint(At(1 + kCellHeight + 4));
  ASSERT_EQ(m_popup.GetSelection(), 1);
  // In client coordinates cell 1 covers y = 24 to 46, which places its light corner at (1, 24) and
  // its dark one at (22, 46).
  const int top = 1 + kCellHeight;
  EXPECT_EQ(m_driver.Pixel(m_popup, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(m_driver.Pixel(m_popup, kCellWidth + 1, 40), RGB(0, 0, 0));
  EXPECT_EQ(m_driver.Pixel(m_popup, 1, top), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(m_driver.Pixel(m_popup, kCellWidth, top + kCellHeight - 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(m_driver.Pixel(m_popup, 1, 1), GetSysColor(COLOR_BTNFACE)) << "cell 0 is flat";
  // Image 2, 16 by 15, centred in a 22 by 23 cell.
  const int imageLeft = 1 + (kCellWidth - 16) / 2;
  // Integer halves: the image starts at x = 1 + 3 = 4 and y = 1 + 46 + 4 = 51.
  const int imageTop = 1 + 2 * kCellHeight + (kCellHeight - 15) / 2;
  EXPECT_EQ(m_driver.Pixel(m_popup, imageLeft + 8, imageTop + 7), strips::ImageColour(2));
  // One pixel left of the image is still the plain face colour, which together with the pixel
  // above ties down its horizontal place.
  EXPECT_EQ(m_driver.Pixel(m_popup, imageLeft - 1, imageTop + 7), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
