// Tests of the shared gradient value and the command list with its text and stream forms.
#include "storage/CCommandList.h"
#include "storage/CGradient.h"
#include "storage/CTypedRecord.h"

#include "storage/CMemoryStream.h"

#include <gtest/gtest.h>

// Checks small value types that other storage code passes around. Gradients share one body between
// copies until a change really alters one of them, and compare by their fields. Command lists
// survive the trip through text, but their stream form carries just the number of pairs. The typed
// records are checked for their type markers and for an equality rule in which a zero second word
// outweighs the first. The tests share no state.
TEST(Gradient, DefaultsAndCopyOnChange) {
  CGradient a(3, 0x0000FF, 0x00FF00);
  EXPECT_EQ(a.GetKind(), 3u);
  EXPECT_EQ(a.GetParameter(2), 50);
  EXPECT_EQ(a.GetParameter(4), 100);
  EXPECT_EQ(CGradient().GetEndColor(), 0xFFFFFFu);
  CGradient b(a);
  EXPECT_TRUE(b.SharesBodyWith(a));
  b.SetParameter(0, 9);
  EXPECT_FALSE(b.SharesBodyWith(a));
  EXPECT_EQ(a.GetParameter(0), 0);
  EXPECT_FALSE(a == b);
  b.SetParameter(0, 0);
  EXPECT_TRUE(a == b);  // different bodies, same fields
  b = a;
  const CGradient& same = b;
  b = same;  // self-assignment
  EXPECT_TRUE(b.SharesBodyWith(a));
  b.SetParameter(7, 1);  // out of range: ignored, still shared
  EXPECT_TRUE(b.SharesBodyWith(a));
}

TEST(CommandList, TextFormRoundTrips) {
  CCommandList list;
  list.Append("mode", "fast");
  list.Append("title", "two words");
  list.Append("quote", "say \"hi\"");
  list.Append("empty", "");
  const CString text = list.GetText();
  // Values with a blank or a quote, and empty ones, are put in quotes, and a quote inside is
  // doubled: say "hi" becomes "say ""hi""".
  EXPECT_STREQ(text, "mode=fast title=\"two words\" quote=\"say \"\"hi\"\"\" empty=\"\"");
  CCommandList back;
  back.SetText(text);
  ASSERT_EQ(back.Count(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(back.GetName(i), list.GetName(i));
    EXPECT_STREQ(back.GetValue(i), list.GetValue(i));
  }
  // Loose input is accepted: runs of blanks separate pairs, a word without an equals sign gets an
  // empty value, and a missing closing quote ends the value at the end of the text.
  back.SetText("  a=1   flag  b=\"unterminated");
  ASSERT_EQ(back.Count(), 3u);
  EXPECT_STREQ(back.GetName(1), "flag");
  EXPECT_STREQ(back.GetValue(1), "");
  EXPECT_STREQ(back.GetValue(2), "unterminated");
}

TEST(CommandList, AssignmentCopiesPairs) {
  CCommandList a;
  a.Append("x", "1");
  CCommandList b;
  b.Append("old", "gone");
  b = a;
  // Clearing the source after the assignment shows that b holds pairs of its own.
  a.Clear();
  ASSERT_EQ(b.Count(), 1u);
  EXPECT_STREQ(b.GetName(0), "x");
  // An index past the end gives an empty string, not a failure.
  EXPECT_STREQ(b.GetName(5), "");
}

TEST(CommandList, StreamFormIsTheCountOnly) {
  CMemoryStream stream;
  CCommandList list;
  list.Append("a", "b");
  list.Append("c", "d");
  list.Write(stream);
  EXPECT_EQ(stream.Tell(), 4u);
  stream.Seek(0);
  CCommandList back;
  back.Read(stream);
  ASSERT_EQ(back.Count(), 2u);
  // Reading restores two pairs, but their names were not in the four bytes, so they come back
  // empty.
  EXPECT_STREQ(back.GetName(0), "");

  // A count of 0xFFFFFFFF with no data behind it must leave the list empty and put the format
  // error on the stream.
  std::uint8_t forged[] = {0xFF, 0xFF, 0xFF, 0xFF};
  CMemoryStream hostile(forged, sizeof forged, STG_READ);
  CCommandList none;
  none.Read(hostile);
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_EQ(hostile.GetError(), STG_E_FORMAT);
}

TEST(TypedRecord, MarkersAndPlainRecordEquality) {
  CTypedValuePair pair(1, 2);
  const CTypedRecord& record = pair;
  EXPECT_EQ(record.GetRuntimeType(), CTypedValuePair::RuntimeType());
  EXPECT_TRUE(record.IsKindOfType(CTypedRecord::RuntimeType()));
  // The relation runs one way: a pair is a record, but the base type is not of the pair's type.
  EXPECT_FALSE(CTypedRecord::IsOfType(CTypedValuePair::RuntimeType()));
  EXPECT_EQ(pair.Second(), 2u);
  struct Case {
    CPlainRecord a, b;
    bool equal;
  };
  const Case cases[] = {
      {{1, 0}, {9, 0}, true},   // second word 0: first words do not matter
      {{1, 5}, {1, 5}, true},
      {{1, 5}, {2, 5}, false},
      {{1, 5}, {1, 6}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
}
