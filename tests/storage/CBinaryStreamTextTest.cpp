// CBinaryStream text: lines in both forms and every line end, byte-order
// marks, and numbers written and read as text.
#include "storage/CBinaryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/storage/VectorStream.h"

namespace {

// The copy follows the string's length, so NUL bytes inside a std::string survive. A bare literal
// would end at its first NUL, which is why data with NULs is built with an explicit length.
std::vector<std::uint8_t> Data(const std::string& s) { return {s.begin(), s.end()}; }

// Reads until the reader returns false, so the result also shows how the data ends. A line end at
// the very end of the data adds no empty line, and empty data gives no lines.
std::vector<std::string> ReadAllLines(CBinaryStream& s, bool wide) {
  std::vector<std::string> lines;
  CString line;
  while (wide ? s.ReadUtf16Line(line) : s.ReadLine(line)) lines.push_back(line.Str());
  return lines;
}

// Puts a zero after each byte, which is little-endian UTF-16 for character values up to 0xFF. This
// lets one table serve both line readers.
std::string Widen(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

TEST(CBinaryStreamText, LineEndsInBothForms) {
  // CR LF and LF CR each count as one line end, while a repeated CR or LF counts as two and leaves
  // an empty line between. A NUL is ordinary text and must not cut the line short.
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab\r\nef", {"ab", "ef"}},
      {"ab\n\ref", {"ab", "ef"}},
      {"ab\r\ref", {"ab", "", "ef"}},
      {"ab\n\nef\n", {"ab", "", "ef"}},
      {"ab", {"ab"}},
      {"", {}},
      {std::string("a\0b\rc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(c.data + (wide ? " (16-bit)" : ""));
      VectorStream s(16, Data(wide ? Widen(c.data) : c.data));
      EXPECT_EQ(ReadAllLines(s, wide), c.lines);
      EXPECT_TRUE(s.IsEof());
    }
  }
}

TEST(CBinaryStreamText, LongLinesAreReadWholeAndPositionFollowsTheLine) {
  // The text is 1000 characters plus CR LF, so the position after the line must be 1002, whatever
  // the stream may have read ahead. The next character read is then the 'n' of "next".
  const std::string longLine(1000, 'L');
  VectorStream s(64, Data(longLine + "\r\nnext"));
  CString line;
  ASSERT_TRUE(s.ReadLine(line));
  EXPECT_EQ(line.GetLength(), 1000);
  EXPECT_EQ(s.Tell(), 1002u);
  char c = 0;
  s.ReadChar(c);
  EXPECT_EQ(c, 'n');
}

TEST(CBinaryStreamText, BigEndianUtf16Lines) {
  // The length 10 is needed because the literal starts with a NUL. It holds five 16-bit units,
  // high byte first: a, b, CR, LF and c.
  VectorStream s(16, Data(std::string("\0a\0b\0\r\0\n\0c", 10)));
  s.SetByteOrder(STREAM_BIG_ENDIAN);
  EXPECT_EQ(ReadAllLines(s, true), (std::vector<std::string>{"ab", "c"}));
}

TEST(CBinaryStreamText, WritesLinesWithEachLineEnd) {
  // A line end value of 7 must write the same bytes as LINEEND_CRLF. In the wide form the line end
  // characters also take two bytes each, so "x" with CR LF makes 6 bytes.
  struct Case {
    std::uint8_t lineEnd;
    std::string bytes;
    std::string wide;
  } cases[] = {
      {LINEEND_CRLF, "x\r\n", std::string("x\0\r\0\n\0", 6)},
      {LINEEND_CR, "x\r", std::string("x\0\r\0", 4)},
      {LINEEND_LF, "x\n", std::string("x\0\n\0", 4)},
      {7, "x\r\n", std::string("x\0\r\0\n\0", 6)},
  };
  for (const Case& c : cases) {
    VectorStream narrow(16), wide(16);
    narrow.SetLineEnd(c.lineEnd);
    wide.SetLineEnd(c.lineEnd);
    EXPECT_TRUE(narrow.WriteLine("x"));
    EXPECT_TRUE(wide.WriteUtf16Line(u"x"));
    // Written text may still sit in the stream's buffer, so both streams are flushed before their
    // bytes are compared.
    narrow.Flush();
    wide.Flush();
    EXPECT_EQ(std::string(narrow.bytes.begin(), narrow.bytes.end()), c.bytes);
    EXPECT_EQ(std::string(wide.bytes.begin(), wide.bytes.end()), c.wide);
  }
  VectorStream readOnly(16);
  readOnly.SetReadOnly();
  EXPECT_FALSE(readOnly.WriteLine("x"));
}

TEST(CBinaryStreamText, CharsetSelectsTheForm) {
  VectorStream s(16);
  s.SetLineEnd(LINEEND_LF);
  // The byte 0xE9 is widened to one 16-bit unit, E9 00, and the line end is widened with it.
  EXPECT_TRUE(s.WriteLineInCharset("\xE9", STREAM_CHARSET_UTF16));
  EXPECT_TRUE(s.WriteCharInCharset('a', STREAM_CHARSET_UTF16));
  EXPECT_TRUE(s.WriteLineInCharset("b", STREAM_CHARSET_BYTES));
  // The new order applies only to what is written afterwards. The units already written stay low
  // byte first, while U+20AC comes out as 20 AC.
  s.SetByteOrder(STREAM_BIG_ENDIAN);
  EXPECT_TRUE(s.WriteUtf16Text(u"\u20AC"));
  s.Flush();
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), std::string("\xE9\0\n\0a\0b\n\x20\xAC", 10));
}

TEST(CBinaryStreamText, ByteOrderMarks) {
  VectorStream writer(16);
  // Starting UTF-16 text overrides a byte order set earlier: the mark is still FF FE and the
  // stream no longer swaps.
  writer.SetByteOrder(STREAM_BIG_ENDIAN);
  EXPECT_TRUE(writer.StartWritingUtf16Text());
  writer.Flush();
  EXPECT_EQ(writer.bytes, Data("\xFF\xFE"));
  EXPECT_FALSE(writer.IsSwapping());

  // FE FF turns swapping on, and either mark is skipped. Without a mark, or with too few bytes for
  // one, the position stays at 0 so that no text is lost. The literals are split before "a"
  // because a hex escape would otherwise take it in as another digit.
  struct Case {
    std::string data;
    bool swapping;
    std::uint32_t position;
  } cases[] = {
      {"\xFF\xFE" "a", false, 2}, {"\xFE\xFF" "a", true, 2}, {"ab", false, 0}, {"a", false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    VectorStream s(16, Data(c.data));
    EXPECT_TRUE(s.StartReadingUtf16Text());
    EXPECT_EQ(s.IsSwapping(), c.swapping) << c.data;
    EXPECT_EQ(s.Tell(), c.position) << c.data;
  }
}

TEST(CBinaryStreamText, WritesNumbersInRadixWidthAndPrecision) {
  // The prefix is a printf format without its conversion letter, and each * stands for a width or
  // precision passed as an argument. A width or precision of 0 is left out of it. Radix 16, width
  // 4 and filler '0' give "%0*", which prints 255 as "00ff".
  struct Case {
    std::uint8_t radix, width, precision;
    char filler;
    bool left;
    std::int32_t value;
    const char* prefix;
    const char* text;
  } cases[] = {
      {10, 0, 0, ' ', false, -42, "%", "-42"},
      {16, 0, 0, ' ', false, 255, "%", "ff"},
      {16, 4, 0, '0', false, 255, "%0*", "00ff"},
      {8, 4, 0, ' ', false, 8, "%*", "  10"},
      {10, 4, 0, ' ', true, 7, "%-*", "7   "},
      {10, 0, 3, ' ', false, 5, "%.*", "005"},
      {10, 5, 3, '0', false, 5, "%0*.*", "  005"},  // C drops the 0 flag beside a precision
  };
  for (const Case& c : cases) {
    VectorStream s(16);
    s.SetNumberFormat(c.radix, c.width, c.precision, c.filler, c.left);
    EXPECT_EQ(s.GetFormatPrefix(), c.prefix);
    s.WriteNumber(c.value);
    s.Flush();
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), c.text);
  }
  VectorStream s(16);
  s.WriteNumber(std::uint32_t{4000000000u});
  s.WriteChar(' ');
  s.SetNumberFormat(10, 0, 2, ' ', false);
  s.WriteNumber(2.5);
  s.Flush();
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "4000000000 2.50");
}

TEST(CBinaryStreamText, ReadsNumbersAndStopsAfterThem) {
  // Leading blanks are skipped and reading stops at the first character that is no part of the
  // number, so 'x' must still be there for ReadChar.
  VectorStream s(16, Data("  42xyz"));
  std::int32_t v = 0;
  s.ReadNumber(v);
  EXPECT_EQ(v, 42);
  char c = 0;
  s.ReadChar(c);
  EXPECT_EQ(c, 'x');

  VectorStream mixed(8, Data("\t-17 ff 1.5e3 4294967295"));
  std::int32_t neg = 0;
  std::uint32_t hex = 0, big = 0;
  double d = 0;
  mixed.ReadNumber(neg);
  mixed.SetNumberFormat(16, 0, 0, ' ', false);
  mixed.ReadNumber(hex);
  // The radix is still 16 here, yet a double is read in decimal notation: 1.5e3 gives 1500.
  mixed.ReadNumber(d);
  // Back to radix 10 for the largest 32-bit unsigned value, which a signed conversion could not
  // hold.
  mixed.SetNumberFormat(10, 0, 0, ' ', false);
  mixed.ReadNumber(big);
  EXPECT_EQ(neg, -17);
  EXPECT_EQ(hex, 255u);
  EXPECT_EQ(d, 1500.0);
  EXPECT_EQ(big, 4294967295u);
  EXPECT_EQ(mixed.GetError(), STG_OK);

  // With nothing but blanks the read sets an error and leaves the variable alone, unlike the word
  // below, which stores 0.
  VectorStream blank(8, Data("   "));
  std::int32_t untouched = 9;
  blank.ReadNumber(untouched);
  EXPECT_EQ(blank.GetError(), STG_E_GENERAL);
  EXPECT_EQ(untouched, 9);

  VectorStream word(8, Data("abc"));
  word.ReadNumber(untouched);
  EXPECT_EQ(untouched, 0) << "no number converts to 0 and consumes nothing";
  EXPECT_EQ(word.Tell(), 0u);
}

TEST(CBinaryStreamText, NumberTextRoundTrips) {
  // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
  // so negating it would not give an int constant.
  const std::int32_t values[] = {0, 1, -1, 2147483647, -2147483647 - 1, 123456};
  for (std::uint8_t radix : {8, 10, 16}) {
    VectorStream s(32);
    s.SetNumberFormat(radix, 0, 0, ' ', false);
    for (std::int32_t v : values) {
      if (radix != 10 && v < 0) continue;  // other radixes print the bits, as unsigned
      s.WriteNumber(v);
      // The blank keeps neighbouring numbers apart; without it 0 and 1 would be read back as a
      // single number.
      s.WriteChar(' ');
    }
    s.Seek(0);
    for (std::int32_t v : values) {
      // Must skip the same values as the writing loop, or the reads fall out of step with the
      // text.
      if (radix != 10 && v < 0) continue;
      std::int32_t back = 0;
      s.ReadNumber(back);
      EXPECT_EQ(back, v) << int{radix};
    }
  }
}
