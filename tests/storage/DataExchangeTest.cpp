// Data-exchange descriptors: formats and their matching, format lists, and
// values converting their payload between object, stream and storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storage/CDataFormat.h"
#include "storage/CDataFormatList.h"
#include "storage/CDataValue.h"
#include "tests/storage/DataExchangeFakes.h"

namespace {

// Tests how formats compare and match, how format lists store their entries, and how a CDataValue
// turns its payload from object to stream to storage and back under the copy, share and hand-over
// modes. The fixture keeps a FakeServices installed for the whole test body, since conversions get
// their temporary streams and storages from it. TearDown runs after the locals of the test body
// are destroyed, so a live count other than zero there means that a value leaked or freed a
// payload twice.
class DataValueTest : public ::testing::Test {
protected:
  void TearDown() override {
    EXPECT_EQ(FakeStream::live, 0);
    EXPECT_EQ(FakeStorage::live, 0);
    EXPECT_EQ(FakePayload::live, 0);
  }
  FakeServices services;
};

}  // namespace

TEST(CDataFormat, EqualityAndMatchingCases) {
  const FakeTarget one(1), two(2);
  auto make = [](std::uint32_t format, std::uint16_t media, std::uint16_t aspect, const CDataTargetDevice* target) {
    CDataFormat f(format, media);
    f.SetAspect(aspect);
    f.SetTargetDevice(target);
    return f;
  };
  struct Case {
    const char* name;
    CDataFormat offered, request;
    bool equal, matches;
  };
  // Equality needs the same format, media, aspect and target. Matching needs the same format and
  // target but only a common bit in media and aspect: 0x0C and 0x06 share 0x04 and match, 0x08 and
  // 0x06 share nothing. A request for format 0 skips all these checks, even the one for the
  // target.
  const Case cases[] = {
      {"identical", make(7, 4, 1, nullptr), make(7, 4, 1, nullptr), true, true},
      {"identical with equal targets", make(7, 4, 1, &one), make(7, 4, 1, &one), true, true},
      {"one target absent", make(7, 4, 1, &one), make(7, 4, 1, nullptr), false, false},
      {"different targets", make(7, 4, 1, &one), make(7, 4, 1, &two), false, false},
      {"media share a bit", make(7, 0x0C, 1, nullptr), make(7, 0x06, 1, nullptr), false, true},
      {"media share nothing", make(7, 0x08, 1, nullptr), make(7, 0x06, 1, nullptr), false, false},
      {"aspects share nothing", make(7, 4, 1, nullptr), make(7, 4, 2, nullptr), false, false},
      {"other format", make(7, 4, 1, nullptr), make(8, 4, 1, nullptr), false, false},
      {"format 0 asks for anything", make(7, 4, 1, &one), make(0, 0, 0, &two), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.offered == c.request, c.equal);
    EXPECT_EQ(c.offered.Matches(c.request), c.matches);
  }
  const CDataFormat plain;
  EXPECT_EQ(plain.GetFormat(), 0u);
  EXPECT_EQ(plain.GetAspect(), 0);
  // A default format accepts all six medium bits but has aspect 0, whereas one built from a format
  // and a medium starts with aspect 1.
  EXPECT_EQ(plain.GetMedia(), 63);
  EXPECT_EQ(CDataFormat(5, 2).GetAspect(), 1);
}

TEST(CDataFormat, TargetDevicesAreClonedAndFreed) {
  const int before = FakeTarget::live;
  {
    FakeTarget target(3);
    CDataFormat a(1, 1);
    a.SetTargetDevice(&target);
    CDataFormat b(a);
    // Each format owns its own clone. The two stay equal because targets are compared by IsEqual
    // and not by address.
    EXPECT_NE(b.GetTargetDevice(), a.GetTargetDevice());
    EXPECT_EQ(a, b);
    CDataFormat c(2, 2);
    c.SetTargetDevice(&target);
    // The assigned format has no target, so the clone that c held must be freed here.
    c = CDataFormat(2, 2);
    EXPECT_EQ(c.GetTargetDevice(), nullptr);
    // The three are the local target and the clones in a and b.
    EXPECT_EQ(FakeTarget::live, before + 3);
  }
  EXPECT_EQ(FakeTarget::live, before);
}

TEST(CDataFormatList, InsertFindAndRemove) {
  CDataFormatList list;
  // Insert returns the stored entry, and the pointer stays valid when later inserts move the entry
  // to another index.
  CDataFormat* second = list.Insert(CDataFormat(2, DATA_MEDIUM_STREAM));
  list.Insert(CDataFormat(1, DATA_MEDIUM_STORAGE), 0);
  // A position past the end appends.
  list.Insert(CDataFormat(3, DATA_MEDIUM_STREAM), 99);
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(list.GetAt(0)->GetFormat(), 1u);
  EXPECT_EQ(list.GetAt(1), second);
  EXPECT_EQ(list.GetAt(2)->GetFormat(), 3u);

  EXPECT_EQ(list.Find(CDataFormat()), list.GetAt(0)) << "a request for format 0 takes the first";
  // Find uses matching, so a request for all media finds the stream entry.
  EXPECT_EQ(list.Find(CDataFormat(3, DATA_MEDIUM_ALL)), list.GetAt(2));
  EXPECT_EQ(list.Find(CDataFormat(3, DATA_MEDIUM_STORAGE)), nullptr);
  EXPECT_EQ(list.FindFormat(2), second);
  EXPECT_TRUE(list.Contains(CDataFormat(1, DATA_MEDIUM_STORAGE)));
  // Contains uses equality: all media would match the storage entry but is not equal to it.
  EXPECT_FALSE(list.Contains(CDataFormat(1, DATA_MEDIUM_ALL)));

  list.Remove(CDataFormat(9, DATA_MEDIUM_ALL));
  EXPECT_EQ(list.GetCount(), 3u);
  // Remove goes by matching, as Find does, so asking for all media removes the stream entry.
  list.Remove(CDataFormat(2, DATA_MEDIUM_ALL));
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.FindFormat(2), nullptr);

  CDataFormatList copy;
  copy.Insert(CDataFormat(8, 1));
  // Assignment first drops the old entry for format 8, then holds entries of its own and not the
  // source's pointers.
  copy = list;
  ASSERT_EQ(copy.GetCount(), 2u);
  EXPECT_EQ(copy.GetAt(1)->GetFormat(), 3u);
  EXPECT_NE(copy.GetAt(1), list.GetAt(1));
}

TEST_F(DataValueTest, MemoryNeverTravels) {
  CDataValue value(1, DATA_MEDIUM_MEMORY);
  const char text[] = "text";
  EXPECT_FALSE(value.SetMemory(text, sizeof text, DATA_COPY));
  // Starts non-null so that the check below proves a refused GetMemory clears it.
  const void* data = text;
  std::uint32_t size = 9;
  EXPECT_FALSE(value.GetMemory(data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(value.HasKind(DATA_KIND_MEMORY));
  EXPECT_FALSE(value.HasData());
  EXPECT_FALSE(value.IsText());
  FakeStream out;
  value.WriteTo(out);
  // WriteTo has no return value to test here, so a value without data reports the failure as an
  // error on the stream.
  EXPECT_EQ(out.GetError(), STG_E_OUT_OF_MEMORY);
  EXPECT_TRUE(out.bytes.empty());
}

TEST_F(DataValueTest, ObjectModesDecideOwnership) {
  // Lives on the stack, so the value may copy or share it but never delete it.
  FakePayload shared("shared");
  {
    CDataValue value(1, DATA_MEDIUM_STREAM);
    // Copying makes a second payload, which the value owns; the live count becomes 2.
    value.SetObject(&shared, DATA_COPY);
    ASSERT_NE(value.GetObject(), &shared);
    EXPECT_EQ(static_cast<FakePayload*>(value.GetObject())->text, "shared");
    EXPECT_EQ(FakePayload::live, 2);
    value.SetObject(new FakePayload("taken"), DATA_HAND_OVER);
    EXPECT_EQ(FakePayload::live, 2) << "the copy was freed when the next object came";
    // Sharing frees the payload taken over before and adds none, which leaves only the one on the
    // stack.
    value.SetObject(&shared, DATA_SHARE);
    EXPECT_EQ(FakePayload::live, 1);
  }
  EXPECT_EQ(shared.text, "shared");
}

TEST_F(DataValueTest, StreamFromAnObjectSharedThenHandedOver) {
  CDataValue value(1, DATA_MEDIUM_STREAM);
  value.SetObject(new FakePayload("abc"), DATA_HAND_OVER);
  // Asking for the size makes the value write its object into a temporary stream: "STG:" and "abc"
  // make 7 bytes. The value keeps that stream, as the next check shows.
  EXPECT_EQ(value.GetSize(), 7u) << "the size comes from the stream made for it";
  ASSERT_TRUE(value.HasKind(DATA_KIND_STREAM));

  CRef<CDataExchangeStream> shared;
  std::uint32_t size = 0;
  ASSERT_EQ(value.GetStream(shared, size, DATA_SHARE), 1);
  CRef<CDataExchangeStream> again;
  ASSERT_EQ(value.GetStream(again, size, DATA_SHARE), 1);
  // Sharing hands out the value's own stream and does not make another.
  EXPECT_EQ(shared.Get(), again.Get());

  CRef<CDataExchangeStream> copy;
  ASSERT_EQ(value.GetStream(copy, size, DATA_COPY), 1);
  EXPECT_NE(copy.Get(), shared.Get());
  // The position after a copy is not part of what is tested, so rewind before reading.
  copy->Seek(0);
  EXPECT_EQ(Content(*copy.Get(), size), "STG:abc");

  CRef<CDataExchangeStream> taken;
  ASSERT_EQ(value.GetStream(taken, size, DATA_HAND_OVER), 1);
  // Hand-over gives away the very stream that was shared and makes the value forget it.
  EXPECT_EQ(taken.Get(), shared.Get());
  EXPECT_EQ(size, 7u);
  EXPECT_FALSE(value.HasKind(DATA_KIND_STREAM));
}

TEST_F(DataValueTest, CopyOfAStreamShorterThanItsSizeFails) {
  auto* stream = new FakeStream("12345");
  // This reference keeps the raw pointer valid while the value takes up and drops the stream.
  CRef<CDataExchangeStream> hold(stream);
  CDataValue value(1, DATA_MEDIUM_STREAM);
  // Claims 50 bytes although the stream has five, so the copy runs out of data.
  value.SetStream(stream, 50, DATA_SHARE);
  CRef<CDataExchangeStream> out;
  std::uint32_t size = 99;
  EXPECT_EQ(value.GetStream(out, size, DATA_COPY), 0);
  // A failed call resets the size, which was 99, so callers cannot mistake an old size for a
  // result.
  EXPECT_EQ(size, 0u);

  auto* full = new FakeStream;
  full->limit = 2;
  // A reference that already holds a stream is used as the destination of the copy; this one
  // accepts only two of the five bytes.
  CRef<CDataExchangeStream> target(full);
  value.SetStream(stream, 5, DATA_SHARE);
  stream->Seek(0);
  EXPECT_EQ(value.GetStream(target, size, DATA_COPY), 0) << "a short write fails too";
  EXPECT_EQ(size, 0u);
}

TEST_F(DataValueTest, StreamPayloadStartsAtThePositionAndKeepOnlyStreamEndsAtIt) {
  auto* stream = new FakeStream("headerPAYLOADtail");
  CRef<CDataExchangeStream> hold(stream);
  stream->Seek(6);
  CDataValue value(1, DATA_MEDIUM_STREAM);
  // The position at the time of the call becomes the payload's start: after the six bytes of
  // "header", 17 - 6 = 11 bytes remain.
  value.SetStream(stream, DATA_SHARE);
  EXPECT_EQ(value.GetStreamStart(), 6u);
  EXPECT_EQ(value.GetSize(), 11u) << "to the stream's end";
  // A shared stream is not marked as held by the value.
  EXPECT_EQ(value.GetFlags() & CDataValue::FLAG_STREAM_HELD, 0u);

  value.SetObject(new FakePayload("x"), DATA_HAND_OVER);
  // KeepOnlyStream takes the current position as the payload's end, so 13 - 6 leaves the seven
  // bytes of "PAYLOAD". It also drops the object.
  stream->Seek(13);
  value.KeepOnlyStream();
  EXPECT_EQ(value.GetObject(), nullptr);
  EXPECT_EQ(value.GetSize(), 7u);
  CRef<CDataExchangeStream> out;
  std::uint32_t size = 0;
  ASSERT_EQ(value.GetStream(out, size, DATA_COPY), 1);
  out->Seek(0);
  EXPECT_EQ(Content(*out.Get(), size), "PAYLOAD");

  stream->Seek(6);
  value.SetStream(stream, 7, DATA_COPY);
  EXPECT_NE(value.GetFlags() & CDataValue::FLAG_STREAM_HELD, 0u);
  // Changing the source shows that the value reads from its own copy.
  stream->bytes = "overwritten-after-the-copy";
  ASSERT_EQ(value.GetStream(out, size, DATA_SHARE), 1);
  EXPECT_NE(out.Get(), stream);
  // The payload need not begin at 0 in the stream handed out, so readers must go to GetStreamStart
  // first.
  out->Seek(value.GetStreamStart());
  EXPECT_EQ(Content(*out.Get(), size), "PAYLOAD");
}

TEST_F(DataValueTest, StorageFromAStreamOrAnObjectAndBackIntoAStream) {
  auto* stream = new FakeStream("STG:from stream");
  CRef<CDataExchangeStream> hold(stream);
  CDataValue value(1, DATA_MEDIUM_STORAGE);
  value.SetStream(stream, DATA_SHARE);
  CRef<CDataStorage> storage;
  ASSERT_EQ(value.GetStorage(storage, DATA_SHARE), 1);
  EXPECT_EQ(static_cast<FakeStorage*>(storage.Get())->content, "from stream");
  EXPECT_NE(value.GetFlags() & CDataValue::FLAG_STORAGE_HELD, 0u) << "a copy held for the value";

  CDataValue fromObject(2, DATA_MEDIUM_STORAGE);
  fromObject.SetObject(new FakePayload("from object"), DATA_HAND_OVER);
  CRef<CDataStorage> made;
  // The object is first written to a stream, which is then opened as a storage. Hand-over leaves
  // the value without the storage.
  ASSERT_EQ(fromObject.GetStorage(made, DATA_HAND_OVER), 1);
  EXPECT_EQ(static_cast<FakeStorage*>(made.Get())->content, "from object");
  EXPECT_FALSE(fromObject.HasKind(DATA_KIND_STORAGE));

  CDataValue fromStorage(3, DATA_MEDIUM_STREAM);
  fromStorage.SetStorage(made.Get(), DATA_SHARE);
  CRef<CDataExchangeStream> out;
  std::uint32_t size = 0;
  // Committing the fake storage leaves its stream at position 0, so a size taken from the position
  // would be 0 and not 15.
  ASSERT_EQ(fromStorage.GetStream(out, size, DATA_SHARE), 1);
  out->Seek(0);
  EXPECT_EQ(Content(*out.Get(), size), "STG:from object")
      << "the length is the stream's end, wherever the storage last wrote";

  CDataValue empty(4, DATA_MEDIUM_ALL);
  CRef<CDataStorage> none;
  // With no object, stream or storage set there is nothing to convert, and the call returns 0.
  EXPECT_EQ(empty.GetStorage(none, DATA_SHARE), 0);
  EXPECT_EQ(empty.GetSize(), 0u);
}

TEST_F(DataValueTest, CopiesHaveTheirOwnPayload) {
  CDataValue value(1, DATA_MEDIUM_STREAM);
  value.SetObject(new FakePayload("abc"), DATA_HAND_OVER);
  auto* stream = new FakeStream("xxdata");
  CRef<CDataExchangeStream> hold(stream);
  stream->Seek(2);
  value.SetStream(stream, DATA_SHARE);
  // Moves the source away from the payload's start at 2. Copying the value must still take the
  // bytes from 2 on and then put the position back to 5.
  stream->Seek(5);
  CDataValue copy(value);
  EXPECT_EQ(stream->Tell(), 5u);
  // The payload object is cloned, so both values can free their own.
  EXPECT_NE(copy.GetObject(), value.GetObject());
  CRef<CDataExchangeStream> out;
  std::uint32_t size = 0;
  ASSERT_EQ(copy.GetStream(out, size, DATA_SHARE), 1);
  EXPECT_NE(out.Get(), stream);
  out->Seek(copy.GetStreamStart());
  EXPECT_EQ(Content(*out.Get(), size), "data");
  EXPECT_EQ(copy.GetFormat(), 1u);
}

// Uses no fixture, so no services are installed. The conversions must then fail and set the size
// to 0.
TEST(CDataValue, WithoutStorageServicesNothingCanBeMade) {
  CDataValue value(1, DATA_MEDIUM_STREAM);
  FakePayload object("abc");
  value.SetObject(&object, DATA_SHARE);
  CRef<CDataExchangeStream> out;
  std::uint32_t size = 5;
  EXPECT_EQ(value.GetStream(out, size, DATA_SHARE), 0);
  EXPECT_EQ(size, 0u);
  CRef<CDataStorage> storage;
  EXPECT_EQ(value.GetStorage(storage, DATA_SHARE), 0);
}
