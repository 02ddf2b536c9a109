// Tests of integer rectangles and their plain and compact stream forms.
#include "storage/CRectangle.h"

#include "storage/CMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks integer rectangles whose right and bottom edges belong to the area, with -32767 there
// marking an empty extent, and then their bytes in a memory stream. The stream tests set the
// compress mode first, since it selects the form for writing and reading alike. The helper flushes
// and takes the stream position as the length, so it must run before the stream is rewound.
std::vector<int> RectangleBytes(CMemoryStream& stream) {
  stream.Flush();
  const auto* p = static_cast<const std::uint8_t*>(stream.GetBlock());
  return std::vector<int>(p, p + stream.Tell());
}

}  // namespace

TEST(Rectangle, NormalizeLeavesEmptyExtents) {
  EXPECT_EQ(CRectangle(10, 10, 5, 20).Normalize(), CRectangle(5, 10, 10, 20));
  // The right edge is the empty mark, so left and right stay put although 10 > -32767, while 30
  // and 20 still swap.
  EXPECT_EQ(CRectangle(10, 30, -32767, 20).Normalize(), CRectangle(10, 20, -32767, 30));
}

TEST(Rectangle, IntersectionAndUnion) {
  struct Case {
    CRectangle a, b, intersection, unite;
  };
  // Bounds are inclusive, so 0..10 and 10..12 share the point 10,10 and do overlap.
  const Case cases[] = {
      {{0, 0, 10, 10}, {20, 20, 30, 30}, CRectangle::Empty(), {0, 0, 30, 30}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{10, 10, 0, 0}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, CRectangle::Empty(), CRectangle::Empty(), {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {10, 10, 12, 12}, {10, 10, 10, 10}, {0, 0, 12, 12}},
  };
  for (const Case& c : cases) {
    CRectangle i = c.a, u = c.a;
    EXPECT_EQ(i.Intersection(c.b), c.intersection);
    EXPECT_EQ(u.Union(c.b), c.unite);
    EXPECT_EQ(c.a.Overlaps(c.b), !c.intersection.IsEmpty());
  }
  CRectangle empty = CRectangle::Empty();
  EXPECT_EQ(empty.Union(CRectangle(1, 2, 3, 4)), CRectangle(1, 2, 3, 4));
  // One empty axis is enough for the receiver to keep its own values instead of becoming
  // CRectangle::Empty().
  empty = CRectangle(7, 7, -32767, 9);
  EXPECT_EQ(empty.Intersection(CRectangle(0, 0, 10, 10)), CRectangle(7, 7, -32767, 9));
}

TEST(Rectangle, ContainsIncludesBoundsInEitherOrientation) {
  const CRectangle r(10, 20, 0, 0);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(5, 5));
  EXPECT_FALSE(r.Contains(11, 5));
  EXPECT_FALSE(CRectangle::Empty().Contains(0, 0));
  EXPECT_TRUE(r.Contains(CRectangle(2, 2, 8, 8)));
  EXPECT_TRUE(r.Contains(CRectangle(2, 2, -32767, -32767)));
  EXPECT_FALSE(r.Contains(CRectangle(2, 2, 11, 8)));
}

TEST(Rectangle, SizeAndExclusiveForms) {
  CRectangle r(10, 10, 0, 0);
  // The starting edge counts too: right is 10 + 5 - 1 = 14 and bottom is 10 - 5 + 1 = 6.
  r.SetSize(5, -5);
  EXPECT_EQ(r, CRectangle(10, 10, 14, 6));
  r.SetSize(0, 3);
  EXPECT_EQ(r, CRectangle(10, 10, -32767, 12));
  struct Case {
    CRectangle inclusive, exclusive;
  };
  const Case cases[] = {
      {{0, 0, 9, 4}, {0, 0, 10, 5}},
      {{3, 4, -32767, -32767}, {3, 4, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.inclusive.ToExclusive(), c.exclusive);
    EXPECT_EQ(c.exclusive.ToInclusive(), c.inclusive);
  }
}

TEST(Rectangle, CompactPairBytes) {
  struct Case {
    std::int32_t a, b;
    std::vector<int> bytes;
  };
  // The first byte holds a's byte count in its high half and b's in its low half, plus 8 for a
  // negative value, which is stored as its complement, low byte first: -300 becomes 299, hence A0
  // 2B 01.
  const std::vector<Case> cases = {
      {0, -1, {0x08}},
      {300, 5, {0x21, 0x2C, 0x01, 0x05}},
      {-300, 0, {0xA0, 0x2B, 0x01}},
      {INT32_MIN, INT32_MAX, {0xC4, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    CMemoryStream stream;
    stream.SetCompressMode(0xFFFF);
    CIntegerPair{c.a, c.b}.Write(stream);
    EXPECT_EQ(RectangleBytes(stream), c.bytes) << c.a << "," << c.b;
    stream.Seek(0);
    CIntegerPair back;
    back.Read(stream);
    EXPECT_EQ(back.a, c.a);
    EXPECT_EQ(back.b, c.b);
  }
}

TEST(Rectangle, StreamRoundTripsInBothForms) {
  const CRectangle rects[] = {{0, 0, 0, 0}, {-5, 70000, -32767, 1 << 30}, {INT32_MIN, -1, 255, 256}};
  for (std::uint16_t mode : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
    CMemoryStream stream;
    stream.SetCompressMode(mode);
    for (const CRectangle& r : rects) r.Write(stream);
    stream.Seek(0);
    for (const CRectangle& r : rects) {
      // Starts from ones so that fields left unread cannot pass for the zero rectangle.
      CRectangle back(1, 1, 1, 1);
      back.Read(stream);
      EXPECT_EQ(back, r) << mode;
    }
    EXPECT_EQ(stream.GetError(), STG_OK);
  }
  CMemoryStream plain;
  CRectangle(1, 2, 3, 4).Write(plain);
  EXPECT_EQ(RectangleBytes(plain), (std::vector<int>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
}

TEST(Rectangle, CompactByteCountBeyondFourIsAFormatError) {
  // The high half of 0x50 announces five bytes for a, and five follow, so the error comes from the
  // count and not from missing data.
  std::uint8_t bytes[] = {0x50, 1, 2, 3, 4, 5};
  CMemoryStream stream(bytes, sizeof bytes, STG_READ);
  stream.SetCompressMode(0xFFFF);
  CIntegerPair pair;
  pair.Read(stream);
  EXPECT_EQ(stream.GetError(), STG_E_FORMAT);
}
