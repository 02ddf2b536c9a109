// The records of the object kinds: the guide's orientation, a shape's
// sections in both forms with the native drop of short sections, and a
// group's children with the factory by type code.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/CArchiveStream.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/SectionBuilders.h"

using bytes::ByteBuilder;

namespace {

using Bytes = std::vector<BYTE>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Int32(int value) { return ByteBuilder().Int32(value); }

// The archive is still open when the file's bytes are taken, so it is flushed first; bytes left in
// its buffer would be missing from the result.
Bytes StoreNative(const std::function<void(CArchiveStream&)>& write) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  write(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}

Bytes StoreFramework(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  ar.Close();
  return bytes::FileBytes(file);
}

// Reads the native record and expects it to end exactly where the data does.
void ObjectKindRecordsLoadNative(CMapObject& object, Bytes data, int version = 37) {
  // The file reads straight from the vector's buffer without copying it, so data is taken by value
  // and lives until the archive is done.
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  object.Serialize(ar, version);
  // Bytes left over would mean that the reader skipped a field which the record holds.
  EXPECT_EQ(0u, ar.BytesLeft());
}

// The framework serializer's answer; a record read in full leaves nothing.
int LoadFramework(CMapObject& object, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&file, CArchive::load);
  const int answer = object.Serialize(ar, 37);
  // A read that answers 0 stops part way and leaves bytes behind, so the end of the data is
  // checked only after a full read.
  if (answer == 1) {
    EXPECT_EQ(0u, ar.BytesLeft());
  }
  return answer;
}

Bytes NativeRecord(CMapObject& object) {
  return StoreNative([&](CArchiveStream& ar) { object.Serialize(ar, 37); });
}
Bytes FrameworkRecord(CMapObject& object) {
  // Storing must answer 1 as well, so each framework record built here also checks the
  // serializer's answer on the way out.
  return StoreFramework([&](CArchive& ar) { EXPECT_EQ(1, object.Serialize(ar, 37)); });
}
Bytes NativeCommonBlock(CMapObject& object) {
  // The qualified call goes past the virtual override, so only the part shared by all objects is
  // written, even for a group or a connector.
  return StoreNative([&](CArchiveStream& ar) { object.CMapObject::Serialize(ar, 37); });
}
Bytes FrameworkCommonBlock(CMapObject& object) {
  return StoreFramework([&](CArchive& ar) { object.CMapObject::Serialize(ar, 37); });
}

// A native shape record with one section of a single start row: the
// shape's common block, then the section, then what a sectionless shape
// writes after its (empty) section list.
Bytes OneRowShapeRecord() {
  CShapeObject shape;
  const Bytes common = NativeCommonBlock(shape);
  const Bytes whole = NativeRecord(shape);
  // The four bytes skipped after the common block are the section count, 0 for this shape; what
  // remains is the part that follows the sections.
  const Bytes tail(whole.begin() + static_cast<long>(common.size()) + 4, whole.end());
  CStartRow row;
  const Bytes rowRecord = StoreNative([&](CArchiveStream& ar) { row.Serialize(ar, 37); });
  // Visible 1, Filled 0, a row count of 1, then the row's type and archive code. The row's own
  // Serialize does not write those two codes, so they stand here ahead of rowRecord.
  const Bytes section = ByteBuilder().ByteCell(1).ByteCell(0).Int32(1).Int32(RowStart).Int32(ArchiveStartRow);
  return Cat({common, Int32(1), section, rowRecord, tail});
}

TEST(GuideRecord, KeepsItsOrientationInBothForms) {
  for (int orientation : {0, 1}) {
    CGuideObject guide;
    guide.m_Orientation = orientation;
    EXPECT_EQ(Cat({NativeCommonBlock(guide), Int32(orientation)}), NativeRecord(guide));
    EXPECT_EQ(Cat({FrameworkCommonBlock(guide), Int32(orientation)}), FrameworkRecord(guide));

    CGuideObject native;
    // Starting from the opposite value makes a read that never touches the field fail: for
    // orientation 0 the object starts at 1.
    native.m_Orientation = 1 - orientation;
    ObjectKindRecordsLoadNative(native, NativeRecord(guide));
    EXPECT_EQ(orientation, native.m_Orientation);
    CGuideObject framework;
    framework.m_Orientation = 1 - orientation;
    EXPECT_EQ(1, LoadFramework(framework, FrameworkRecord(guide)));
    EXPECT_EQ(orientation, framework.m_Orientation);
  }
}

// A group puts its child count before the common block, while a guide or a shape starts with the
// common block.
TEST(GroupRecord, EmptyGroupWritesTheCountZeroThenItsCommonBlock) {
  CGroupObject group;
  EXPECT_EQ(Cat({Int32(0), NativeCommonBlock(group)}), NativeRecord(group));
  EXPECT_EQ(Cat({Int32(0), FrameworkCommonBlock(group)}), FrameworkRecord(group));
}

TEST(GroupRecord, ChildrenComeBackInOrderWithTheirKindsAndData) {
  CGroupObject group;
  auto* shape = new CShapeObject;
  // Three rows are enough for the native reader to keep the section, so both forms can be held to
  // the same expectations below.
  AddSection(*shape, 3);
  auto* guide = new CGuideObject;
  guide->m_Orientation = 1;
  auto* inner = new CGroupObject;
  group.m_Members.Add(guide);
  group.m_Members.Add(shape);
  group.m_Members.Add(inner);

  for (bool native : {true, false}) {
    CGroupObject read;
    if (native) {
      ObjectKindRecordsLoadNative(read, NativeRecord(group));
    } else {
      ASSERT_EQ(1, LoadFramework(read, FrameworkRecord(group)));
    }
    ASSERT_EQ(3, read.m_Members.GetSize()) << native;
    EXPECT_EQ(4, read.m_Members[0]->GetType());
    EXPECT_EQ(1, static_cast<CGuideObject*>(read.m_Members[0])->m_Orientation);
    EXPECT_EQ(2, read.m_Members[1]->GetType());
    ASSERT_EQ(1, read.m_Members[1]->GetGeometrySectionCount());
    const CGeometrySection* section = static_cast<CShapeObject*>(read.m_Members[1])->m_Sections[0];
    ASSERT_EQ(3, section->m_Rows.GetSize());
    EXPECT_EQ(RowLineTo, section->m_Rows[2]->GetRowType());
    EXPECT_EQ(1, read.m_Members[2]->GetType());
    // The children were added straight to m_Members, and a pointer cannot come from the record, so
    // the reader itself must set each child's owner to the group it is filling.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&read, read.m_Members[i]->GetOwningGroup());
  }
}

// The short section is read in full before it is dropped, so the sibling
// after the shape still reads from the right place.
TEST(GroupRecord, NativeReaderDropsShortSectionsAndShapesLeftWithoutOne) {
  CGuideObject guide;
  guide.m_Orientation = 1;
  CGroupObject group;
  // The first 2 is the child count, the second the type code of a shape; 4 is the code of a guide.
  // The group's common block closes the record.
  const Bytes data = Cat({Int32(2), Int32(2), OneRowShapeRecord(), Int32(4), NativeRecord(guide),
                          NativeCommonBlock(group)});
  CGroupObject read;
  ObjectKindRecordsLoadNative(read, data);
  // Two children were stored and one comes back: the shape lost its single one-row section and was
  // left out with it.
  ASSERT_EQ(1, read.m_Members.GetSize());
  EXPECT_EQ(4, read.m_Members[0]->GetType());
  EXPECT_EQ(1, static_cast<CGuideObject*>(read.m_Members[0])->m_Orientation);
}

// The same one-row section that the native reader drops must survive here, and the shape with it.
TEST(ShapeRecord, FrameworkFormKeepsASectionOfOneRow) {
  CShapeObject shape;
  AddSection(shape, 1);
  CShapeObject read;
  ASSERT_EQ(1, LoadFramework(read, FrameworkRecord(shape)));
  ASSERT_EQ(1, read.GetGeometrySectionCount());
  EXPECT_EQ(1, read.m_Sections[0]->m_Rows.GetSize());
}

TEST(GeometrySectionRecord, BeforeVersion14TheSectionStartsWithTheFilledByte) {
  CShapeObject shape;
  // Rows of this age still carry their section and row index words.
  ByteBuilder data;
  data.Int8(1).Int32(2);
  // Row i holds its type, its archive code, x = i and y = i, then section index 0 and row index i.
  for (int i = 0; i < 2; ++i) data.Int32(RowStart).Int32(ArchiveStartRow).DoubleCell(i).DoubleCell(i).Int32(0).Int32(i);
  Bytes raw = data;
  CMemFile file(raw.data(), static_cast<UINT>(raw.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  CGeometrySection section(&shape);
  EXPECT_EQ(CGeometrySection::ReadResult::Kept, section.Serialize(ar, 13, 0));
  EXPECT_EQ(0u, ar.BytesLeft());
  EXPECT_EQ(1, section.Filled.GetValue());
  // The data holds no Visible cell, so this 1 does not come from the record: a section of this age
  // counts as visible.
  EXPECT_EQ(1, section.Visible.GetValue());
  EXPECT_EQ(2, section.m_Rows.GetSize());
  // This section is a local that never joins the shape's list, so the test itself releases the
  // rows that the read created.
  section.DeleteRows();
}

// Codes that name no kind the reader can place: the native read throws the
// archive exception of damaged data, the framework serializer answers 0
// before the group's common block.
TEST(GroupRecord, UnknownChildTypeCodesFailTheRead) {
  CGroupObject empty;
  for (int type : {0, 8, -1}) {
    CGroupObject native;
    // A valid common block follows the bad code, so the failure must come from the code and not
    // from data that ends too soon.
    const Bytes nativeData = Cat({Int32(1), Int32(type), NativeCommonBlock(empty)});
    CMemFile file(const_cast<BYTE*>(nativeData.data()), static_cast<UINT>(nativeData.size()));
    CArchiveStream ar(&file, CArchiveStream::load);
    try {
      native.Serialize(ar, 37);
      // Without this line a reader that accepted the code would pass, as the check of the cause
      // runs only in the handler.
      ADD_FAILURE() << "no failure for type " << type;
    } catch (CArchiveException& e) {
      EXPECT_EQ(CArchiveException::generic, e.m_cause);
    }
    // The failed read must not leave a half-made child in the list.
    EXPECT_EQ(0, native.m_Members.GetSize());

    CGroupObject framework;
    EXPECT_EQ(0, LoadFramework(framework, Cat({Int32(1), Int32(type), FrameworkCommonBlock(empty)}))) << type;
    EXPECT_EQ(0, framework.m_Members.GetSize());
  }
}

TEST(ShapeRecord, UnknownRowArchiveCodeFailsTheRead) {
  CShapeObject source;
  const Bytes common = FrameworkCommonBlock(source);
  // Two rows are announced, but the data ends after the first row's type and the archive code 3.
  // An answer of 0 shows that the reader stopped at the code; reading on would run past the end.
  const Bytes section = ByteBuilder(bytes::StringForm::Framework).ByteCell(1).ByteCell(0).Int32(2).Int32(RowStart).Int32(3);
  CShapeObject read;
  EXPECT_EQ(0, LoadFramework(read, Cat({common, Int32(1), section})));
  EXPECT_EQ(0, read.GetGeometrySectionCount());
}

// The smart flag follows the shape part; only a smart connector adds its
// three end kinds, one byte each.
TEST(ConnectorRecord, SmartFlagAndEndKindsComeBackInBothForms) {
  for (BYTE smart : {0, 1}) {
    CConnectorObject connector;
    AddSection(connector, 2);
    connector.m_Smart = smart;
    // A plain connector stores no end kinds, so its source keeps them at 0, the value a freshly
    // read connector shows. With 1, 2, 3 there, the comparison at the end could not hold.
    for (int i = 0; i < 3; ++i) connector.m_FixedSegments[i].mode = smart != 0 ? i + 1 : 0;
    const Bytes native = NativeRecord(connector);
    const Bytes shapePart = StoreNative([&](CArchiveStream& ar) { connector.CShapeObject::Serialize(ar, 37); });
    // A smart connector adds the four bytes 1, 1, 2, 3, the flag and then the kinds. Bytes{0} is
    // one byte of value 0, the flag alone; with round brackets it would be an empty vector.
    const Bytes smartPart = smart != 0 ? ByteBuilder().Int8(1).Int8(1).Int8(2).Int8(3).bytes() : Bytes{0};
    EXPECT_EQ(Cat({shapePart, smartPart}), native);

    CConnectorObject fromNative;
    ObjectKindRecordsLoadNative(fromNative, native);
    CConnectorObject fromFramework;
    ASSERT_EQ(1, LoadFramework(fromFramework, FrameworkRecord(connector)));
    for (CConnectorObject* read : {&fromNative, &fromFramework}) {
      EXPECT_EQ(smart, read->m_Smart);
      EXPECT_EQ(1, read->GetGeometrySectionCount());
      for (int i = 0; i < 3; ++i) EXPECT_EQ(connector.m_FixedSegments[i].mode, read->m_FixedSegments[i].mode);
    }
  }
}

}  // namespace
