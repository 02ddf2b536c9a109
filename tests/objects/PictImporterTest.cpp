// The PICT reader: hand-built pictures in, primitive lists out, and damaged
// pictures ending cleanly.
#include "objects/picture/import/CPictImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "core/CPageContext.h"
#include "core/PatternBrushes.h"

namespace {

// The arc tests compare within 1e-12 and the oval test compares exactly, so this must stay the
// very value the importer uses. It is short of true pi by about 9e-11, enough for a full-precision
// constant on one side alone to fail them.
constexpr double kPi = 3.1415926535;

// A PICT file under construction: the 512-byte leading header, picSize and
// picFrame, the version opcodes, then whatever the test appends, all
// big-endian.
class Pict {
 public:
  // V1 writes a single version word and no header opcode. V2 and Extended share the same opcodes
  // up to 0x0C00 and differ only in the 24 bytes after it, where Extended carries a resolution.
  enum Version { V1, V2, Extended };

  // The resolution matters only for Extended; the other versions ignore it. The frame is 100 high
  // and 200 wide, figures the header test relies on. Size and frame take 10 bytes after the 512,
  // so the version opcode starts at byte 522 and its data word at 524.
  explicit Pict(Version version = V2, int resolution = 72) {
    bytes.assign(512, 0);
    W(0);
    Rect(0, 0, 100, 200);
    if (version == V1) {
      W(0x1101);
      return;
    }
    W(0x0011).W(0x02FF).W(0x0C00);
    if (version == Extended) {
      // Resolutions are 16.16 fixed point, so 72 is stored as 72 << 16. This branch writes 2 + 2 +
      // 4 + 4 + 8 + 4 = 24 bytes, the same length as the plain version 2 header below, and the
      // opcodes start at the same offset in both.
      W(0xFFFE).W(0).L(static_cast<std::uint32_t>(resolution) << 16).L(static_cast<std::uint32_t>(resolution) << 16);
      Rect(0, 0, 100, 200).L(0);
    } else {
      W(0xFFFF).W(0xFFFF).L(0).L(0).L(0).L(0).L(0);
    }
  }
  // The cast keeps the low eight bits, which lets W pass its value unmasked and lets tests hand in
  // negative words. Nothing here pads to an even length: a test whose opcode data is odd must
  // append the pad byte itself.
  Pict& B(int b) {
    bytes.push_back(static_cast<BYTE>(b));
    return *this;
  }
  Pict& W(int w) { return B(w >> 8).B(w); }
  Pict& L(std::uint32_t l) { return W(static_cast<int>(l >> 16)).W(static_cast<int>(l & 0xFFFF)); }
  // Points go vertical first, as they lie in the file, while the expected points are x first.
  // Pt(10, 20) therefore comes back as x = 20, y = 10.
  Pict& Pt(int v, int h) { return W(v).W(h); }
  Pict& Rect(int top, int left, int bottom, int right) { return W(top).W(left).W(bottom).W(right); }
  Pict& Bytes(std::initializer_list<int> list) {
    for (int b : list) B(b);
    return *this;
  }
  Pict& End() { return W(0xFF); }

  std::vector<BYTE> bytes;
};

// Page units per screen pixel, taken from a default page context. It is the expected factor for
// pictures at 72 dpi or with no usable resolution; other resolutions use 254 / dpi instead.
double ScreenUnitFactor() {
  CPageContext context;
  return 1.0 / context.GetPixelsPerUnitX();
}

int Read(CPictImporter& importer, const Pict& pict) {
  return importer.ReadBuffer(pict.bytes.data(), pict.bytes.size());
}

// Flattens the list to its kinds so that one comparison checks the count, the order and the figure
// brackets. Later index lookups depend on that order.
std::vector<int> Kinds(const CVectorImporter& importer) {
  std::vector<int> kinds;
  for (const auto& primitive : importer.GetPrimitives()) kinds.push_back(primitive->m_Kind);
  return kinds;
}

// The downcast is unchecked, so T must match the primitive at that index; asserting on Kinds first
// settles it. An index past the end throws from at() rather than reading beyond the list.
template <class T>
const T& At(const CVectorImporter& importer, std::size_t index) {
  return static_cast<const T&>(*importer.GetPrimitives().at(index));
}

void ExpectPoint(const CDoublePoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

constexpr int kL = kLinePrimitive, kA = kArcPrimitive, kB = kBeginFigurePrimitive, kE = kEndFigurePrimitive,
              kT = kTextPrimitive, kM = kBitmapPrimitive, kAt = kAttributePrimitive;

TEST(PictImporter, LineFromFirstStartsAFigureAtTheOrigin) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  // No earlier opcode sets the pen, so the line has to begin at the pen's starting position, (0,
  // 0).
  EXPECT_EQ(Read(importer, Pict().W(0x21).Pt(10, 20).End()), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kE}));
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P1, 0, 0);
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P2, 20 * u, 10 * u);
}

TEST(PictImporter, ConnectedLinesFormOneFigureUntilAnotherShape) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  Pict pict;
  pict.W(0x20).Pt(0, 0).Pt(0, 10);          // Line (0,0) → h 10
  pict.W(0x21).Pt(10, 10);                  // LineFrom
  // The short form holds signed bytes, dh before dv, the reverse of a point's order. 0xF6 is -10,
  // so the pen goes from (10, 10) to (0, 10).
  pict.W(0x23).Bytes({-10 & 0xFF, 0});      // ShortLineFrom dh −10
  pict.W(0x30).Rect(1, 2, 3, 4).End();      // frameRect
  EXPECT_EQ(Read(importer, pict), 0);
  // All three lines sit between one begin and one end because each starts where the last stopped.
  // The rectangle closes that figure and opens its own, with fresh attributes.
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kL, kL, kE, kAt, kB, kL, kL, kL, kL, kE}));
  ExpectPoint(At<CLinePrimitive>(importer, 3).m_P1, 10 * u, 0);
  ExpectPoint(At<CLinePrimitive>(importer, 4).m_P2, 0, 10 * u);
  // The rectangle's corners, clockwise from its top left.
  ExpectPoint(At<CLinePrimitive>(importer, 8).m_P1, 2 * u, 1 * u);
  // Rect(1, 2, 3, 4) is top, left, bottom, right, so the top right corner is x = 4, y = 1. The
  // fourth line ends on the first corner again, which closes the shape.
  ExpectPoint(At<CLinePrimitive>(importer, 9).m_P1, 4 * u, 1 * u);
  ExpectPoint(At<CLinePrimitive>(importer, 11).m_P2, 2 * u, 1 * u);
}

// Each inversion has a different data length. Stepping over the wrong number of bytes would make
// the walk take coordinates for opcodes, and the closing frame would be lost or joined by stray
// shapes.
TEST(PictImporter, InvertOpcodesDrawNothingAndStepOverTheirData) {
  CPictImporter importer(1.0);
  Pict pict;
  pict.W(0x33).Rect(1, 2, 3, 4);                        // invertRect
  pict.W(0x3B);                                         // invertSameRect
  pict.W(0x53).Rect(1, 2, 3, 4);                        // invertOval
  pict.W(0x63).Rect(1, 2, 3, 4).W(0).W(90);             // invertArc
  // The size word counts itself: 2 for the size, 8 for the box and 4 for one point make 14. The
  // region below is 2 + 8 = 10 in the same way.
  pict.W(0x73).W(14).Rect(0, 0, 5, 5).Pt(1, 1);         // invertPoly
  pict.W(0x83).W(10).Rect(0, 0, 5, 5);                  // invertRgn
  pict.W(0x38).End();                                   // frameSameRect
  EXPECT_EQ(Read(importer, pict), 0);
  // Only the frame is drawn, over the rectangle the inversions never stored.
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kL, kL, kL, kE}));
  // Had an inversion stored its rectangle, the frame would start at (2, 1).
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P1, 0, 0);
}

TEST(PictImporter, FontNumbersNamesAndFaces) {
  struct Case {
    const char* what;
    std::vector<int> ops;  // opcodes and their data as words
    const char* face;
    int style;
  };
  const Case cases[] = {
      {"TxFont 14", {0x03, 14}, "Courier", 0},
      {"TxFont 20", {0x03, 20}, "UndefinedFont", 0},
      {"the first TxFont holds", {0x03, 3, 0x03, 14}, "Geneva", 0},
      {"fontName before TxFont wins", {0x2C, 0x0008, 0x0002, 0x0548, 0x656C, 0x766F, 0x03, 14}, "Helvo", 0},
      {"outline moves up a bit", {0x04, 0x0800}, "", 0x10},
      {"bold italic underline stay", {0x04, 0x0700}, "", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pict pict;
    for (int w : c.ops) pict.W(w);
    pict.W(0x28).Pt(5, 5).B(1).B('x').End();
    CPictImporter importer(1.0);
    EXPECT_EQ(Read(importer, pict), 0);
    // Font and face opcodes only change state, and text brings no attribute primitive with it, so
    // the one item is the whole list.
    ASSERT_EQ(Kinds(importer), (std::vector<int>{kT}));
    const auto& text = At<CTextPrimitive>(importer, 0);
    EXPECT_STREQ(text.m_FaceName, c.face);
    EXPECT_EQ(text.m_Style, c.style);
    EXPECT_STREQ(text.m_Text.get(), "x");
  }
}

TEST(PictImporter, TextItemsMoveThePenAndTakeTheForegroundColour) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  Pict pict;
  // Components are 16 bits wide and come out as their high bytes: 0xFF00 gives 0xFF and 0x8000
  // gives 0x80.
  pict.W(0x1A).W(0xFF00).W(0x8000).W(0x0000);   // RGBFgCol
  pict.W(0x28).Pt(10, 20).B(0).B(0);            // LongText, no characters, pad
  pict.W(0x29).B(4).B(2).Bytes({'a', 'b'});     // DHText
  pict.W(0x2B).B(1).B(2).B(1).B('c').End();     // DHDVText
  EXPECT_EQ(Read(importer, pict), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kT, kT, kT}));
  const auto& empty = At<CTextPrimitive>(importer, 0);
  // An item without characters still yields a primitive, and its text must be an empty string
  // rather than null.
  ASSERT_NE(empty.m_Text, nullptr);
  EXPECT_STREQ(empty.m_Text.get(), "");
  ExpectPoint(empty.m_Anchor, 20 * u, 10 * u);
  EXPECT_EQ(empty.m_Color, RGB(0xFF, 0x80, 0));
  EXPECT_STREQ(At<CTextPrimitive>(importer, 1).m_Text.get(), "ab");
  // The offset counts from the start of the previous item, not from where its characters end: 20 +
  // 4 = 24. The last item adds 1 across and 2 down to that, giving (25, 12), so the width of "ab"
  // plays no part.
  ExpectPoint(At<CTextPrimitive>(importer, 1).m_Anchor, 24 * u, 10 * u);
  ExpectPoint(At<CTextPrimitive>(importer, 2).m_Anchor, 25 * u, 12 * u);
}

TEST(PictImporter, TextSizeIsTruncatedPoints) {
  // 127 dpi: two page units per picture unit, so size 12 is 6.8 points.
  CPictImporter importer(1.0);
  EXPECT_EQ(Read(importer, Pict(Pict::Extended, 127).W(0x0D).W(12).W(0x28).Pt(0, 0).B(1).B('a').End()), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kT}));
  // Page units run 254 to the inch, so 12 picture units become 24 page units, and 24 / 254 * 72 =
  // 6.80 points. Rounding to nearest would give 7.
  EXPECT_EQ(At<CTextPrimitive>(importer, 0).m_Size, 6);
}

TEST(PictImporter, LinesInsideATextBlockAreLeftOut) {
  CPictImporter importer(1.0);
  Pict pict;
  // The comment is kind 150 with two bytes of data. From here until kind 151 lines are dropped,
  // though their data still has to be consumed.
  pict.W(0xA1).W(150).W(2).W(0);                  // TextBegin
  pict.W(0x20).Pt(0, 0).Pt(5, 5);                 // Line
  pict.W(0x22).Pt(0, 0).B(3).B(3);                // ShortLine
  pict.W(0xA0).W(151);                            // TextEnd
  // The start is v = 1, h = 2 and the offsets are dh = 3, dv = -4, so the line runs from (2, 1) to
  // (5, -3). It shows that drawing resumes once the block has ended.
  pict.W(0x22).Pt(1, 2).B(3).B(-4 & 0xFF).End();  // ShortLine
  EXPECT_EQ(Read(importer, pict), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kE}));
  const double u = ScreenUnitFactor();
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P1, 2 * u, 1 * u);
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P2, 5 * u, -3 * u);
}

TEST(PictImporter, ArcAnglesFromTwelveOClockClockwise) {
  CPictImporter importer(1.0);
  Pict pict;
  pict.W(0x60).Rect(0, 0, 10, 20).W(0).W(90);          // frameArc
  // The second word is the sweep, not the end angle. A sweep of -45 from 90 ends at 45 degrees.
  pict.W(0x60).Rect(0, 0, 10, 20).W(90).W(-45 & 0xFFFF);
  pict.W(0x6C).W(180).W(90).End();                     // fillSameArc
  EXPECT_EQ(Read(importer, pict), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kA, kE, kAt, kB, kA, kE, kB, kA, kE}));
  // The picture counts degrees from twelve o'clock and the primitive counts radians from three
  // o'clock, so 90 is subtracted: start 0 becomes -pi/2 and end 0 + 90 becomes 0. The second arc
  // runs from 90 - 90 = 0 to 45 - 90 = -45 degrees, or -pi/4.
  EXPECT_NEAR(At<CArcPrimitive>(importer, 2).m_StartAngle, -kPi / 2, 1e-12);
  EXPECT_NEAR(At<CArcPrimitive>(importer, 2).m_EndAngle, 0, 1e-12);
  EXPECT_NEAR(At<CArcPrimitive>(importer, 6).m_StartAngle, 0, 1e-12);
  EXPECT_NEAR(At<CArcPrimitive>(importer, 6).m_EndAngle, -kPi / 4, 1e-12);
  // The same-shape arc keeps the stored box and emits no attributes.
  EXPECT_NEAR(At<CArcPrimitive>(importer, 9).m_StartAngle, kPi / 2, 1e-12);
  ExpectPoint(At<CArcPrimitive>(importer, 9).m_P2, At<CArcPrimitive>(importer, 2).m_P2.x,
              At<CArcPrimitive>(importer, 2).m_P2.y);
}

TEST(PictImporter, OvalIsTwoHalfArcsOverItsBox) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  EXPECT_EQ(Read(importer, Pict().W(0x50).Rect(1, 2, 11, 22).End()), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kA, kA, kE}));
  const auto& first = At<CArcPrimitive>(importer, 2);
  const auto& second = At<CArcPrimitive>(importer, 3);
  ExpectPoint(first.m_P1, 2 * u, 1 * u);
  ExpectPoint(first.m_P2, 22 * u, 11 * u);
  // Exact comparison is deliberate here: the halves must meet at the same value of pi and together
  // make one full turn.
  EXPECT_EQ(first.m_StartAngle, 0.0);
  EXPECT_EQ(first.m_EndAngle, kPi);
  EXPECT_EQ(second.m_StartAngle, kPi);
  EXPECT_EQ(second.m_EndAngle, 2 * kPi);
}

TEST(PictImporter, DrawingModesChooseThePatternAndRestoreIt) {
  const BYTE checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  // The hatch code is asked for rather than written as a number, so the test holds whatever code
  // the matcher gives this pattern.
  const int checkerCode = MatchHatchPattern(checker);
  CPictImporter importer(1.0);
  Pict pict;
  // Pen, fill and background get three distinguishable patterns, so the fill value in each
  // attribute primitive shows which pattern the drawing mode picked.
  pict.W(0x09).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});   // PnPat solid
  pict.W(0x0A).Bytes({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});   // FillPat
  pict.W(0x02).Bytes({0, 0, 0, 0, 0, 0, 0, 0});                           // BkPat empty
  pict.W(0x1A).W(0xFF00).W(0).W(0);                                       // red foreground
  pict.W(0x1B).W(0).W(0).W(0xFF00);                                       // blue background
  pict.W(0x07).W(2).W(2);                                                 // PnSize
  // The three opcodes after the frame reuse its stored rectangle and carry no data of their own.
  pict.W(0x30).Rect(0, 0, 5, 5).W(0x39).W(0x3A).W(0x3C);                  // frame, paint, erase, fill
  pict.W(0x71).W(18).Rect(0, 0, 5, 5).Pt(0, 0).Pt(5, 5);                  // paintPoly
  // A second frame comes last to show that erase, fill and paintPoly leave no trace in the pen
  // state: its attributes must equal those of the first frame.
  pict.W(0x38).End();
  EXPECT_EQ(Read(importer, pict), 0);

  std::vector<const CAttributePrimitive*> attributes;
  for (const auto& p : importer.GetPrimitives()) {
    if (p->m_Kind == kAt) attributes.push_back(static_cast<const CAttributePrimitive*>(p.get()));
  }
  // One attribute primitive for each of the six shapes. The assertion also keeps the loop inside
  // the expected array, which has six entries.
  ASSERT_EQ(attributes.size(), 6u);
  const COLORREF red = RGB(0xFF, 0, 0), blue = RGB(0, 0, 0xFF);
  const int weight = static_cast<int>(std::lround(2 * ScreenUnitFactor()));
  struct Expected {
    int fill;
    COLORREF foreground, background;
    int weight;
  };
  // In stream order: a frame has fill 0, paint takes the solid pen pattern as 1, and erase takes
  // the empty background pattern as -1 with the two colours swapped. Fill gives the hatch code,
  // paintPoly is solid with no outline weight, and the last frame is back to the start.
  const Expected expected[] = {{0, red, blue, weight},          {1, red, blue, weight},
                               {-1, blue, red, weight},         {checkerCode, red, blue, weight},
                               {1, red, blue, 0},               {0, red, blue, weight}};
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(attributes[i]->m_FillPattern, expected[i].fill);
    EXPECT_EQ(attributes[i]->m_FillForeground, expected[i].foreground);
    EXPECT_EQ(attributes[i]->m_FillBackground, expected[i].background);
    EXPECT_EQ(attributes[i]->m_LineWeight, expected[i].weight);
    // The line colour stays red throughout, even for erase, where the fill colours change places.
    EXPECT_EQ(attributes[i]->m_LineColor, red);
  }
}

TEST(PictImporter, OldStyleColoursOutsideTheListKeepTheColour) {
  CPictImporter importer(1.0);
  Pict pict;
  // 205 is red and 409 is blue in the old colour numbering. The next pair, 30 and 12345, must
  // leave both colours as they are.
  pict.W(0x0E).L(205).W(0x0F).L(409).W(0x30).Rect(0, 0, 1, 1);
  pict.W(0x0E).L(30).W(0x0F).L(12345).W(0x38).End();
  EXPECT_EQ(Read(importer, pict), 0);
  // A framed rectangle takes seven primitives: attributes, begin, four lines and end. The second
  // rectangle's attributes are therefore at index 7.
  for (std::size_t index : {0u, 7u}) {
    const auto& a = At<CAttributePrimitive>(importer, index);
    EXPECT_EQ(a.m_FillForeground, 0x0000FFu);
    EXPECT_EQ(a.m_LineColor, 0x0000FFu);
    EXPECT_EQ(a.m_FillBackground, 0xFF0000u);
  }
}

TEST(PictImporter, PenSizeGivesTheLineWeight) {
  struct Case {
    Pict::Version version;
    int resolution;
    int height;
    int weight;
  };
  const Case cases[] = {
      {Pict::V2, 72, 0, 0},
      {Pict::V2, 72, 4, static_cast<int>(std::lround(4 * ScreenUnitFactor()))},
      // 254 / 600 of a unit rounds to 0 but is still a pen.
      {Pict::Extended, 600, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CPictImporter importer(1.0);
    // PnSize stores height before width. The width is 3 in all the cases, so only the height can
    // explain the expected weights.
    EXPECT_EQ(Read(importer, Pict(c.version, c.resolution).W(0x07).W(c.height).W(3).W(0x30).Rect(0, 0, 1, 1).End()),
              0);
    EXPECT_EQ(At<CAttributePrimitive>(importer, 0).m_LineWeight, c.weight);
  }
}

TEST(PictImporter, HeaderVersionsSetTheUnitFactorAndFrame) {
  const double screen = ScreenUnitFactor();
  struct Case {
    Pict::Version version;
    int resolution;
    double factor;
  };
  const Case cases[] = {{Pict::V2, 72, screen},
                        {Pict::Extended, 72, screen},
                        {Pict::Extended, 300, 254.0 / 300},
                        // A resolution of 0 says nothing about the units.
                        {Pict::Extended, 0, screen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    // A scale of 2 separates the two results: the frame is converted by the unit factor alone,
    // while primitive coordinates are also multiplied by the scale. At 300 dpi the frame's right
    // edge is 200 * 254 / 300 = 169.3, and x = 40 becomes 40 * 254 / 300 * 2 = 67.7.
    CPictImporter importer(2.0);
    EXPECT_EQ(Read(importer, Pict(c.version, c.resolution).W(0x20).Pt(10, 0).Pt(10, 40).End()), 0);
    EXPECT_NEAR(importer.m_UnitFactor, c.factor, 1e-12);
    EXPECT_NEAR(importer.m_Frame.left, 0, 1e-9);
    EXPECT_NEAR(importer.m_Frame.right, 200 * c.factor, 1e-9);
    EXPECT_NEAR(importer.m_Frame.bottom, 100 * c.factor, 1e-9);
    // Primitives are also scaled by the importer's scale.
    ASSERT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kE}));
    ExpectPoint(At<CLinePrimitive>(importer, 2).m_P2, 40 * c.factor * 2, 10 * c.factor * 2);
  }
}

TEST(PictImporter, VersionOnePictureIsReadAsWords) {
  CPictImporter importer(1.0);
  EXPECT_EQ(Read(importer, Pict(Pict::V1).W(0x30).Rect(0, 0, 1, 1).End()), 0);
  // Seven primitives are one complete framed rectangle, so the opcode after the version word was
  // found and its data read in full.
  EXPECT_EQ(Kinds(importer).size(), 7u);
}

TEST(PictImporter, OriginMovesTheOffset) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  // The origin offsets are dh = 5, dv = 7 and are subtracted from later points: (10, 10) becomes
  // (5, 3).
  EXPECT_EQ(Read(importer, Pict().W(0x0C).W(5).W(7).W(0x20).Pt(10, 10).Pt(20, 20).End()), 0);
  ExpectPoint(At<CLinePrimitive>(importer, 2).m_P1, 5 * u, 3 * u);
}

TEST(PictImporter, RegionsTraceTheirOutline) {
  const double u = ScreenUnitFactor();
  struct Case {
    const char* what;
    std::vector<int> scanLines;
    std::vector<CDoublePoint> outline;  // picture units
  };
  const Case cases[] = {
      {"rectangular", {}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      {"L shape", {0, 0, 20, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 10, 0x7FFF, 0x7FFF},
       {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}},
      // Scan lines with no end mark trace nothing: the bounding box stands.
      {"unterminated", {0, 0, 20, 5, 10, 15}, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      // Lines that never connect give nothing either.
      {"disconnected lines add nothing", {0, 50, 60, 0x7FFF, 5, 70, 80, 0x7FFF, 0x7FFF}, {{50, 0}, {60, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pict pict;
    // The size counts itself, the bounding box and two bytes per scan-line word. With no scan
    // lines it is 10, and the region is just its box.
    pict.W(0x84).W(static_cast<int>(10 + 2 * c.scanLines.size())).Rect(0, 0, 20, 20);
    for (int w : c.scanLines) pict.W(w);
    pict.End();
    CPictImporter importer(1.0);
    EXPECT_EQ(Read(importer, pict), 0);
    const std::size_t n = c.outline.size();
    // Attributes, begin and end surround the n lines, so the outline starts at index 2.
    ASSERT_EQ(importer.GetPrimitives().size(), n + 3);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& line = At<CLinePrimitive>(importer, 2 + i);
      ExpectPoint(line.m_P1, c.outline[i].x * u, c.outline[i].y * u);
      // The modulo joins the last point to the first. With the two-point outline this expects a
      // line from (50, 0) to (60, 0) and another straight back.
      ExpectPoint(line.m_P2, c.outline[(i + 1) % n].x * u, c.outline[(i + 1) % n].y * u);
    }
  }
}

TEST(PictImporter, PolygonLinesDoNotCloseAndBadSizesDrawNothing) {
  CPictImporter importer(1.0);
  Pict pict;
  // 2 + 8 + 3 * 4 = 22 bytes. Three points give two lines, since a framed polygon is left open.
  pict.W(0x70).W(22).Rect(0, 0, 9, 9).Pt(0, 0).Pt(0, 9).Pt(9, 9);   // three points
  pict.W(0x70).W(4).W(0);                                          // polySize below its box
  // The stated size runs past the end of the data, so nothing may be drawn from the part that is
  // there.
  pict.W(0x70).W(5000).Rect(0, 0, 9, 9).End();                      // past the data
  EXPECT_EQ(Read(importer, pict), 0);
  EXPECT_EQ(Kinds(importer), (std::vector<int>{kAt, kB, kL, kL, kE}));
}

// Pixel maps as each packing stores the same two-pixel-wide rows.
TEST(PictImporter, UnpackPixelsByPackType) {
  struct Case {
    const char* what;
    int rowBytes, rows, packType, pixelSize, width;
    std::vector<BYTE> data;
    int consumed;
    std::vector<BYTE> pixels;
  };
  const std::vector<BYTE> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"short rows unpacked", 2, 2, 0, 1, 16, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
      {"bytes", 8, 1, 0, 8, 8, {7, 0xFD, 9, 3, 1, 2, 3, 4}, 8, {9, 9, 9, 9, 1, 2, 3, 4}},
      {"plain", 8, 1, 1, 8, 8, eight, 8, eight},
      {"rgb", 8, 1, 2, 32, 2, {1, 2, 3, 4, 5, 6}, 6, {3, 2, 1, 0, 6, 5, 4, 0}},
      {"words swapped and cut at the row", 8, 1, 3, 16, 4, {8, 0xFE, 0x12, 0x34, 0x01, 0xAB, 0xCD, 0x56, 0x78}, 9,
       {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0xCD, 0xAB}},
      {"planes", 8, 1, 4, 32, 2, {7, 5, 0x10, 0x11, 0x20, 0x21, 0x30, 0x31}, 8, {0x30, 0x20, 0x10, 0, 0x31, 0x21, 0x11, 0}},
      {"an overrun is cut at the row", 8, 2, 0, 8, 8, {2, 0x80, 7, 2, 0x80, 8}, 6, {7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8}},
      {"a short row is zero-filled", 8, 1, 0, 8, 8, {2, 0, 5}, 3, {5, 0, 0, 0, 0, 0, 0, 0}},
      {"unknown packing", 8, 1, 2, 16, 4, eight, -1, {}},
      {"count past the data", 8, 1, 0, 8, 8, {9, 1}, -1, {}},
      {"copy past the data", 8, 2, 1, 8, 8, eight, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapBlock<std::uint8_t> pixels;
    // Starts at a value no case expects, so a failed call has to reset it to 0 for the check below
    // to pass.
    std::size_t bytes = 99;
    EXPECT_EQ(CPictImporter::UnpackPixels(c.data.data(), c.data.size(), c.rowBytes, c.rows, c.packType, c.pixelSize,
                                          c.width, pixels, bytes),
              c.consumed);
    if (c.consumed < 0) {
      EXPECT_EQ(pixels, nullptr);
      EXPECT_EQ(bytes, 0u);
      continue;
    }
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(bytes, c.pixels.size());
    EXPECT_EQ(std::vector<BYTE>(pixels.get(), pixels.get() + bytes), c.pixels);
  }
}

// A PackBitsRect pixel map of width × 2 rows, 8 bits, two table entries.
Pict& PixMap8(Pict& pict, int rowBytes, int rows, int ctSize, const std::vector<BYTE>& data) {
  // The high bit of rowBytes marks a pixel map with the longer header and a colour table; without
  // it the record is a plain bitmap.
  pict.W(0x98).W(0x8000 | rowBytes).Rect(0, 0, rows, 8);
  pict.W(0).W(0).L(0).L(72 << 16).L(72 << 16).W(0).W(8).W(1).W(8).L(0).L(0).L(0);
  pict.L(0).W(0).W(ctSize);
  // ctSize is the number of entries less one. At most two entries are written whatever it claims,
  // which lets the damage test announce a huge table that is not there. Entry 1 is pure red.
  for (int i = 0; i <= std::min(ctSize, 1); ++i) pict.W(i).W(0xFFFF * i).W(0).W(0);
  pict.Rect(0, 0, rows, 8).Rect(10, 20, 30, 40).W(0);
  for (BYTE b : data) pict.B(b);
  return pict;
}

TEST(PictImporter, PixelMapBecomesABitmapBlockAndTheWalkGoesOn) {
  const double u = ScreenUnitFactor();
  CPictImporter importer(1.0);
  Pict pict;
  // Each row is a count of 2, a repeat code and a value. 0x87 repeats far more than 8 times, so
  // each row fills completely and the excess is cut.
  PixMap8(pict, 8, 2, 1, {2, 0x87, 1, 2, 0x87, 2});
  pict.W(0x30).Rect(0, 0, 1, 1).End();
  EXPECT_EQ(Read(importer, pict), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kM, kAt, kB, kL, kL, kL, kL, kE}));
  const auto& bitmap = At<CBitmapPrimitive>(importer, 0);
  ExpectPoint(bitmap.m_P1, 20 * u, 10 * u);
  ExpectPoint(bitmap.m_P2, 40 * u, 30 * u);
  EXPECT_EQ(bitmap.m_Width, 8);
  EXPECT_EQ(bitmap.m_Height, 2);
  EXPECT_EQ(bitmap.m_RowBytes, 8);
  EXPECT_EQ(bitmap.m_BitsPerPixel, 8);
  ASSERT_EQ(bitmap.m_PixelBytes, 16u);
  EXPECT_EQ(bitmap.m_Pixels.get()[0], 1);
  EXPECT_EQ(bitmap.m_Pixels.get()[15], 2);
  // 8 header bytes and two 8-byte entries. The table keeps its file layout: byte 7 is the low byte
  // of ctSize, and entry 1 starts at 16 with its index, so its red begins at 18.
  ASSERT_EQ(bitmap.m_ColorTableBytes, 24u);
  EXPECT_EQ(bitmap.m_ColorTable.get()[7], 1);      // ctSize
  EXPECT_EQ(bitmap.m_ColorTable.get()[18], 0xFF);  // red of entry 1
}

TEST(PictImporter, OldStyleAndDirectBitmaps) {
  CPictImporter importer(1.0);
  Pict pict;
  // BitsRect: 16 × 2 one-bit pixels, rows stored as they are.
  pict.W(0x90).W(2).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).Rect(0, 0, 2, 16).W(0).Bytes({0xF0, 0x0F, 0xAA, 0x55});
  // DirectBitsRgn: 2 × 1 pixels in three packed planes, behind a mask region.
  pict.W(0x9B).L(0xFF).W(0x8000 | 8).Rect(0, 0, 1, 2);
  // Pack type 4 with 32-bit pixels and three components. Direct pixels have no colour table, so
  // the two rectangles follow at once.
  pict.W(0).W(4).L(0).L(72 << 16).L(72 << 16).W(16).W(32).W(3).W(8).L(0).L(0).L(0);
  pict.Rect(0, 0, 1, 2).Rect(0, 0, 1, 2).W(0).W(10).Rect(0, 0, 1, 2);
  pict.Bytes({7, 5, 1, 2, 3, 4, 5, 6});
  pict.W(0x30).Rect(0, 0, 1, 1).End();
  EXPECT_EQ(Read(importer, pict), 0);
  ASSERT_EQ(Kinds(importer), (std::vector<int>{kM, kM, kAt, kB, kL, kL, kL, kL, kE}));
  const auto& bits = At<CBitmapPrimitive>(importer, 0);
  EXPECT_EQ(bits.m_BitsPerPixel, 1);
  EXPECT_EQ(bits.m_ColorTable, nullptr);
  EXPECT_EQ(std::vector<BYTE>(bits.m_Pixels.get(), bits.m_Pixels.get() + bits.m_PixelBytes),
            (std::vector<BYTE>{0xF0, 0x0F, 0xAA, 0x55}));
  const auto& direct = At<CBitmapPrimitive>(importer, 1);
  EXPECT_EQ(direct.m_BitsPerPixel, 32);
  EXPECT_EQ(direct.m_ColorTable, nullptr);
  EXPECT_EQ(std::vector<BYTE>(direct.m_Pixels.get(), direct.m_Pixels.get() + direct.m_PixelBytes),
            (std::vector<BYTE>{5, 3, 1, 0, 6, 4, 2, 0}));
}

// Damage ends the walk with what was read before it, and never reads past
// the data: ASan watches the reads, the list shows where the walk stopped.
TEST(PictImporter, DamagedPicturesEndCleanly) {
  // A good line in front of each fault shows that what was read before the damage is kept.
  auto withLineFirst = [] {
    Pict pict;
    pict.W(0x20).Pt(0, 0).Pt(5, 5);
    return pict;
  };
  const std::vector<int> lineOnly = {kAt, kB, kL, kE};
  struct Case {
    const char* what;
    Pict pict;
    std::vector<int> kinds;
  };
  std::vector<Case> cases;
  {
    Pict p = withLineFirst();
    p.W(0x98).W(0x8000 | 8).Rect(5, 0, 0, 8);  // bottom above top
    p.W(0).W(0).L(0).L(0).L(0).W(0).W(8).W(1).W(8).L(0).L(0).L(0).L(0).W(0).W(0).L(0).L(0);
    // The frame after the faulty pixel map would be drawn if the walk went on; the expected list
    // without it shows that the walk stops there.
    p.Rect(0, 0, 1, 1).Rect(0, 0, 1, 1).W(0).Bytes({1, 0}).W(0x30).Rect(0, 0, 1, 1).End();
    cases.push_back({"negative rows", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    // 0x7FFF announces 32768 entries of 8 bytes, 262144 bytes in all, while two entries follow.
    PixMap8(p, 8, 2, 0x7FFF, {});
    cases.push_back({"huge ctSize", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    PixMap8(p, 8, 2, 1, {2, 0x87, 1});  // the second row's count is missing
    cases.push_back({"pixels past the data", p, {kAt, kB, kL, kE, kM}});
  }
  {
    Pict p = withLineFirst();
    p.W(0x90).W(8).Rect(0, 0, 2, 64).Rect(0, 3, 2, 64).Rect(0, 0, 1, 1).W(0).Bytes({1, 2});
    p.W(0x30).Rect(0, 0, 1, 1).End();
    cases.push_back({"unknown packing gives a block without pixels", p, {kAt, kB, kL, kE, kM}});
  }
  {
    Pict p = withLineFirst();
    // 16384 rows of 0x7FFF bytes claim about 512 MB. The block has to be refused as a whole,
    // leaving no bitmap primitive.
    p.W(0x90).W(0x7FFF).Rect(0, 0, 16384, 16384).Rect(0, 0, 1, 1).Rect(0, 0, 1, 1).W(0);
    cases.push_back({"oversized block", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    // One byte holds eight one-bit pixels, but the bounds are 16 wide and need two bytes per row.
    p.W(0x90).W(1).Rect(0, 0, 1, 16).Rect(0, 0, 1, 1).Rect(0, 0, 1, 1).W(0).Bytes({1, 2});
    cases.push_back({"rowBytes too small for the width", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    p.W(0x28).Pt(1, 1).B(200).Bytes({'a', 'b'});
    cases.push_back({"text past the data", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    p.W(0xA1).W(150).W(4000).W(0);
    cases.push_back({"comment past the data", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    // So close to the top of 32 bits that adding it to a position in 32-bit arithmetic would wrap
    // and could pass a bounds check.
    p.W(0x8200).L(0xFFFFFFF0u).L(0);
    cases.push_back({"QuickTime length past the data", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    p.W(0x2C).W(300).W(1).B(255).Bytes({'a', 'b'});
    cases.push_back({"font name past the data", p, lineOnly});
  }
  {
    Pict p = withLineFirst();
    p.W(0x21);  // LineFrom without its point
    cases.push_back({"cut inside an opcode", p, lineOnly});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPictImporter importer(1.0);
    // Damage is not reported through the return value, which is 0 as for a good picture. The list
    // of kinds is what tells the cases apart.
    EXPECT_EQ(Read(importer, c.pict), 0);
    EXPECT_EQ(Kinds(importer), c.kinds);
  }
}

TEST(PictImporter, ShortFilesAndMissingFiles) {
  // In turn: no data at all, an end inside the frame, an end right after the frame with no
  // version, and a version word with almost nothing behind it.
  for (std::size_t size : {0u, 520u, 522u, 530u}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> bytes(size, 0);
    // The size check keeps these writes inside the vector; the shorter cases have no byte 524.
    if (size > 525) bytes[524] = 0x02, bytes[525] = 0xFF;
    CPictImporter importer(1.0);
    EXPECT_EQ(importer.ReadBuffer(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(importer.GetPrimitives().empty());
  }
  CPictImporter importer(1.0);
  // A file that cannot be opened is the case that returns -1, unlike a short or damaged picture.
  EXPECT_EQ(importer.ReadFile("/nonexistent/tessivo/picture.pct"), -1);
  EXPECT_TRUE(importer.GetPrimitives().empty());
}

TEST(PictImporter, ReadFileReadsWhatReadBufferReads) {
  Pict pict;
  pict.W(0x50).Rect(0, 0, 5, 5).W(0x28).Pt(1, 1).B(2).Bytes({'h', 'i', 0}).End();
  const std::string path = testing::TempDir() + "pict-importer-read-file.pct";
  {
    // The inner scope closes and flushes the stream before the importer opens the file. Binary
    // mode keeps bytes equal to a newline from being translated on platforms that do so.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pict.bytes.data()), static_cast<std::streamsize>(pict.bytes.size()));
  }
  CPictImporter fromFile(1.0), fromBuffer(1.0);
  EXPECT_EQ(fromFile.ReadFile(path.c_str()), 0);
  EXPECT_EQ(Read(fromBuffer, pict), 0);
  std::remove(path.c_str());
  EXPECT_EQ(Kinds(fromFile), Kinds(fromBuffer));
  EXPECT_EQ(Kinds(fromFile), (std::vector<int>{kAt, kB, kA, kA, kE, kT}));
}

// An independent writer's picture: ImageMagick turns a small PNG into a PICT
// whose pixel map must come back with the PNG's pixels.
TEST(PictImporter, ImageMagickPictHasThePngPixels) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string dir = testing::TempDir();
  const std::string png = dir + "pict-importer-im.png", pct = dir + "pict-importer-im.pct",
                    rgb = dir + "pict-importer-im.rgb";
  // The PICT and the raw RGB bytes are both made from the same PNG, so they can be compared
  // directly. The && chain stops at the first failing step and passes its status on to the
  // assertion.
  const std::string make = "convert -size 5x3 xc:'rgb(10,200,30)' -fill 'rgb(250,5,128)' -draw 'point 1,1' "
                           "-fill 'rgb(0,0,255)' -draw 'point 4,2' -depth 8 -type TrueColor PNG24:" + png +
                           " && convert " + png + " PICT:" + pct + " && convert " + png + " -depth 8 rgb:" + rgb;
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<BYTE> picture = slurp(pct), expected = slurp(rgb);
  // The files are removed before the assertions, since a failed ASSERT leaves the test at once and
  // would leave them behind.
  std::remove(png.c_str());
  std::remove(pct.c_str());
  std::remove(rgb.c_str());
  // Three bytes for each of 5 * 3 pixels. This also catches a file that could not be read and
  // keeps the indexing below in range.
  ASSERT_EQ(expected.size(), 5u * 3u * 3u);

  CPictImporter importer(1.0);
  EXPECT_EQ(importer.ReadBuffer(picture.data(), picture.size()), 0);
  std::vector<const CBitmapPrimitive*> blocks;
  for (const auto& p : importer.GetPrimitives()) {
    if (p->m_Kind == kM) blocks.push_back(static_cast<const CBitmapPrimitive*>(p.get()));
  }
  ASSERT_EQ(blocks.size(), 1u);
  const CBitmapPrimitive& block = *blocks[0];
  ASSERT_EQ(block.m_Width, 5);
  ASSERT_EQ(block.m_Height, 3);
  ASSERT_NE(block.m_Pixels, nullptr);
  // Rows may be longer than five pixels need, so the loop steps by m_RowBytes, and this check
  // covers all three rows.
  ASSERT_GE(block.m_PixelBytes, static_cast<std::size_t>(block.m_RowBytes) * 3);
  // The writer picks direct pixels or a colour table; either must give the
  // PNG's colours.
  ASSERT_TRUE(block.m_BitsPerPixel == 32 || block.m_BitsPerPixel == 8) << block.m_BitsPerPixel;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const BYTE* want = expected.data() + 3 * (y * 5 + x);
      const BYTE* row = block.m_Pixels.get() + y * block.m_RowBytes;
      BYTE rgb[3];
      if (block.m_BitsPerPixel == 32) {
        // Direct pixels are stored blue, green, red, zero, so they are read backwards into RGB
        // order.
        rgb[0] = row[4 * x + 2], rgb[1] = row[4 * x + 1], rgb[2] = row[4 * x];
      } else {
        // The table has an 8-byte header and 8 bytes per entry, so pixel value 1 looks at byte 16.
        // Using the value as a position relies on the entries being stored in index order.
        const std::size_t entry = 8 + 8 * std::size_t{row[x]};
        ASSERT_LE(entry + 8, block.m_ColorTableBytes);
        const BYTE* e = block.m_ColorTable.get() + entry;
        // An entry is its index and three big-endian 16-bit components, so bytes 2, 4 and 6 are
        // the high bytes of red, green and blue.
        rgb[0] = e[2], rgb[1] = e[4], rgb[2] = e[6];
      }
      EXPECT_EQ(rgb[0], want[0]);
      EXPECT_EQ(rgb[1], want[1]);
      EXPECT_EQ(rgb[2], want[2]);
    }
  }
}

}  // namespace
