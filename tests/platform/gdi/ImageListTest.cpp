// Image lists cut from strips and drawn with their masks.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"

TEST(ImageList, StripIsCutAndDrawnTransparently) {
  // A strip of two 2 x 1 images: [magenta, red] [blue, magenta].
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(4, 1, 1, 32, nullptr));
  {
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&strip);
    memory.SetPixel(0, 0, RGB(255, 0, 255));
    memory.SetPixel(1, 0, RGB(255, 0, 0));
    memory.SetPixel(2, 0, RGB(0, 0, 255));
    memory.SetPixel(3, 0, RGB(255, 0, 255));
    // A bitmap can sit in only one memory DC at a time, so the strip is released here before the
    // image list uses it.
    memory.SelectObject(old);
  }
  CImageList images;
  ASSERT_TRUE(images.Create(2, 1, ILC_COLOR24 | ILC_MASK, 2, 2));
  // The return value is the index of the first image added: a 4 pixel strip cut into 2 pixel
  // images gives images 0 and 1.
  EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);

  RasterCanvas canvas(2, 1, RGB(0, 255, 0));
  // Image 1 is [blue, magenta], so its masked second pixel leaves the green canvas showing.
  ASSERT_TRUE(images.Draw(&canvas.dc, 1, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(0, 255, 0));

  // With a background colour set, ILD_NORMAL paints masked pixels in it.
  images.SetBkColor(RGB(9, 9, 9));
  ASSERT_TRUE(images.Draw(&canvas.dc, 0, CPoint(0, 0), ILD_NORMAL));
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(255, 0, 0));

  EXPECT_FALSE(images.Draw(&canvas.dc, 2, CPoint(0, 0), ILD_NORMAL));
  CBitmap narrow;
  narrow.CreateBitmap(1, 1, 1, 32, nullptr);
  EXPECT_EQ(images.Add(&narrow, RGB(0, 0, 0)), -1);
}
