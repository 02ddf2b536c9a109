// Tests of the object-information streams "\1CompObj" and "\1Ole": their stored bytes and what loading accepts.
#include <gtest/gtest.h>

#include <memory>

#include "CompoundTestKit.h"
#include "storage/CCompObjStream.h"
#include "storage/CCompoundStorage.h"
#include "storage/COleInfoStream.h"

using namespace compoundkit;

namespace {

// Stores object information in a storage kept in memory and checks it twice, as raw bytes read
// through the storage and as values loaded by a second object. What loading refuses is tried the
// other way round: hand-made bytes are put under the stream's name, then loaded. Writing objects
// end with their block or loop turn, before the result is looked at.
constexpr StorageMode kCreate = STG_SHARE_EXCLUSIVE | STG_READWRITE;

const CClassId kClassId(0x00020906, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// The root works on the stream by address, so member order matters: destroyed in reverse, the root
// goes while the stream still exists.
struct Fixture {
  CMemoryStream stream{0, 4096};
  std::unique_ptr<CCompoundStorage> root = std::make_unique<CCompoundStorage>(&stream, true);

  Bytes StreamBytes(const char* name) {
    std::unique_ptr<CStreamInterface> s(root->OpenStream(name, STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, true));
    // The seek to the end gives the size for the buffer. Cutting the buffer to the count read
    // makes a short read show as a wrong length, not as trailing zeros.
    Bytes bytes(s->Seek(STREAM_SEEK_END_POS));
    s->Seek(0);
    bytes.resize(s->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return bytes;
  }
  void PutStream(const char* name, const Bytes& bytes) {
    std::unique_ptr<CStreamInterface> s(root->OpenStream(name, kCreate, true));
    // Drops earlier contents: six bytes put over a stored stream of twenty would otherwise keep
    // fourteen old ones behind them.
    s->SetSize(0);
    s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
};

}  // namespace

TEST(CompObjStream, StoresTheFixedLayoutWithoutClipboardFormat) {
  Fixture f;
  {
    CCompObjStream compObj(*f.root, true);
    compObj.SetClassId(kClassId);
    compObj.SetUserType("abc");
    // A nonzero value, so that the zeros in the last field and the 0 after rereading show that
    // this number is not stored.
    compObj.SetFormat(49);
    ASSERT_TRUE(compObj.Store());
  }
  const Bytes expected = {
      0x01, 0x00, 0xFE, 0xFF,                          // version 1, byte-order mark
      0x03, 0x0A, 0x00, 0x00,                          // 0x00000A03
      0xFF, 0xFF, 0xFF, 0xFF,                          // a class id follows
      0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,  // class id
      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46,  //
      0x04, 0x00, 0x00, 0x00,                          // user type length + 1
      'a',  'b',  'c',  0x00,                          // user type and its zero
      0x00, 0x00, 0x00, 0x00,                          // no clipboard format
  };
  // The name is split into two literals because a hex escape takes in every hex digit that
  // follows, and the C of CompObj is one.
  EXPECT_EQ(f.StreamBytes("\x01" "CompObj"), expected);

  CCompObjStream reread(*f.root, false);
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetClassId(), kClassId);
  EXPECT_EQ(reread.GetUserType(), CString("abc"));
  EXPECT_EQ(reread.GetFormat(), 0u);
}

TEST(CompObjStream, RewritingWithAShorterUserTypeLeavesNoTail) {
  Fixture f;
  for (const char* userType : {"a much longer user type", "x"}) {
    CCompObjStream compObj(*f.root, true);
    compObj.SetUserType(userType);
    ASSERT_TRUE(compObj.Store());
  }
  // 28 bytes up to the end of the class id, 4 for the length, 2 for "x" and its zero and 4 for the
  // format make 38; the first round stored 60.
  EXPECT_EQ(f.StreamBytes("\x01" "CompObj").size(), 38u);
}

TEST(CompObjStream, LoadingJudgesWhatTheStreamHolds) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool loads;
    const char* userType;
  };
  Bytes noClassId(40, 0);
  Bytes hugeLength(40, 0);
  Put32(hugeLength, 8, 0xFFFFFFFF);
  Put32(hugeLength, 28, 0x7FFFFFF0);
  Bytes shortText(36, 0);
  Put32(shortText, 8, 0xFFFFFFFF);
  // The text starts at byte 32, so a stream of 36 bytes holds 4 of the 10 claimed here.
  Put32(shortText, 28, 10);
  Bytes truncatedId(20, 0);
  Put32(truncatedId, 8, 0xFFFFFFFF);
  const Case cases[] = {
      {"no class-id marker", noClassId, true, ""},
      {"user type longer than any stored one", hugeLength, false, ""},
      {"user type cut short", shortText, false, ""},
      {"class id cut short", truncatedId, false, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.PutStream("\x01" "CompObj", c.bytes);
    CCompObjStream compObj(*f.root, false);
    EXPECT_EQ(compObj.Load(), c.loads) << c.what;
    EXPECT_TRUE(compObj.GetClassId().IsEmpty()) << c.what;
    EXPECT_EQ(compObj.GetUserType(), CString(c.userType)) << c.what;
  }
  Fixture missing;
  CCompObjStream absent(*missing.root, false);
  EXPECT_FALSE(absent.Load());
  EXPECT_EQ(absent.GetError(), STG_E_NOT_FOUND);
}

TEST(OleInfoStream, StoresTwentyBytesAndReadsTheFlags) {
  Fixture f;
  {
    COleInfoStream ole(*f.root, true);
    ole.SetFlags(0x4);
    ASSERT_TRUE(ole.Store());
  }
  const Bytes expected = {0x01, 0x00, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(f.StreamBytes("\x01" "Ole"), expected);
  {
    COleInfoStream reread(*f.root, false);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetFlags(), 0x4u);
  }

  f.PutStream("\x01" "Ole", Bytes(6, 0));
  // The flags take bytes 4 to 7, so six bytes hold only half of them; they must read as 0, not as
  // a partial value.
  COleInfoStream cut(*f.root, false);
  EXPECT_FALSE(cut.Load());
  EXPECT_EQ(cut.GetFlags(), 0u);
}

TEST(OleInfoStream, StorageClassAndConversionGoThroughBothStreams) {
  Fixture f;
  EXPECT_TRUE(f.root->GetClassName().IsEmpty());
  EXPECT_FALSE(f.root->GetConvertFlag());
  EXPECT_EQ(f.root->GetError(), STG_OK) << "a storage without the streams answers empty";

  f.root->SetClass(kClassId, 3, "Some Document");
  EXPECT_EQ(f.root->GetError(), STG_OK);
  EXPECT_EQ(f.root->GetClassName(), kClassId);
  EXPECT_EQ(CClassId(f.root->GetClassId()), kClassId);
  EXPECT_EQ(f.root->GetUserTypeName(), CString("Some Document"));
  EXPECT_FALSE(f.root->GetConvertFlag());

  f.root->SetClassForConversion(kClassId, 3, "Converted");
  EXPECT_TRUE(f.root->GetConvertFlag());
  EXPECT_EQ(f.root->GetUserTypeName(), CString("Converted"));
}
