// Static controls: texts and their alignment, rectangles, pictures, metafiles, clicks and owner drawing.
#include "platform/ui/controls/CStatic.h"

#include "platform/gdi/EmfRecorder.h"
#include "platform/ui/Cursors.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

// Creates static controls of various styles under the fixture's parent and judges them by the
// pixels they paint, the notification codes the parent collects and the handles they give back.
// Texts and shapes come from the fixture's Make, while pictures go through a CStatic, whose
// setters return the handle shown before. A bitmap or metafile stays the test's own, so the
// control showing it is destroyed first and the handle deleted after. FirstInk finds where a text
// begins by scanning columns from the left.
class Statics : public ControlsTest {
 protected:
  // The leftmost column holding a pixel that is not the background.
  int FirstInk(HWND window, int width, int height) {
    // The bottom right pixel serves as the background sample, so the text must not reach that
    // corner. A control of one single colour gives -1.
    const COLORREF background = driver.Pixel(window, width - 1, height - 1);
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        if (driver.Pixel(window, x, y) != background) return x;
      }
    }
    return -1;
  }
};

TEST_F(Statics, TextFollowsItsAlignment) {
  HWND left = Make("Static", "Hi", SS_LEFT, RECT{0, 0, 120, 20}, 1);
  HWND center = Make("Static", "Hi", SS_CENTER, RECT{0, 20, 120, 40}, 2);
  HWND right = Make("Static", "Hi", SS_RIGHT, RECT{0, 40, 120, 60}, 3);
  const int l = FirstInk(left, 120, 20);
  const int c = FirstInk(center, 120, 20);
  const int r = FirstInk(right, 120, 20);
  // Checked first, since the -1 of a blank control would pass the upper bound below.
  ASSERT_GE(l, 0);
  EXPECT_LT(l, 4);
  // The control is 120 wide with its middle at 60, so a short centred text starts a little left of
  // 60.
  EXPECT_GT(c, 40);
  EXPECT_LT(c, 60);
  EXPECT_GT(r, 100);
  SetWindowText(left, "");
  EXPECT_EQ(FirstInk(left, 120, 20), -1);  // repainted blank
}

TEST_F(Statics, RectanglesAndFramesPaintInSystemColours) {
  HWND black = Make("Static", "", SS_BLACKRECT, RECT{0, 0, 10, 10}, 1);
  HWND frame = Make("Static", "", SS_GRAYFRAME, RECT{20, 0, 30, 10}, 2);
  EXPECT_EQ(driver.Pixel(black, 5, 5), GetSysColor(COLOR_WINDOWFRAME));
  // Column 0 lies on the border and (5, 5) inside it, which shows that a frame is not filled.
  EXPECT_EQ(driver.Pixel(frame, 0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(driver.Pixel(frame, 5, 5), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Statics, ClicksReachTheParentOnlyWithNotify) {
  HWND quiet = Make("Static", "q", SS_LEFT, RECT{0, 0, 50, 20}, 1);
  HWND loud = Make("Static", "l", SS_LEFT | SS_NOTIFY, RECT{0, 30, 50, 50}, 2);
  driver.Click(quiet, POINT{3, 3});
  driver.Click(loud, POINT{3, 3});
  driver.DoubleClick(loud, POINT{3, 3});
  EXPECT_TRUE(parent.Codes(1).empty());
  // The single click gives the first code; the double click gives a click for its first press and
  // STN_DBLCLK for its second.
  EXPECT_EQ(parent.Codes(2), (std::vector<UINT>{STN_CLICKED, STN_CLICKED, STN_DBLCLK}));
}

TEST_F(Statics, BitmapsShowOnlyInBitmapStatics) {
  CStatic picture;
  ASSERT_TRUE(picture.Create("", WS_VISIBLE | SS_BITMAP, CRect(0, 0, 20, 20), &parent, 5));
  // Bitmap pixels hold red in the high colour byte, 0x00RRGGBB, whereas a COLORREF holds it in the
  // lowest, so this is the same red as RGB(255, 0, 0).
  const DWORD red[4] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, red);
  EXPECT_EQ(picture.SetBitmap(bitmap), nullptr);
  EXPECT_EQ(picture.GetBitmap(), bitmap);
  EXPECT_EQ(driver.Pixel(picture, 1, 1), RGB(255, 0, 0));
  // The 2 by 2 bitmap is not stretched over the 20 by 20 control, so this point still shows the
  // background.
  EXPECT_EQ(driver.Pixel(picture, 5, 5), GetSysColor(COLOR_BTNFACE));

  CStatic text;
  ASSERT_TRUE(text.Create("t", WS_VISIBLE | SS_LEFT, CRect(0, 30, 20, 50), &parent, 6));
  EXPECT_EQ(text.SetBitmap(bitmap), nullptr);
  EXPECT_EQ(text.GetBitmap(), nullptr);  // refused
  picture.DestroyWindow();
  DeleteObject(bitmap);
}

// Stands in for the program's cursor resources and knows the single id 5. Pixels are 0xAARRGGBB
// row by row, so the last of the four, with alpha 0, is the one at (1, 1).
bool TwoByTwoIcon(UINT id, CursorImage* image) {
  if (id != 5) return false;
  image->width = image->height = 2;
  // Opaque blue except one transparent pixel.
  image->pixels = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0x000000FFu};
  return true;
}

TEST_F(Statics, IconsDrawTheirOpaquePixels) {
  SetCursorResourceLoader(&TwoByTwoIcon);
  // The instance only has to be non-null, because a null one asks for the predefined system
  // cursors.
  HICON icon = LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(5));
  ASSERT_NE(icon, nullptr);
  CStatic picture;
  ASSERT_TRUE(picture.Create("", WS_VISIBLE | SS_ICON, CRect(0, 0, 10, 10), &parent, 4));
  EXPECT_EQ(picture.SetIcon(icon), nullptr);
  EXPECT_EQ(picture.GetIcon(), icon);
  EXPECT_EQ(driver.Pixel(picture, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(driver.Pixel(picture, 1, 1), GetSysColor(COLOR_BTNFACE));
  picture.DestroyWindow();
  // The loader is set for the whole process, so it is taken out again before other tests run.
  SetCursorResourceLoader(nullptr);
}

TEST_F(Statics, EnhancedMetafilesPlayIntoTheControl) {
  // Without a file name the metafile is kept in memory, and without a rectangle its bounds come
  // from what is drawn.
  HDC recorder = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(recorder, nullptr);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 40, 40};
  FillRect(recorder, &all, green);
  DeleteObject(green);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  ASSERT_NE(picture, nullptr);

  CStatic image;
  // The control is 40 by 40, the size of the recorded rectangle.
  ASSERT_TRUE(image.Create("", WS_VISIBLE | SS_ENHMETAFILE, CRect(10, 10, 50, 50), &parent, 7));
  EXPECT_EQ(image.SetEnhMetaFile(picture), nullptr);
  EXPECT_EQ(image.GetEnhMetaFile(), picture);
  EXPECT_EQ(driver.Pixel(image, 20, 20), RGB(0, 255, 0));
  image.DestroyWindow();
  DeleteEnhMetaFile(picture);
}

TEST_F(Statics, OwnerDrawnStatic) {
  parent.drawItem = [](DRAWITEMSTRUCT& item) {
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
  };
  HWND owner = Make("Static", "", SS_OWNERDRAW, RECT{0, 0, 16, 16}, 9);
  EXPECT_EQ(driver.Pixel(owner, 8, 8), RGB(10, 20, 30));
  // An ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_EQ(parent.draws.back().CtlType, ODT_STATIC);
  EXPECT_EQ(parent.draws.back().CtlID, 9u);
}

}  // namespace
