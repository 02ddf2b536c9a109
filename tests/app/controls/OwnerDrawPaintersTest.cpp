// The owner-draw painters: labels, pen widths, shaft setbacks, the line-end
// figures against the table, fill entries and brushes, colour swatches and
// frames, drawing confined to the item, and the contact sheet of them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/OwnerDrawPainters.h"
#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TreePaths.h"

namespace {

constexpr COLORREF kOwnerDrawPaintersWhite = RGB(255, 255, 255);
constexpr COLORREF kOwnerDrawPaintersBlack = RGB(0, 0, 0);

// Two 8x8 patterns: a checkerboard and horizontal stripes (set bits are
// background).
const BYTE kPatterns[32] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0,
                            0xFF, 0, 0x00, 0, 0xFF, 0, 0x00, 0, 0xFF, 0, 0x00, 0, 0xFF, 0, 0x00, 0};

// Each test gets the resource tables before it runs and has them cleared after. The plain TEST
// cases in this file (the line-end table and the brush factory) therefore run without them.
class Painters : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

// A white raster surface with a drawing device over it.
class OwnerDrawPaintersSurface {
 public:
  // Joins the two members: a raster DC cleared to white is attached to m_dc, then the output
  // device is pointed at that DC. Painters that take a device and those that take a DC thus draw
  // on the same pixels, which At() reads back.
  OwnerDrawPaintersSurface(int width, int height) : m_device() {
    m_dc.Attach(CreateRasterDC(width, height, kOwnerDrawPaintersWhite));
    m_device.SetDC(&m_dc);
  }
  ~OwnerDrawPaintersSurface() { m_dc.DeleteDC(); }
  CGdiOutputDevice* Device() { return &m_device; }
  CDC& DC() { return m_dc; }
  COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
  // Dark means that the three channels add up to less than 384, an average below 128. Black and a
  // saturated primary count as dark (RGB(0, 0, 255) adds up to 255), while RGB(128, 128, 128)
  // reaches 384 and does not.
  bool Dark(int x, int y) const {
    const COLORREF c = At(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  }
  // The rows of column x in [from, to) that are dark.
  int DarkRows(int x, int from, int to) const {
    int rows = 0;
    for (int y = from; y < to; ++y) rows += Dark(x, y) ? 1 : 0;
    return rows;
  }

 private:
  // Declared before m_device, so it is destroyed after the device that was given its address. Keep
  // this order.
  CDC m_dc;
  CGdiOutputDevice m_device;
};

// A recording device: every call the painters make, one line each.
class Recorder {
 public:
  // The resolution is a parameter because label columns scale with it; at the default of 96 the
  // expected coordinates are plain screen pixels.
  explicit Recorder(int dpi = 96) {
    m_dc.Attach(CreateRecordingDC(400, 100, dpi));
    m_device.SetDC(&m_dc);
  }
  ~Recorder() { m_dc.DeleteDC(); }
  CGdiOutputDevice* Device() { return &m_device; }
  std::vector<std::string> Calls() const { return GetRecordedCalls(m_dc.m_hDC); }
  // The calls that start with prefix.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : Calls()) {
      // rfind with position 0 can match only at the start, which makes it a prefix test. The call
      // is cut after its first closing parenthesis, so whatever the recorder writes behind the
      // arguments does not take part in comparisons. A label containing a parenthesis would be cut
      // there too.
      if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(0, call.find(')') + 1));
    }
    return found;
  }

 private:
  CDC m_dc;
  CGdiOutputDevice m_device;
};

}  // namespace

// The label is four times the step, except that step 0 reads 1. The expected widths agree with
// label * 96 / 318 truncated: 40 gives 12 and 12 gives 3. A label of 1 would come to 0, yet a line
// one pixel wide is still expected.
TEST_F(Painters, WidthStepsAreLabelledWithTheirValueAndDrawnAtScreenWidth) {
  struct Case {
    int step;
    const char* label;
    int width;
  };
  // The line runs along row 10 of a 20-px item; the frame's rows 2 and 17
  // lie outside the counted rows.
  for (const Case c : {Case{0, "\"1:\"", 1}, Case{10, "\"40:\"", 12}, Case{3, "\"12:\"", 3}}) {
    OwnerDrawPaintersSurface surface(140, 20);
    DrawLineWidthItem(surface.Device(), RECT{0, 0, 140, 20}, c.step);
    // Column 80 lies well inside the picture area, and rows 3 to 16 leave room for the widest
    // case: 12 rows around row 10.
    EXPECT_EQ(surface.DarkRows(80, 3, 17), c.width) << c.step;
    Recorder recorder;
    DrawLineWidthItem(recorder.Device(), RECT{0, 0, 140, 20}, c.step);
    const auto texts = recorder.Starting("DrawText(");
    // A fatal check, because texts[0] below would be an invalid access on an empty vector.
    ASSERT_EQ(texts.size(), 1u) << c.step;
    // "DrawText(" is nine characters long, so finding the quoted label at index 9 means that it is
    // the first argument. Both quotes are part of the label, so the whole text must match, not
    // just its beginning.
    EXPECT_EQ(texts[0].find(c.label), 9u) << texts[0];
  }
  // A negative step must leave no trace at all, not even a label or a frame.
  Recorder recorder;
  DrawLineWidthItem(recorder.Device(), RECT{0, 0, 140, 20}, -1);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(Painters, LineStyleZeroDrawsOnlyTheFrameAndItsLabel) {
  OwnerDrawPaintersSurface none(140, 20);
  DrawLineStyleItem(none.Device(), RECT{0, 0, 140, 20}, 0);
  OwnerDrawPaintersSurface solid(140, 20);
  DrawLineStyleItem(solid.Device(), RECT{0, 0, 140, 20}, 1);
  OwnerDrawPaintersSurface dashed(140, 20);
  DrawLineStyleItem(dashed.Device(), RECT{0, 0, 140, 20}, 2);
  int noneDark = 0, solidDark = 0, dashedDark = 0;
  // Columns 26 to 133 are 108 pixels that stay clear of the frame's vertical sides. A solid line
  // darkens all 108. The dashed one is only held between 20 and 108, which demands both dashes and
  // gaps without fixing their lengths.
  for (int x = 26; x < 134; ++x) {
    noneDark += none.Dark(x, 10) ? 1 : 0;
    solidDark += solid.Dark(x, 10) ? 1 : 0;
    dashedDark += dashed.Dark(x, 10) ? 1 : 0;
  }
  EXPECT_EQ(noneDark, 0);
  EXPECT_EQ(solidDark, 108);
  EXPECT_GT(dashedDark, 20);
  EXPECT_LT(dashedDark, 108);
  // The frame around the picture area, 2 px in: the area starts after the
  // 20-px label column.
  EXPECT_TRUE(none.Dark(22, 10));
  EXPECT_TRUE(none.Dark(80, 2));
  Recorder recorder;
  DrawLineStyleItem(recorder.Device(), RECT{0, 0, 140, 20}, 0);
  EXPECT_EQ(recorder.Starting("DrawText(\"0:\""), std::vector<std::string>{"DrawText(\"0:\",0,0,20,20,0x25)"});
}

// Label columns are 20 px at 96 dpi for line items and 18 px for fill items, and grow in
// proportion: 20 * 120 / 96 = 25 and 18 * 144 / 96 = 27. Only the width scales; the height stays
// that of the item.
TEST_F(Painters, LabelColumnScalesWithTheResolution) {
  struct Case {
    int dpi;
    std::function<void(CGdiOutputDevice*)> draw;
    std::string label;
  };
  // The lambdas in the table below capture this by reference, so it has to be declared ahead of
  // them and live as long as they do.
  const RECT item{0, 0, 140, 20};
  const Case cases[] = {
      {96, [&](CGdiOutputDevice* d) { DrawLineStyleItem(d, item, 3); }, "DrawText(\"3:\",0,0,20,20,0x25)"},
      {120, [&](CGdiOutputDevice* d) { DrawLineStyleItem(d, item, 3); }, "DrawText(\"3:\",0,0,25,20,0x25)"},
      {120, [&](CGdiOutputDevice* d) { DrawLineEndItem(d, item, 4); }, "DrawText(\"4:\",0,0,25,20,0x25)"},
      {96, [&](CGdiOutputDevice* d) { DrawFillPatternItem(d, item, 2, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, kPatterns, 2); },
       "DrawText(\"2:\",0,0,18,20,0x24)"},
      {144, [&](CGdiOutputDevice* d) { DrawFillPatternItem(d, item, 2, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, kPatterns, 2); },
       "DrawText(\"2:\",0,0,27,20,0x24)"},
  };
  for (const Case& c : cases) {
    Recorder recorder(c.dpi);
    c.draw(recorder.Device());
    // Comparing with a one-element vector also checks that the item writes exactly one text.
    EXPECT_EQ(recorder.Starting("DrawText("), std::vector<std::string>{c.label}) << c.dpi;
  }
}

TEST_F(Painters, ShaftsStopShortOfFilledEndsAndRunIntoOpenOnes) {
  // Item 120 x 20: picture area from 20, line from 24 to 116 on row 10.
  struct Case {
    int style;
    bool end;
    const char* shaft;
  };
  // Setbacks are table units turned into pixels by * 96 / 318, truncated: 20 units give 6, so the
  // end moves from 116 to 110, and 30 units give 9, so the begin moves from 24 to 33. A begin
  // figure shortens the left end of the shaft, an end figure the right one.
  const Case cases[] = {
      {1, true, "MoveTo(24,10) LineTo(116,10)"},   // open: into the tip
      {2, true, "MoveTo(24,10) LineTo(110,10)"},   // filled: 20 units = 6 px short
      {2, false, "MoveTo(30,10) LineTo(116,10)"},  // the same at the begin
      {12, false, "MoveTo(33,10) LineTo(116,10)"}, // a dot: 30 units = 9 px short
      {0, true, "MoveTo(24,10) LineTo(116,10)"},   // no figure, no setback
      {43, true, "MoveTo(24,10) LineTo(116,10)"},  // filled but listed as running in
  };
  for (const Case& c : cases) {
    Recorder recorder;
    if (c.end) {
      DrawLineEndItem(recorder.Device(), RECT{0, 0, 120, 20}, c.style);
    } else {
      DrawLineBeginItem(recorder.Device(), RECT{0, 0, 120, 20}, c.style);
    }
    const auto calls = recorder.Calls();
    ASSERT_GE(calls.size(), 2u);
    std::string first;
    // The shaft is taken to be the first MoveTo together with the call right after it, so a
    // painter that moved the pen for anything else beforehand would break this test. If there is
    // no MoveTo, the string stays empty and the comparison fails. The size check above keeps the
    // pair in range.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
      if (calls[i].rfind("MoveTo(", 0) == 0) {
        first = calls[i] + " " + calls[i + 1].substr(0, calls[i + 1].find(')') + 1);
        break;
      }
    }
    EXPECT_EQ(first, c.shaft) << c.style << (c.end ? " end" : " begin");
  }
}

namespace {

// The line-end table as it is published: style, kind, setback, then the
// points "x,y".
const char* const kPublishedLineEnds[] = {
    "0 0 0",
    "1 3 0 0,0 20,20 20,-20",
    "2 1 20 0,0 20,20 20,-20",
    "3 3 0 0,0 40,20 40,-20",
    "4 1 40 0,0 40,20 40,-20",
    "5 1 35 0,0 40,20 35,0 40,-20",
    "6 1 45 0,0 40,20 45,0 40,-20",
    "7 2 0 0,0 20,7 40,20 20,7 0,0 20,-7 40,-20 20,-7",
    "8 1 35 0,0 13,5 26,10 40,20 35,10 35,0 35,-10 40,-20 26,-10 13,-5",
    "9 3 15 15,0 0,15 30,-15",
    "10 3 3 3,0 3,16 3,-16",
    "11 3 16 16,0 0,-16 32,16",
    "12 4 30 15,15",
    "13 5 30 15,15",
    "14 1 30 0,0 0,-15 30,-15 30,0 30,15 0,15",
    "15 2 30 0,0 0,-15 30,-15 30,0 30,15 0,15",
    "16 3 0 0,0 50,-20 50,20",
    "17 1 50 0,0 50,-20 50,20",
    "18 2 50 0,0 50,-20 50,20",
    "19 2 20 0,0 20,20 20,-20",
    "20 2 40 0,0 40,20 40,-20",
    "21 2 35 0,0 40,20 35,0 40,-20",
    "22 2 45 0,0 40,20 45,0 40,-20",
    "23 2 35 0,0 13,5 26,10 40,20 35,10 35,0 35,-10 40,-20 26,-10 13,-5",
    "24 1 22 0,0 12,12 24,0 12,-12",
    "25 2 22 0,0 12,12 22,0 12,-9",
    "26 1 60 0,0 30,15 60,0 30,-15",
    "27 2 60 0,0 30,15 60,0 30,-15",
    "28 3 3 3,0 3,18 3,-18 40,18 40,-18",
    "29 2 40 3,0 3,18 3,0 3,-18 3,0 40,18 40,0 40,-18 3,0",
    "30 2 17 0,0 15,0 15,10 0,10 15,10 15,0 15,-10 0,-10 15,-10 15,0",
    "31 3 20 20,0 40,15 0,-15 0,0",
    "32 3 20 20,0 40,-15 0,15 0,0",
    "33 3 20 20,0 20,15 20,-15 0,0",
    "34 2 30 0,0 20,0 20,15 20,0 30,0 30,15 30,0 30,-15 30,0 20,0 20,-15 20,0",
    "35 2 40 0,0 20,0 20,15 20,0 30,0 30,15 30,0 40,0 40,15 40,0 40,-15 40,0 30,0 30,-15 30,0 20,0 20,-15 20,0",
    "36 3 30 30,0 0,15 0,-15 0,0",
    "37 3 30 30,0 0,15 0,-15 0,0 30,15 30,-15",
    "38 1 60 0,0 30,15 30,0 60,15 60,0 60,-15 30,0 30,-15",
    "39 2 60 0,0 30,15 30,0 60,15 60,0 60,-15 30,0 30,-15",
    "40 2 30 0,0 30,15 0,0 30,-15 0,0 30,0 60,15 30,0 60,-15 30,0",
    "41 2 40 0,0 30,15 0,0 30,-15 0,0 40,0 40,15 40,0 40,-15 40,0 30,0",
    "42 2 70 0,0 30,15 0,0 30,-15 0,0 30,0 60,15 30,0 60,-15 30,0 70,0 70,15 70,0 70,-15 70,0 30,0",
    "43 1 0 0,0 15,-15 30,0",
    "44 1 0 0,0 15,15 30,0",
    "45 2 30 0,0 15,-15 30,0",
    "46 2 30 0,0 15,15 30,0",
    "47 5 60 15,45 0,0 30,0 0,-15 30,0 0,15 30,0",
    "48 4 60 15,45 0,0 30,0 0,-15 30,0 0,15 30,0",
    "49 5 65 15,50 0,0 15,0 15,-10 15,0 15,10 15,0 35,0",
    "50 4 65 15,50 0,0 15,0 15,-10 15,0 15,10 15,0 35,0",
    "51 5 60 15,15 30,0 60,15 60,-15",
    "52 4 60 15,15 30,0 60,15 60,-15",
    "53 5 45 15,15 30,0 45,0 45,-10 45,0 45,10 45,0",
    "54 4 45 15,15 30,0 45,0 45,-10 45,0 45,10 45,0",
    "55 5 60 15,15 30,0 45,0 45,-10 45,0 45,10 45,0 60,0 60,-10 60,0 60,10 60,0",
    "56 4 60 15,15 30,0 45,0 45,-10 45,0 45,10 45,0 60,0 60,-10 60,0 60,10 60,0",
    "57 5 75 15,15 30,0 45,0 45,-10 45,0 45,10 45,0 60,0 60,-10 60,0 60,10 60,0 75,0 75,-10 75,0 75,10 75,0",
    "58 4 75 15,15 30,0 45,0 45,-10 45,0 45,10 45,0 60,0 60,-10 60,0 60,10 60,0 75,0 75,-10 75,0 75,10 75,0",
    "59 5 60 15,15 30,0 30,15 60,0 30,-15",
    "60 4 60 15,15 30,0 30,15 60,0 30,-15",
};

}  // namespace

TEST(LineEndTable, FiguresFollowThePublishedTableAtScreenScale) {
  // Fatal on purpose: the loop below indexes the published rows by style, so both tables must have
  // the same length before it starts.
  ASSERT_EQ(std::size(kPublishedLineEnds), static_cast<size_t>(kLineEndStyleCount));
  for (int style = 0; style < kLineEndStyleCount; ++style) {
    std::istringstream row(kPublishedLineEnds[style]);
    int number = 0, kind = 0, setback = 0;
    // The three leading numbers are read as integers. What remains splits at blanks, and since a
    // point has no blank inside, each token is one "x,y". The row for style 0 has none, which
    // leaves the table empty.
    row >> number >> kind >> setback;
    ASSERT_EQ(number, style);
    std::vector<POINT> table;
    std::string point;
    while (row >> point) {
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(point.c_str(), "%d,%d", &x, &y), 2) << point;
      table.push_back(POINT{x, y});
    }
    const LineEndStyle* published = GetLineEndStyle(style);
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->kind, kind) << style;
    EXPECT_EQ(published->setback, setback) << style;
    // A fractional tip: the products truncate on their own, the sums after
    // adding to the tip.
    for (int end : {0, 1}) {
      // Room for 20 points; the longest published row, style 35, has 18. A longer figure needs
      // bigger buffers here and in every caller that sizes its own.
      POINT points[20] = {};
      const int count = ArrowHeadPoints(100.75, 50.5, style, end, points);
      // Fatal because count is used to index the table below. Kind 0 is the style without a figure
      // and yields no points.
      ASSERT_EQ(count, kind == 0 ? 0 : static_cast<int>(table.size())) << style;
      // End 0 is the begin of a line, whose figure extends to the right of the tip; end 1 turns it
      // by half a circle, so both x and y change sign.
      const int d = end == 0 ? 1 : -1;
      for (int i = 0; i < count; ++i) {
        // The product is an integer division, then the sum is cut to a whole pixel. For style 1's
        // point 20,20 the offset is 1920 / 318 = 6, so x becomes 106.75, cut to 106, at the begin
        // and 94.75, cut to 94, at the end. Rounding once at the very end could give other pixels.
        const POINT expected{static_cast<LONG>(100.75 + d * (table[i].x * 96 / 318)),
                             static_cast<LONG>(50.5 + d * (table[i].y * 96 / 318))};
        EXPECT_EQ(points[i].x, expected.x) << style << " end " << end << " point " << i;
        EXPECT_EQ(points[i].y, expected.y) << style << " end " << end << " point " << i;
      }
    }
    // The flag follows neither the kind nor the setback column, hence the explicit list. Style 0
    // has a setback of 0 and still reports 1, which is harmless as it shortens the shaft by
    // nothing; style 9 is of the same kind as style 1 but reports 1.
    const bool runsIn = style == 1 || style == 3 || style == 7 || style == 16 || style == 43 || style == 44;
    EXPECT_EQ(ArrowHasSetback(style), runsIn ? 0 : 1) << style;
  }
  // The valid styles are 0 to 60. One below and one above must give a null pointer, and 61 must
  // give no points.
  EXPECT_EQ(GetLineEndStyle(-1), nullptr);
  EXPECT_EQ(GetLineEndStyle(kLineEndStyleCount), nullptr);
  POINT unused[20];
  EXPECT_EQ(ArrowHeadPoints(0, 0, 61, 0, unused), 0);
  // Converting a double that is too large for the target, or not a number, to an integer is
  // undefined in C++. Such a tip has to be turned down with a count of 0 before any cast.
  EXPECT_EQ(ArrowHeadPoints(1e300, 0, 2, 0, unused), 0);
  EXPECT_EQ(ArrowHeadPoints(0, std::nan(""), 2, 0, unused), 0);
}

TEST_F(Painters, ArrowHeadsDrawTheirKindInBlack) {
  // Tip at (10, 20) pointing left (a begin end), on white.
  struct Case {
    int style;
    POINT inside;   // dark for a filled figure
    POINT outside;  // light: inside an outline, or off the figure
  };
  // Offsets from the tip at x = 10 use the same scale as the table test: style 20's back edge is
  // 40 units, 12 px, away and so falls on x = 22. The circles' 15 units become 4 px, so they span
  // x = 10 to 18.
  const Case cases[] = {
      {2, {14, 20}, {14, 14}},   // filled triangle reaching 6 px to the right
      {20, {22, 20}, {18, 20}},  // outlined triangle: its back edge dark, its inside light
      {12, {14, 20}, {0, 20}},   // filled circle of radius 4 centred 4 px right of the tip
      {13, {10, 20}, {14, 20}},  // circle outline: its left edge dark, its centre light
  };
  for (const Case& c : cases) {
    OwnerDrawPaintersSurface surface(40, 40);
    EXPECT_EQ(DrawArrowHead(surface.Device(), 10, 20, c.style, 0), 1);
    EXPECT_TRUE(surface.Dark(c.inside.x, c.inside.y)) << c.style;
    EXPECT_FALSE(surface.Dark(c.outside.x, c.outside.y)) << c.style;
  }
  OwnerDrawPaintersSurface blank(40, 40);
  // Having no figure is not a failure: the call still returns 1 and leaves the tip's row white.
  EXPECT_EQ(DrawArrowHead(blank.Device(), 10, 20, 0, 0), 1);
  for (int x = 0; x < 40; ++x) EXPECT_FALSE(blank.Dark(x, 20)) << x;
}

TEST_F(Painters, FillEntriesAfterThePatternsAreTheFourGradients) {
  // Ten patterns: entries 2..11 are patterns, 12..15 the gradients 1..4.
  std::vector<BYTE> ten(10 * 16, 0);
  struct Case {
    int index;
    const char* label;
  };
  // An index counts none and solid first, then the patterns, so the gradients begin at 2 + 10 =
  // 12. Their labels do not show the index but run from 50 to 53.
  for (const Case c : {Case{12, "\"50:\""}, Case{13, "\"51:\""}, Case{14, "\"52:\""}, Case{15, "\"53:\""}}) {
    Recorder recorder;
    DrawFillPatternItem(recorder.Device(), RECT{0, 0, 120, 20}, c.index, RGB(255, 0, 0), RGB(0, 0, 255),
                        ten.data(), 10);
    const auto texts = recorder.Starting("DrawText(");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find(c.label), 9u) << texts[0];
  }
  // Gradient 1 runs left to right from the foreground, 3 top to bottom.
  OwnerDrawPaintersSurface across(120, 20);
  DrawFillPatternItem(across.Device(), RECT{0, 0, 120, 20}, 12, RGB(255, 0, 0), RGB(0, 0, 255), ten.data(), 10);
  // The probes sit just inside the two ends, where the blend has already moved a little from the
  // pure colour. That is why a threshold is used instead of an exact match.
  EXPECT_GT(GetRValue(across.At(20, 10)), 200);
  EXPECT_GT(GetBValue(across.At(118, 10)), 200);
  OwnerDrawPaintersSurface down(120, 20);
  DrawFillPatternItem(down.Device(), RECT{0, 0, 120, 20}, 14, RGB(255, 0, 0), RGB(0, 0, 255), ten.data(), 10);
  // Rows 0 and 19 are the item's first and last, so the vertical gradient has to cover the full
  // height.
  EXPECT_GT(GetRValue(down.At(60, 0)), 200);
  EXPECT_GT(GetBValue(down.At(60, 19)), 200);
  // Past the gradients nothing is drawn but the label.
  OwnerDrawPaintersSurface past(120, 20);
  // Index 16 is 2 + 10 + 4, the first one behind the gradients. The probes start at column 30 to
  // keep clear of the label.
  DrawFillPatternItem(past.Device(), RECT{0, 0, 120, 20}, 16, RGB(255, 0, 0), RGB(0, 0, 255), ten.data(), 10);
  for (int x = 30; x < 120; x += 7) EXPECT_EQ(past.At(x, 10), kOwnerDrawPaintersWhite) << x;
}

TEST_F(Painters, FillEntriesShowNoneSolidAndTablePatterns) {
  Recorder none;
  DrawFillPatternItem(none.Device(), RECT{0, 0, 120, 20}, 0, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, kPatterns, 2);
  // With nothing to picture, the text gets the whole item, 120 px, rather than the 18-px label
  // column.
  EXPECT_EQ(none.Starting("DrawText("), std::vector<std::string>{"DrawText(\"0: None\",0,0,120,20,0x24)"});
  EXPECT_EQ(none.Starting("Rectangle(").size(), 0u);

  // The pattern rectangle is the picture area less 1 px, framed in black.
  OwnerDrawPaintersSurface solid(120, 20);
  DrawFillPatternItem(solid.Device(), RECT{0, 0, 120, 20}, 1, RGB(0, 128, 0), kOwnerDrawPaintersWhite, kPatterns, 2);
  EXPECT_EQ(solid.At(60, 10), RGB(0, 128, 0));
  // Column 19 is the frame's left side: the picture area starts behind the 18-px label column and
  // the rectangle is 1 px further in.
  EXPECT_EQ(solid.At(19, 10), kOwnerDrawPaintersBlack);

  // The checkerboard: set bits in the background colour, clear ones in the
  // foreground, so neighbours differ.
  OwnerDrawPaintersSurface checker(120, 20);
  DrawFillPatternItem(checker.Device(), RECT{0, 0, 120, 20}, 2, RGB(200, 0, 0), RGB(0, 0, 200), kPatterns, 2);
  const COLORREF a = checker.At(60, 10);
  const COLORREF b = checker.At(61, 10);
  EXPECT_NE(a, b);
  // Either order of the two colours is accepted, so the test does not depend on where the
  // pattern's origin falls on the surface.
  EXPECT_TRUE((a == RGB(200, 0, 0) && b == RGB(0, 0, 200)) || (a == RGB(0, 0, 200) && b == RGB(200, 0, 0)));
  // The pixel below must have the colour of the one to the right. Vertical stripes would pass the
  // checks above but fail this one.
  EXPECT_EQ(checker.At(60, 11), b);
}

TEST(FillPatternBrush, MakesTheBrushOfEachIndexOrFails) {
  struct Case {
    int index;
    const BYTE* table;
    int count;
    BOOL made;
    UINT style;
  };
  // Indices 0 and 1 need no table. From 2 on, the pattern is number index - 2, so a table of two
  // serves 2 and 3, and 4 is the first one past it. A missing table, a negative index and a
  // negative count must fail as well.
  const Case cases[] = {
      {0, nullptr, 0, TRUE, BS_NULL},   {1, nullptr, 0, TRUE, BS_SOLID},  {2, kPatterns, 2, TRUE, BS_PATTERN},
      {3, kPatterns, 2, TRUE, BS_PATTERN}, {4, kPatterns, 2, FALSE, 0},  {2, nullptr, 2, FALSE, 0},
      {-1, kPatterns, 2, FALSE, 0},     {2, kPatterns, -5, FALSE, 0},
  };
  for (const Case& c : cases) {
    CBrush brush;
    EXPECT_EQ(CreateFillPatternBrush(c.index, RGB(1, 2, 3), &brush, c.table, c.count), c.made) << c.index;
    if (!c.made) {
      // After a failure the caller's brush must still be without a handle.
      EXPECT_EQ(brush.GetSafeHandle(), nullptr) << c.index;
      continue;
    }
    LOGBRUSH logBrush{};
    ASSERT_NE(brush.GetLogBrush(&logBrush), 0) << c.index;
    EXPECT_EQ(logBrush.lbStyle, c.style) << c.index;
  }
}

TEST_F(Painters, ColourSwatchesAndItemFrames) {
  struct Case {
    UINT state;
    COLORREF swatch;
    COLORREF topLeft;
  };
  // A selected item looks pressed, with the shadow colour at its top left instead of the
  // highlight. A disabled one stays raised but loses its own colour to the grey text colour.
  const Case cases[] = {
      {0, RGB(10, 200, 30), ::GetSysColor(COLOR_BTNHIGHLIGHT)},
      {ODS_SELECTED, RGB(10, 200, 30), ::GetSysColor(COLOR_BTNSHADOW)},
      {ODS_DISABLED, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT)},
  };
  for (const Case& c : cases) {
    OwnerDrawPaintersSurface surface(60, 30);
    DRAWITEMSTRUCT item{ODT_BUTTON, 1, 0, ODA_DRAWENTIRE, c.state, nullptr, surface.DC().GetSafeHdc(),
                        RECT{10, 5, 50, 25}, 0};
    DrawColorItem(&item, RGB(10, 200, 30));
    EXPECT_EQ(surface.At(30, 15), c.swatch) << c.state;
    EXPECT_EQ(surface.At(10, 5), c.topLeft) << c.state;
    // Between the raised or pressed edge and the swatch's outline.
    EXPECT_EQ(surface.At(11, 15), ::GetSysColor(COLOR_MENU)) << c.state;
    // Going right from the item's left side at x = 10 come the edge, the menu colour and, at x =
    // 13, the swatch's outline. The outline is black, or the highlight colour when the item is
    // disabled. Column 9 is outside and stays white.
    EXPECT_EQ(surface.At(13, 15), c.state & ODS_DISABLED ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : kOwnerDrawPaintersBlack) << c.state;
    EXPECT_EQ(surface.At(9, 15), kOwnerDrawPaintersWhite) << c.state;
  }

  struct FrameCase {
    UINT state;
    COLORREF colour;
  };
  // Only a selected entry gets the blue frame. ODS_COMBOBOXEDIT, which marks the edit field of a
  // combo box, cancels it even when the item is selected.
  for (const FrameCase c : {FrameCase{ODS_SELECTED, RGB(0, 0, 255)}, FrameCase{0, ::GetSysColor(COLOR_WINDOW)},
                            FrameCase{ODS_SELECTED | ODS_COMBOBOXEDIT, ::GetSysColor(COLOR_WINDOW)}}) {
    OwnerDrawPaintersSurface surface(60, 30);
    // A grey ground differs from the blue frame, and if the centre is still grey afterwards, only
    // the border was painted. On the usual white a window-coloured frame could go unseen.
    surface.DC().FillSolidRect(0, 0, 60, 30, RGB(90, 90, 90));
    DrawItemFrame(&surface.DC(), c.state, RECT{10, 5, 50, 25});
    EXPECT_EQ(surface.At(10, 5), c.colour) << c.state;
    EXPECT_EQ(surface.At(49, 15), c.colour) << c.state;
    EXPECT_EQ(surface.At(30, 15), RGB(90, 90, 90)) << c.state;
  }
}

// Runs every painter below against every rectangle, including extreme arguments. The huge step is
// the largest int, so four times it, as the labels go, no longer fits in an int.
TEST_F(Painters, ItemsOfAnySizeDrawOnlyInsideThemselves) {
  std::vector<BYTE> ten(10 * 16, 0x55);
  const std::vector<std::pair<const char*, std::function<void(CGdiOutputDevice*, const RECT&)>>> painters = {
      {"style", [](CGdiOutputDevice* d, const RECT& r) { DrawLineStyleItem(d, r, 4); }},
      {"width", [](CGdiOutputDevice* d, const RECT& r) { DrawLineWidthItem(d, r, 10); }},
      {"huge width", [](CGdiOutputDevice* d, const RECT& r) { DrawLineWidthItem(d, r, 0x7FFFFFFF); }},
      {"begin", [](CGdiOutputDevice* d, const RECT& r) { DrawLineBeginItem(d, r, 42); }},
      {"end", [](CGdiOutputDevice* d, const RECT& r) { DrawLineEndItem(d, r, 48); }},
      {"pattern",
       [&](CGdiOutputDevice* d, const RECT& r) { DrawFillPatternItem(d, r, 3, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, ten.data(), 10); }},
      {"gradient",
       [&](CGdiOutputDevice* d, const RECT& r) { DrawFillPatternItem(d, r, 12, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, ten.data(), 10); }},
      {"far index",
       [&](CGdiOutputDevice* d, const RECT& r) {
         // The largest index with an equally large negative count: subtracting one from the other
         // exceeds the range of int, so the index must be range-checked without relying on that
         // difference.
         DrawFillPatternItem(d, r, 0x7FFFFFFF, kOwnerDrawPaintersBlack, kOwnerDrawPaintersWhite, ten.data(), -0x7FFFFFFF);
       }},
      {"colour", [](CGdiOutputDevice* d, const RECT& r) {
         // DrawColorItem takes its DC and rectangle from the structure, so the device is only used
         // here to supply the DC.
         DRAWITEMSTRUCT item{ODT_BUTTON, 1, 0, ODA_DRAWENTIRE, ODS_SELECTED, nullptr, d->GetDC()->GetSafeHdc(), r, 0};
         DrawColorItem(&item, RGB(0, 0, 0));
       }},
      {"frame", [](CGdiOutputDevice* d, const RECT& r) { DrawItemFrame(d->GetDC(), ODS_SELECTED, r); }},
  };
  // The item sits in the middle of a 300 x 60 surface; every pixel outside
  // it stays white. The wide ones reach past the surface, so only their
  // band is theirs.
  const RECT rects[] = {
      {50, 20, 50, 40},                 // empty
      {200, 40, 50, 20},                // inverted
      {50, 20, 53, 22},                 // smaller than any label
      {50, 20, 250, 40},                // ordinary
      {-100000000, 20, 100000000, 40},  // a hundred million pixels wide
      {-0x7FFFFFFF, 20, 0x7FFFFFFF, 40},  // beyond device coordinates
  };
  for (const auto& [name, paint] : painters) {
    for (const RECT& rect : rects) {
      OwnerDrawPaintersSurface surface(300, 60);
      paint(surface.Device(), rect);
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 300; ++x) {
          // Right and bottom are exclusive. For the empty and the inverted rectangle no pixel
          // qualifies as inside, so those must leave the whole surface white. The widest one spans
          // 2 * 0x7FFFFFFF pixels, more than a 32-bit int can hold.
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          if (!inside && surface.At(x, y) != kOwnerDrawPaintersWhite) {
            ADD_FAILURE() << name << " drew at " << x << "," << y << " outside " << rect.left << "," << rect.top
                          << "," << rect.right << "," << rect.bottom;
            // Setting y ends the outer loop and the break ends the inner one, so a stray painter
            // reports one pixel per rectangle instead of thousands.
            y = 60;
            break;
          }
        }
      }
    }
  }
}

namespace {

// Every painter on one sheet, a column each, for a person to look at.
void DrawContactSheet(CGdiOutputDevice* device, CDC* dc) {
  constexpr int kRow = 18;
  // Cells are 150 px apart with 140-px items, which leaves 10 px between columns. Rows touch: the
  // bottom of one is the top of the next.
  auto item = [](int column, int row) {
    return RECT{column * 150 + 4, row * kRow + 4, column * 150 + 144, (row + 1) * kRow + 4};
  };
  for (int style = 0; style < 17; ++style) DrawLineStyleItem(device, item(0, style), style);
  for (int step = 0; step < 17; ++step) DrawLineWidthItem(device, item(1, step), step);
  // The styles wrap after 31 rows into a second pair of columns. Style 30 is drawn in columns 2
  // and 3 at row 30, style 31 in columns 4 and 5 at row 0, and the last, style 60, at row 29.
  for (int style = 0; style < kLineEndStyleCount; ++style) {
    DrawLineBeginItem(device, item(2 + style / 31 * 2, style % 31), style);
    DrawLineEndItem(device, item(3 + style / 31 * 2, style % 31), style);
  }
  // With two patterns the nine entries are none, solid, both patterns, the four gradients at 4 to
  // 7, and index 8, which shows only its label.
  for (int index = 0; index < 9; ++index) {
    DrawFillPatternItem(device, item(0, 18 + index), index, RGB(0, 0, 128), RGB(255, 255, 192), kPatterns, 2);
  }
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  const UINT states[] = {0, ODS_SELECTED, ODS_DISABLED, 0};
  for (int i = 0; i < 4; ++i) {
    DRAWITEMSTRUCT draw{ODT_BUTTON, 1, 0, ODA_DRAWENTIRE, states[i], nullptr, dc->GetSafeHdc(), item(1, 18 + i), 0};
    DrawColorItem(&draw, colours[i]);
  }
  const RECT framed = item(1, 23);
  DrawLineStyleItem(device, framed, 5);
  // Drawn after the item so that the selection frame lies on top of it.
  DrawItemFrame(dc, ODS_SELECTED, framed);
}

}  // namespace

TEST_F(Painters, ContactSheetMatchesItsPicture) {
  if (!externaltools::Have("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  // Six columns and 31 rows, plus a margin of 4 px on each side. These have to follow any change
  // to the cell layout in DrawContactSheet, and the reference picture then has to be made anew.
  constexpr int kWidth = 6 * 150 + 8;
  constexpr int kHeight = 31 * 18 + 8;
  OwnerDrawPaintersSurface sheet(kWidth, kHeight);
  DrawContactSheet(sheet.Device(), &sheet.DC());
  const std::string drawn = ::testing::TempDir() + "owner-draw-painters.png";
  ASSERT_TRUE(SaveSurfaceAsPng(sheet.DC().m_hDC, drawn));
  const std::string reference = treepaths::TestData() + "/controls/owner-draw-painters.png";
  // With this variable set, the reference is overwritten before the comparison, so that run
  // compares the drawing with itself. Look at the new picture before keeping it.
  if (std::getenv("TESSIVO_UPDATE_PICTURES") != nullptr) {
    ASSERT_TRUE(SaveSurfaceAsPng(sheet.DC().m_hDC, reference));
  }
  // Starts as a failure, so a run that never sets the status cannot pass for a match.
  int status = -1;
  // The AE metric is the number of differing pixels. ImageMagick's compare prints it to standard
  // error, hence the redirection, and null: discards the difference image.
  const std::string differing = externaltools::Run("compare -metric AE " + externaltools::Quote(drawn) + " " +
                                                       externaltools::Quote(reference) + " null: 2>&1",
                                                   &status);
  EXPECT_EQ(status, 0) << differing;
  // Some versions append a second figure in parentheses. Cutting at the first blank or parenthesis
  // leaves the bare count, and output with neither is kept whole.
  EXPECT_EQ(differing.substr(0, differing.find_first_of(" (")), "0") << "pixels differ from " << reference;
  // The two checks above are not fatal, so the temporary picture is removed after a mismatch too.
  std::remove(drawn.c_str());
}
