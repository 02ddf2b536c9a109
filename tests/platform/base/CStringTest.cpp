// CString: the framework-shaped operations other code relies on.
#include "platform/base/CString.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/StringTable.h"

// These tests pin down the CString results that callers depend on: clamped arguments, byte-based
// indexes, returned counts and lengths, and what happens to the text after direct buffer access or
// a failed load. Most work on a local string, so they are independent of one another. The
// string-table test swaps a shared lookup and has to put it back.
TEST(CString, ConstructionTreatsNullAsEmptyAndKeepsEmbeddedBytes) {
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(CString("ab\0cd", 5).GetLength(), 5);
  EXPECT_EQ(CString('x', 3), "xxx");
  EXPECT_TRUE(CString('x', -1).IsEmpty());
  CString highBytes("\xE9\xE0");
  EXPECT_EQ(highBytes.GetLength(), 2);
  // The cast is needed because plain char may be signed, in which case 0xE9 would compare as a
  // negative number.
  EXPECT_EQ(static_cast<unsigned char>(highBytes[0]), 0xE9);
}

// Bad positions and counts are clamped and never fail. Mid(-3, 2) starts at 0 and still takes two
// characters, "Ge". SpanIncluding stops at the first character outside the set, which is the t
// after "Geome".
TEST(CString, ExtractionClampsOutOfRangeArguments) {
  const CString s("Geometry1.X1");
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Left(8), "Geometry"}, {s.Left(-1), ""},       {s.Left(99), "Geometry1.X1"},
      {s.Mid(10), "X1"},       {s.Mid(10, 99), "X1"},  {s.Mid(-3, 2), "Ge"},
      {s.Mid(99), ""},         {s.Mid(3, -1), ""},     {s.Right(2), "X1"},
      {s.Right(99), "Geometry1.X1"},        {s.Right(-5), ""},      {s.SpanIncluding("Gemo"), "Geome"},
      {s.SpanExcluding("."), "Geometry1"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(CString, SearchingReturnsByteIndexesOrMinusOne) {
  const CString s("Controls.X%d+Controls.Y%d");
  EXPECT_EQ(s.Find('.'), 8);
  EXPECT_EQ(s.Find('.', 9), 21);
  EXPECT_EQ(s.Find("Controls", 1), 13);
  EXPECT_EQ(s.Find("Width"), -1);
  EXPECT_EQ(s.Find('C', 99), -1);
  // A start outside the string, on either side, finds nothing; it is not clamped as the extraction
  // methods do.
  EXPECT_EQ(s.Find('C', -1), -1);
  EXPECT_EQ(s.ReverseFind('%'), 23);
  // The earliest position in the string wins, not the order of the set: % is at 10 and + at 12.
  EXPECT_EQ(s.FindOneOf("+%"), 10);
  EXPECT_EQ(s.FindOneOf("#"), -1);
}

// Replace and Remove return how many matches they handled, while Insert and Delete return the new
// length. An insert position past the end appends, and a delete that starts past the end changes
// nothing.
TEST(CString, EditingReturnsCountsAndLengths) {
  CString s("a;b;;c");
  EXPECT_EQ(s.Replace(";", ", "), 3);
  EXPECT_EQ(s, "a, b, , c");
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace(',', ';'), 3);
  EXPECT_EQ(s.Remove(' '), 3);
  EXPECT_EQ(s, "a;b;;c");
  EXPECT_EQ(s.Insert(0, '='), 7);
  EXPECT_EQ(s.Insert(99, "!"), 8);
  EXPECT_EQ(s, "=a;b;;c!");
  EXPECT_EQ(s.Delete(1, 2), 6);
  EXPECT_EQ(s, "=b;;c!");
  EXPECT_EQ(s.Delete(4, 99), 4);
  EXPECT_EQ(s.Delete(99), 4);
  EXPECT_EQ(s, "=b;;");

  CString grow("aa");
  // The replacement contains the search text, so the scan must continue after what it inserted;
  // otherwise it would never finish.
  EXPECT_EQ(grow.Replace("a", "aa"), 2);
  EXPECT_EQ(grow, "aaaa");
}

TEST(CString, CaseMappingIsAsciiOnly) {
  CString s("Caf\xE9 Width");
  s.MakeUpper();
  EXPECT_EQ(s, "CAF\xE9 WIDTH");
  s.MakeLower();
  EXPECT_EQ(s, "caf\xE9 width");
  EXPECT_EQ(CString("WIDTH").CompareNoCase("width"), 0);
  // Case is folded before comparing: as raw bytes, a (0x61) would sort after B (0x42).
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  EXPECT_NE(CString("\xC9").CompareNoCase("\xE9"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_GT(CString("\xE9").Compare("z"), 0);  // bytes compare unsigned
}

TEST(CString, Trimming) {
  CString s(" \t\r\n text \n");
  s.TrimLeft();
  EXPECT_EQ(s, "text \n");
  s.TrimRight();
  EXPECT_EQ(s, "text");
  CString z("000120300");
  z.TrimLeft('0');
  z.TrimRight("0");
  // Trimming works on the ends only, so the zero between 2 and 3 stays.
  EXPECT_EQ(z, "1203");
  CString all("xxxx");
  all.TrimRight('x');
  EXPECT_TRUE(all.IsEmpty());
}

TEST(CString, BufferAccessTakesLengthUpToTheFirstZero) {
  CString s("abc");
  char* buffer = s.GetBuffer(16);
  std::strcpy(buffer, "longer text");
  // With no argument the new length is found by looking for the first zero, so the buffer must be
  // terminated before this call. The zero written at index 3 below therefore shortens the text to
  // "lon".
  s.ReleaseBuffer();
  EXPECT_EQ(s, "longer text");
  buffer = s.GetBuffer(0);
  buffer[3] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "lon");
  s.GetBufferSetLength(2);
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "lo");
}

TEST(CString, LoadStringUsesTheInstalledTable) {
  const StringTableLookup lookup = [](UINT id) -> const char* { return id == 33254 ? "#ERROR!" : nullptr; };
  const StringTableLookup previous = AfxSetStringTableLookup(lookup);
  CString s("old");
  EXPECT_TRUE(s.LoadString(33254));
  EXPECT_EQ(s, "#ERROR!");
  // A failed load empties the string and does not keep the earlier text.
  EXPECT_FALSE(s.LoadString(1));
  EXPECT_TRUE(s.IsEmpty());
  // The lookup is shared, so leaving this one installed would affect later tests.
  AfxSetStringTableLookup(previous);
}

TEST(CString, FormatGoesThroughTheCompatibleFormatter) {
  CString s;
  s.Format("%s-%d", "Page", 3);
  // The exponent has three digits, as in older Microsoft C runtimes; standard printf would print
  // e+05.
  EXPECT_EQ(s, "Page-3");
  s.Format("%e", 123456.0);
  EXPECT_EQ(s, "1.234560e+005");
}
