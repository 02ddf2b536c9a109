// The enhanced-metafile importer: hand-built metafiles in, primitive lists
// out. A list is spelled as one letter per primitive: B begin figure, E end
// figure, L line, A arc, Z Bezier, T text, P bitmap block, S attributes.
#include "objects/picture/import/CEmfImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/CGeometrySection.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/support/ImportScene.h"
#include "tests/support/PictureScene.h"
#include "tests/support/TreePaths.h"

namespace {

// Compared exactly with the ellipse's arc end angles, so it needs full double precision.
constexpr double kPi = 3.14159265358979323846;

// The casts to WORD keep a negative coordinate from spilling sign bits into the other half. x goes
// in the low word and y in the high one, the order of a 16-bit point in a metafile: Pair16(0, 9)
// is 0x00090000.
DWORD Pair16(int x, int y) { return static_cast<WORD>(x) | static_cast<DWORD>(static_cast<WORD>(y)) << 16; }
// World transforms are stored as floats in the DWORD stream, so the bit pattern is copied and not
// the value: Float(1) is 0x3F800000. memcpy does this without breaking the aliasing rules.
DWORD Float(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// A metafile record by record. The header's reference device is 1000 by
// 500 pixels on 100 by 50 mm, so one device unit is a tenth of a
// millimetre; its frame is 10000 by 5000 hundredths of a millimetre.
class EmfBuilder {
 public:
  // Handle index 0 stands for the metafile itself, so the default of 8 leaves 1 to 7 for the
  // objects a test creates. The damaged-record test relies on 8 being the first index out of
  // range.
  explicit EmfBuilder(WORD handles = 8) {
    // These 20 words follow the type and size that Raw writes, so nBytes and nRecords, at places
    // 10 and 11 here, end up as m_words[12] and m_words[13]. Make patches them there; a word added
    // before them would shift both indexes.
    const std::vector<DWORD> header = {
        0, 0, 999, 499,      // rclBounds
        0, 0, 10000, 5000,   // rclFrame
        ENHMETA_SIGNATURE, 0x10000,
        0, 0,                // nBytes, nRecords: filled in by Make
        handles,             // nHandles, sReserved
        0, 0, 0,             // description, palette
        1000, 500, 100, 50,  // szlDevice, szlMillimeters
    };
    Add(EMR_HEADER, header);
  }
  // The size field counts the whole record with its own type and size words: EMR_LINETO with two
  // words is 8 + 8 = 16 bytes.
  EmfBuilder& Add(DWORD type, const std::vector<DWORD>& words) {
    Raw(type, static_cast<DWORD>(8 + 4 * words.size()), words);
    return *this;
  }
  // A record whose size field says what the test wants.
  EmfBuilder& Raw(DWORD type, DWORD size, const std::vector<DWORD>& words) {
    // The size is stored as given and never compared with the words, which are appended in full
    // either way. That lets a test declare 0, 7 or 0x10000 bytes over the same two words.
    m_words.push_back(type);
    m_words.push_back(size);
    m_words.insert(m_words.end(), words.begin(), words.end());
    // Every record passes through here, the header and the EOF included, so the count is what
    // nRecords has to hold.
    ++m_records;
    return *this;
  }
  EmfBuilder& Bytes(DWORD type, const std::vector<BYTE>& payload) {
    // The payload is rounded up to whole DWORDs with zero bytes, and Add counts that padding in
    // the record size: 5 bytes become 2 words and a record of 16 bytes.
    std::vector<DWORD> words((payload.size() + 3) / 4, 0);
    std::memcpy(words.data(), payload.data(), payload.size());
    return Add(type, words);
  }
  // Ends the metafile with an EOF record.
  HENHMETAFILE Make() {
    // The last of the three words repeats the size of this EOF record, 8 + 12 = 20 bytes. It must
    // be added before the totals are patched, or they would leave it out. Call Make once for each
    // builder, as a second call would append another EOF.
    Add(EMR_EOF, {0, 16, 20});
    m_words[12] = static_cast<DWORD>(m_words.size() * 4);
    m_words[13] = m_records;
    // The system makes its own copy of the bits, so the handle outlives the builder. The caller
    // owns it and has to delete it.
    return SetEnhMetaFileBits(static_cast<UINT>(m_words.size() * 4), reinterpret_cast<const BYTE*>(m_words.data()));
  }

 private:
  std::vector<DWORD> m_words;
  DWORD m_records = 0;
};

// The metafile deleted with the importer.
struct Imported {
  // Members are initialised in the order of their declaration, so metafile has to stay declared
  // before importer, which is built from it. The last argument is 1.0 in all the tests here.
  Imported(EmfBuilder& builder, double width = 200, double height = 100)
      : metafile(builder.Make()), importer(metafile, width, height, 1.0) {}
  // This body runs before the members are destroyed, so the handle is already gone when the
  // importer's own destructor runs.
  ~Imported() { DeleteEnhMetaFile(metafile); }
  HENHMETAFILE metafile;
  CEmfImporter importer;
};

// m_Kind is used directly as an index, so the letters must stay in the numeric order of the
// primitive kinds: L is 0, A is 1, B is 2 and Z is 7. A new kind needs its letter at the matching
// place.
std::string Kinds(const CVectorImporter& importer) {
  static const char kLetters[] = "LABETPSZ";
  std::string kinds;
  for (const auto& primitive : importer.GetPrimitives()) kinds += kLetters[primitive->m_Kind];
  return kinds;
}

// at() throws on an index past the end, but the static_cast checks nothing. Compare the Kinds
// string first with an ASSERT, so that a changed list stops the test before a primitive is read as
// the wrong type.
template <class Record>
const Record& At(const CVectorImporter& importer, std::size_t index) {
  return static_cast<const Record&>(*importer.GetPrimitives().at(index));
}

void ExpectPoint(const CDoublePoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Frame 10000 x 5000 placed at 200 x 100 units: both fit factors 0.2, so
// a device unit of MM_TEXT becomes 0.2 units.
TEST(EmfImporter, MappingModesAndExtentsScaleTheLogicalPoint) {
  // The records are replayed in order before a line to logical (100, 50); x and y are where that
  // line must end.
  struct Case {
    const char* name;
    std::vector<std::pair<DWORD, std::vector<DWORD>>> records;
    double x, y;
  };
  // MM_LOENGLISH counts hundredths of an inch, so 100 is one inch, or 254 tenths of a millimetre,
  // and lands at 50.8 units; y stays positive, without a flip. The anisotropic case gives 40 and
  // 5, the isotropic one 40 and 20, because y reuses the ratio 200/100. The world transform turns
  // (20, 10) into (40, 30) by its diagonal 2 and 3 alone; the shear 0.5 and the offset 99 have no
  // effect.
  const Case cases[] = {
      {"text mode", {}, 20, 10},
      {"MM_LOENGLISH", {{EMR_SETMAPMODE, {4}}}, 254 * 0.2, 127 * 0.2},
      {"MM_HIMETRIC", {{EMR_SETMAPMODE, {3}}}, 100 * 0.1 * 0.2, 50 * 0.1 * 0.2},
      {"anisotropic", {{EMR_SETMAPMODE, {8}}, {EMR_SETWINDOWEXTEX, {100, 100}}, {EMR_SETVIEWPORTEXTEX, {200, 50}}},
       100 * 200 * 0.2 / 100, 50 * 50 * 0.2 / 100},
      {"isotropic takes y from the x extents",
       {{EMR_SETMAPMODE, {7}}, {EMR_SETWINDOWEXTEX, {100, 100}}, {EMR_SETVIEWPORTEXTEX, {200, 50}}},
       100 * 200 * 0.2 / 100, 50 * 200 * 0.2 / 100},
      {"anisotropic with window cy 0 keeps the scales",
       {{EMR_SETMAPMODE, {8}}, {EMR_SETVIEWPORTEXTEX, {200, 50}}, {EMR_SETWINDOWEXTEX, {100, 0}}}, 20, 10},
      {"world transform scales only",
       {{EMR_SETWORLDTRANSFORM, {Float(2), Float(0.5f), Float(0.5f), Float(3), Float(99), Float(99)}}}, 40, 30},
      {"a zero world scale is ignored",
       {{EMR_SETWORLDTRANSFORM, {Float(0), Float(1), Float(-1), Float(0), 0, 0}}}, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    for (const auto& [type, words] : c.records) emf.Add(type, words);
    // The move makes the start point explicit and opens the figure, so in every case the list is
    // begin, line, end and the line sits at index 1.
    emf.Add(EMR_MOVETOEX, {0, 0}).Add(EMR_LINETO, {100, 50});
    Imported in(emf);
    EXPECT_DOUBLE_EQ(in.importer.m_XFit, 0.2);
    EXPECT_DOUBLE_EQ(in.importer.m_YFit, 0.2);
    ASSERT_EQ(Kinds(in.importer), "BLE");
    ExpectPoint(At<CLinePrimitive>(in.importer, 1).m_P2, c.x, c.y);
  }
}

TEST(EmfImporter, PensBrushesAndStockObjectsBecomeAttributeRecords) {
  // The colours are COLORREF values with red in the low byte, so 0x0000FF is red and 0xFF0000
  // blue.
  struct Case {
    const char* name;
    std::vector<std::pair<DWORD, std::vector<DWORD>>> records;
    COLORREF fill, line;
    int fillPattern, weight, linePattern;
  };
  // The high bit of a handle index marks a stock object; the low bits are then its GetStockObject
  // number and not a place in the handle table.
  const DWORD stock = ENHMETA_STOCK_OBJECT;
  // Fields a case does not touch show the starting state: white fill with pattern 0, and a black
  // line of weight 1 and pattern 1. Width 0 becomes weight 1. The extended null pen keeps its
  // colour and weight and only drops its pattern to 0. The hatched brush takes the text colour
  // 0x0000FF instead of its own 0x00FF00. Selecting the deleted brush leaves the fill as it was,
  // and the black stock pen selected after it accounts for the S record.
  const Case cases[] = {
      {"dotted pen of width 0", {{EMR_CREATEPEN, {1, 2, 0, 0, 0x123456}}, {EMR_SELECTOBJECT, {1}}},
       0xFFFFFF, 0x123456, 0, 1, 5},
      {"dashed pen of width 7", {{EMR_CREATEPEN, {1, 1, 7, 0, 0}}, {EMR_SELECTOBJECT, {1}}}, 0xFFFFFF, 0, 0, 7, 2},
      {"extended null pen", {{EMR_EXTCREATEPEN, {2, 0, 0, 0, 0, 5, 3, 0, 0xFF, 0}}, {EMR_SELECTOBJECT, {2}}},
       0xFFFFFF, 0xFF, 0, 3, 0},
      {"solid brush", {{EMR_CREATEBRUSHINDIRECT, {1, 0, 0x00FF00, 0}}, {EMR_SELECTOBJECT, {1}}}, 0x00FF00, 0, 1, 1, 1},
      {"hatched brush in the text colour",
       {{EMR_SETTEXTCOLOR, {0x0000FF}}, {EMR_CREATEBRUSHINDIRECT, {1, 2, 0x00FF00, 3}}, {EMR_SELECTOBJECT, {1}}},
       0x0000FF, 0, 3, 1, 1},
      {"a deleted brush selects nothing",
       {{EMR_CREATEBRUSHINDIRECT, {1, 0, 0x00FF00, 0}}, {EMR_DELETEOBJECT, {1}}, {EMR_SELECTOBJECT, {1}},
        {EMR_SELECTOBJECT, {stock | 7}}},
       0xFFFFFF, 0, 0, 1, 1},
      {"stock grey brush and white pen", {{EMR_SELECTOBJECT, {stock | 2}}, {EMR_SELECTOBJECT, {stock | 6}}},
       0x808080, 0xFFFFFF, 1, 1, 1},
      {"stock null brush and null pen", {{EMR_SELECTOBJECT, {stock | 5}}, {EMR_SELECTOBJECT, {stock | 8}}},
       0xFFFFFF, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    for (const auto& [type, words] : c.records) emf.Add(type, words);
    // Drawing follows the selections because the expected list has a single S in front of the
    // figure, even in the stock cases where two objects are selected.
    emf.Add(EMR_LINETO, {10, 10});
    Imported in(emf);
    ASSERT_EQ(Kinds(in.importer), "SBLE");
    const auto& a = At<CAttributePrimitive>(in.importer, 0);
    EXPECT_EQ(a.m_FillForeground, c.fill);
    EXPECT_EQ(a.m_LineColor, c.line);
    EXPECT_EQ(a.m_FillPattern, c.fillPattern);
    EXPECT_EQ(a.m_LineWeight, c.weight);
    EXPECT_EQ(a.m_LinePattern, c.linePattern);
  }
  // The pen type sits in the high bits and has to be masked off before the style is looked up:
  // 0x00010002 gives the same pattern as plain style 2.
  EXPECT_EQ(PenStyleToLinePattern(0x00010002), 5);  // geometric PS_DOT
  EXPECT_EQ(PenStyleToLinePattern(6), 1);          // PS_INSIDEFRAME
}

TEST(EmfImporter, MonochromePatternBrushMatchesABuiltInPattern) {
  // Eight rows of 4 bytes after the bitmap header; the brush's set bits are
  // the clear bits of the bitmap.
  // ih, iUsage, offBmi, cbBmi, offBits, cbBits; the bitmap header and its
  // two colours at 32, the bits at 80.
  std::vector<BYTE> brush(24 + 48 + 32, 0);
  // Offsets count from the start of the record, 8 bytes ahead of this payload. The 24 bytes
  // written here therefore end at 32, where the bitmap header begins, and its 48 bytes end at 80,
  // where the bits begin. The bits stay zero, which after the inversion makes a brush with every
  // bit set.
  const DWORD words[] = {1, 0, 32, 48, 80, 32};
  std::memcpy(brush.data(), words, sizeof words);
  EmfBuilder emf;
  // The text colour is set before the brush is selected, and it is the colour the solid fill is
  // expected to show.
  emf.Add(EMR_SETTEXTCOLOR, {0x0000FF}).Bytes(EMR_CREATEMONOBRUSH, brush).Add(EMR_SELECTOBJECT, {1});
  emf.Add(EMR_LINETO, {10, 10});
  Imported in(emf);
  ASSERT_EQ(Kinds(in.importer), "SBLE");
  const auto& a = At<CAttributePrimitive>(in.importer, 0);
  EXPECT_EQ(a.m_FillPattern, 1);  // every bit set
  EXPECT_EQ(a.m_FillForeground, 0x0000FFu);
  EXPECT_EQ(in.importer.m_PatternBrush, 1);
}

TEST(EmfImporter, FiguresFollowMovesPathsAndClosedShapes) {
  // Only the sequence of kinds is compared here; coordinates are left to the tests around this
  // one.
  struct Case {
    const char* name;
    std::vector<std::pair<DWORD, std::vector<DWORD>>> records;
    const char* kinds;
  };
  // In the poly-polygon case, 5 points split 3 and 2 give two lines and one line in a single
  // figure. Seven Bezier points make two curves of three points each, and the seventh is dropped.
  // In a path the first B comes from the path itself, the move adds none, closing the figure adds
  // the third line, and the S record comes just before the end. Coordinates such as 90000 and
  // 70000 do not fit 16 bits, so reading a wide record as a short one would not go unnoticed.
  const Case cases[] = {
      {"ellipse outside a path", {{EMR_ELLIPSE, {0, 0, 100, 50}}}, "BAAE"},
      {"round rectangle begins twice", {{EMR_ROUNDRECT, {0, 0, 100, 50, 10, 10}}}, "BBLLLLE"},
      {"rectangle ends the figure a move opened",
       {{EMR_MOVETOEX, {0, 0}}, {EMR_LINETO, {5, 5}}, {EMR_RECTANGLE, {0, 0, 100, 50}}}, "BLEBBLLLLEE"},
      {"a move ends the figure of the last move",
       {{EMR_MOVETOEX, {0, 0}}, {EMR_LINETO, {5, 5}}, {EMR_MOVETOEX, {9, 9}}, {EMR_LINETO, {1, 1}}}, "BLEBLE"},
      {"polygon whose last point is its first", {{EMR_POLYGON16, {0, 0, 0, 0, 3, Pair16(0, 0), Pair16(9, 0), Pair16(0, 0)}}},
       "BLLE"},
      {"polygon closed by one more line", {{EMR_POLYGON16, {0, 0, 0, 0, 3, Pair16(0, 0), Pair16(9, 0), Pair16(9, 9)}}},
       "BLLLE"},
      {"polyline", {{EMR_POLYLINE16, {0, 0, 0, 0, 3, Pair16(0, 0), Pair16(9, 0), Pair16(9, 9)}}}, "BLLE"},
      {"polygon with wide points", {{EMR_POLYGON, {0, 0, 0, 0, 3, 0, 0, 90000, 0, 90000, 9}}}, "BLLLE"},
      {"polyline with wide points", {{EMR_POLYLINE, {0, 0, 0, 0, 2, 0, 0, 9, 9}}}, "BLE"},
      {"poly-polygon with wide points", {{EMR_POLYPOLYGON, {0, 0, 0, 0, 1, 3, 3, 0, 0, 9, 0, 9, 9}}}, "BLLE"},
      {"line runs from the current point, short and wide",
       {{EMR_MOVETOEX, {0, 0}}, {EMR_POLYLINETO16, {0, 0, 0, 0, 2, Pair16(9, 0), Pair16(9, 9)}},
        {EMR_POLYLINETO, {0, 0, 0, 0, 1, 0, 9}}},
       "BLLLE"},
      {"Beziers with wide points",
       {{EMR_MOVETOEX, {0, 0}}, {EMR_POLYBEZIERTO, {0, 0, 0, 0, 3, 1, 1, 2, 2, 70000, 3}}}, "BZE"},
      {"poly-polygon without closing lines",
       {{EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 5, 3, 2, Pair16(0, 0), Pair16(9, 0), Pair16(9, 9), Pair16(1, 1),
                             Pair16(2, 2)}}},
       "BLLLE"},
      {"stroked path",
       {{EMR_BEGINPATH, {}}, {EMR_MOVETOEX, {0, 0}}, {EMR_LINETO, {9, 0}}, {EMR_LINETO, {9, 9}},
        {EMR_CLOSEFIGURE, {}}, {EMR_ENDPATH, {}}, {EMR_STROKEPATH, {0, 0, 9, 9}}},
       "BLLLSE"},
      {"filled path", {{EMR_BEGINPATH, {}}, {EMR_LINETO, {9, 0}}, {EMR_FILLPATH, {0, 0, 9, 9}}}, "BLSE"},
      {"Beziers from the current point",
       {{EMR_MOVETOEX, {0, 0}}, {EMR_POLYBEZIERTO16, {0, 0, 0, 0, 7, Pair16(1, 1), Pair16(2, 2), Pair16(3, 3),
                                                      Pair16(4, 4), Pair16(5, 5), Pair16(6, 6), Pair16(7, 7)}}},
       "BZZE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    for (const auto& [type, words] : c.records) emf.Add(type, words);
    Imported in(emf);
    // Each list ends with E although some cases never close their figure, as the EOF record added
    // by Make ends one left open.
    EXPECT_EQ(Kinds(in.importer), c.kinds);
  }
}

TEST(EmfImporter, ClosedFlagsArcsAndCurrentPoint) {
  // Three figures in one metafile: the ellipse takes primitives 0 to 3, the polyline 4 to 6, and
  // the line, arc and curve 7 to 11. The indexes below depend on this order.
  EmfBuilder emf;
  emf.Add(EMR_ELLIPSE, {0, 0, 100, 50});
  emf.Add(EMR_POLYLINE16, {0, 0, 0, 0, 2, Pair16(0, 0), Pair16(9, 0)});
  // A quarter arc from the right end of a 100 x 100 box to its bottom,
  // reached by a line from the origin.
  emf.Add(EMR_MOVETOEX, {0, 0}).Add(EMR_ARCTO, {0, 0, 100, 100, 100, 50, 50, 100});
  // The record holds only the two control points and the end. The curve's start has to come from
  // the current point, which the arc before it left at (50, 100).
  emf.Add(EMR_POLYBEZIERTO16, {0, 0, 0, 0, 3, Pair16(1, 1), Pair16(2, 2), Pair16(3, 3)});
  Imported in(emf, 1000, 500);  // fit 1
  // The adjacent literals join into one string; they are split only to show the three figures.
  ASSERT_EQ(Kinds(in.importer), "BAAE" "BLE" "BLAZE");
  // The ellipse comes as two half arcs. Both points of an arc are corners of the whole ellipse's
  // box, not the ends of the half.
  const auto& half = At<CArcPrimitive>(in.importer, 1);
  ExpectPoint(half.m_P1, 0, 0);
  ExpectPoint(half.m_P2, 100, 50);
  EXPECT_DOUBLE_EQ(half.m_EndAngle, kPi);
  EXPECT_DOUBLE_EQ(At<CArcPrimitive>(in.importer, 2).m_EndAngle, 2 * kPi);
  EXPECT_EQ(At<CEndFigurePrimitive>(in.importer, 3).m_Closed, 1);
  EXPECT_EQ(At<CEndFigurePrimitive>(in.importer, 6).m_Closed, 0);
  // ARCTO joins the current point to the start of the arc, so the line runs from the origin to
  // (100, 50), the right end of the box.
  const auto& lead = At<CLinePrimitive>(in.importer, 8);
  ExpectPoint(lead.m_P1, 0, 0);
  ExpectPoint(lead.m_P2, 100, 50);
  const auto& arc = At<CArcPrimitive>(in.importer, 9);
  // Angles start at the right end and grow towards positive y, which points down here, so the
  // bottom of the box is at a quarter turn and not at three quarters.
  EXPECT_NEAR(arc.m_StartAngle, 0, 1e-12);
  EXPECT_NEAR(arc.m_EndAngle, kPi / 2, 1e-12);
  ExpectPoint(At<CBezierPrimitive>(in.importer, 10).m_P0, 50, 100);
  EXPECT_EQ(At<CEndFigurePrimitive>(in.importer, 11).m_Closed, 0);  // closed by EOF
}

// An EXTTEXTOUT record: bounds, graphics mode, scales, reference point,
// the string's length and offset, options, rectangle, no spacing array.
std::vector<BYTE> TextRecord(POINT reference, DWORD chars, DWORD options, RECT bounds, const std::vector<BYTE>& text,
                             DWORD offString = 76) {
  // These 17 words take 68 bytes, and with the 8 of type and size the string begins at byte 76,
  // the default of offString. A test for a bad offset passes another value while the text stays in
  // the same place.
  const std::vector<DWORD> fields = {static_cast<DWORD>(bounds.left), static_cast<DWORD>(bounds.top),
                                     static_cast<DWORD>(bounds.right), static_cast<DWORD>(bounds.bottom), 1, 0, 0,
                                     static_cast<DWORD>(reference.x), static_cast<DWORD>(reference.y), chars,
                                     offString, options, 0, 0, 0, 0, 0};
  std::vector<BYTE> payload(fields.size() * 4);
  std::memcpy(payload.data(), fields.data(), payload.size());
  payload.insert(payload.end(), text.begin(), text.end());
  return payload;
}

std::vector<BYTE> Utf16(std::u16string_view text) {
  // No terminator is added, since the record gives the length in characters. For wide text that
  // length is half the number of bytes returned here.
  std::vector<BYTE> bytes(text.size() * 2);
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

std::vector<BYTE> FontRecord(DWORD index, LONG height, LONG escapement, std::u16string_view face) {
  // The handle index is followed by a LOGFONTW of 92 bytes. Everything not set stays zero, which
  // also terminates the face name as long as it has at most 31 characters.
  std::vector<BYTE> payload(4 + 92, 0);
  // Height, width and escapement are the first three fields of the LOGFONTW. The width 0 leaves
  // the proportions to the font, and the escapement is in tenths of a degree.
  const LONG fields[] = {static_cast<LONG>(index), height, 0, escapement};
  std::memcpy(payload.data(), fields, sizeof fields);
  // The face name begins 28 bytes into the LOGFONTW, after five LONGs and eight single bytes; the
  // 4 skips the handle index.
  std::memcpy(payload.data() + 4 + 28, face.data(), face.size() * 2);
  return payload;
}

TEST(EmfImporter, TextRecordsBecomeTextsOrBackgroundRectangles) {
  // Set before the import so that text measurements do not depend on the screen of the machine
  // running the test.
  SetScreenDpiForTesting(96);
  EmfBuilder emf;
  emf.Add(EMR_SETBKCOLOR, {0x00FFFF}).Add(EMR_SETTEXTCOLOR, {0x0000FF});
  emf.Bytes(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -254, 900, u"Arial")).Add(EMR_SELECTOBJECT, {1});
  // Two wide characters whose codes both fit one byte: the second, U+00E9, must arrive as the
  // single byte E9.
  emf.Bytes(EMR_EXTTEXTOUTW, TextRecord({10, 20}, 2, 0, {0, 0, 0, 0}, Utf16(u"H\u00e9")));
  // An empty string that is opaque means "fill the background". The rectangle comes from the
  // record's bounds, whose right and bottom are inclusive, so {10, 10, 19, 29} gives corners at 10
  // and at 20 and 30.
  emf.Bytes(EMR_EXTTEXTOUTW, TextRecord({0, 0}, 0, ETO_OPAQUE, {10, 10, 19, 29}, {}));
  // Without the opaque option the same empty string stays a text primitive holding an empty
  // string.
  emf.Bytes(EMR_EXTTEXTOUTA, TextRecord({0, 0}, 0, 0, {0, 0, 0, 0}, {}));
  Imported in(emf, 1000, 500);  // fit 1: a logical unit is a tenth of a millimetre
  ASSERT_EQ(Kinds(in.importer), "T" "SBLLLLE" "T");

  const auto& text = At<CTextPrimitive>(in.importer, 0);
  EXPECT_STREQ(text.m_Text.get(), "H\xE9");
  EXPECT_STREQ(text.m_FaceName, "Arial");
  EXPECT_EQ(text.m_Size, 72);  // 254 tenths of a millimetre is an inch
  // The escapement of 900 is 90 degrees counterclockwise; the primitive carries it with the
  // opposite sign.
  EXPECT_DOUBLE_EQ(text.m_Angle, -90.0);
  EXPECT_EQ(text.m_Color, 0x0000FFu);
  EXPECT_DOUBLE_EQ(text.m_Anchor.x, 10);
  // Anchored at the baseline: the ascent of a 96-pixel font lies below.
  EXPECT_GT(text.m_Anchor.y, 20 + 254 * 0.5);
  // The ascent depends on the font installed, so y is only held between half and 1.2 times the
  // height of 254 below the reference point.
  EXPECT_LT(text.m_Anchor.y, 20 + 254 * 1.2);

  const auto& background = At<CAttributePrimitive>(in.importer, 1);
  // Both fill colours take the background colour and the line pattern is 0, so the rectangle shows
  // no outline and none of the text colour.
  EXPECT_EQ(background.m_FillForeground, 0x00FFFFu);
  EXPECT_EQ(background.m_FillBackground, 0x00FFFFu);
  EXPECT_EQ(background.m_FillPattern, 1);
  EXPECT_EQ(background.m_LinePattern, 0);
  ExpectPoint(At<CLinePrimitive>(in.importer, 3).m_P1, 10, 10);
  ExpectPoint(At<CLinePrimitive>(in.importer, 3).m_P2, 20, 10);
  ExpectPoint(At<CLinePrimitive>(in.importer, 4).m_P2, 20, 30);

  EXPECT_STREQ(At<CTextPrimitive>(in.importer, 8).m_Text.get(), "");
}

// Selecting the stock font changes the text that follows, but neither the text nor the later line
// gets an S record in front of it, as the list "TBLE" shows.
TEST(EmfImporter, StockFontSetsTheFaceWithoutANewAttributeRecord) {
  EmfBuilder emf;
  emf.Add(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | 10});  // OEM_FIXED_FONT
  // The length is 2, so the two zero bytes that fill up the DWORD must not count as text.
  emf.Bytes(EMR_EXTTEXTOUTA, TextRecord({0, 0}, 2, 0, {0, 0, 0, 0}, {'o', 'k', 0, 0}));
  emf.Add(EMR_LINETO, {1, 1});
  Imported in(emf);
  ASSERT_EQ(Kinds(in.importer), "TBLE");
  const auto& terminal = At<CTextPrimitive>(in.importer, 0);
  EXPECT_STREQ(terminal.m_Text.get(), "ok");
  EXPECT_STREQ(terminal.m_FaceName, "Terminal");
  EXPECT_EQ(terminal.m_Size, 10);
}

// A STRETCHDIBITS record of a 2 x 2 8-bit bitmap with biClrUsed 0:
// bounds, destination, source, offsets and sizes, usage, rop, extent, then
// the header, four colours (the rest of the table absent is black) and the
// bits.
std::vector<BYTE> DibRecord(LONG biHeight, DWORD cbBits, DWORD offBits = 80 + 40 + 1024) {
  std::vector<BYTE> payload;
  const auto put = [&](DWORD v) {
    payload.resize(payload.size() + 4);
    std::memcpy(payload.data() + payload.size() - 4, &v, 4);
  };
  // These 18 words are 72 bytes, so the bitmap header begins at 80. The bits begin at 80 + 40 +
  // 1024 = 1144, behind the header and a full table of 256 colours. The destination is at (10,
  // 20), and its size 4 by 6 comes last.
  for (DWORD v : {0u, 0u, 1u, 1u, 10u, 20u, 0u, 0u, 2u, 2u, 80u, 40u + 1024u, offBits, cbBits, 0u, 0xCC0020u, 4u, 6u})
    put(v);
  // biClrUsed stays 0, which for 8 bits per pixel means the full table of 256 entries. A negative
  // biHeight marks rows stored top-down.
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 2;
  header.biHeight = biHeight;
  header.biPlanes = 1;
  header.biBitCount = 8;
  const auto* h = reinterpret_cast<const BYTE*>(&header);
  payload.insert(payload.end(), h, h + 40);
  std::vector<BYTE> colours(1024, 0);
  // Colour entries are four bytes in the order blue, green, red, reserved, so byte 2 of an entry
  // is its red and byte 0 its blue.
  colours[4 + 2] = 0xFF;  // entry 1 red
  colours[8 + 0] = 0x80;  // entry 2 blue 0x80
  payload.insert(payload.end(), colours.begin(), colours.end());
  // Rows as stored, 4 bytes each: bottom row first for a bottom-up bitmap.
  for (BYTE b : {1, 1, 0, 0, 2, 2, 0, 0}) payload.push_back(b);
  return payload;
}

TEST(EmfImporter, BlitsBecomeTopDownBitmapBlocksOrFilledRectangles) {
  EmfBuilder emf;
  // Both records store the same bytes, the row of 1s first. Only the sign of the height tells
  // which row is on top, so the first must come out reversed and the second as stored.
  emf.Bytes(EMR_STRETCHDIBITS, DibRecord(2, 8));
  emf.Bytes(EMR_STRETCHDIBITS, DibRecord(-2, 8));
  // A pattern blit: no bitmap, the brush fills the destination.
  std::vector<DWORD> blit(23, 0);
  // After the four bounds words come the destination corner (10, 20) and the size 30 by 40. The
  // words for the source bitmap stay 0, so there is nothing to copy.
  blit[4] = 10, blit[5] = 20, blit[6] = 30, blit[7] = 40;
  // The black stock brush has to be selected before the blit, since its colour is the one the
  // rectangle is filled with.
  emf.Add(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | 4}).Add(EMR_BITBLT, blit);
  Imported in(emf, 1000, 500);
  ASSERT_EQ(Kinds(in.importer), "PP" "SBLLLLE");

  const auto& bottomUp = At<CBitmapPrimitive>(in.importer, 0);
  EXPECT_EQ(bottomUp.m_Width, 2);
  EXPECT_EQ(bottomUp.m_Height, 2);
  EXPECT_EQ(bottomUp.m_BitsPerPixel, 8);
  EXPECT_EQ(bottomUp.m_RowBytes, 4);
  ExpectPoint(bottomUp.m_P1, 10, 20);
  // The far corner is the destination plus the record's extent, (10 + 4, 20 + 6), and not the 2 by
  // 2 pixels of the bitmap.
  ExpectPoint(bottomUp.m_P2, 14, 26);
  ASSERT_EQ(bottomUp.m_PixelBytes, 8u);
  const BYTE topDownRows[] = {2, 2, 0, 0, 1, 1, 0, 0};
  EXPECT_EQ(std::memcmp(bottomUp.m_Pixels.get(), topDownRows, 8), 0);
  // The table is an 8-byte head followed by 8 bytes for each colour, so entry 1 begins at byte 16
  // and entry 2 at byte 24.
  ASSERT_EQ(bottomUp.m_ColorTableBytes, 8u + 8 * 256);
  const std::uint8_t* table = bottomUp.m_ColorTable.get();
  // Bytes 6 and 7 hold the highest index, the number of colours less one, with the low byte first:
  // 256 colours give 255.
  EXPECT_EQ(table[6], 255);
  EXPECT_EQ(table[7], 0);
  // An entry is its index followed by red, green and blue in 16 bits each. Each 8-bit value is
  // doubled into both bytes, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
  const std::uint8_t red[] = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(table + 16, red, 8), 0);
  const std::uint8_t blue[] = {2, 0, 0, 0, 0, 0, 0x80, 0x80};
  EXPECT_EQ(std::memcmp(table + 24, blue, 8), 0);

  const auto& topDown = At<CBitmapPrimitive>(in.importer, 1);
  const BYTE storedRows[] = {1, 1, 0, 0, 2, 2, 0, 0};
  EXPECT_EQ(std::memcmp(topDown.m_Pixels.get(), storedRows, 8), 0);

  const auto& fill = At<CAttributePrimitive>(in.importer, 2);
  EXPECT_EQ(fill.m_FillForeground, 0u);
  EXPECT_EQ(fill.m_FillPattern, 1);
  EXPECT_EQ(fill.m_LinePattern, 0);
  // The rectangle's first two sides end at 10 + 30 = 40 across and at 20 + 40 = 60 down.
  ExpectPoint(At<CLinePrimitive>(in.importer, 4).m_P2, 40, 20);
  ExpectPoint(At<CLinePrimitive>(in.importer, 5).m_P2, 40, 60);
}

// A STRETCHDIBITS record of a run-length bitmap with three colours.
std::vector<BYTE> RleDibRecord(LONG width, LONG height, WORD bitCount, const std::vector<BYTE>& stream) {
  std::vector<BYTE> payload;
  const auto put = [&](DWORD v) {
    payload.resize(payload.size() + 4);
    std::memcpy(payload.data() + payload.size() - 4, &v, 4);
  };
  const auto bits = static_cast<DWORD>(stream.size());
  // The header and three colours of 4 bytes take 40 + 12 = 52 bytes, so the stream begins at 80 +
  // 52 = 132. Another number of colours would change both figures.
  for (DWORD v : {0u, 0u, 1u, 1u, 10u, 20u, 0u, 0u, static_cast<DWORD>(width), static_cast<DWORD>(height), 80u, 52u,
                  132u, bits, 0u, 0xCC0020u, 4u, 6u})
    put(v);
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
  // The size of the stream has to be given for compressed bits, as it cannot be worked out from
  // the width and height.
  header.biSizeImage = bits;
  header.biClrUsed = 3;
  const auto* h = reinterpret_cast<const BYTE*>(&header);
  payload.insert(payload.end(), h, h + 40);
  // Black, red and blue 0x80, the same first three colours as in DibRecord.
  for (BYTE b : {0, 0, 0, 0, 0, 0, 0xFF, 0, 0x80, 0, 0, 0}) payload.push_back(b);
  payload.insert(payload.end(), stream.begin(), stream.end());
  return payload;
}

// A run-length bitmap becomes its decoded rows, one byte per pixel value; a
// few bytes claiming a huge picture make no block at all.
TEST(EmfImporter, RunLengthBlitsBecomeDecodedRows) {
  // In the first stream, 03 01 writes three 1s, 00 00 ends the row, and 00 03 copies the literal
  // bytes 2, 1, 2 with one byte of padding, before 00 01 ends the bitmap. The rows come bottom-up,
  // so the literal one ends up on top, and the fourth pixel, never written, is 0.
  EmfBuilder emf;
  emf.Bytes(EMR_STRETCHDIBITS,
            RleDibRecord(4, 2, 8, {0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x01}));
  // With 4 bits per pixel a run alternates the two halves of its byte: three pixels of 0x12 are 1,
  // 2, 1. They are widened to a byte each and the row is padded to 4 bytes.
  emf.Bytes(EMR_STRETCHDIBITS, RleDibRecord(3, 1, 4, {0x03, 0x12, 0x00, 0x01}));
  // The header asks for 16384 * 4096 bytes, 64 MB, from a stream of 4 KB. It adds nothing to the
  // list, which is why only two blocks are expected.
  emf.Bytes(EMR_STRETCHDIBITS, RleDibRecord(16384, 4096, 8, std::vector<BYTE>(4096, 0)));
  Imported in(emf, 1000, 500);
  ASSERT_EQ(Kinds(in.importer), "PP");

  const auto& eight = At<CBitmapPrimitive>(in.importer, 0);
  EXPECT_EQ(eight.m_Width, 4);
  EXPECT_EQ(eight.m_Height, 2);
  EXPECT_EQ(eight.m_BitsPerPixel, 8);
  EXPECT_EQ(eight.m_RowBytes, 4);
  ASSERT_EQ(eight.m_PixelBytes, 8u);
  const BYTE eightRows[] = {2, 1, 2, 0, 1, 1, 1, 0};
  EXPECT_EQ(std::memcmp(eight.m_Pixels.get(), eightRows, 8), 0);
  ASSERT_EQ(eight.m_ColorTableBytes, 8u + 8 * 3);

  const auto& four = At<CBitmapPrimitive>(in.importer, 1);
  EXPECT_EQ(four.m_BitsPerPixel, 8);
  ASSERT_EQ(four.m_PixelBytes, 4u);
  const BYTE fourRows[] = {1, 2, 1, 0};
  EXPECT_EQ(std::memcmp(four.m_Pixels.get(), fourRows, 4), 0);
}

// The block is what a raster picture reads: rows top-down, the colour table
// as the picture formats store it.
TEST(EmfImporter, BitmapBlockBuildsARasterPictureWithItsColours) {
  EmfBuilder emf;
  emf.Bytes(EMR_STRETCHDIBITS, DibRecord(2, 8));
  Imported in(emf, 1000, 500);
  ASSERT_EQ(Kinds(in.importer), "P");
  picture_scene::Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  picture->SetFromBitmapPrimitive(in.importer.GetPrimitives()[0].get());
  ASSERT_NE(picture->m_Bitmap, nullptr);
  // The nested SelectObject calls below put the bitmap into the context and then the former one
  // back, so it is no longer selected when GetDIBits reads it.
  HDC memory = ::CreateCompatibleDC(nullptr);
  ::SelectObject(memory, ::SelectObject(memory, picture->m_Bitmap));
  ::DeleteDC(memory);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  // A negative height asks for the rows top-down, so pixels[0] and pixels[1] are the upper row.
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::uint32_t pixels[4] = {};
  ASSERT_EQ(::GetDIBits(nullptr, picture->m_Bitmap, 0, 2, pixels, &info, DIB_RGB_COLORS), 2);
  // The fourth byte of a 32-bit pixel carries no colour and may hold anything, so it is cleared
  // before the comparison.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  const std::uint32_t expected[4] = {0x000080, 0x000080, 0xFF0000, 0xFF0000};  // blue row above red
  EXPECT_EQ(std::memcmp(pixels, expected, sizeof pixels), 0)
      << std::hex << pixels[0] << " " << pixels[1] << " " << pixels[2] << " " << pixels[3];
}

// Damaged records in the middle of a metafile: the walk ends, or the record
// is skipped, and what was read before stays.
TEST(EmfImporter, DamagedRecordsEndTheWalkOrAreSkipped) {
  // ends tells whether the walk stops at the damaged record or goes on with the next one.
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> damage;
    bool ends;
  };
  // A size below the 8 bytes of type and size, or past the end of the data, leaves no way to find
  // the next record, so the walk ends. In the other cases the size is sound and only the content
  // is skipped. Several values are chosen to wrap in 32 bits: 0x40000000 points of 4 bytes, or
  // 0x80000000 characters of 2, multiply to 0, and 0xFFFFFFF0 + 32 gives 16. A range check done in
  // 32 bits would let them through.
  const Case cases[] = {
      {"size 0", [](EmfBuilder& e) { e.Raw(EMR_LINETO, 0, {1, 1}); }, true},
      {"size 7", [](EmfBuilder& e) { e.Raw(EMR_LINETO, 7, {1, 1}); }, true},
      {"size past the end", [](EmfBuilder& e) { e.Raw(EMR_LINETO, 0x10000, {1, 1}); }, true},
      {"a line without its point", [](EmfBuilder& e) { e.Raw(EMR_LINETO, 12, {1}); }, false},
      {"polygon point count beyond the record",
       [](EmfBuilder& e) { e.Add(EMR_POLYGON16, {0, 0, 0, 0, 0x40000000, Pair16(1, 1)}); }, false},
      {"poly-polygon counts beyond the points",
       [](EmfBuilder& e) { e.Add(EMR_POLYPOLYGON16, {0, 0, 0, 0, 1, 2, 3, Pair16(1, 1), Pair16(2, 2)}); }, false},
      {"poly-polygon count beyond the record",
       [](EmfBuilder& e) { e.Add(EMR_POLYPOLYGON16, {0, 0, 0, 0, 0xFFFFFFFF, 2, 2}); }, false},
      {"text string outside the record",
       [](EmfBuilder& e) { e.Bytes(EMR_EXTTEXTOUTA, TextRecord({0, 0}, 4, 0, {}, {'a', 'b', 'c', 'd'}, 0xFFFFFFF0)); },
       false},
      {"wide text longer than the record",
       [](EmfBuilder& e) { e.Bytes(EMR_EXTTEXTOUTW, TextRecord({0, 0}, 0x80000000, 0, {}, Utf16(u"ab"))); }, false},
      {"bits outside the record", [](EmfBuilder& e) { e.Bytes(EMR_STRETCHDIBITS, DibRecord(2, 8, 0x7FFFFFF0)); }, false},
      {"bits shorter than the rows", [](EmfBuilder& e) { e.Bytes(EMR_STRETCHDIBITS, DibRecord(2, 7)); }, false},
      {"biHeight 0", [](EmfBuilder& e) { e.Bytes(EMR_STRETCHDIBITS, DibRecord(0, 8)); }, false},
      {"truncated blit", [](EmfBuilder& e) { e.Add(EMR_BITBLT, {0, 0, 0, 0, 1, 1, 5, 5}); }, false},
      {"object index beyond the handle count",
       [](EmfBuilder& e) {
         // With 8 handles the index 8 is one too far, so the pen is not kept. Neither selection
         // may change the attributes, or an S would show up in the list.
         e.Add(EMR_CREATEPEN, {8, 0, 9, 0, 0xFF}).Add(EMR_SELECTOBJECT, {8}).Add(EMR_SELECTOBJECT, {0x7FFFFFFF});
       },
       false},
      {"font record cut short",
       [](EmfBuilder& e) { e.Add(EMR_EXTCREATEFONTINDIRECTW, {1, 99}).Add(EMR_SELECTOBJECT, {1}); }, false},
      {"pattern bits outside the record",
       [](EmfBuilder& e) { e.Add(EMR_CREATEMONOBRUSH, {1, 0, 0, 0, 0xFFFFFFF0, 32}).Add(EMR_SELECTOBJECT, {1}); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    // This line comes before the damage and the polyline after it, so the list shows both what was
    // kept and whether the walk went on.
    emf.Add(EMR_MOVETOEX, {0, 0}).Add(EMR_LINETO, {10, 10});
    c.damage(emf);
    emf.Add(EMR_POLYLINE16, {0, 0, 0, 0, 2, Pair16(0, 0), Pair16(5, 5)});
    Imported in(emf);
    // Where the walk ends, the EOF record is never reached either, so the open figure gets no E
    // and the list stays at "BL". Otherwise the polyline ends that figure and adds its own.
    EXPECT_EQ(Kinds(in.importer), c.ends ? "BL" : "BLEBLE");
  }
}

TEST(EmfImporter, HandleCountFarBeyondTheRecordsIsBounded) {
  // The header claims 65535 handles while the metafile creates one object. The claimed count is
  // reported as it stands, and the pen at index 3 must still be found.
  EmfBuilder emf(0xFFFF);
  emf.Add(EMR_CREATEPEN, {3, 0, 4, 0, 0x00FF00}).Add(EMR_SELECTOBJECT, {3}).Add(EMR_LINETO, {1, 1});
  Imported in(emf);
  EXPECT_EQ(in.importer.m_HandleCount, 0xFFFF);
  ASSERT_EQ(Kinds(in.importer), "SBLE");
  EXPECT_EQ(At<CAttributePrimitive>(in.importer, 0).m_LineColor, 0x00FF00u);
}

TEST(EmfImporter, NoMetafileGivesNoPrimitives) {
  // A null handle has to give an empty list; no header or record can be read from it.
  CEmfImporter importer(nullptr, 100, 100, 1.0);
  EXPECT_TRUE(importer.GetPrimitives().empty());
}

// The fixture was exported by an independent program: four filled paths
// (white ground, red rectangle, blue ellipse, green triangle) and a stroke.
TEST(EmfImporter, IndependentMetafileFillsWithItsColours) {
  const std::string path = treepaths::TestData() + "/metafiles/shapes.emf";
  HENHMETAFILE metafile = GetEnhMetaFile(path.c_str());
  ASSERT_NE(metafile, nullptr);
  {
    // The inner block destroys the importer before the metafile is deleted below it.
    CEmfImporter importer(metafile, 200, 100, 1.0);
    std::vector<COLORREF> fills;
    for (const auto& primitive : importer.GetPrimitives()) {
      if (primitive->m_Kind != kAttributePrimitive) continue;
      const auto& a = static_cast<const CAttributePrimitive&>(*primitive);
      // Solid fill without a line picks out the four filled paths. The stroke has a line pattern
      // and drops out.
      if (a.m_FillPattern == 1 && a.m_LinePattern == 0) fills.push_back(a.m_FillForeground);
    }
    EXPECT_EQ(fills, (std::vector<COLORREF>{0xFFFFFF, 0x0000FF, 0xFF0000, 0x00A000}));

    // As shapes, the filled ones take the drawing's colours nearest to those.
    import_scene::ImportPage scene;
    ASSERT_EQ(importer.CreateShapes(scene.group.get(), nullptr), 0);
    std::vector<COLORREF> shapeFills;
    for (int i = 0; i < scene.group->GetMemberCount(); ++i) {
      const auto* shape = dynamic_cast<const CShapeObject*>(scene.group->GetMember(i));
      // Unfilled shapes are left out so that the list lines up one to one with fills. The fill
      // cell holds a palette index, which the drawing turns into a colour.
      if (shape != nullptr && shape->m_FillPattern != 0)
        shapeFills.push_back(scene.page.drawing.GetPaletteColor(shape->FillForegnd.GetValue()));
    }
    // The loop below indexes both lists together, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(shapeFills.size(), fills.size());
    for (std::size_t i = 0; i < fills.size(); ++i) {
      // Each channel may differ by up to 32 because a shape gets the nearest palette colour, not
      // the exact one: 0xA0 may come back as anything from 0x80 to 0xC0.
      for (int shift : {0, 8, 16}) {
        const int want = static_cast<int>((fills[i] >> shift) & 0xFF);
        const int got = static_cast<int>((shapeFills[i] >> shift) & 0xFF);
        EXPECT_LE(std::abs(want - got), 0x20) << "fill " << i << " channel " << shift;
      }
    }
  }
  DeleteEnhMetaFile(metafile);
}

// Our own recording device writes outlines as path records of line runs
// and curves; they import, as primitives and as shapes, where they were
// drawn.
TEST(EmfImporter, RecordedMetafileImportsAtTheDrawnCoordinates) {
  SetScreenDpiForTesting(96);
  CMetaFileDC recorder;
  const RECT frame{0, 0, 5000, 2500};  // 50 x 25 mm
  ASSERT_TRUE(recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
  CBrush red;
  red.CreateSolidBrush(0x0000FF);
  // The former brush is kept and selected back after the rectangle, so that red is no longer in
  // use by the recorder when it is destroyed.
  CBrush* old = recorder.SelectObject(&red);
  recorder.Rectangle(20, 30, 60, 70);
  recorder.SelectObject(old);
  recorder.TextOut(40, 80, CString("at"));
  const POINT curve[] = {{70, 10}, {75, 0}, {85, 20}, {90, 10}};
  recorder.PolyBezier(curve, 4);
  // The handle returned here is deleted at the end of the test, after the importer's block has
  // closed.
  HENHMETAFILE metafile = recorder.CloseEnhanced();
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  {
    // Placed at the frame's own size, a device pixel is the reference
    // device's size of one in tenths of a millimetre.
    CEmfImporter importer(metafile, 500, 250, 1.0);
    // Tenths of a millimetre for each pixel of the reference device, read from the header because
    // it depends on the machine: 320 mm over 1280 pixels would give 2.5, and x = 20 would then
    // land at 50.
    const double unit = header.szlMillimeters.cx * 10.0 / header.szlDevice.cx;
    // Three flags are gathered with |=, so one matching primitive anywhere is enough. The text
    // flag is assigned, so it reflects the last text in the list.
    bool movedToCorner = false, curveToEnd = false, textAtPoint = false, redFill = false;
    for (const auto& primitive : importer.GetPrimitives()) {
      if (primitive->m_Kind == kLinePrimitive) {
        const auto& line = static_cast<const CLinePrimitive&>(*primitive);
        movedToCorner |= std::abs(line.m_P1.x - 20 * unit) < 1e-6 && std::abs(line.m_P1.y - 30 * unit) < 1e-6;
      } else if (primitive->m_Kind == kBezierPrimitive) {
        const auto& curve = static_cast<const CBezierPrimitive&>(*primitive);
        curveToEnd |= std::abs(curve.m_P3.x - 90 * unit) < 1e-6 && std::abs(curve.m_P3.y - 10 * unit) < 1e-6;
      } else if (primitive->m_Kind == kTextPrimitive) {
        const auto& text = static_cast<const CTextPrimitive&>(*primitive);
        // x must match exactly, but y only has to lie below the drawn point, since the anchor is
        // moved from the top of the text down to its baseline by an ascent that depends on the
        // font.
        textAtPoint = std::strcmp(text.m_Text.get(), "at") == 0 && std::abs(text.m_Anchor.x - 40 * unit) < 1e-6 &&
                      text.m_Anchor.y > 80 * unit;
      } else if (primitive->m_Kind == kAttributePrimitive) {
        redFill |= static_cast<const CAttributePrimitive&>(*primitive).m_FillForeground == 0x0000FF;
      }
    }
    EXPECT_TRUE(movedToCorner);
    EXPECT_TRUE(curveToEnd) << "a curve's points fit 16 bits, so it is recorded in the short form the importer reads";
    EXPECT_TRUE(textAtPoint);
    EXPECT_TRUE(redFill);

    // As shapes: the rectangle is one closed shape over the drawn corners.
    import_scene::ImportPage scene;
    ASSERT_EQ(importer.CreateShapes(scene.group.get(), nullptr), 0);
    bool rectangleShape = false;
    for (int i = 0; i < scene.group->GetMemberCount(); ++i) {
      const auto* shape = dynamic_cast<const CShapeObject*>(scene.group->GetMember(i));
      // The rectangle is one figure and so one geometry section; shapes with another number of
      // sections, and members that are not shapes, cannot be it.
      if (shape == nullptr || shape->GetGeometrySectionCount() != 1) continue;
      const CGeometrySection* section = shape->GetSection(0);
      // The box starts inside out, so the first row replaces both corners. With no rows it stays
      // that way and fails the comparison below.
      CDoublePoint least(1e9, 1e9), most(-1e9, -1e9);
      for (int r = 0; r < section->GetRowCount(); ++r) {
        CDoublePoint page;
        // Rows are stored in the shape's own coordinates, so each is converted before it is
        // compared with the drawn place.
        shape->LocalToWorld(&page, CDoublePoint(section->m_Rows[r]->X.GetValue(), section->m_Rows[r]->Y.GetValue()));
        least = CDoublePoint(std::min(least.x, page.x), std::min(least.y, page.y));
        most = CDoublePoint(std::max(most.x, page.x), std::max(most.y, page.y));
      }
      // The left and top edges must match exactly. The right and bottom may lie one pixel short,
      // at 59 and 69 instead of 60 and 70, as GDI leaves those edges out of a rectangle.
      rectangleShape |= std::abs(least.x - 20 * unit) < 1e-6 && std::abs(least.y - 30 * unit) < 1e-6 &&
                        most.x >= 59 * unit - 1e-6 && most.x <= 60 * unit + 1e-6 && most.y >= 69 * unit - 1e-6 &&
                        most.y <= 70 * unit + 1e-6;
    }
    EXPECT_TRUE(rectangleShape);
  }
  DeleteEnhMetaFile(metafile);
}

}  // namespace
