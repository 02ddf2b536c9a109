// DrawText layout over a measure where every byte is 10 units wide.
#include "platform/gdi/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kLineHeight = 16;

// The leading of 2 differs from zero so that DT_EXTERNALLEADING shows in the line positions. The
// code page decides which bytes belong together as one character.
TextLayoutFont Font(UINT codePage = 1252) {
  TextLayoutFont font;
  font.lineHeight = kLineHeight;
  font.externalLeading = 2;
  font.averageCharWidth = 10;
  font.codePage = codePage;
  return font;
}

// Counts bytes, not characters, so a double-byte character is 20 wide.
int TenPerByte(std::string_view text) {
  return static_cast<int>(text.size()) * 10;
}

// A line as "x,y:text" with its runs joined by '|'.
std::string Describe(const TextLayoutLine& line) {
  // Only the first run's x is printed; the later runs, which tabs create, are checked in TabStops.
  // A line without runs is printed at x = 0.
  std::string runs;
  for (const TextLayoutRun& run : line.runs) runs += (runs.empty() ? "" : "|") + run.text;
  const int x = line.runs.empty() ? 0 : line.runs.front().x;
  return std::to_string(x) + "," + std::to_string(line.y) + ":" + runs;
}

std::vector<std::string> Lay(std::string_view text, RECT rect, UINT format, TextLayoutResult* result = nullptr,
                             UINT codePage = 1252) {
  const TextLayoutResult r = LayoutText(text, rect, format, Font(codePage), TenPerByte);
  std::vector<std::string> lines;
  for (const TextLayoutLine& line : r.lines) lines.push_back(Describe(line));
  // Replaces the whole result, so one variable can serve several calls without keeping old lines.
  if (result) *result = r;
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, AlignmentBreaksAndTruncation) {
  // Ten bytes fit on a line. "Hello" is 50 wide, so centring puts it at (100 - 50) / 2 = 25 and,
  // for a single line, at (40 - 16) / 2 = 12 down. Text of 120 centred the same way starts at -10.
  const RECT box{0, 0, 100, 40};
  struct Case {
    const char* name;
    const char* text;
    UINT format;
    Lines expected;
  } cases[] = {
      {"left", "Hello", DT_LEFT, {"0,0:Hello"}},
      {"centred single", "Hello", DT_CENTER | DT_SINGLELINE | DT_VCENTER, {"25,12:Hello"}},
      {"right bottom", "Hello", DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, {"50,24:Hello"}},
      {"vcenter needs single line", "Hello", DT_VCENTER, {"0,0:Hello"}},
      {"centred too wide", "abcdefghijkl", DT_CENTER | DT_SINGLELINE, {"-10,0:abcdefghijkl"}},
      {"line breaks", "a\r\nb\nc\rd", DT_LEFT, {"0,0:a", "0,16:b", "0,32:c", "0,48:d"}},
      {"single line keeps breaks", "a\r\nb", DT_SINGLELINE, {"0,0:a\r\nb"}},
      {"trailing break", "a\n", DT_LEFT, {"0,0:a"}},
      {"empty line between", "a\n\nb", DT_LEFT, {"0,0:a", "0,16:", "0,32:b"}},
      {"word break", "one two three", DT_WORDBREAK, {"0,0:one two", "0,16:three"}},
      {"word break drops spaces", "one   two three", DT_WORDBREAK, {"0,0:one   two", "0,16:three"}},
      {"word break centred", "one two three", DT_WORDBREAK | DT_CENTER, {"15,0:one two", "25,16:three"}},
      {"long word overhangs", "abcdefghijklmno xy", DT_WORDBREAK, {"0,0:abcdefghijklmno", "0,16:xy"}},
      {"edit control breaks words", "abcdefghijklmno xy", DT_WORDBREAK | DT_EDITCONTROL,
       {"0,0:abcdefghij", "0,16:klmno xy"}},
      {"word ellipsis", "abcdefghijklmno xy", DT_WORDBREAK | DT_WORD_ELLIPSIS, {"0,0:abcdefg...", "0,16:xy"}},
      {"end ellipsis", "abcdefghijklmno", DT_SINGLELINE | DT_END_ELLIPSIS, {"0,0:abcdefg..."}},
      {"end ellipsis not needed", "abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, {"0,0:abcdefghij"}},
      {"path ellipsis", "C:\\dir\\sub\\f.txt", DT_PATH_ELLIPSIS, {"0,0:C...\\f.txt"}},
      {"path ellipsis, long name", "C:\\d\\averyveryverylongname", DT_PATH_ELLIPSIS, {"0,0:\\averyv..."}},
      {"prefix", "Save &As", DT_LEFT, {"0,0:Save As"}},
      {"double ampersand", "A&&B", DT_LEFT, {"0,0:A&B"}},
      {"no prefix", "&File", DT_NOPREFIX, {"0,0:&File"}},
      {"hidden prefix", "&File", DT_HIDEPREFIX, {"0,0:File"}},
      {"expanded tab", "a\tb", DT_EXPANDTABS, {"0,0:a|b"}},
      {"literal tab", "a\tb", DT_LEFT, {"0,0:a\tb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lay(c.text, box, c.format), c.expected) << c.name;
  }
  // The last part, "\file.txt", takes 90 and the dots 30, which leaves 30 of the 150 for "C:\".
  EXPECT_EQ(Lay("C:\\dir\\sub\\file.txt", RECT{0, 0, 150, 40}, DT_PATH_ELLIPSIS), Lines{"0,0:C:\\...\\file.txt"});
}

TEST(TextLayout, EmptyTextHasNoLines) {
  TextLayoutResult result;
  EXPECT_TRUE(Lay("", RECT{5, 5, 100, 100}, DT_CALCRECT, &result).empty());
  EXPECT_EQ(result.height, 0);
  // The rectangle shrinks to its own top left corner, (5,5), not to zero.
  EXPECT_EQ(result.calcRect.right, 5);
  EXPECT_EQ(result.calcRect.bottom, 5);
}

TEST(TextLayout, PrefixUnderlinesTheNextCharacter) {
  TextLayoutResult result;
  Lay("Save &As", RECT{10, 0, 200, 40}, DT_LEFT, &result);
  ASSERT_EQ(result.lines.size(), 1u);
  ASSERT_EQ(result.lines[0].underlines.size(), 1u);
  // Five characters come before the underlined one, so it starts at 10 + 5 * 10 = 60.
  EXPECT_EQ(result.lines[0].underlines[0].x, 60);
  EXPECT_EQ(result.lines[0].underlines[0].width, 10);
  EXPECT_EQ(result.lines[0].first, 0);
  // The range counts source bytes, so the ampersand is included although the text drawn has only
  // seven.
  EXPECT_EQ(result.lines[0].length, 8);

  // Neither format underlines, but for different reasons: DT_NOPREFIX treats the ampersand as
  // text, while DT_HIDEPREFIX still removes it.
  for (UINT format : {DT_NOPREFIX, DT_HIDEPREFIX}) {
    Lay("Save &As", RECT{10, 0, 200, 40}, format, &result);
    EXPECT_TRUE(result.lines[0].underlines.empty()) << format;
  }
  Lay("A&&B", RECT{0, 0, 200, 40}, DT_LEFT, &result);
  EXPECT_TRUE(result.lines[0].underlines.empty());
  // A lone prefix at the end underlines nothing.
  EXPECT_EQ(Lay("End&", RECT{0, 0, 200, 40}, DT_LEFT, &result), Lines{"0,0:End"});
  EXPECT_TRUE(result.lines[0].underlines.empty());
}

TEST(TextLayout, TabStops) {
  TextLayoutResult result;
  Lay("a\tbc\td", RECT{0, 0, 300, 40}, DT_EXPANDTABS, &result);
  ASSERT_EQ(result.lines.size(), 1u);
  ASSERT_EQ(result.lines[0].runs.size(), 3u);
  EXPECT_EQ(result.lines[0].runs[1].x, 80);   // eight average characters
  EXPECT_EQ(result.lines[0].runs[2].x, 160);
  // The width runs to the end of the last run, 160 + 10, so the gaps that the tabs leave are part
  // of it.
  EXPECT_EQ(result.lines[0].width, 170);

  // DT_TABSTOP puts the stop in characters in bits 8-15; those bits are not flags then.
  Lay("a\tb", RECT{0, 0, 300, 40}, DT_EXPANDTABS | DT_TABSTOP | (4u << 8), &result);
  // A stop every 4 characters of 10 units puts b at 40 instead of the default 80.
  EXPECT_EQ(result.lines[0].runs[1].x, 40);
  EXPECT_TRUE(result.clip);  // bit 8 is DT_NOCLIP's otherwise
}

TEST(TextLayout, CalcRectAndReturnValue) {
  TextLayoutResult result;
  Lay("one two three", RECT{10, 20, 110, 20}, DT_WORDBREAK | DT_CALCRECT, &result);
  EXPECT_EQ(result.calcRect.left, 10);
  EXPECT_EQ(result.calcRect.top, 20);
  // The box is 100 wide, so "one two" (70) stays on one line. The right edge shrinks to 10 + 70 =
  // 80, and two lines of 16 give 20 + 32 = 52.
  EXPECT_EQ(result.calcRect.right, 80);
  EXPECT_EQ(result.calcRect.bottom, 52);
  EXPECT_EQ(result.returnValue, 32);

  // Without DT_WORDBREAK a box of no width does not split the text; the longer line, "World!",
  // sets the width.
  Lay("Hello\nWorld!", RECT{0, 0, 0, 0}, DT_CALCRECT, &result);
  EXPECT_EQ(result.calcRect.right, 60);
  EXPECT_EQ(result.calcRect.bottom, 32);

  // A word wider than the box widens the needed rectangle.
  Lay("abcdefghijklmno xy", RECT{0, 0, 100, 0}, DT_WORDBREAK | DT_CALCRECT, &result);
  EXPECT_EQ(result.calcRect.right, 150);

  Lay("Hello", RECT{0, 10, 100, 50}, DT_SINGLELINE | DT_VCENTER, &result);
  EXPECT_EQ(result.height, 16);
  // The text starts (40 - 16) / 2 = 12 below the top of the box, and 12 + 16 = 28.
  EXPECT_EQ(result.returnValue, 28);  // from the top of the box to the bottom of the text
  Lay("Hello", RECT{0, 10, 100, 50}, DT_SINGLELINE | DT_BOTTOM, &result);
  EXPECT_EQ(result.returnValue, 40);

  Lay("a\nb", RECT{0, 0, 100, 100}, DT_EXTERNALLEADING, &result);
  EXPECT_EQ(result.lines[1].y, 18);
  // The leading counts for the last line as well: 2 * (16 + 2).
  EXPECT_EQ(result.height, 36);
  EXPECT_FALSE(LayoutText("a", RECT{0, 0, 1, 1}, DT_NOCLIP, Font(), TenPerByte).clip);
}

TEST(TextLayout, LinesKeepTheirSourceRanges) {
  TextLayoutResult result;
  Lay("ab\r\ncd  efgh", RECT{0, 0, 50, 100}, DT_WORDBREAK, &result);
  ASSERT_EQ(result.lines.size(), 3u);
  // Bytes 2 and 3 are the line break and 6 and 7 the spaces at the word break. They belong to no
  // line, so the ranges have gaps between them.
  EXPECT_EQ(result.lines[1].first, 4);
  EXPECT_EQ(result.lines[1].length, 2);
  EXPECT_EQ(result.lines[2].first, 8);
  EXPECT_EQ(result.lines[2].length, 4);
}

TEST(TextLayout, DoubleByteCharactersStayWhole) {
  // Three HIRAGANA A in code page 932, each two bytes and so 20 units wide.
  const std::string text = "\x82\xA0\x82\xA0\x82\xA0";
  TextLayoutResult result;
  Lay(text, RECT{0, 0, 25, 100}, DT_WORDBREAK | DT_EDITCONTROL, &result, 932);
  ASSERT_EQ(result.lines.size(), 3u);
  // Lengths are in bytes: each line holds one character of 20, since a second would need 40 of the
  // 25.
  for (const TextLayoutLine& line : result.lines) EXPECT_EQ(line.length, 2);
  // Truncation drops whole characters: 20 + 30 fits 50, half a character more would not.
  Lay(text, RECT{0, 0, 50, 100}, DT_SINGLELINE | DT_END_ELLIPSIS, &result, 932);
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_EQ(result.lines[0].runs[0].text, "\x82\xA0...");
  Lay(text, RECT{0, 0, 45, 100}, DT_SINGLELINE | DT_END_ELLIPSIS, &result, 932);
  // The dots leave 15 units, enough for one byte but not for a character of 20, so no half
  // character is kept.
  EXPECT_EQ(result.lines[0].runs[0].text, "...");
}

}  // namespace
