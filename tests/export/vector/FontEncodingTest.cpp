// Tests of the code-page tables and the glyph-name list.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "export/vector/FontEncoding.h"

namespace {

// The Unicode value glibc's iconv gives a byte, or -1 when the set leaves
// it undefined.
long IconvValue(const char* charset, unsigned char code) {
  // A missing character set gives -2, apart from the -1 of an undefined byte, so the caller can
  // skip the test instead of failing it. Naming the byte order keeps iconv from putting a byte
  // order mark first.
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[8] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // CP1258 holds back a base letter for a combining mark that may follow.
  if (done != static_cast<size_t>(-1)) done = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  iconv_close(cd);
  // Exactly one UTF-32 character, four bytes, counts as a value. No output, or more than one
  // character, is treated as undefined.
  if (done == static_cast<size_t>(-1) || sizeof out - outLeft != 4) return -1;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<long>(out[3]) << 24;
}

TEST(FontEncoding, CodePageTablesAgreeWithIconv) {
  struct Page {
    int number;
    const char* charset;
  };
  const Page pages[] = {{1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"},
                        {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
                        {1258, "CP1258"}, {2250, "MAC-CENTRALEUROPE"}, {2251, "MAC-CYRILLIC"},
                        {2252, "MACINTOSH"}};
  for (const Page& page : pages) {
    const CodePageTableInfo* table = CodePageTable(page.number);
    ASSERT_NE(table, nullptr) << page.number;
    // This loop checks only the pairs a table has. A pair missing from a table would go unnoticed
    // here, which is why the counts are compared after it.
    for (std::size_t i = 0; i < table->count; ++i) {
      const long expected = IconvValue(page.charset, table->pairs[i].code);
      if (expected == -2) GTEST_SKIP() << page.charset << " is not available";
      EXPECT_EQ(table->pairs[i].unicode, expected) << page.number << " code " << int{table->pairs[i].code};
    }
  }
  EXPECT_EQ(CodePageTable(1252)->count, 251u);  // five codes are undefined
  // The 33 codes left out equal the number of ASCII control codes, 0 to 31 and 127.
  EXPECT_EQ(CodePageTable(2252)->count, 256u - 33u);
  EXPECT_EQ(CodePageTable(2250)->count, 255u);
  EXPECT_EQ(CodePageTable(932), nullptr);
}

TEST(FontEncoding, GlyphNamesComeFromTheFirstListedName) {
  EXPECT_STREQ(GlyphName(0x41, 1252), "A");
  EXPECT_STREQ(GlyphName(0xE9, 1252), "eacute");
  EXPECT_STREQ(GlyphName(0x80, 1252), "Euro");
  EXPECT_EQ(GlyphName(0x81, 1252), nullptr);  // undefined in the set
  EXPECT_EQ(GlyphName(0x0D, 2252), nullptr);  // Mac control codes have no pair
  EXPECT_EQ(GlyphName(0x7F, 2250), nullptr);
  EXPECT_EQ(GlyphName(0x41, 437), nullptr);    // no table
  // The name depends on the code page as well as the byte: 0xC1 is the Greek capital Alpha in
  // 1253.
  EXPECT_STREQ(GlyphName(0xC1, 1253), "Alpha");
}

TEST(FontEncoding, GlyphListIsInPublishedOrderAndClosed) {
  ASSERT_GT(kGlyphNameCount, 1u);
  EXPECT_STREQ(kGlyphNames[0].name, "A");
  EXPECT_STREQ(kGlyphNames[1].name, "AE");
  EXPECT_STREQ(kGlyphNames[2].name, "AEacute");
  // The last entry is an end mark with the value 0xFFFF and no name. The loop below stops one
  // short of it, since strcmp must not be given a null pointer.
  EXPECT_EQ(kGlyphNames[kGlyphNameCount - 1].unicode, 0xFFFF);
  EXPECT_EQ(kGlyphNames[kGlyphNameCount - 1].name, nullptr);
  for (std::size_t i = 1; i + 1 < kGlyphNameCount; ++i)
    EXPECT_LT(std::strcmp(kGlyphNames[i - 1].name, kGlyphNames[i].name), 0) << kGlyphNames[i].name;
}

}  // namespace
