// The rich-text model: format records in both directions, paragraphs and
// runs, ranges, and positions counted in characters and in bytes.
#include "platform/base/CRtfDocument.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills the fields with values unlike the defaults, so one that gets lost in a conversion shows up
// in the comparison. The effects are assigned, not added, which drops the CFE_AUTOCOLOR that a
// fresh format carries; the explicit colour counts only without it.
RichCharFormat Styled() {
  RichCharFormat f;
  f.face = "Times New Roman";
  f.charset = RUSSIAN_CHARSET;
  f.pitchAndFamily = 0x12;
  f.height = 360;
  f.offset = -40;
  f.color = RGB(10, 20, 30);
  f.backColor = RGB(200, 210, 220);
  f.effects = CFE_BOLD | CFE_UNDERLINE | CFE_PROTECTED | CFE_SUPERSCRIPT;
  return f;
}

TEST(RichCharFormat, SecondVersionRecordsCarryEveryField) {
  const RichCharFormat f = Styled();
  CHARFORMAT2A a;
  f.ToCharFormat(a);
  EXPECT_EQ(a.cbSize, sizeof(CHARFORMAT2A));
  // Bold is written twice, as an effect bit and as a weight of 700, for readers that look at only
  // one of them.
  EXPECT_EQ(a.wWeight, 700);
  EXPECT_STREQ(a.szFaceName, "Times New Roman");
  RichCharFormat back;
  // Applied to a default format, so equality with f proves that both the mask and the values
  // covered every field.
  back.Apply(a);
  EXPECT_EQ(back, f);

  CHARFORMAT2W w;
  f.ToCharFormat(w);
  EXPECT_EQ(w.cbSize, sizeof(CHARFORMAT2W));
  EXPECT_EQ(std::u16string(w.szFaceName), u"Times New Roman");
  RichCharFormat backW;
  backW.Apply(w);
  EXPECT_EQ(backW, f);
}

TEST(RichCharFormat, FirstVersionRecordKeepsItsOwnEffectsOnly) {
  RichCharFormat f = Styled();
  f.effects |= CFE_AUTOCOLOR;
  CHARFORMATA cf;
  f.ToCharFormat(cf);
  EXPECT_EQ(cf.cbSize, 60u);
  EXPECT_EQ(cf.dwMask, CFM_ALL);
  // CFE_SUPERSCRIPT is gone because it belongs to the second version of the record; the other
  // effects pass through.
  EXPECT_EQ(cf.dwEffects, CFE_BOLD | CFE_UNDERLINE | CFE_PROTECTED | CFE_AUTOCOLOR);
  // A first-version record read back leaves the second version's fields alone.
  RichCharFormat target;
  // Subscript cannot be expressed in the record applied next, so it has to survive, while the
  // fields the record does carry are taken over.
  target.effects = CFE_SUBSCRIPT;
  target.Apply(cf);
  EXPECT_TRUE(target.Has(CFE_SUBSCRIPT));
  EXPECT_EQ(target.height, 360);
  EXPECT_EQ(target.face, "Times New Roman");
}

// A bit in dwEffects or a value in a field counts only when its mask bit is set. In the first row
// the italic effect is given without CFM_ITALIC and is ignored. The CFM_COLOR row has no effect
// bits, which turns automatic colour off so that the given colour applies.
TEST(RichCharFormat, MaskSelectsTheFieldsTaken) {
  struct Case {
    DWORD mask;
    DWORD effects;
    bool bold, italic, autoColor;
    LONG height;
    const char* face;
  };
  const Case cases[] = {
      {CFM_BOLD, CFE_BOLD | CFE_ITALIC, true, false, true, 240, "Arial"},
      {CFM_ITALIC, CFE_ITALIC, false, true, true, 240, "Arial"},
      {CFM_COLOR, 0, false, false, false, 240, "Arial"},
      {CFM_SIZE, CFE_BOLD, false, false, true, 500, "Arial"},
      {CFM_FACE, 0, false, false, true, 240, "Courier New"},
      {0, CFE_BOLD | CFE_ITALIC, false, false, true, 240, "Arial"},
  };
  for (const Case& c : cases) {
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = c.mask;
    cf.dwEffects = c.effects;
    // Filled in for every row, so an unchanged 240 or "Arial" shows that the mask held the value
    // back.
    cf.yHeight = 500;
    cf.crTextColor = RGB(1, 2, 3);
    std::strcpy(cf.szFaceName, "Courier New");
    RichCharFormat f;
    f.Apply(cf);
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(f.Has(CFE_BOLD), c.bold);
    EXPECT_EQ(f.Has(CFE_ITALIC), c.italic);
    EXPECT_EQ(f.Has(CFE_AUTOCOLOR), c.autoColor);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.face, c.face);
  }
}

TEST(RichCharFormat, OutOfRangeValuesAreClampedAndFacesTerminated) {
  CHARFORMAT2A cf{};
  cf.cbSize = sizeof cf;
  // CFM_BOLD is left out on purpose, so that the weight is the only statement about boldness.
  cf.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_WEIGHT;
  cf.yHeight = -5;
  cf.yOffset = 1 << 30;
  std::memset(cf.szFaceName, 'x', sizeof cf.szFaceName);  // no terminator
  cf.wWeight = 800;
  RichCharFormat f;
  f.Apply(cf);
  EXPECT_EQ(f.height, 1);
  EXPECT_EQ(f.offset, 32760);
  // Reading stops at the end of the 32-character array even though no terminator was found.
  EXPECT_EQ(f.face.GetLength(), 32);
  EXPECT_TRUE(f.Has(CFE_BOLD));  // the weight speaks when the bold bit is not given
  CHARFORMATA out;
  f.ToCharFormat(out);
  // Writing gives up one character to make room for the terminator, so a 32-character name comes
  // out as 31.
  EXPECT_EQ(std::strlen(out.szFaceName), 31u);
}

TEST(RichParaFormat, RecordsRoundTripAndCountsAreChecked) {
  RichParaFormat p;
  p.alignment = PFA_CENTER;
  p.startIndent = 720;
  p.offset = -360;
  p.rightIndent = 100;
  p.spaceBefore = 200;
  p.tabs = {720, 1440};
  PARAFORMAT2 pf;
  p.ToParaFormat(pf);
  EXPECT_EQ(pf.cbSize, 188u);
  RichParaFormat back;
  back.Apply(pf);
  EXPECT_EQ(back, p);

  PARAFORMAT bad{};
  bad.cbSize = sizeof bad;
  bad.dwMask = PFM_TABSTOPS | PFM_ALIGNMENT;
  // The count comes from the record and must be kept between 0 and the 32 entries of the tab
  // array: 1000 is cut to 32, and -4 further down gives no tabs instead of a huge size.
  bad.cTabCount = 1000;
  // Not a known alignment, so the earlier PFA_CENTER stays although the mask bit is set.
  bad.wAlignment = 9;
  back.Apply(bad);
  EXPECT_EQ(back.tabs.size(), 32u);
  EXPECT_EQ(back.alignment, PFA_CENTER);
  bad.cTabCount = -4;
  back.Apply(bad);
  EXPECT_TRUE(back.tabs.empty());
  // A first-version record does not reach the spacing fields beyond it.
  PARAFORMAT first{};
  first.cbSize = sizeof first;
  first.dwMask = PFM_SPACEBEFORE | PFM_OFFSETINDENT;
  first.dxStartIndent = 100;
  // PFM_OFFSETINDENT makes the start indent relative, so 100 is added to the 720 already there.
  // The spacing bit is set too, but cbSize marks a record without that field, and the 200 stays.
  back.Apply(first);
  EXPECT_EQ(back.spaceBefore, 200);
  EXPECT_EQ(back.startIndent, 820);
}

TEST(CRtfDocument, TextSplitsIntoParagraphsAtEachLineEnd) {
  CRtfDocument doc;
  RichCharFormat bold;
  bold.effects |= CFE_BOLD;
  // "\r\n" is a single line end, so three breaks make four paragraphs. Each mark takes one
  // position and reads back as "\r".
  doc.AppendText(u"one\r\ntwo\rthree\nfour", RichCharFormat{});
  doc.AppendText(u" bold", bold);
  EXPECT_EQ(doc.GetParagraphCount(), 4);
  EXPECT_EQ(doc.GetText(), u"one\rtwo\rthree\rfour bold");
  EXPECT_EQ(doc.GetTextLength(), static_cast<int>(doc.GetText().size()));
  ASSERT_EQ(doc.Paragraph(3).runs.size(), 2u);
  // The marks count: "one", "two" and "three" with theirs fill 0 to 13, "four" is 14 to 17, and
  // the bold run starts at 18.
  EXPECT_EQ(doc.CharFormatAt(18), bold);
  EXPECT_FALSE(doc.CharFormatAt(17).Has(CFE_BOLD));
  EXPECT_TRUE(doc.CharFormatAt(23).Has(CFE_BOLD));  // at the end: the run before
  EXPECT_FALSE(doc.CharFormatAt(3).Has(CFE_BOLD));  // a mark: the run before
}

// "abcdef" takes positions 0 to 5, the paragraph mark 6 and "ghi" 7 to 9; the end of a range is
// exclusive.
TEST(CRtfDocument, RangeKeepsFormatsAndMarksInside) {
  CRtfDocument doc;
  RichParaFormat centred;
  centred.alignment = PFA_CENTER;
  RichCharFormat italic;
  italic.effects |= CFE_ITALIC;
  doc.AppendText(u"abc", RichCharFormat{});
  doc.AppendText(u"def", italic);
  doc.AppendParagraph(centred);
  doc.AppendText(u"ghi", RichCharFormat{});

  const CRtfDocument part = doc.Range(4, 9);  // "ef", mark, "gh"
  EXPECT_EQ(part.GetText(), u"ef\rgh");
  ASSERT_EQ(part.GetParagraphCount(), 2);
  EXPECT_EQ(part.Paragraph(0).runs[0].format, italic);
  EXPECT_EQ(part.Paragraph(1).format.alignment, PFA_CENTER);

  // Bounds outside the text are clamped, while a range whose end lies before its start gives an
  // empty document.
  EXPECT_EQ(doc.Range(-5, 100), doc);
  EXPECT_EQ(doc.Range(8, 2).GetText(), u"");
  // Starts after the mark, so the first paragraph of the part must take the format of the second
  // one of the source.
  EXPECT_EQ(doc.Range(7, 8).Paragraph(0).format.alignment, PFA_CENTER);
}

// The charset of a run decides how many bytes each character takes. Here the counts are 1, 2, 2,
// then 1 for the mark and 1 each for the last two, so the six positions start at bytes 0, 1, 3, 5,
// 6 and 7, and the text ends at 8.
TEST(CRtfDocument, DoubleByteTextCountsOneCharacterPosition) {
  CRtfDocument doc;
  RichCharFormat japanese;
  japanese.face = "MS Gothic";
  japanese.charset = SHIFTJIS_CHARSET;
  doc.AppendText(u"a\u65E5\u672C", japanese);  // a, two ideographs
  doc.AppendText(u"\nb\u00E9", RichCharFormat{});
  EXPECT_EQ(doc.GetTextLength(), 6);
  EXPECT_EQ(doc.GetBytes(), CString("a\x93\xfa\x96\x7b\nb\xe9"));
  const int bytes[] = {0, 1, 3, 5, 6, 7, 8};
  for (int position = 0; position <= 6; ++position) {
    EXPECT_EQ(doc.BytePosition(position), bytes[position]) << position;
    EXPECT_EQ(doc.CharPosition(bytes[position]), position) << position;
  }
  // A byte position inside a double-byte character names that character.
  EXPECT_EQ(doc.CharPosition(2), 1);
  EXPECT_EQ(doc.CharPosition(100), 6);
}

// The returned mask has a bit only for attributes that are the same over the whole range. "plain"
// is 0 to 4, "bold" 5 to 8 and "red" 9 to 11, so the range 5 to 12 agrees on bold, size and face
// but not on colour.
TEST(CRtfDocument, RangeFormatsReportWhatIsUniform) {
  CRtfDocument doc;
  RichCharFormat bold;
  bold.effects |= CFE_BOLD;
  RichCharFormat boldRed = bold;
  boldRed.effects &= ~CFE_AUTOCOLOR;
  boldRed.color = RGB(255, 0, 0);
  doc.AppendText(u"plain", RichCharFormat{});
  doc.AppendText(u"bold", bold);
  doc.AppendText(u"red", boldRed);

  CHARFORMAT2A cf;
  EXPECT_EQ(doc.GetCharFormat(5, 12, cf) & (CFM_BOLD | CFM_COLOR | CFM_SIZE | CFM_FACE), CFM_BOLD | CFM_SIZE | CFM_FACE);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  // Adding "plain" makes boldness mixed as well, so a caller must check the mask before it trusts
  // the effect bit.
  EXPECT_EQ(doc.GetCharFormat(0, 12, cf) & (CFM_BOLD | CFM_SIZE), CFM_SIZE);
  EXPECT_EQ(doc.GetCharFormat(9, 12, cf) & CFM_ALL, CFM_ALL);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
  doc.GetCharFormat(7, 7, cf);  // a caret: the character there
  EXPECT_EQ(cf.dwMask & CFM_ALL, CFM_ALL);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

TEST(CRtfDocument, SettingFormatsSplitsAndJoinsRuns) {
  CRtfDocument doc;
  doc.AppendText(u"abcdef\rghi", RichCharFormat{});
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_ITALIC;
  cf.dwEffects = CFE_ITALIC;
  // Splits the first paragraph's only run into "ab" and "cdef". In the second paragraph "gh" is at
  // 7 and 8, and the "i" at 9 lies outside.
  doc.SetCharFormat(2, 9, cf);  // "cdef", the mark, "gh"
  ASSERT_EQ(doc.Paragraph(0).runs.size(), 2u);
  EXPECT_EQ(doc.Paragraph(0).runs[1].text, u"cdef");
  EXPECT_TRUE(doc.CharFormatAt(8).Has(CFE_ITALIC));
  EXPECT_FALSE(doc.CharFormatAt(9).Has(CFE_ITALIC));
  // The mask still names CFM_ITALIC, so a zero effect now means switching italic off. That makes
  // the neighbouring runs equal, and they must merge again or repeated edits would pile up
  // fragments.
  cf.dwEffects = 0;
  doc.SetCharFormat(0, 100, cf);
  EXPECT_EQ(doc.Paragraph(0).runs.size(), 1u);

  PARAFORMAT pf{};
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_RIGHT;
  // Paragraph formats apply to whole paragraphs, so even an empty range changes the one that holds
  // it. Position 6 is the mark, which still belongs to the first paragraph.
  doc.SetParaFormat(6, 6, pf);  // a caret at the first paragraph's end
  EXPECT_EQ(doc.Paragraph(0).format.alignment, PFA_RIGHT);
  EXPECT_EQ(doc.Paragraph(1).format.alignment, PFA_LEFT);
  PARAFORMAT2 out;
  // Reaches into the second paragraph, which is still left-aligned, so the alignment is not
  // uniform and its bit is missing; ending at 6 stays within the first.
  EXPECT_EQ(doc.GetParaFormat(0, 8, out) & PFM_ALIGNMENT, 0u);
  EXPECT_EQ(doc.GetParaFormat(0, 6, out) & PFM_ALIGNMENT, PFM_ALIGNMENT);
  EXPECT_EQ(out.wAlignment, PFA_RIGHT);
}

TEST(CRtfDocument, ReplaceInsertsAnotherDocument) {
  CRtfDocument doc;
  doc.AppendText(u"hello world", RichCharFormat{});
  CRtfDocument inserted;
  RichCharFormat bold;
  bold.effects |= CFE_BOLD;
  inserted.AppendText(u"big\rnew", bold);
  // Takes out "world" and puts in two paragraphs, splitting the target at the mark that the
  // inserted text brings along.
  doc.Replace(6, 11, inserted);
  EXPECT_EQ(doc.GetText(), u"hello big\rnew");
  EXPECT_TRUE(doc.CharFormatAt(6).Has(CFE_BOLD));
  // The range covers "lo big" and the mark at 9, so removing it joins the two paragraphs into one.
  doc.Replace(3, 10, CRtfDocument{});
  EXPECT_EQ(doc.GetText(), u"helnew");
  EXPECT_EQ(doc.GetParagraphCount(), 1);
}

}  // namespace
