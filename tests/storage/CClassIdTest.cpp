// Tests of class identifiers: text forms, parsing, ordering, sharing and the stream form.
#include "storage/CClassId.h"

#include "storage/CMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Makes a new identifier at each call, so a comparison with it tests the value and not a shared
// body.
CClassId StandardId() { return CClassId(0x303, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46); }

}  // namespace

TEST(ClassId, TextForms) {
  const CClassId id = StandardId();
  EXPECT_STREQ(id.GetCInitializerText(), "0x00000303,0x0000,0x0000,0xc0,0x00,0x00,0x00,0x00,0x00,0x00,0x46");
  EXPECT_STREQ(id.GetHyphenatedText(), "00000303-0000-0000-c000-000000000046");
}

TEST(ClassId, ParseRoundTripsAndKeepsCaseRules) {
  CClassId id;
  ASSERT_TRUE(id.ParseIdText("0123abcd-4567-89ef-0123-456789abcdef"));
  // The first three groups come out in upper case and the last two in lower case, whatever case
  // was parsed. Parsing takes both, so this mixed text can be read back.
  EXPECT_STREQ(id.GetHyphenatedText(), "0123ABCD-4567-89EF-0123-456789abcdef");
  EXPECT_EQ(id.Data1(), 0x0123ABCDu);
  EXPECT_EQ(id.Data4()[7], 0xEF);
  CClassId again;
  ASSERT_TRUE(again.ParseIdText(id.GetHyphenatedText()));
  EXPECT_TRUE(again == id);
}

TEST(ClassId, ParseRejectsMalformedTextAndLeavesIdUnchanged) {
  const char* bad[] = {
      "0123abcd-4567x89ef-0123-456789abcdef",    // no hyphen at 13
      "0123abcd-4567-89ef-0123-456789abcdeg",    // g is no digit
      "{0123abcd-4567-89ef-0123-456789abcdef}",  // braces: 38 characters
      "0123abcd-4567-89ef-0123-456789abcde",     // short
      "0123abcd-4567-89ef-0123-456789ab cde",    // blank
  };
  for (const char* text : bad) {
    // A fresh identifier for each text, so that fields set before the parser met the error would
    // show up in the comparison.
    CClassId id = StandardId();
    EXPECT_FALSE(id.ParseIdText(text)) << text;
    EXPECT_TRUE(id == StandardId()) << text;
  }
}

TEST(ClassId, CopiesShareBodyUntilChanged) {
  CClassId a = StandardId();
  CClassId b(a);
  EXPECT_TRUE(a.SharesBodyWith(b));
  EXPECT_EQ(a.ShareCount(), 2u);
  // A change first gives b a body of its own. Without that step a would also become 0x304. The
  // share count of a drops from 2 to 1 as b leaves.
  b += 1;
  EXPECT_FALSE(a.SharesBodyWith(b));
  EXPECT_EQ(a.Data1(), 0x303u);
  EXPECT_EQ(b.Data1(), 0x304u);
  EXPECT_EQ(a.ShareCount(), 1u);
  b = a;
  EXPECT_TRUE(b == a);
  const CClassId& same = b;
  b = same;  // self-assignment keeps the body alive
  EXPECT_EQ(b.Data1(), 0x303u);
}

TEST(ClassId, IncrementCarriesIntoData2) {
  CClassId id(0xFFFFFFFF, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // 0xFFFFFFFF + 1 wraps to 0 and the carry raises Data2 from 7 to 8. Adding 5 afterwards does not
  // wrap, so Data2 stays at 8.
  id += 1;
  EXPECT_EQ(id.Data1(), 0u);
  EXPECT_EQ(id.Data2(), 8u);
  id += 5;
  EXPECT_EQ(id.Data2(), 8u);
}

TEST(ClassId, OrderingDecidesOnData4ThenData2ThenData1) {
  const CClassId base(5, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1);
  struct Case {
    CClassId other;
    bool baseIsLess;
  };
  // In the first four rows the deciding field points one way while a field of lower rank is equal
  // or points the other way. Data3 is 5 throughout, so the table says nothing about its rank.
  const Case cases[] = {
      {CClassId(1, 1, 5, 1, 1, 1, 1, 1, 1, 1, 2), true},   // Data4 decides over smaller Data1 and Data2
      {CClassId(9, 9, 5, 1, 1, 1, 1, 1, 1, 1, 0), false},  // likewise the other way
      {CClassId(1, 6, 5, 1, 1, 1, 1, 1, 1, 1, 1), true},   // Data2 decides over Data1
      {CClassId(9, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1), false},
      {CClassId(6, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1), true},   // Data1 last
      {CClassId(5, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1), false},  // equal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base < c.other, c.baseIsLess) << c.other.GetHyphenatedText();
    // For equal identifiers neither is less than the other, so the reversed check would not hold.
    if (!(base == c.other)) {
      EXPECT_EQ(c.other < base, !c.baseIsLess) << c.other.GetHyphenatedText();
    }
  }
}

TEST(ClassId, DefaultIdentifiersShareTheEmptyBodyForever) {
  {
    CClassId a, b;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a.SharesBodyWith(b));
  }
  // Made after a and b are gone, so the shared empty body must have outlived them. The count below
  // is a minimum because other default identifiers may share it too.
  CClassId c;
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_GE(c.ShareCount(), 2u);  // the body's own use keeps it alive
  EXPECT_FALSE(StandardId().IsEmpty());
}

TEST(ClassId, StreamFormIsLittleEndianGuidLayout) {
  CMemoryStream stream;
  StandardId().Write(stream);
  CClassId(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16).Write(stream);
  stream.Flush();
  // Two identifiers of 16 bytes each; the comparison below skips the first.
  ASSERT_EQ(stream.Tell(), 32u);
  const auto* bytes = static_cast<const std::uint8_t*>(stream.GetBlock());
  // Data1, Data2 and Data3 are stored low byte first, so 0x01020304 becomes 4, 3, 2, 1, while the
  // eight bytes of Data4 keep their order.
  const std::uint8_t want[16] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(std::memcmp(bytes + 16, want, 16), 0);
  EXPECT_EQ(std::memcmp(CClassId(want).GetBytes(), want, 16), 0);

  stream.Seek(0);
  CClassId shared = StandardId();
  // copy shares its body with shared until the first Read, so reading into the common body would
  // change shared as well. The last check rules that out.
  CClassId copy(shared);
  copy.Read(stream);  // reading makes the body its own
  EXPECT_TRUE(copy == StandardId());
  copy.Read(stream);
  EXPECT_EQ(copy.Data1(), 0x01020304u);
  EXPECT_EQ(copy.Data3(), 0x0708u);
  EXPECT_TRUE(shared == StandardId());
}

TEST(ClassIdList, AppendContainsAndShares) {
  CClassId a = StandardId(), b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  {
    CClassIdList list;
    list.Append(a);
    list.Append(b);
    EXPECT_EQ(a.ShareCount(), 2u);
    // The search compares values, since this new identifier has a body of its own.
    EXPECT_TRUE(list.Contains(CClassId(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)));
    EXPECT_FALSE(list.Contains(CClassId()));
    CClassId got = list.GetObject(1);
    EXPECT_TRUE(got.SharesBodyWith(b));
    // A position past the end gives an empty identifier.
    EXPECT_TRUE(list.GetObject(5).IsEmpty());
  }
  EXPECT_EQ(a.ShareCount(), 1u);
  EXPECT_EQ(b.ShareCount(), 1u);
}
