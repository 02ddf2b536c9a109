// Geometry-row records in both archive forms: the cells each row class
// stores, the index words of old files and the elliptical-arc marks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/CArchiveStream.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "tests/support/ByteBuilder.h"

namespace {

using bytes::ByteBuilder;
using bytes::StringForm;

std::vector<BYTE> StoreNative(CGeometryRow& row, int version = CArchiveStream::CurrentVersion) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  row.Serialize(ar, version);
  ar.Flush();
  return bytes::FileBytes(file);
}

std::vector<BYTE> StoreFramework(CGeometryRow& row) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  row.Serialize(ar, CArchiveStream::CurrentVersion);
  ar.Close();
  return bytes::FileBytes(file);
}

// Loads the row and answers whether every byte was consumed.
bool LoadNative(CGeometryRow& row, const std::vector<BYTE>& data, int version) {
  CMemFile file;
  bytes::FillFile(file, data);
  CArchiveStream ar(&file, CArchiveStream::load);
  row.Serialize(ar, version);
  return ar.BytesLeft() == 0;
}

bool LoadFramework(CGeometryRow& row, const std::vector<BYTE>& data) {
  CMemFile file;
  bytes::FillFile(file, data);
  CArchive ar(&file, CArchive::load);
  row.Serialize(ar, CArchiveStream::CurrentVersion);
  return ar.BytesLeft() == 0;
}

struct RowCase {
  const char* what;
  std::function<CGeometryRow*()> make;
  int extraCells;  // A, B, C, D after X and Y
};

// X = 1, Y = 2, then 3, 4, ... for the extra cells, all plain values; X
// carries the formula "=W" so that the two string forms show.
void FillCells(CGeometryRow& row, int extraCells) {
  row.X.SetDouble(1.0);
  row.X.SetKindByte(0x01);
  row.X.SetFormulaText("=W");
  row.Y.SetDouble(2.0);
  CDoubleCell* extra[4] = {};
  if (auto* segment = dynamic_cast<CSegmentRow*>(&row)) {
    extra[0] = &segment->A, extra[1] = &segment->B, extra[2] = &segment->C, extra[3] = &segment->D;
  } else if (auto* start = dynamic_cast<CSplineStartRow*>(&row)) {
    extra[0] = &start->A, extra[1] = &start->B;
  } else if (auto* knot = dynamic_cast<CSplineKnotRow*>(&row)) {
    extra[0] = &knot->A, extra[1] = &knot->B, extra[2] = &knot->C, extra[3] = &knot->D;
  }
  for (int i = 0; i < extraCells; ++i) extra[i]->SetDouble(3.0 + i);
}

ByteBuilder Expected(StringForm form, int extraCells) {
  ByteBuilder b(form);
  b.DoubleCell(1.0, 0x01, "=W").DoubleCell(2.0);
  for (int i = 0; i < extraCells; ++i) b.DoubleCell(3.0 + i);
  return b;
}

CSegmentRow* Segment(int type) {
  auto* row = new CSegmentRow;
  row->SetRowType(type);
  return row;
}

const RowCase kRows[] = {
    {"MoveTo", [] { return static_cast<CGeometryRow*>(new CStartRow); }, 0},
    {"LineTo", [] { return static_cast<CGeometryRow*>(Segment(RowLineTo)); }, 0},
    {"ArcTo", [] { return static_cast<CGeometryRow*>(Segment(RowArcTo)); }, 2},
    {"EllipseTo", [] { return static_cast<CGeometryRow*>(Segment(RowEllipseTo)); }, 4},
    {"spline start", [] { return static_cast<CGeometryRow*>(new CSplineStartRow); }, 2},
    {"spline knot", [] { return static_cast<CGeometryRow*>(new CSplineKnotRow); }, 4},
};

TEST(GeometryRowRecord, EachRowClassStoresItsCellsInBothForms) {
  for (const RowCase& c : kRows) {
    std::unique_ptr<CGeometryRow> row(c.make());
    FillCells(*row, c.extraCells);
    EXPECT_EQ(StoreNative(*row), Expected(StringForm::Native, c.extraCells).bytes()) << c.what;
    EXPECT_EQ(StoreFramework(*row), Expected(StringForm::Framework, c.extraCells).bytes()) << c.what;

    std::unique_ptr<CGeometryRow> native(c.make());
    EXPECT_TRUE(LoadNative(*native, Expected(StringForm::Native, c.extraCells), CArchiveStream::CurrentVersion))
        << c.what;
    EXPECT_EQ(StoreNative(*native), Expected(StringForm::Native, c.extraCells).bytes()) << c.what;
    std::unique_ptr<CGeometryRow> framework(c.make());
    EXPECT_TRUE(LoadFramework(*framework, Expected(StringForm::Framework, c.extraCells))) << c.what;
    EXPECT_EQ(StoreFramework(*framework), Expected(StringForm::Framework, c.extraCells).bytes()) << c.what;
  }
}

TEST(GeometryRowRecord, FilesBeforeVersion35HoldTheIndexWordsAfterY) {
  for (const RowCase& c : kRows) {
    // Version 34: X, Y, section index 3, row index 9, then the extra cells.
    ByteBuilder old;
    old.DoubleCell(1.0, 0x01, "=W").DoubleCell(2.0).Int32(3).Int32(9);
    for (int i = 0; i < c.extraCells; ++i) old.DoubleCell(3.0 + i);
    std::unique_ptr<CGeometryRow> row(c.make());
    EXPECT_TRUE(LoadNative(*row, old, 34)) << c.what;
    EXPECT_EQ(row->GetSectionIndex(), 3) << c.what;
    EXPECT_EQ(row->GetRowIndex(), 9) << c.what;
    // Written again, the words are gone: writers write the current layout.
    EXPECT_EQ(StoreNative(*row, 34), Expected(StringForm::Native, c.extraCells).bytes()) << c.what;

    std::unique_ptr<CGeometryRow> current(c.make());
    EXPECT_TRUE(LoadNative(*current, Expected(StringForm::Native, c.extraCells), 35)) << c.what;
    EXPECT_EQ(current->GetRowIndex(), 0) << c.what;
  }
}

TEST(GeometryRowRecord, EllipseControlCellsWithTheScaleMarkBecomeFormulaCellsBothWays) {
  // C: 0x0C (plain value with the scale mark) becomes 0x81; bits outside
  // 0x70 go. D without 0x08 keeps its byte.
  CSegmentRow written;
  written.SetRowType(RowEllipseTo);
  written.C.SetKindByte(0x0C | 0x10 | 0x02);
  written.D.SetKindByte(0x04);
  const std::vector<BYTE> stored = StoreNative(written);
  EXPECT_EQ(stored, ByteBuilder()
                        .DoubleCell(0.0)        // X
                        .DoubleCell(0.0)        // Y
                        .DoubleCell(0.0)        // A
                        .DoubleCell(0.0)        // B
                        .DoubleCell(0.0, 0x1E)  // C as held when written
                        .DoubleCell(0.0)        // D
                        .bytes());
  EXPECT_EQ(written.C.GetKind(), 0x91);
  EXPECT_EQ(written.D.GetKind(), 0x04);

  CSegmentRow read;
  read.SetRowType(RowEllipseTo);
  EXPECT_TRUE(LoadNative(read, stored, CArchiveStream::CurrentVersion));
  EXPECT_EQ(read.C.GetKind(), 0x91);
  EXPECT_EQ(read.D.GetKind(), 0x04);
}

}  // namespace
