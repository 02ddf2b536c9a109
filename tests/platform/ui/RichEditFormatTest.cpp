// Character and paragraph formats of the rich-edit control through CHARFORMAT and PARAFORMAT.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "RichEditTestSupport.h"

namespace {

// Sets character and paragraph formats on ranges of text, reads them back and compares the fields.
// Reading back relies on the returned mask: a bit is set when the whole range agrees on that
// attribute and clear when the range is mixed, so the tests look at the mask as well as at the
// values. A CharCase is one row of the table behind the round-trip test, where mask names the
// fields that count and the others stay zero or empty. The remaining tests cover the caret,
// default, word and whole-text scopes, records of a wrong size, and paragraphs.
struct CharCase {
  const char* name;
  DWORD mask;
  DWORD effects;
  LONG height;
  COLORREF color;
  const char* face;
  BYTE charset;
};

// Lets the test framework print a failing row by its name instead of as raw bytes.
void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

class RichEditCharFormat : public ::testing::TestWithParam<CharCase> {};

TEST_P(RichEditCharFormat, SelectionRoundTripsThroughTheRecord) {
  RichEditFixture f;
  f.edit.ReplaceSel("one two three");
  // Positions count from 0 and the end is exclusive, so 4 to 7 is "two".
  f.edit.SetSel(4, 7);
  const CharCase& c = GetParam();
  CHARFORMAT cf = MakeCharFormat(c.mask, c.effects);
  cf.yHeight = c.height;
  cf.crTextColor = c.color;
  cf.bCharSet = c.charset;
  // The record starts zeroed and the copy stops one byte short, so the face name stays terminated.
  std::strncpy(cf.szFaceName, c.face, sizeof(cf.szFaceName) - 1);
  ASSERT_TRUE(f.edit.SetSelectionCharFormat(cf));

  CHARFORMAT back{};
  const DWORD mask = f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(mask & c.mask, c.mask);
  // CFM_COLOR has the same bit value as CFE_AUTOCOLOR, so it is left out here and colour gets its
  // own check below.
  EXPECT_EQ(back.dwEffects & c.mask & ~CFM_COLOR, c.effects & c.mask & ~CFM_COLOR);
  if (c.mask & CFM_SIZE) {
    EXPECT_EQ(back.yHeight, c.height);
  }
  if (c.mask & CFM_COLOR) {
    EXPECT_EQ(back.dwEffects & CFE_AUTOCOLOR, 0u);
    EXPECT_EQ(back.crTextColor, c.color);
  }
  if (c.mask & CFM_FACE) {
    EXPECT_STREQ(back.szFaceName, c.face);
  }
  if (c.mask & CFM_CHARSET) {
    EXPECT_EQ(back.bCharSet, c.charset);
  }

  // The text around the selection keeps its own format, so a wider range is mixed.
  f.edit.SetSel(0, 13);
  CHARFORMAT wide{};
  // Positions 0 to 13 cover all three words and only "two" was changed, so each attribute in the
  // mask must read as mixed.
  EXPECT_EQ(f.edit.GetSelectionCharFormat(wide) & c.mask, 0u) << c.name;
}

// Every row needs a value that differs from the control's default. With the default value the wide
// range would be uniform and the last check of the test would fail. Heights are in twips, 20 to a
// point, so 480 is 24 points.
INSTANTIATE_TEST_SUITE_P(
    Fields, RichEditCharFormat,
    ::testing::Values(CharCase{"bold", CFM_BOLD, CFE_BOLD, 0, 0, "", 0},
                      CharCase{"italic", CFM_ITALIC, CFE_ITALIC, 0, 0, "", 0},
                      CharCase{"underline", CFM_UNDERLINE, CFE_UNDERLINE, 0, 0, "", 0},
                      CharCase{"strike", CFM_STRIKEOUT, CFE_STRIKEOUT, 0, 0, "", 0},
                      CharCase{"protected", CFM_PROTECTED, CFE_PROTECTED, 0, 0, "", 0},
                      CharCase{"size", CFM_SIZE, 0, 480, 0, "", 0},
                      CharCase{"colour", CFM_COLOR, 0, 0, RGB(200, 10, 20), "", 0},
                      CharCase{"face and charset", CFM_FACE | CFM_CHARSET, 0, 0, 0, "Times New Roman", 161}),
    [](const ::testing::TestParamInfo<CharCase>& info) {
      // Test names may hold only letters, digits and underscores, so "face and charset" becomes
      // "face_and_charset".
      std::string name = info.param.name;
      for (char& ch : name) if (ch == ' ') ch = '_';
      return name;
    });

TEST(RichEditCharFormatScope, AutoColourReturnsAfterAnExplicitColour) {
  RichEditFixture f;
  f.edit.ReplaceSel("abc");
  f.edit.SetSel(0, 3);
  CHARFORMAT red = MakeCharFormat(CFM_COLOR, 0);
  red.crTextColor = RGB(255, 0, 0);
  f.edit.SetSelectionCharFormat(red);
  CHARFORMAT back{};
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_AUTOCOLOR, 0u);
  // With CFE_AUTOCOLOR set the colour value is ignored; without it, as in the red record above,
  // the value counts.
  CHARFORMAT autoColour = MakeCharFormat(CFM_COLOR, CFE_AUTOCOLOR);
  f.edit.SetSelectionCharFormat(autoColour);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_AUTOCOLOR, 0u);
}

TEST(RichEditCharFormatScope, CaretFormatGoesToTheNextTypedText) {
  RichEditFixture f;
  f.edit.ReplaceSel("plain");
  CHARFORMAT bold = MakeCharFormat(CFM_BOLD, CFE_BOLD);
  f.edit.SetSelectionCharFormat(bold);  // caret at the end: no text changes
  f.edit.SetSel(0, 5);
  CHARFORMAT back{};
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_BOLD, 0u);

  // The selection has moved since bold was first set at the caret, so the caret goes back to 5 and
  // bold is set again before typing.
  f.edit.SetSel(5, 5);
  f.edit.SetSelectionCharFormat(bold);
  f.edit.SetFocus();
  f.driver.TypeText(f.edit.m_hWnd, "X");
  f.driver.Pump();
  // The typed X lies at 5 to 6, while 4 to 5 is the last letter of "plain", which must not pick up
  // the bold.
  f.edit.SetSel(5, 6);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_BOLD, 0u);
  f.edit.SetSel(4, 5);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_BOLD, 0u);
}

TEST(RichEditCharFormatScope, DefaultWordAndAllScopes) {
  RichEditFixture f;
  CHARFORMAT big = MakeCharFormat(CFM_SIZE, 0);
  big.yHeight = 400;
  f.edit.SetDefaultCharFormat(big);
  f.edit.ReplaceSel("alpha beta");  // an empty control types in the default format
  f.edit.SetSel(0, 10);
  CHARFORMAT back{};
  // The height means something only when the mask reports it as uniform, hence the assertion
  // before the comparison.
  ASSERT_NE(f.edit.GetSelectionCharFormat(back) & CFM_SIZE, 0u);
  EXPECT_EQ(back.yHeight, 400);

  f.edit.SetSel(8, 8);  // inside "beta"
  CHARFORMAT italic = MakeCharFormat(CFM_ITALIC, CFE_ITALIC);
  // Nothing is selected, so the word around the caret takes the format: position 8 lies in "beta",
  // which spans 6 to 10. "alpha" at 0 to 5 stays upright.
  f.edit.SetWordCharFormat(italic);
  f.edit.SetSel(6, 10);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_ITALIC, 0u);
  f.edit.SetSel(0, 5);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_ITALIC, 0u);

  CHARFORMAT under = MakeCharFormat(CFM_UNDERLINE, CFE_UNDERLINE);
  under.cbSize = sizeof(CHARFORMAT);
  // Only "alpha" is selected at this point, yet SCF_ALL has to underline all ten characters.
  f.edit.SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&under));
  f.edit.SetSel(0, 10);
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwMask & CFM_UNDERLINE, 0u);
  EXPECT_NE(back.dwEffects & CFE_UNDERLINE, 0u);
}

TEST(RichEditCharFormatScope, RecordsOfOtherSizesAreRefused) {
  RichEditFixture f;
  f.edit.ReplaceSel("abc");
  f.edit.SetSel(0, 3);
  CHARFORMAT cf = MakeCharFormat(CFM_BOLD, CFE_BOLD);
  // The control tells record versions apart by cbSize. A size that fits no version makes both the
  // set and the get return 0, and the text stays as it was.
  cf.cbSize = 12;
  EXPECT_EQ(f.edit.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), 0);
  EXPECT_EQ(f.edit.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), 0);
  CHARFORMAT back{};
  f.edit.GetSelectionCharFormat(back);
  EXPECT_EQ(back.dwEffects & CFE_BOLD, 0u);

  CHARFORMAT2 second{};
  second.dwMask = CFM_BOLD;
  second.dwEffects = CFE_BOLD;
  // The longer CHARFORMAT2 is a known version and is accepted. Its cbSize is still zero here, so
  // the wrapper has to fill in the size before sending.
  EXPECT_TRUE(f.edit.SetSelectionCharFormat(second));
  f.edit.GetSelectionCharFormat(back);
  EXPECT_NE(back.dwEffects & CFE_BOLD, 0u);
}

TEST(RichEditParaFormat, AlignmentAndIndentsRoundTripPerParagraph) {
  RichEditFixture f;
  f.edit.ReplaceSel("first\rsecond\rthird");
  // A paragraph break counts as one position, so "second" starts at 6. One selected character is
  // enough, since paragraph formats apply to whole paragraphs.
  f.edit.SetSel(7, 8);  // inside "second"
  PARAFORMAT pf{};
  pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
  pf.wAlignment = PFA_CENTER;
  pf.dxStartIndent = 720;
  pf.dxRightIndent = 360;
  // The offset is signed, and the negative value has to come back as it was set.
  pf.dxOffset = -180;
  ASSERT_TRUE(f.edit.SetParaFormat(pf));

  PARAFORMAT back{};
  const DWORD mask = f.edit.GetParaFormat(back);
  EXPECT_EQ(mask & pf.dwMask, pf.dwMask);
  EXPECT_EQ(back.wAlignment, PFA_CENTER);
  EXPECT_EQ(back.dxStartIndent, 720);
  EXPECT_EQ(back.dxRightIndent, 360);
  EXPECT_EQ(back.dxOffset, -180);

  f.edit.SetSel(0, 2);
  f.edit.GetParaFormat(back);
  EXPECT_EQ(back.wAlignment, PFA_LEFT);
  f.edit.SetSel(0, 15);  // first and second paragraphs differ
  EXPECT_EQ(f.edit.GetParaFormat(back) & PFM_ALIGNMENT, 0u);
}

TEST(RichEditParaFormat, NewParagraphsKeepTheFormatTheyWereSplitFrom) {
  RichEditFixture f;
  f.edit.ReplaceSel("abcd");
  PARAFORMAT pf{};
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  f.edit.SetParaFormat(pf);
  f.edit.SetSel(2, 2);
  f.edit.ReplaceSel("\r");
  // The break adds one position to "abcd", so 0 to 5 covers both halves. The alignment bit is set
  // only if "ab" and "cd" agree.
  f.edit.SetSel(0, 5);
  PARAFORMAT back{};
  ASSERT_NE(f.edit.GetParaFormat(back) & PFM_ALIGNMENT, 0u);
  EXPECT_EQ(back.wAlignment, PFA_RIGHT);
  EXPECT_EQ(f.edit.GetLineCount(), 2);
}

}  // namespace
