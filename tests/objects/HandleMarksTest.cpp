// The handle painters: cells of the page context's strip, masked onto its
// output device and centred on the handle's device point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/mapobject/HandleMarks.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "tests/objects/HandleStripFixture.h"

namespace {

constexpr COLORREF kPaper = RGB(200, 180, 160);

struct Canvas {
  explicit Canvas(HDC hdc) {
    dc.Attach(hdc);
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  }
  ~Canvas() { static_cast<CGdiOutputDevice*>(context.GetOutputDevice())->SetDC(nullptr); }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }
  CDC dc;
  CPageContext context;
};

TEST(HandleMarks, RasterMarkShowsTheStripCellThroughItsMask) {
  TestHandleStrip strip;
  struct Case {
    int x, y, row, state;
    void (*draw)(int, int, CPageContext*);
  };
  const Case cases[] = {
      {20, 30, 48, 5, [](int x, int y, CPageContext* c) { DrawHandleMark48(x, y, c, 5); }},
      {33, 12, 80, 2, [](int x, int y, CPageContext* c) { DrawHandleMark80(x, y, c, 2); }},
      {40, 25, 96, 3, [](int x, int y, CPageContext* c) { DrawHandleMark96(x, y, c, 3); }},
      {9, 40, 128, 1, [](int x, int y, CPageContext* c) { DrawHandleMark128(x, y, c); }},
      {24, 24, 0, 1, [](int x, int y, CPageContext* c) { DrawHandleMark0(x, y, c, 1); }},
      {24, 24, 16, 2, [](int x, int y, CPageContext* c) { DrawHandleMark16(x, y, c, 2); }},
      {24, 24, 32, 4, [](int x, int y, CPageContext* c) { DrawHandleMark32(x, y, c, 4); }},
      {24, 24, 64, 5, [](int x, int y, CPageContext* c) { DrawHandleMark64(x, y, c, 5); }},
      {24, 24, 112, 3, [](int x, int y, CPageContext* c) { DrawHandleMark112(x, y, c, 3); }},
      {24, 24, 144, 2, [](int x, int y, CPageContext* c) { DrawHandleMark144(x, y, c, 2); }},
      {24, 24, 160, 1, [](int x, int y, CPageContext* c) { DrawHandleMark160(x, y, c, 1); }},
      {24, 24, 176, 5, [](int x, int y, CPageContext* c) { DrawHandleMark176(x, y, c, 5); }},
      // The strip's last row.
      {24, 24, 224, 4, [](int x, int y, CPageContext* c) { DrawHandleMark224(x, y, c, 4); }},
      // Half off the device: the part inside is still drawn.
      {1, 2, 48, 4, [](int x, int y, CPageContext* c) { DrawHandleMark48(x, y, c, 4); }},
  };
  for (const Case& test : cases) {
    Canvas canvas(CreateRasterDC(48, 48, kPaper));
    test.draw(test.x, test.y, &canvas.context);
    const int left = test.x - 8;
    const int top = test.y - 8;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        const int u = x - left;
        const int v = y - top;
        const bool inCell = u >= 0 && u < 16 && v >= 0 && v < 16;
        const COLORREF expected = inCell && TestHandleStrip::OnMark(u, v)
                                      ? TestHandleStrip::Pixel(16 * test.state + u, test.row + v)
                                      : kPaper;
        ASSERT_EQ(canvas.dc.GetPixel(x, y), expected) << "row " << test.row << " at " << x << "," << y;
      }
    }
  }
}

TEST(HandleMarks, CellSizeCentresTheCopy) {
  TestHandleStrip strip;
  Canvas canvas(CreateRecordingDC(100, 100));
  SetHandleCellSize(10, 6);
  DrawHandleMark96(50, 40, &canvas.context, 2);
  SetHandleCellSize(16, 16);
  DrawHandleMark128(50, 40, &canvas.context);
  EXPECT_EQ(canvas.TakeCalls(), (std::vector<std::string>{
                                    "BitBlt(45,37,10,6,src,0,96,SRCAND)",
                                    "BitBlt(45,37,10,6,src,32,96,SRCPAINT)",
                                    "BitBlt(42,32,16,16,src,0,128,SRCAND)",
                                    "BitBlt(42,32,16,16,src,16,128,SRCPAINT)",
                                }));
}

// The copies a call list holds, without the questions asked of the device.
std::vector<std::string> CopiesIn(const std::vector<std::string>& calls) {
  std::vector<std::string> copies;
  for (const std::string& call : calls)
    if (call.rfind("BitBlt(", 0) == 0) copies.push_back(call);
  return copies;
}

// A pass of marks takes the device's clip once: it skips and draws the
// cells that asking the device for each would, and asks again when the
// device context or the page context is another than at its start.
TEST(HandleMarks, AClipScopeDrawsWhatTheDeviceClipAllowsAndAsksAgainForAnotherDevice) {
  TestHandleStrip strip;
  Canvas canvas(CreateRecordingDC(100, 100));
  CRgn clip;
  clip.CreateRectRgn(20, 20, 60, 60);
  canvas.dc.SelectClipRgn(&clip);
  // Inside; astride each edge by one pixel; clear of each edge by none.
  const POINT points[] = {{40, 40}, {13, 40}, {67, 40}, {40, 13}, {40, 67},
                          {12, 40}, {68, 40}, {40, 12}, {40, 68}};
  const auto drawAll = [&](CPageContext* context) {
    for (const POINT& p : points) DrawHandleMark224(p.x, p.y, context, 1);
  };
  drawAll(&canvas.context);
  const std::vector<std::string> asked = CopiesIn(canvas.TakeCalls());
  ASSERT_EQ(asked.size(), 10u) << "five masked cells meet the clip";
  {
    HandleClipScope scope(&canvas.context);
    drawAll(&canvas.context);
    EXPECT_EQ(CopiesIn(canvas.TakeCalls()), asked);

    // The device draws into another device context with a clip of its own.
    CDC second;
    second.Attach(CreateRecordingDC(100, 100));
    CRgn farClip;
    farClip.CreateRectRgn(60, 60, 100, 100);
    second.SelectClipRgn(&farClip);
    auto* device = static_cast<CGdiOutputDevice*>(canvas.context.GetOutputDevice());
    device->SetDC(&second);
    DrawHandleMark224(80, 80, &canvas.context, 1);
    DrawHandleMark224(40, 40, &canvas.context, 1);
    EXPECT_EQ(CopiesIn(GetRecordedCalls(second.m_hDC)),
              (std::vector<std::string>{"BitBlt(72,72,16,16,src,0,224,SRCAND)",
                                        "BitBlt(72,72,16,16,src,16,224,SRCPAINT)"}));
    device->SetDC(&canvas.dc);

    // Another page context's device keeps to its own clip.
    Canvas other(CreateRecordingDC(100, 100));
    other.dc.SelectClipRgn(&farClip);
    DrawHandleMark224(80, 80, &other.context, 2);
    DrawHandleMark224(40, 40, &other.context, 2);
    EXPECT_EQ(CopiesIn(other.TakeCalls()).size(), 2u);
    EXPECT_TRUE(CopiesIn(canvas.TakeCalls()).empty());
  }
  // After the scope the device is asked again.
  canvas.dc.SelectClipRgn(nullptr);
  drawAll(&canvas.context);
  EXPECT_EQ(CopiesIn(canvas.TakeCalls()).size(), 18u);
}

TEST(HandleMarks, NothingIsDrawnUntilTheStripCanBeLoaded) {
  Canvas canvas(CreateRecordingDC(100, 100));
  DrawHandleMark48(50, 50, &canvas.context, 1);
  DrawHandleMark48(50, 50, nullptr, 1);
  EXPECT_TRUE(canvas.TakeCalls().empty());
  // A strip that turns up later is loaded then.
  TestHandleStrip strip;
  DrawHandleMark48(50, 50, &canvas.context, 1);
  EXPECT_EQ(canvas.TakeCalls().size(), 2u);
}

TEST(HandleMarks, TheProgramsStripDrawsMarksAndLeavesTheirSurroundings) {
  AfxSetResourceTables(&TessivoResourceTables());
  HBITMAP strip = LoadBitmap(nullptr, IDB_HANDLE_STRIP);
  ASSERT_NE(strip, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(strip, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 96);
  EXPECT_EQ(info.bmHeight, 240);
  DeleteObject(strip);

  Canvas canvas(CreateRasterDC(32, 32, kPaper));
  DrawHandleMark48(16, 16, &canvas.context, 5);
  AfxSetResourceTables(nullptr);
  // The vertex mark covers its centre; the cell's corners keep the paper.
  EXPECT_NE(canvas.dc.GetPixel(16, 16), kPaper);
  EXPECT_EQ(canvas.dc.GetPixel(8, 8), kPaper);
  EXPECT_EQ(canvas.dc.GetPixel(23, 23), kPaper);
}

}  // namespace
