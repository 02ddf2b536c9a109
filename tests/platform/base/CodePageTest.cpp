// Code-page conversion, lead bytes and the charset tables.
#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the 256 byte values in order, so after converting from a single-byte page, index n of
// the text is the character for byte n. The zero byte is included, which is why the result has to
// be a std::string and not a C string.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Restores the process ANSI page a test changed.
class AnsiPage : public ::testing::Test {
 protected:
  // Runs even when an assertion fails, so later tests that expect 1252 as the ANSI page are not
  // disturbed.
  void TearDown() override { SetProcessAnsiCodePage(1252); }
};

TEST(CodePage, Page1252MapsEveryByteAndBack) {
  const std::u16string text = CodePageToUtf16(AllBytes(), 1252);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(text[0x80], u'\u20AC');
  EXPECT_EQ(text[0x9F], u'\u0178');
  EXPECT_EQ(text[0xE9], u'\u00E9');
  // Undefined in the page: Windows gives the code point of the same value.
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[b], static_cast<char16_t>(b)) << b;
  // Starts as true so that the check below fails unless the conversion itself clears the flag.
  bool usedDefault = true;
  EXPECT_EQ(Utf16ToCodePage(text, 1252, &usedDefault), AllBytes());
  EXPECT_FALSE(usedDefault);
}

// This holds only if each byte, including those a page leaves undefined, has a code point of its
// own; two bytes sharing one would both come back as the same byte.
TEST(CodePage, EverySingleBytePageRoundTripsEveryByte) {
  for (UINT page : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 437u, 10000u}) {
    const std::u16string text = CodePageToUtf16(AllBytes(), page);
    ASSERT_EQ(text.size(), 256u) << page;
    bool usedDefault = true;
    EXPECT_EQ(Utf16ToCodePage(text, page, &usedDefault), AllBytes()) << page;
    EXPECT_FALSE(usedDefault) << page;
  }
}

TEST(CodePage, ReferenceTextsInEachPage) {
  // Each row is converted both ways. Where a hex escape is followed by a letter that is also a hex
  // digit, the literal is split, as in "\x5C" "A", because the escape would otherwise swallow the
  // letter.
  struct Case {
    UINT page;
    const char* utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {1251, "Привет, мир", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"},
      {1253, "Ωμέγα", "\xD9\xEC\xDD\xE3\xE1"},
      // Kanji, then half-width katakana; 本 and ソ have ASCII trail bytes.
      {932, "日本語ｶﾀｶﾅソA", "\x93\xFA\x96\x7B\x8C\xEA\xB6\xC0\xB6\xC5\x83\x5C" "A"},
      {936, "中文", "\xD6\xD0\xCE\xC4"},
      {949, "한국어", "\xC7\xD1\xB1\xB9\xBE\xEE"},
      {950, "中文", "\xA4\xA4\xA4\xE5"},
      {1361, "한", "\xD0\x65"},
      // Windows keeps ASCII in every ANSI page, though JOHAB elsewhere puts
      // the won sign at 0x5C.
      {1361, "\\", "\\"},
      {CP_UTF8, "a\u00E9\u20AC\U0001F600", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    bool usedDefault = true;
    EXPECT_EQ(Utf8ToCodePage(c.utf8, c.page, &usedDefault), c.bytes) << c.page << " " << c.utf8;
    EXPECT_FALSE(usedDefault) << c.page;
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.page), c.utf8) << c.page;
  }
}

TEST(CodePage, EveryDoubleByteCharacterSurvivesARoundTrip) {
  for (UINT page : {932u, 936u, 949u, 950u, 1361u}) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsDBCSLeadByteEx(page, static_cast<BYTE>(lead))) continue;
      for (int trail = 0x01; trail <= 0xFF; ++trail) {
        const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::u16string text = CodePageToUtf16(bytes, page);
        // Skips pairs that are not one character. A lead byte with an invalid trail byte gives two
        // units, the replacement plus the second byte read on its own, and a valid but unassigned
        // pair gives a single "?".
        if (text.size() != 1 || text == u"?") continue;
        ++characters;
        bool usedDefault = true;
        const std::string back = Utf16ToCodePage(text, page, &usedDefault);
        ASSERT_FALSE(usedDefault) << page << " " << lead << " " << trail;
        ASSERT_EQ(back.size(), 2u) << page << " " << lead << " " << trail;
        // The text is compared, not the bytes, because a character can have several byte sequences
        // in a page and the way back picks just one of them.
        ASSERT_EQ(CodePageToUtf16(back, page), text) << page << " " << lead << " " << trail;
      }
    }
    // Guards the filter above: if conversion broke and every pair were skipped, the loops would
    // pass without checking anything.
    EXPECT_GT(characters, 7000) << page;
  }
}

TEST(CodePage, Page932WritesTheSequencesWindowsPrefers) {
  // Each of these characters has two or three byte sequences in the page.
  EXPECT_EQ(Utf16ToCodePage(u"\u2252", 932), "\x81\xE0");
  EXPECT_EQ(Utf16ToCodePage(u"\u2170", 932), "\xFA\x40");
  EXPECT_EQ(Utf16ToCodePage(u"\uFFE2", 932), "\x81\xCA");
  EXPECT_EQ(Utf16ToCodePage(u"\u2235", 932), "\x81\xE6");
}

// How much input one replacement covers matters here. In page 932 a lead byte before a space is
// replaced alone and the space survives, while 0x85 0x40 is consumed as a pair and gives one "?".
// In UTF-8 a cut-off but well-begun sequence gives one U+FFFD, whereas each byte of an encoded
// surrogate or of a five-byte form gives its own.
TEST(CodePage, InvalidInputBecomesReplacementOrFailsWhenAsked) {
  struct Case {
    UINT page;
    std::string bytes;
    std::u16string lenient;
  };
  const Case cases[] = {
      {932, "A\x81", u"A?"},         // truncated at the end
      {932, "\x81 A", u"? A"},       // not a trail byte: read on its own
      {932, "\x85\x40" "A", u"?A"},  // a trail byte, but no character
      {932, "\xA0", u"?"},
      {CP_UTF8, "\xC3(", u"\uFFFD("},
      {CP_UTF8, "\xE2\x82", u"\uFFFD"},
      {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {CP_UTF8, "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToUtf16(c.bytes, c.page), c.lenient) << c.page << " " << c.bytes;
    char16_t out[16];
    const int size = static_cast<int>(c.bytes.size());
    // With no flags the call succeeds and counts the replacements as output.
    EXPECT_EQ(MultiByteToWideChar(c.page, 0, c.bytes.data(), size, out, 16), static_cast<int>(c.lenient.size()));
    // The same input with MB_ERR_INVALID_CHARS must fail as a whole, with 0 and no partial count.
    EXPECT_EQ(MultiByteToWideChar(c.page, MB_ERR_INVALID_CHARS, c.bytes.data(), size, out, 16), 0) << c.bytes;
  }
}

TEST(CodePage, UnmappableCharactersBecomeTheDefault) {
  bool usedDefault = false;
  EXPECT_EQ(Utf16ToCodePage(u"a\u0100b", 1252, &usedDefault), "a?b");
  EXPECT_TRUE(usedDefault);
  // U+1F600 takes two UTF-16 units, but the surrogate pair is one character and so yields one "?".
  EXPECT_EQ(Utf16ToCodePage(u"\U0001F600x", 932, &usedDefault), "?x");  // one default per character
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(Utf16ToCodePage(u"\u20AC", 1252, &usedDefault), "\x80");
  // The flag was true from the call before, so this shows that each conversion sets it afresh and
  // does not only ever raise it.
  EXPECT_FALSE(usedDefault);
  // A lone surrogate is no character in UTF-8 either.
  EXPECT_EQ(Utf16ToCodePage(std::u16string(1, char16_t(0xD800)), CP_UTF8), "\xEF\xBF\xBD");
}

TEST(CodePage, SymbolPageUsesThePrivateUseRange) {
  // Symbol bytes are moved up by 0xF000, so 0x41 becomes U+F041, while the tab, a control
  // character, keeps its value.
  EXPECT_EQ(CodePageToUtf16("\x41\xF0\t", CP_SYMBOL), u"\uF041\uF0F0\t");
  bool usedDefault = true;
  EXPECT_EQ(Utf16ToCodePage(u"\uF041\uF0F0\t", CP_SYMBOL, &usedDefault), "\x41\xF0\t");
  EXPECT_FALSE(usedDefault);
  // On the way back, plain characters up to U+00FF are accepted as well and keep their low byte.
  // U+0100 and U+F100 in the next check lie just past the two accepted ranges and become the
  // default.
  EXPECT_EQ(Utf16ToCodePage(u"A\u00FF", CP_SYMBOL), "A\xFF");
  EXPECT_EQ(Utf16ToCodePage(u"\u0100\uF100", CP_SYMBOL, &usedDefault), "??");
  EXPECT_TRUE(usedDefault);
}

// An unknown page gives an empty result in both directions, not a copy of the input or a run of
// replacements. UTF-7 has a page constant but is refused in the same way.
TEST(CodePage, UnknownPageConvertsNothing) {
  EXPECT_EQ(CodePageToUtf16("abc", 12345), u"");
  EXPECT_EQ(Utf16ToCodePage(u"abc", 12345), "");
  char16_t out[4];
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, out, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF7, 0, "abc", 3, out, 4), 0);
}

TEST(CodePage, MultiByteToWideCharSizeProtocol) {
  char16_t out[8] = {};
  // A null buffer with size 0 asks for the size needed, and a length of -1 means the input is
  // zero-terminated: a, b, é and the terminator make 4. A buffer of 3 is then too small and gives
  // 0, not a shortened result.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\xE9", -1, nullptr, 0), 4);  // the terminator counts
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\xE9", -1, out, 4), 4);
  EXPECT_EQ(std::u16string(out), u"ab\u00E9");
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\xE9", -1, out, 3), 0);
  // With an explicit length no terminator is read or counted, so exactly two units are reported.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", 2, out, 8), 2);
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA", 2, nullptr, 0), 1);
  // From here on the arguments are invalid: a null source, a zero length, a negative length other
  // than -1, and a null buffer with a non-zero size. All return 0, the same value as a failed
  // conversion.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, 3, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -2, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 8), 0);
}

TEST(CodePage, WideCharToMultiByteSizeProtocolAndDefault) {
  char out[8] = {};
  // Sizes are counted in bytes on this side: the kanji takes 2, the letter 1 and the terminator 1.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日a", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日a", -1, out, 4, nullptr, nullptr), 4);
  EXPECT_STREQ(out, "\x93\xFA" "a");
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日a", -1, out, 3, nullptr, nullptr), 0);

  BOOL usedDefault = FALSE;
  // The caller's default character replaces the usual "?", and the flag reports that it was
  // needed. The next call maps everything and has to set the flag back to FALSE.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"x\u0100", 2, out, 8, "*", &usedDefault), 2);
  EXPECT_EQ(std::string(out, 2), "x*");
  EXPECT_EQ(usedDefault, TRUE);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"xy", 2, out, 8, "*", &usedDefault), 2);
  EXPECT_EQ(usedDefault, FALSE);
  // Windows refuses a default character for UTF-8.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 1, out, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, out, 8, nullptr, nullptr), 2);
}

// CP_ACP is looked up at the time of each call, so the same byte 0xC0 is À under 1252 and the
// Cyrillic А once the setting changes to 1251.
TEST_F(AnsiPage, PseudoPagesFollowTheProcessSetting) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_EQ(CodePageToUtf16("\xC0", CP_ACP), u"\u00C0");
  EXPECT_EQ(CodePageToUtf16("\x80", CP_OEMCP), u"\u00C7");
  EXPECT_EQ(CodePageToUtf16("\x80", CP_MACCP), u"\u00C4");
  SetProcessAnsiCodePage(1251);
  EXPECT_EQ(CodePageToUtf16("\xC0", CP_ACP), u"\u0410");
  SetProcessAnsiCodePage(CP_ACP);  // ignored
  // CP_ACP stands for the setting itself and cannot be its value, so the page chosen before stays
  // in force.
  EXPECT_EQ(GetACP(), 1251u);
  SetProcessAnsiCodePage(932);
  // The one-argument lead-byte test, DEFAULT_CHARSET and CP_ACP all have to follow the change to
  // 932.
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_EQ(CharsetToCodePage(DEFAULT_CHARSET), 932u);
  EXPECT_EQ(CodePageToCharset(CP_ACP), SHIFTJIS_CHARSET);
}

TEST(CodePage, LeadByteRanges) {
  struct Case {
    UINT page;
    BYTE b;
    BOOL lead;
  };
  // The rows sit on both sides of each range edge. Page 932 has two lead ranges, 0x81-0x9F and
  // 0xE0-0xFC, with single-byte characters in the gap, and 1361 has three. UTF-8's 0xC3 starts a
  // longer sequence but is no lead byte in the double-byte sense.
  const Case cases[] = {
      {932, 0x80, FALSE},  {932, 0x81, TRUE},   {932, 0x9F, TRUE},   {932, 0xA0, FALSE},  {932, 0xDF, FALSE},
      {932, 0xE0, TRUE},   {932, 0xFC, TRUE},   {932, 0xFD, FALSE},  {936, 0x80, FALSE},  {936, 0x81, TRUE},
      {936, 0xFE, TRUE},   {936, 0xFF, FALSE},  {949, 0x81, TRUE},   {949, 0xFE, TRUE},   {950, 0x80, FALSE},
      {950, 0xFE, TRUE},   {1361, 0x83, FALSE}, {1361, 0x84, TRUE},  {1361, 0xD3, TRUE},  {1361, 0xD4, FALSE},
      {1361, 0xD7, FALSE}, {1361, 0xD8, TRUE},  {1361, 0xDE, TRUE},  {1361, 0xDF, FALSE}, {1361, 0xE0, TRUE},
      {1361, 0xF9, TRUE},  {1361, 0xFA, FALSE}, {1252, 0x81, FALSE}, {CP_UTF8, 0xC3, FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDBCSLeadByteEx(c.page, c.b), c.lead) << c.page << " " << int(c.b);
}

TEST(CodePage, CharacterLengthNeverPassesTheEnd) {
  // The array holds four bytes, the last being the literal's terminator, so text + 4 is still a
  // valid end pointer.
  const char text[] = "\x81\x40\x81";
  EXPECT_EQ(CodePageCharLength(932, text, text + 3), 2);
  EXPECT_EQ(CodePageCharLength(932, text + 2, text + 3), 1);  // lead byte at the end
  EXPECT_EQ(CodePageCharLength(932, text + 2, text + 4), 1);  // lead byte before the terminator
  // At the end the length is 0, so code that advances by this result has to test for the end
  // itself or it would stop moving.
  EXPECT_EQ(CodePageCharLength(932, text + 3, text + 3), 0);
  EXPECT_EQ(CodePageCharLength(1252, text, text + 3), 1);
}

// Every row is looked up by charset, by page and by font-signature bit, and the three lookups must
// agree on all three values. For Shift-JIS these are SHIFTJIS_CHARSET, 932 and bit 17.
TEST(CodePage, CharsetsAndPagesCorrespond) {
  struct Case {
    BYTE charset;
    UINT page;
    int bit;
  };
  const Case cases[] = {
      {ANSI_CHARSET, 1252, 0},     {EASTEUROPE_CHARSET, 1250, 1},   {RUSSIAN_CHARSET, 1251, 2},
      {GREEK_CHARSET, 1253, 3},    {TURKISH_CHARSET, 1254, 4},      {HEBREW_CHARSET, 1255, 5},
      {ARABIC_CHARSET, 1256, 6},   {BALTIC_CHARSET, 1257, 7},       {VIETNAMESE_CHARSET, 1258, 8},
      {THAI_CHARSET, 874, 16},     {SHIFTJIS_CHARSET, 932, 17},     {GB2312_CHARSET, 936, 18},
      {HANGEUL_CHARSET, 949, 19},  {CHINESEBIG5_CHARSET, 950, 20},  {JOHAB_CHARSET, 1361, 21},
      {SYMBOL_CHARSET, CP_SYMBOL, 31},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetToCodePage(c.charset), c.page) << int(c.charset);
    EXPECT_EQ(CodePageToCharset(c.page), c.charset) << c.page;
    CHARSETINFO byCharset{}, byPage{}, bySignature{};
    ASSERT_TRUE(TranslateCharsetInfo(c.charset, &byCharset, TCI_SRCCHARSET)) << int(c.charset);
    ASSERT_TRUE(TranslateCharsetInfo(c.page, &byPage, TCI_SRCCODEPAGE)) << c.page;
    const DWORD signature[2] = {DWORD{1} << c.bit, 0};
    // Here the first argument is a pointer to the signature cast to an integer, whereas the other
    // two source kinds pass the value itself. The signature array must therefore stay alive during
    // the call.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD_PTR>(signature), &bySignature, TCI_SRCFONTSIG));
    for (const CHARSETINFO& info : {byCharset, byPage, bySignature}) {
      EXPECT_EQ(info.ciCharset, c.charset);
      EXPECT_EQ(info.ciACP, c.page);
      EXPECT_EQ(info.fs.fsCsb[0], DWORD{1} << c.bit);
    }
  }
}

TEST(CodePage, CharsetEdgeCases) {
  EXPECT_EQ(CharsetToCodePage(MAC_CHARSET), 10000u);
  EXPECT_EQ(CodePageToCharset(10000), MAC_CHARSET);
  EXPECT_EQ(CharsetToCodePage(OEM_CHARSET), 437u);
  EXPECT_EQ(CodePageToCharset(437), OEM_CHARSET);
  EXPECT_EQ(CharsetToCodePage(DEFAULT_CHARSET), 1252u);
  // An unknown charset falls back to the ANSI page, and in the next line a page without a charset
  // of its own gives DEFAULT_CHARSET.
  EXPECT_EQ(CharsetToCodePage(99), 1252u);
  EXPECT_EQ(CodePageToCharset(CP_UTF8), DEFAULT_CHARSET);

  CHARSETINFO info{};
  // TranslateCharsetInfo is stricter than the two helpers above: it fails for DEFAULT_CHARSET and
  // UTF-8 where they return a fallback.
  EXPECT_FALSE(TranslateCharsetInfo(DEFAULT_CHARSET, &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(CP_UTF8, &info, TCI_SRCCODEPAGE));
  // With this source kind the 0 is a null signature pointer, which must be refused before it is
  // read.
  EXPECT_FALSE(TranslateCharsetInfo(0, &info, TCI_SRCFONTSIG));
  EXPECT_FALSE(TranslateCharsetInfo(ANSI_CHARSET, nullptr, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(ANSI_CHARSET, &info, 7));
  // The lowest code-page bit decides.
  const DWORD signature[2] = {(DWORD{1} << 17) | (DWORD{1} << 2), 0};
  ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD_PTR>(signature), &info, TCI_SRCFONTSIG));
  // Bits 17 and 2 stand for pages 932 and 1251, and bit 2 is the lower one.
  EXPECT_EQ(info.ciACP, 1251u);
}

}  // namespace
