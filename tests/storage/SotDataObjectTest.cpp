// SotDataObject and SotDataMemberObject: their factories, the formats they
// offer, and data kept, delegated and transferred.
#include "storage/SotDataObject.h"

#include <gtest/gtest.h>

#include "storage/CClassFactory.h"
#include "storage/CDataValue.h"
#include "storage/StorageLibraryData.h"
#include "tests/storage/DataExchangeFakes.h"

namespace {

// A value of the format carrying the text in a stream of its own.
CDataValue* StreamValue(std::uint32_t format, const std::string& text) {
  auto* value = new CDataValue(format, DATA_MEDIUM_STREAM);
  auto* stream = new FakeStream(text);
  // The stream is handed over, so the value must release it; TearDown's count of live fakes would
  // show one left behind.
  value->SetStream(stream, DATA_HAND_OVER);
  return value;
}

std::string StreamText(CDataValue& value) {
  CRef<CDataExchangeStream> stream;
  std::uint32_t size = 0;
  if (value.GetStream(stream, size, DATA_SHARE) == 0) return "<none>";
  // The data need not begin at byte 0 of the stream, so reading starts where the value says.
  stream->Seek(value.GetStreamStart());
  return Content(*stream.Get(), size);
}

class SotDataObjectTest : public ::testing::Test {
protected:
  // Runs after the test body's locals are gone, so a nonzero count means that some object was not
  // released.
  void TearDown() override {
    EXPECT_EQ(FakeStream::live, 0);
    EXPECT_EQ(GetLiveObjectCount(), 0);
  }
  FakeServices services;
};

}  // namespace

TEST(SotDataObjectFactory, MemberFactoryMakesItsSuperClassesOnce) {
  CClassFactory* member = SotDataMemberObject::MakeFactory();
  EXPECT_EQ(SotDataMemberObject::MakeFactory(), member);
  // Looked at before SotDataObject::MakeFactory is called here, as that call could create the
  // factory itself and hide a member factory that had not done so.
  ASSERT_NE(GetStorageLibraryData().sotDataObjectFactory, nullptr);
  EXPECT_EQ(GetStorageLibraryData().sotDataObjectFactory, SotDataObject::MakeFactory());
  EXPECT_TRUE(member->IsDerivedFrom(SotObject::MakeFactory()));
  EXPECT_EQ(member->GetClassName(), "SotDataMemberObject");
  EXPECT_EQ(CClassFactory::Find(member->GetClassId()), member);

  SotDataMemberObject object;
  EXPECT_EQ(object.Cast(nullptr), &object);
  EXPECT_EQ(object.Cast(SotDataObject::MakeFactory()), static_cast<void*>(&object));
  EXPECT_EQ(object.Cast(SotObject::MakeFactory()), static_cast<void*>(&object));
  SotDataObject plain;
  // A cast to a class the object does not derive from gives null.
  EXPECT_EQ(plain.Cast(member), nullptr);
  // A plain object answers with the shared type list, not with one of its own.
  EXPECT_EQ(&plain.GetFormatList(), &GetDataTypeList());
  EXPECT_FALSE(plain.IsDataMember());
  EXPECT_TRUE(object.IsDataMember());
}

TEST_F(SotDataObjectTest, SetDataKeepsOneEntryPerFormat) {
  SotDataMemberObject object;
  CDataFormat* first = object.SetData(StreamValue(5, "one"));
  object.SetData(StreamValue(6, "other"));
  // Format 5 is already present, so this replaces entry 0 and the count stays 2.
  CDataFormat* second = object.SetData(StreamValue(5, "two"));
  ASSERT_EQ(object.GetDataCount(), 2u);
  ASSERT_EQ(object.GetFormatList().GetCount(), 2u);
  // The first pointer is compared with null but not dereferenced, since its format has been
  // replaced by now.
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(object.GetFormatList().GetAt(0), second) << "the new format takes the old one's place";
  EXPECT_EQ(object.GetDataAt(0)->GetFormat(), 5u);
  EXPECT_EQ(StreamText(*object.GetDataAt(0)), "two");
  EXPECT_EQ(StreamText(*object.GetDataAt(1)), "other");
}

TEST_F(SotDataObjectTest, GetDataAndFindTypeFallBackToTheSource) {
  auto* source = new SotDataMemberObject;
  source->SetData(StreamValue(7, "from source"));
  {
    SotDataMemberObject object(source);
    EXPECT_EQ(object.GetFormatList().GetCount(), 1u) << "starts with the source's formats";
    object.SetData(StreamValue(8, "own"));

    CDataValue own(8, DATA_MEDIUM_ALL);
    // Format 8 is answered from the object's own data, 7 is passed on to the source, and 9, known
    // to neither, fails.
    ASSERT_TRUE(object.GetData(own));
    EXPECT_EQ(StreamText(own), "own");
    CDataValue delegated(7, DATA_MEDIUM_STREAM);
    ASSERT_TRUE(object.GetData(delegated));
    EXPECT_EQ(StreamText(delegated), "from source");
    CDataValue missing(9, DATA_MEDIUM_ALL);
    EXPECT_FALSE(object.GetData(missing));

    // An empty format matches whatever is offered first. That is 7, because the source's formats
    // were in the list before 8 was added.
    CDataValue any(CDataFormat{});
    ASSERT_TRUE(object.FindType(any));
    EXPECT_EQ(any.GetFormat(), 7u);
    EXPECT_EQ(any.GetAspect(), 1);
  }
  // Without a source to ask, the same request for format 7 fails.
  SotDataMemberObject alone;
  CDataValue value(7, DATA_MEDIUM_ALL);
  EXPECT_FALSE(alone.GetData(value));
}

TEST_F(SotDataObjectTest, TransferDataWritesIntoTheCallersStream) {
  SotDataMemberObject object;
  object.SetData(StreamValue(5, "payload"));
  auto* target = new FakeStream("> ");
  // Keeps the target alive for the later checks, whatever the requests do with their shared
  // references.
  CRef<CDataExchangeStream> hold(target);
  // The transfer writes at the stream's current position, so the two bytes of "> " stay in front
  // of the payload.
  target->Seek(2);
  CDataValue request(5, DATA_MEDIUM_STREAM);
  request.SetStream(target, 0, DATA_SHARE);
  ASSERT_TRUE(object.TransferData(request));
  EXPECT_EQ(target->bytes, "> payload");

  CDataValue unknown(6, DATA_MEDIUM_STREAM);
  unknown.SetStream(target, 0, DATA_SHARE);
  EXPECT_FALSE(object.TransferData(unknown));
}
