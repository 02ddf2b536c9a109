// Shape and connector records of older native files, spelled out from the
// gate tables: ShowText from version 23, the connector's end points and
// glue types before version 19, its end kinds from version 27.
#include <gtest/gtest.h>

#include "geometry/CGeometrySection.h"
#include "geometry/CGeometryRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/objects/KindRecordSupport.h"

using namespace kind_records;
using bytes::ByteBuilder;

namespace {

constexpr int Plain = CellPlainValue;

// A text block without runs as the version lays it out.
Bytes OldTextBlock(int version, const char* text) {
  ByteBuilder b;
  for (int i = 0; i < 7; ++i) b.DoubleCell(0, Plain);  // width .. pin y
  b.ByteCell(0, Plain);                                // vertical alignment
  for (int i = 0; i < 4; ++i) b.DoubleCell(0, Plain);  // margins
  b.ByteCell(0, Plain);                                // background
  b.Double(0).Double(0).Double(0);                     // placement
  if (version >= 24)
    b.StringCell(text, Plain);
  else
    b.NativeString(text);
  b.Int32(0).Int32(0);  // character and paragraph runs
  if (version >= 33) b.Double(0).Double(0).Double(0).Double(0);
  return b;
}

// A shape record with one section of two start rows; showText is stored
// only where the version has the cell.
Bytes OldShapeRecord(int version, bool line, int showText = 0) {
  ByteBuilder b;
  b.Int32(1);  // sections
  if (version < 14)
    b.Int8(1);  // Filled alone
  else
    b.ByteCell(1, Plain).ByteCell(1, Plain);  // Visible, Filled
  b.Int32(2);
  for (int i = 0; i < 2; ++i) {
    b.Int32(RowStart).Int32(ArchiveStartRow).DoubleCell(i, Plain).DoubleCell(i, Plain);
    if (version < 35) b.Int32(0).Int32(i);  // section and row index words
  }
  if (version >= 23) b.ByteCell(showText, Plain);
  return Cat({OldCommonBlock(version, line), b, OldTextBlock(version, "topic")});
}

TEST(OldShapeLayout, ShowTextIsStoredFromVersion23) {
  struct Case {
    int version;
    int showText;  // as read
  };
  for (const Case& c : {Case{22, 1}, Case{23, 0}}) {
    CShapeObject shape;
    ASSERT_EQ(1, shape.GetShowText());
    LoadNative(shape, OldShapeRecord(c.version, false, 0), c.version);
    EXPECT_EQ(c.showText, shape.GetShowText()) << c.version;
    EXPECT_EQ(1, shape.GetGeometrySectionCount());
    EXPECT_EQ(CString("topic"), shape.m_TextBlock->GetText());
  }
}

// Before version 19 the end points follow the shape part and the glue
// types the smart flag (from version 6; older connectors glue nowhere), and
// the connector becomes one-dimensional. End kinds are stored from 27.
TEST(OldConnectorLayout, EndDataByVersion) {
  struct Case {
    int version;
    bool endPoints;
    int glueTypes;  // stored as this value in both slots; -1 when absent
    bool endKinds;
  };
  const Case cases[] = {
      {5, true, -1, false},
      {18, true, 2, false},
      {26, false, -1, false},
      {27, false, -1, true},
  };
  for (const Case& c : cases) {
    ByteBuilder tail;
    if (c.endPoints) tail.DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain).DoubleCell(4, Plain);
    tail.Int8(1);  // smart
    if (c.endKinds) tail.Int8(4).Int8(5).Int8(6);
    if (c.glueTypes >= 0) tail.Int32(c.glueTypes).Int32(c.glueTypes);

    CConnectorObject connector;
    connector.m_ConnectTypeBegin = 9;
    connector.m_ConnectTypeEnd = 9;
    for (CFixedSegment& end : connector.m_FixedSegments) end.mode = 9;
    LoadNative(connector, Cat({OldShapeRecord(c.version, !c.endPoints), tail}), c.version);

    EXPECT_EQ(1, connector.m_Smart) << c.version;
    EXPECT_EQ(0, connector.Is2D()) << c.version;
    EXPECT_EQ(1, connector.GetGeometrySectionCount()) << c.version;
    if (c.endPoints) {
      EXPECT_EQ(1, connector.PeekLineEnds().BeginX.GetValue());
      EXPECT_EQ(4, connector.PeekLineEnds().EndY.GetValue());
      const int glue = c.glueTypes >= 0 ? c.glueTypes : 0;
      EXPECT_EQ(glue, connector.m_ConnectTypeBegin) << c.version;
      EXPECT_EQ(glue, connector.m_ConnectTypeEnd) << c.version;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.endKinds ? 4 + i : 9, connector.m_FixedSegments[i].mode) << c.version;
  }
}

}  // namespace
