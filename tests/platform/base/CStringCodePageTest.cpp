// Case mapping of CString text in a given code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"

namespace {

std::string Upper(std::string_view text, UINT codePage) {
  CString s(text);
  s.MakeUpper(codePage);
  return s.Str();
}

std::string Lower(std::string_view text, UINT codePage) {
  CString s(text);
  s.MakeLower(codePage);
  return s.Str();
}

TEST(CStringCodePage, MapsTheCharactersOfThePage) {
  struct Case {
    UINT page;
    std::string lower;
    std::string upper;
  };
  const Case cases[] = {
      {1251, "\xEF\xF0\xE8\xE2\xE5\xF2 \xB8", "\xCF\xD0\xC8\xC2\xC5\xD2 \xA8"},  // привет ё
      {1252, "\xE9\xE0z", "\xC9\xC0Z"},                                       // éàz
      {1252, "\xFF\x9C", "\x9F\x8C"},                                         // ÿœ: their capitals sit at 0x80-0x9F
      {1253, "\xE1\xE2\xE3", "\xC1\xC2\xC3"},                                 // αβγ
      {1250, "\xB9\x9C", "\xA5\x8C"},                                         // ąś
      {437, "\x87", "\x80"},                                                  // ç in the OEM page
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Upper(c.lower, c.page), c.upper) << c.page;
    EXPECT_EQ(Lower(c.upper, c.page), c.lower) << c.page;
  }
}

TEST(CStringCodePage, CharactersWithoutACounterpartInThePageStay) {
  // ß has no one-character capital; µ's (Greek Mu) is not in 1252.
  EXPECT_EQ(Upper("\xDF\xB5", 1252), "\xDF\xB5");
  // Undefined bytes stand for C1 controls, which have no case.
  EXPECT_EQ(Upper("\x81\x8D", 1252), "\x81\x8D");
  EXPECT_EQ(Upper("abc", 12345), "abc");
}

TEST(CStringCodePage, DoubleByteCharactersStayIntact) {
  // Ｂ (0x82 0x61) has a lowercase ASCII trail byte; ａ (0x82 0x81) is left
  // as it is. Single-byte letters still change.
  EXPECT_EQ(Upper("\x82\x61" "a\x82\x81" "b", 932), "\x82\x61" "A\x82\x81" "B");
  EXPECT_EQ(Lower("\x82\x60" "A", 932), "\x82\x60" "a");
  EXPECT_EQ(Upper("a\x81", 932), "A\x81");  // a lead byte cut off at the end
}

TEST(CStringCodePage, AsciiFormLeavesOtherLettersAlone) {
  CString s(std::string_view("a\xE9z"));
  s.MakeUpper();
  EXPECT_EQ(s.Str(), "A\xE9Z");
}

TEST(CStringCodePage, AnsiPageFollowsTheProcessSetting) {
  SetProcessAnsiCodePage(1251);
  const std::string upper = Upper("\xE0", CP_ACP);
  SetProcessAnsiCodePage(1252);
  EXPECT_EQ(upper, "\xC0");
  EXPECT_EQ(Upper("\xE0", CP_ACP), "\xC0");  // à in 1252, а in 1251: both capitalise to 0xC0
  EXPECT_EQ(Upper("\xB8", CP_ACP), "\xB8");  // the cedilla in 1252, ё in 1251
}

}  // namespace
