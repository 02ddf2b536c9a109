// Geometry sections: the path computation with its line-end cuts, stroking
// and filling, copying, and the archive form including old files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "GeometryTestSupport.h"
#include "core/CArchiveStream.h"
#include "geometry/CLineEndRecord.h"
#include "geometry/GeometryOwner.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ByteBuilder.h"

using namespace mapobject_kinds;

namespace {

// The calls recorded on the device, with each line's pen details dropped.
std::vector<std::string> Moves(std::vector<std::string> calls) {
  // The text is cut just after the first closing bracket. A call without one would become empty,
  // because npos + 1 wraps to 0.
  for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
  return calls;
}

// Only the lines drawn, without the pen details.
std::vector<std::string> Lines(const std::vector<std::string>& calls) {
  std::vector<std::string> lines;
  // Moves is applied first so that the lines compare without pen details. The search at position 0
  // is a test for the beginning of the text, which leaves out MoveTo calls.
  for (const std::string& call : Moves(calls))
    if (call.rfind("LineTo", 0) == 0) lines.push_back(call);
  return lines;
}

// Writes the section to memory and returns the bytes. The stream lives in its own block and is
// flushed there, so the length and contents are read after the buffered bytes have reached the
// file.
std::vector<BYTE> StoreSection(CGeometrySection& section, int version) {
  CMemFile file;
  {
    CArchiveStream stream(&file, CArchiveStream::store);
    section.Serialize(stream, version, 0);
    stream.Flush();
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// True means that Serialize answered Kept. An exception from the stream is not caught here, so
// tests with damaged bytes have to expect either way of failing.
bool LoadSection(CGeometrySection& section, const std::vector<BYTE>& bytes, int version) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  CArchiveStream stream(&file, CArchiveStream::load);
  return section.Serialize(stream, version, 0) == CGeometrySection::ReadResult::Kept;
}

// Appends the lowest byte first. The value is made unsigned before the shift so that negative
// counts give their plain bit pattern: -5 becomes FB FF FF FF.
void AppendInt(std::vector<BYTE>& bytes, int value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF));
}

}  // namespace

// An index of -1 stands for an end without a cut, so a new section must not start with 0, which is
// a real point index.
TEST(GeometrySection, NewSectionIsVisibleUnfilledAndUncut) {
  GeometryWorld world;
  CGeometrySection section(&world.shape);
  EXPECT_EQ(section.Visible.GetValue(), 1);
  EXPECT_EQ(section.Filled.GetValue(), 0);
  EXPECT_EQ(section.GetRowCount(), 0);
  EXPECT_EQ(section.m_BeginCutIndex, -1);
  EXPECT_EQ(section.m_EndCutIndex, -1);
  // No line end was placed: the section keeps no records.
  EXPECT_EQ(section.GetLineEnd(true), nullptr);
  EXPECT_EQ(section.GetLineEnd(false), nullptr);
}

// The owner's offset (10, 20) is added to each vertex. The outline ends at the last row: no line
// back to the start is drawn, though the four points form a rectangle.
TEST(GeometrySection, OutlineIsDrawnThroughEveryRowInPageUnits) {
  GeometryWorld world;
  world.shape.m_WorldTransform = CPointTransform(10, 20, 0, 1, 1);
  CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
  section->ComputePath();
  section->DrawOutline();
  EXPECT_EQ(Moves(world.TakeCalls()), (std::vector<std::string>{"MoveTo(10,20)", "LineTo(210,20)",
                                                                  "LineTo(210,120)", "LineTo(10,120)"}));
}

// Each arrow takes 40 off its end of the path: the first line begins at x = 40 and the last ends
// at y = 100 - 40 = 60. The cut row names the row whose line is shortened, so the beginning is cut
// in row 1 and not in the start row.
TEST(GeometrySection, ArrowheadsCutBothEndsOfAnOpenPath) {
  GeometryWorld world;
  world.shape.m_LineBegin = 4;  // a filled arrow 40 long at size code 2
  world.shape.m_LineEnd = 4;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}});
  section->ComputePath();

  EXPECT_EQ(section->m_BeginCutRow, 1);
  EXPECT_EQ(section->m_BeginCutIndex, 0);
  EXPECT_NEAR(section->m_BeginCut.x, 40, 1e-6);
  EXPECT_NEAR(section->m_BeginCut.y, 0, 1e-6);
  EXPECT_EQ(section->m_EndCutRow, 2);
  EXPECT_NEAR(section->m_EndCut.y, 60, 1e-6);
  const CLineEndRecord* begin = section->GetLineEnd(true);
  const CLineEndRecord* end = section->GetLineEnd(false);
  ASSERT_NE(begin, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(begin->m_pOwner, &world.shape);
  EXPECT_EQ(begin->m_Type, 4);
  // The angle leads from the tip back into the path: along +x at the beginning, and along -y at
  // the end, where the tip is (200, 100) and the path comes from above.
  EXPECT_NEAR(begin->m_Angle, 0.0, 1e-6);
  EXPECT_NEAR(end->m_Tip.y, 100, 1e-6);
  EXPECT_NEAR(end->m_Angle, -GeomHalfPi, 1e-6);

  // The second MoveTo skips the piece under the arrow. Without it a line would run from the tip at
  // (0, 0) through the arrowhead.
  section->DrawOutline();
  EXPECT_EQ(Moves(world.TakeCalls()),
            (std::vector<std::string>{"MoveTo(0,0)", "MoveTo(40,0)", "LineTo(200,0)", "LineTo(200,60)"}));
}

// Any one of the three reasons is enough to leave the path whole and to keep no line end records.
// The end row is still set to the last row, 2, so drawing runs to the end.
TEST(GeometrySection, FilledHiddenOrArrowlessSectionsAreNotCut) {
  struct Case {
    int filled;
    int visible;
    int lineEnd;
  };
  for (const Case& c : {Case{1, 1, 4}, Case{0, 0, 4}, Case{0, 1, 0}}) {
    GeometryWorld world;
    world.shape.m_LineBegin = c.lineEnd;
    world.shape.m_LineEnd = c.lineEnd;
    CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}});
    section->Filled.SetValue(static_cast<BYTE>(c.filled));
    section->Visible.SetValue(static_cast<BYTE>(c.visible));
    section->ComputePath();
    EXPECT_EQ(section->m_BeginCutIndex, -1) << c.filled << c.visible << c.lineEnd;
    EXPECT_EQ(section->m_EndCutIndex, -1) << c.filled << c.visible << c.lineEnd;
    EXPECT_EQ(section->m_EndCutRow, 2);
    EXPECT_EQ(section->GetLineEnd(true), nullptr);
    EXPECT_EQ(section->GetLineEnd(false), nullptr);
    // The hidden case gives the same two lines, so DrawOutline does not look at Visible itself.
    // Whoever calls it has to decide that.
    section->DrawOutline();
    EXPECT_EQ(Lines(world.TakeCalls()), (std::vector<std::string>{"LineTo(200,0)", "LineTo(200,100)"}));
  }
}

// The last segment is 5 long and the arrow 20, so there is nothing to cut from and the index stays
// -1. The record is still made, with its tip at the real end.
TEST(GeometrySection, ShortLastSegmentIsNotCutAndPointsBackPastIt) {
  GeometryWorld world;
  world.shape.m_LineEnd = 2;  // 20 long
  CGeometrySection* section = world.AddPolyline({{0, 50}, {100, 50}, {105, 50}});
  section->ComputePath();
  EXPECT_EQ(section->m_EndCutRow, 2);
  EXPECT_EQ(section->m_EndCutIndex, -1);
  ASSERT_NE(section->GetLineEnd(false), nullptr);
  EXPECT_NEAR(section->GetLineEnd(false)->m_Tip.x, 105, 1e-6);
  // The arrow points from x = 105 back towards smaller x. Plus and minus pi are the same
  // direction, so the sign is dropped before comparing.
  EXPECT_NEAR(std::fabs(section->GetLineEnd(false)->m_Angle), GeomPi, 1e-6);
}

// The open outline has no row that returns to (0, 0), so this line must come from the fill itself.
// It is searched for anywhere in the calls, since filling may add others around it.
TEST(GeometrySection, FillPathClosesBackToTheStart) {
  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}});
  section->ComputePath();
  section->DrawFillPath();
  const std::vector<std::string> calls = Moves(world.TakeCalls());
  ASSERT_GE(calls.size(), 4u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo(0,0)"), calls.end());
}

// The closing row must follow the start of the copy and not that of the source. The section lands
// at index 2 and formulas count from 1, hence Geometry3.
TEST(GeometrySection, CopyOfClosedSectionTiesItsLastRowToItsOwnStart) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}, {0, 0}});
  source->m_Closed = 1;
  source->Filled.SetValue(1);

  TestShape target;
  target.SetPageContext(&world.context);
  target.GetTransformCells()->Width.SetDouble(200.0);
  target.GetTransformCells()->Height.SetDouble(100.0);
  CSlimArray<CGeometrySection*, CGeometrySection*> list;
  // Two empty entries take up indexes 0 and 1. Without them the copy would get index 0, and a name
  // that was never adjusted could pass unnoticed.
  list.Add(nullptr);
  list.Add(nullptr);
  int index = -1;
  // The list holds a plain pointer to the copy as well, so the unique_ptr is what frees the
  // section.
  std::unique_ptr<CGeometrySection> copy(source->CopyTo(&target, list, &index));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(copy->Filled.GetValue(), 1);
  ASSERT_EQ(copy->GetRowCount(), 4);
  EXPECT_STREQ(copy->GetRow(3)->X.GetFormula(), "Geometry3.X1");
  EXPECT_STREQ(copy->GetRow(3)->Y.GetFormula(), "Geometry3.Y1");
  // Section, index and owner are checked together: a row left bound to the source would scale with
  // the wrong shape.
  EXPECT_EQ(copy->GetRow(1)->GetSection(), copy.get());
  EXPECT_EQ(copy->GetRow(1)->GetSectionIndex(), 2);
  EXPECT_EQ(copy->GetRow(1)->GetOwner(), &target);
  copy->DeleteRows();
}

// The rows before the bad one can be cloned, so the failure comes halfway through. The copy must
// then be given up as a whole: null returned, nothing added to the list and the index left at -1.
TEST(GeometrySection, CopyThatCannotCloneARowLeavesTheTargetAlone) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}});
  source->AddRow(new CGeometryRow());  // a row with no class of its own
  CSlimArray<CGeometrySection*, CGeometrySection*> list;
  int index = -1;
  EXPECT_EQ(source->CopyTo(&world.shape, list, &index), nullptr);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(index, -1);
}

// The rows must come back as the right classes, in order and bound to the loaded section, with the
// values they had.
TEST(GeometrySectionArchive, RoundTripKeepsRowsAndCells) {
  for (int version : {CArchiveStream::CurrentVersion}) {
    GeometryWorld world;
    CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}, {50, 75}});
    source->Filled.SetValue(1);
    const std::vector<BYTE> bytes = StoreSection(*source, version);

    CGeometrySection loaded(&world.shape);
    ASSERT_TRUE(LoadSection(loaded, bytes, version)) << version;
    ASSERT_EQ(loaded.GetRowCount(), 3);
    EXPECT_EQ(loaded.Filled.GetValue(), 1);
    EXPECT_EQ(loaded.Visible.GetValue(), 1);
    EXPECT_EQ(loaded.GetRow(0)->GetArchiveCode(), ArchiveStartRow);
    EXPECT_EQ(loaded.GetRow(2)->GetRowType(), RowLineTo);
    EXPECT_EQ(loaded.GetRow(2)->GetRowIndex(), 2);
    EXPECT_EQ(loaded.GetRow(2)->GetSection(), &loaded);
    EXPECT_DOUBLE_EQ(loaded.GetRow(2)->X.GetValue(), 50);
    EXPECT_DOUBLE_EQ(loaded.GetRow(2)->Y.GetValue(), 75);

    // Reattached, the coordinates follow the shape's size again.
    for (int i = 0; i < 3; ++i) loaded.GetRow(i)->ResetFormulas();
    world.shape.GetTransformCells()->Width.SetDouble(400.0);
    loaded.GetRow(2)->X.ForceEvaluate();
    EXPECT_DOUBLE_EQ(loaded.GetRow(2)->X.GetValue(), 100) << version;
    loaded.DeleteRows();
  }
}

TEST(GeometrySectionArchive, OldSectionsLoadWithTheirFilledByteAndRowIndexWords) {
  // Version 13: one Filled byte in place of the two cells, and each row's
  // section and row index words after Y.
  bytes::ByteBuilder old;
  old.Int8(1)    // Filled
      .Int32(2)  // rows
      .Int32(RowStart)
      .Int32(ArchiveStartRow)
      .DoubleCell(0.0)  // X
      .DoubleCell(0.0)  // Y
      .Int32(5)         // section index
      .Int32(0)         // row index
      .Int32(RowLineTo)
      .Int32(ArchiveSegmentRow)
      .DoubleCell(50.0)
      .DoubleCell(75.0)
      .Int32(5)
      .Int32(1);
  GeometryWorld world;
  CGeometrySection loaded(&world.shape);
  // The version is passed along with the bytes because the layout depends on it. Read as a current
  // section, the single Filled byte would shift whatever follows it.
  ASSERT_TRUE(LoadSection(loaded, old, 13));
  ASSERT_EQ(loaded.GetRowCount(), 2);
  EXPECT_EQ(loaded.Filled.GetValue(), 1);
  EXPECT_DOUBLE_EQ(loaded.GetRow(1)->X.GetValue(), 50);
  EXPECT_DOUBLE_EQ(loaded.GetRow(1)->Y.GetValue(), 75);
  // The section binds its rows again, whatever the words said.
  EXPECT_EQ(loaded.GetRow(1)->GetSectionIndex(), 0);
  EXPECT_EQ(loaded.GetRow(1)->GetRowIndex(), 1);
  loaded.DeleteRows();
}

// The mark is exchanged for each cell on its own while loading: C becomes a formula with the
// ellipse mark and keeps its CellReferenced bit, and the plain D stays plain.
TEST(GeometrySectionArchive, EllipseAutoScaleMarksBecomeEllipseFormulas) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}});
  auto* ellipse = new CSegmentRow(&world.shape, 1, source, 0, RowEllipseTo);
  source->AddRow(ellipse);
  // The kind byte is set as a whole, because this mix of marks on an ellipse row is meant to reach
  // the stored bytes exactly as given.
  ellipse->C.SetKindByte(CellScaledReference | CellAutoScaleMark | CellReferenced);
  ellipse->D.SetKindByte(CellPlainValue);
  const std::vector<BYTE> bytes = StoreSection(*source, CArchiveStream::CurrentVersion);

  CGeometrySection loaded(&world.shape);
  ASSERT_TRUE(LoadSection(loaded, bytes, CArchiveStream::CurrentVersion));
  auto* row = dynamic_cast<CSegmentRow*>(loaded.GetRow(1));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetRowType(), RowEllipseTo);
  EXPECT_EQ(row->C.GetKind(), CellFormula | CellAutoEllipseMark | CellReferenced);
  EXPECT_EQ(row->D.GetKind(), CellPlainValue);
  loaded.DeleteRows();
}

// The first 13 bytes are the Filled byte, the row count, then the first row's type and archive
// code: 1 + 4 + 4 + 4. Numbers are stored lowest byte first. From version 14 on the section takes
// more room.
TEST(GeometrySectionArchive, OldFilesHoldOneFilledByte) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}});
  source->Filled.SetValue(1);
  const std::vector<BYTE> bytes = StoreSection(*source, 13);
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(bytes[0], 1);                                     // Filled
  EXPECT_EQ((std::vector<BYTE>(bytes.begin() + 1, bytes.begin() + 5)), (std::vector<BYTE>{2, 0, 0, 0}));
  EXPECT_EQ((std::vector<BYTE>(bytes.begin() + 5, bytes.begin() + 13)),
            (std::vector<BYTE>{0, 0, 0, 0, 1, 0, 0, 0}));  // row type 0, archive code 1
  EXPECT_GT(StoreSection(*source, 14).size(), bytes.size());
}

TEST(GeometrySectionArchive, UnusableSectionsAreRefused) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}});
  const std::vector<BYTE> good = StoreSection(*source, 13);

  struct Case {
    const char* what;
    int count;
    int type;
    int code;
  };
  // Each case spoils one number of a header that is otherwise usable: too few rows, a count below
  // 0 or far beyond the data, a code with no usable row class, and a type that does not fit its
  // code.
  for (const Case& c : {Case{"one row", 1, 0, 1}, Case{"negative count", -5, 0, 1},
                        Case{"huge count", 0x7FFFFFFF, 0, 1}, Case{"unknown code", 2, 0, 9},
                        Case{"spline code", 2, 5, 5}, Case{"type against code", 2, 7, 2}}) {
    std::vector<BYTE> bytes{0};
    AppendInt(bytes, c.count);
    AppendInt(bytes, c.type);
    AppendInt(bytes, c.code);
    // The new header replaces the first 13 bytes of the stored section, so the cells that follow
    // are still well formed and the refusal comes from the header.
    bytes.insert(bytes.end(), good.begin() + 13, good.end());
    CGeometrySection loaded(&world.shape);
    bool ok = true;
    // A section may be refused by the result or by an archive exception. Either counts, but in
    // both cases no rows may stay behind.
    try {
      ok = LoadSection(loaded, bytes, 13);
    } catch (const CArchiveException&) {
      ok = false;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(loaded.GetRowCount(), 0) << c.what;
  }
}

TEST(GeometrySectionArchive, TruncatedSectionFailsWithTheArchiveError) {
  GeometryWorld world;
  CGeometrySection* source = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}});
  std::vector<BYTE> bytes = StoreSection(*source, CArchiveStream::CurrentVersion);
  // Three bytes are fewer than one cell's number, so the reading fails near the very end, after
  // earlier rows were read in full.
  bytes.resize(bytes.size() - 3);
  CGeometrySection loaded(&world.shape);
  bool threw = false;
  try {
    LoadSection(loaded, bytes, CArchiveStream::CurrentVersion);
  } catch (const CArchiveException&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  // Rows read before the failure may still hang on the section, so they are released here.
  loaded.DeleteRows();
}

// The path takes the owner's frame once for all its rows; each point must
// still come out as the owner maps that point alone, bit for bit, for any
// pin, turn, flip, offset and outer frame, odd numbers included. Services
// other than the default see every point, so they give the reference.
TEST(GeometrySection, PathPointsAreTheOwnersMappingOfEachPoint) {
  // These services pass each point to the owner one at a time, which gives the reference result.
  // The other methods just have to exist for the interface.
  struct EachPoint : IGeometryOwnerServices {
    CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local) const override {
      CDoublePoint page;
      return *owner->LocalToWorld(&page, local);
    }
    CDoublePoint WorldToLocal(const CMapObject*, CDoublePoint p) const override { return p; }
    CDoublePoint LocalToOuter(const CMapObject*, const CPointTransform& t, CDoublePoint p) const override {
      return t.MapToEnclosing(p);
    }
    int HitTestSegment(const CMapObject*, CDoublePoint, CDoublePoint, CDoublePoint) const override { return 0; }
    void DrawHandleMark(CPageContext*, POINT, int, int) const override {}
    void DrawFixedHandleMark(CPageContext*, POINT) const override {}
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double odd[] = {0.0, -0.0, 1.5, -7.25, 1e300, nan, std::numeric_limits<double>::infinity()};
  const double angles[] = {0.0, std::acos(-1.0), 0.7, -2.1, nan};
  // The seed is fixed so that a failing trial comes up again at the same number on the next run.
  std::mt19937 random(45);
  std::uniform_real_distribution<double> spread(-500.0, 500.0);
  std::uniform_int_distribution<int> pick(0, 9);
  // About two draws in ten come from the odd list, the rest from -500 to 500. This mixes zeros of
  // both signs, huge values, NaN and infinity with ordinary numbers in one transform.
  const auto value = [&] { return pick(random) < 2 ? odd[static_cast<std::size_t>(pick(random)) % 7] : spread(random); };
  const auto angle = [&] { return angles[static_cast<std::size_t>(pick(random)) % 5]; };
  const auto sign = [&] { return pick(random) < 5 ? 1 : -1; };

  GeometryWorld world;
  CGeometrySection* section = world.AddPolyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}});
  // Computes the path anew and returns the raw bytes of its points. Comparing doubles would not
  // do: NaN differs from itself, and 0.0 equals -0.0 although the bits differ.
  const auto pathBits = [&] {
    section->ComputePath();
    std::vector<unsigned char> bits;
    for (int r = 0; r < section->GetRowCount(); ++r) {
      const CGeometryRowPoints& points = section->GetRow(r)->GetPoints();
      for (int i = 0; i < points.GetSize(); ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&points[i]);
        bits.insert(bits.end(), bytes, bytes + sizeof(CDoublePoint));
      }
    }
    return bits;
  };
  CShapeCellBlock& cells = *world.shape.GetTransformCells();
  for (int trial = 0; trial < 300; ++trial) {
    cells.OriginX.SetDouble(value());
    cells.OriginY.SetDouble(value());
    cells.Angle.SetDouble(angle());
    cells.FlipX.SetValue(pick(random) % 2);
    cells.FlipY.SetValue(pick(random) % 2);
    world.shape.SetChildOffset(value(), value());
    world.shape.m_WorldTransform = CPointTransform(value(), value(), angle(), sign(), sign());
    for (int r = 0; r < section->GetRowCount(); ++r) {
      section->GetRow(r)->X.SetDouble(value());
      section->GetRow(r)->Y.SetDouble(value());
    }
    // Both paths are computed from the same cells and transform, with nothing but the services
    // changed in between.
    const std::vector<unsigned char> together = pathBits();
    EachPoint eachPoint;
    const IGeometryOwnerServices* previous = SetGeometryOwnerServices(&eachPoint);
    const std::vector<unsigned char> alone = pathBits();
    // The previous services go back before the assertions, because a failing ASSERT leaves the
    // test at once and would leave a pointer to the dead eachPoint behind.
    SetGeometryOwnerServices(previous);
    // One point for each of the 5 rows is required first, since two empty results would also be
    // equal.
    ASSERT_EQ(together.size(), 5 * sizeof(CDoublePoint)) << trial;
    ASSERT_EQ(together, alone) << trial;

    // The corner box likewise, against the owner's mapping of each corner.
    const CPointTransform& frame = world.shape.m_WorldTransform;
    CDoublePoint low;
    CDoublePoint high;
    world.shape.GetCornerBounds(&frame, &low, &high);
    const double w = cells.Width.GetValue();
    const double h = cells.Height.GetValue();
    CDoublePoint expectLow;
    CDoublePoint expectHigh;
    bool first = true;
    for (const CDoublePoint corner : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)}) {
      CDoublePoint page;
      world.shape.LocalToOuter(&page, &frame, corner.x, corner.y);
      // The first corner sets both ends of the box. Starting from the default point instead would
      // draw a point into the box that is no corner.
      if (first) {
        expectLow = expectHigh = page;
        first = false;
        continue;
      }
      // The order of the arguments matters with NaN: std::min and std::max return the first one
      // when the comparison is false. A NaN in a later corner is passed over, while one in the
      // first corner stays, and the box has to agree with that.
      expectLow = CDoublePoint(std::min(expectLow.x, page.x), std::min(expectLow.y, page.y));
      expectHigh = CDoublePoint(std::max(expectHigh.x, page.x), std::max(expectHigh.y, page.y));
    }
    // The bytes are compared here too, for the same reason as with the path: NaN and signed zeros
    // must match exactly.
    ASSERT_EQ(0, std::memcmp(&low, &expectLow, sizeof low)) << trial;
    ASSERT_EQ(0, std::memcmp(&high, &expectHigh, sizeof high)) << trial;
  }
}
