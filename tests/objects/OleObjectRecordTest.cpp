// The OLE object's records: the nested record of a native file kept and
// written back unchanged, the framework record with the item's part, and
// counts and aspects a file cannot mean.
#include <gtest/gtest.h>

#include <memory>

#include "objects/oleobject/COleObject.h"
#include "tests/objects/KindRecordSupport.h"

using namespace kind_records;
using bytes::ByteBuilder;

namespace {

// Embedded data is opaque to the reader, whatever it holds.
const Bytes NestedBytes = ByteBuilder().Raw({0x01, 0x00, 0xFF, 0x7F, 0x42});

Bytes NativeWithNested(COleObject& source) {
  return Cat({NativeCommonBlock(source), ByteBuilder().Int32(static_cast<int>(NestedBytes.size())), NestedBytes});
}

TEST(OleObjectRecord, NestedRecordReadWithoutAnItemIsWrittenBackUnchanged) {
  COleObject source;
  source.m_ObjectId = 42;
  const Bytes data = NativeWithNested(source);
  COleObject read;
  EXPECT_FALSE(LoadNative(read, data));
  EXPECT_EQ(42, read.m_ObjectId);
  ASSERT_TRUE(read.HasNestedRecord());
  EXPECT_EQ(NestedBytes, read.GetNestedRecord());
  EXPECT_EQ(data, NativeRecord(read));
}

// Without a kept record the native form nests the object's framework
// record: the common block, then the item's number, aspect and counted data.
TEST(OleObjectRecord, ObjectWithoutNestedRecordNestsItsFrameworkRecord) {
  COleObject object;
  object.m_ItemNumber = 3;
  object.m_DrawAspect = COleObject::AspectIcon;
  object.m_ItemData = {0xAA, 0x00, 0xBB};
  const Bytes framework = FrameworkRecord(object);
  EXPECT_EQ(Cat({FrameworkCommonBlock(object), ByteBuilder().Int32(3).Int32(4).Int32(3).Raw({0xAA, 0x00, 0xBB})}),
            framework);
  const Bytes native = NativeRecord(object);
  EXPECT_EQ(Cat({NativeCommonBlock(object), ByteBuilder().Int32(static_cast<int>(framework.size())), framework}), native);

  COleObject fromNative;
  LoadNative(fromNative, native);
  EXPECT_EQ(framework, fromNative.GetNestedRecord());
  EXPECT_EQ(native, NativeRecord(fromNative));

  COleObject fromFramework;
  LoadFramework(fromFramework, framework);
  EXPECT_EQ(3u, fromFramework.m_ItemNumber);
  EXPECT_EQ(COleObject::AspectIcon, fromFramework.m_DrawAspect);
  EXPECT_EQ(object.m_ItemData, fromFramework.m_ItemData);
  EXPECT_EQ(framework, FrameworkRecord(fromFramework));
}

// A native file read where no item can be made keeps the nested record;
// saving the object in the framework form (a compound document, a copy)
// still carries the embedded data, not an empty item.
TEST(OleObjectRecord, ANestedRecordReadNativelyKeepsItsDataInTheFrameworkForm) {
  COleObject object;
  object.m_ItemNumber = 3;
  object.m_DrawAspect = COleObject::AspectIcon;
  object.m_ItemData = {0xAA, 0x00, 0xBB};
  const Bytes framework = FrameworkRecord(object);
  COleObject fromNative;
  LoadNative(fromNative, NativeRecord(object));
  ASSERT_TRUE(fromNative.HasNestedRecord());
  EXPECT_EQ(framework, FrameworkRecord(fromNative));

  // A record of another layout is kept for the native form, whole.
  COleObject foreign;
  LoadNative(foreign, NativeWithNested(object));
  EXPECT_EQ(NestedBytes, foreign.GetNestedRecord());
  EXPECT_TRUE(foreign.m_ItemData.empty());
}

// A kept record of another layout travels in the framework form too, and
// comes back from it as the same nested record.
TEST(OleObjectRecord, AForeignNestedRecordSurvivesTheFrameworkForm) {
  COleObject source;
  COleObject foreign;
  LoadNative(foreign, NativeWithNested(source));
  const Bytes framework = FrameworkRecord(foreign);
  EXPECT_EQ(Cat({FrameworkCommonBlock(foreign), ByteBuilder().Int32(0).Int32(1).Int32(8 + 5).Raw({'T', 'S', 'V', 'N', 'E', 'S', 'T', 0x01}),
                 NestedBytes}),
            framework);
  COleObject back;
  LoadFramework(back, framework);
  ASSERT_TRUE(back.HasNestedRecord());
  EXPECT_EQ(NestedBytes, back.GetNestedRecord());
  EXPECT_TRUE(back.m_ItemData.empty());
  EXPECT_EQ(NativeRecord(foreign), NativeRecord(back));
}

TEST(OleObjectRecord, CountsAndAspectsAFileCannotMean) {
  COleObject source;
  struct Case {
    int count;
    int cause;
  };
  for (const Case& c : {Case{-1, CArchiveException::generic}, Case{100, CArchiveException::endOfFile}}) {
    COleObject read;
    EXPECT_EQ(c.cause, NativeReadCause(read, Cat({NativeCommonBlock(source), ByteBuilder().Int32(c.count).Raw("abc")})))
        << c.count;
    EXPECT_FALSE(read.HasNestedRecord());
  }
  for (int aspect : {0, 3, 16}) {
    COleObject read;
    EXPECT_EQ(CArchiveException::generic,
              FrameworkReadCause(read, Cat({FrameworkCommonBlock(source), ByteBuilder().Int32(1).Int32(aspect)})))
        << aspect;
  }
  // An item's data block longer than the record.
  COleObject read;
  EXPECT_EQ(CArchiveException::endOfFile,
            FrameworkReadCause(read, Cat({FrameworkCommonBlock(source), ByteBuilder().Int32(1).Int32(1).Int32(50).Raw("ab")})));
  EXPECT_TRUE(read.m_ItemData.empty());
}

}  // namespace
