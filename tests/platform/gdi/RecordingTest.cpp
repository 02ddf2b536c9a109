// The recording backend's call log.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"

namespace {

class RecordingDC {
 public:
  RecordingDC() { dc.Attach(CreateRecordingDC(640, 480, 96)); }
  std::vector<std::string> Calls() const { return GetRecordedCalls(dc.m_hDC); }
  CDC dc;
};

}  // namespace

TEST(Recording, DrawingCallsCarryTheSelectedObjects) {
  RecordingDC rec;
  CPen pen(PS_DOT, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  rec.dc.SelectObject(&pen);
  rec.dc.SelectObject(&brush);
  // Selecting the pen and brush is logged too, so those entries are dropped here and the expected
  // list starts at Rectangle.
  ClearRecordedCalls(rec.dc.m_hDC);
  rec.dc.Rectangle(0, 0, 10, 20);
  rec.dc.SetROP2(R2_XORPEN);
  rec.dc.MoveTo(1, 2);
  rec.dc.LineTo(3, 4);
  rec.dc.SelectStockObject(NULL_BRUSH);
  const POINT tri[] = {{0, 0}, {5, 0}, {0, 5}};
  rec.dc.Polygon(tri, 3);
  // Each drawing entry carries the state in force when it was made: Rectangle precedes SetROP2 and
  // has no rop2 suffix, while LineTo and Polygon follow it and do. LineTo names only the pen,
  // since it fills nothing.
  EXPECT_EQ(rec.Calls(), (std::vector<std::string>{
                             "Rectangle(0,0,10,20) pen(dot,1,#FF0000) brush(solid,#0000FF)",
                             "SetROP2(R2_XORPEN)",
                             "MoveTo(1,2)",
                             "LineTo(3,4) pen(dot,1,#FF0000) rop2=XORPEN",
                             "SelectObject(brush(null))",
                             "Polygon(0,0 5,0 0,5) pen(dot,1,#FF0000) brush(null) rop2=XORPEN",
                         }));
}

TEST(Recording, BlitsTextAndStateCalls) {
  RecordingDC rec;
  RecordingDC source;
  rec.dc.SaveDC();
  rec.dc.SetBkMode(TRANSPARENT);
  rec.dc.BitBlt(1, 2, 3, 4, &source.dc, 5, 6, SRCAND);
  // SRCAND above is logged by name; this raster operation is expected as its eight hex digits.
  rec.dc.PatBlt(0, 0, 8, 8, 0x00990066);
  rec.dc.TextOut(3, 4, CString("Hi"));
  rec.dc.FillSolidRect(0, 0, 2, 2, RGB(1, 2, 3));
  rec.dc.RestoreDC(-1);
  const auto calls = rec.Calls();
  // Stops the test here on a wrong count, so the indexing below stays in range.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0], "SaveDC()");
  EXPECT_EQ(calls[1], "SetBkMode(TRANSPARENT)");
  EXPECT_EQ(calls[2], "BitBlt(1,2,3,4,src,5,6,SRCAND)");
  EXPECT_EQ(calls[3], "PatBlt(0,0,8,8,0x00990066)");
  // A prefix match: rfind from position 0 returns 0 only if the entry starts with this text, and
  // whatever follows the colour is left unchecked.
  EXPECT_EQ(calls[4].rfind("ExtTextOut(3,4,0,null,\"Hi\") font(System,16,400) #000000", 0), 0u) << calls[4];
  EXPECT_EQ(calls[5], "FillSolidRect(0,0,2,2,#010203)");
  EXPECT_EQ(calls[6], "RestoreDC(-1)");
  // The calls change real state as well as the log: RestoreDC(-1) has undone the TRANSPARENT set
  // after SaveDC.
  EXPECT_EQ(rec.dc.GetBkMode(), OPAQUE);
}

TEST(Recording, ReportsItsSizeAndResolution) {
  HDC dc = CreateRecordingDC(300, 200, 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 300);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_TRUE(GetRecordedCalls(dc).empty());
  DeleteDC(dc);
  // The handle is already deleted; asking for its log must still give an empty list.
  EXPECT_TRUE(GetRecordedCalls(dc).empty());
}
