// RTF reading: what word processors and our own exports write, character
// sets and Unicode escapes, skipped destinations, and damaged input.
#include "platform/base/CRtfReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads rtf that is expected to parse. A failed read is reported with its source but does not stop
// the test, since gtest's fatal assertions cannot be used in a function that returns a value; the
// checks that follow then run on whatever the reader left in the document.
CRtfDocument ReadOk(std::string_view rtf, UINT page = 1252, RtfScope scope = RtfScope::WholeDocument) {
  CRtfDocument doc;
  EXPECT_TRUE(CRtfReader(page).Read(rtf, doc, scope)) << rtf;
  return doc;
}

// Runs are counted from zero within one paragraph, and a new run starts where the format changes.
// at() makes a missing run throw, so a wrong split fails the test instead of reading past the end.
const RichCharFormat& RunFormat(const CRtfDocument& doc, int paragraph, int run) {
  return doc.Paragraph(paragraph).runs.at(run).format;
}

TEST(CRtfReader, ReadsAWordPadStyleDocument) {
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
      "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\li720\\fi-360\\ri144\\tx1440\\tx2880"
      "\\f0\\fs20 Hello \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0\\par\r\n"
      "\\pard\\cf1\\f1\\fs28 red \\cf2 blue\\cf0  auto\\par\r\n}\r\n";
  const CRtfDocument doc = ReadOk(rtf);
  // One space after a control word ends the word and is not text, so \b0 with two spaces after it
  // gives one space. That space is a plain run of its own, which puts bold, italic, under and gone
  // in runs 1, 3, 5 and 7. The raw line ends in the source add nothing.
  EXPECT_EQ(doc.GetText(), u"Hello bold italic under gone\rred blue auto");

  const RichParaFormat& first = doc.Paragraph(0).format;
  EXPECT_EQ(first.alignment, PFA_CENTER);
  EXPECT_EQ(first.startIndent, 360);  // the first line: \li + \fi
  // The offset leads from the first line to the later ones and is the negated \fi: 360 + 360 gives
  // back the 720 of \li.
  EXPECT_EQ(first.offset, 360);
  EXPECT_EQ(first.rightIndent, 144);
  EXPECT_EQ(first.tabs, (std::vector<LONG>{1440, 2880}));
  // The second \pard must clear centring, indents and tabs, which would otherwise carry over from
  // the paragraph before.
  EXPECT_EQ(doc.Paragraph(1).format, RichParaFormat{});

  EXPECT_EQ(RunFormat(doc, 0, 0).face, "Arial");
  // \fs counts half points and height counts twips, so 20 becomes 200.
  EXPECT_EQ(RunFormat(doc, 0, 0).height, 200);
  EXPECT_EQ(RunFormat(doc, 0, 0).pitchAndFamily, 0x20);
  EXPECT_TRUE(RunFormat(doc, 0, 1).Has(CFE_BOLD));
  EXPECT_TRUE(RunFormat(doc, 0, 3).Has(CFE_ITALIC));
  EXPECT_TRUE(RunFormat(doc, 0, 5).Has(CFE_UNDERLINE));
  EXPECT_TRUE(RunFormat(doc, 0, 7).Has(CFE_STRIKEOUT));

  const RichCharFormat red = RunFormat(doc, 1, 0);
  EXPECT_EQ(red.face, "Times New Roman");
  // The family sits in the high four bits and the pitch in the low ones: \froman gives 0x10 and
  // \fprq2 adds 2. Arial names no pitch and stays at 0x20.
  EXPECT_EQ(red.pitchAndFamily, 0x12);
  EXPECT_EQ(red.height, 280);
  // The colour table opens with an empty entry, which makes index 0 the automatic colour. Red is
  // therefore \cf1 and blue \cf2, and \cf0 goes back to automatic.
  EXPECT_FALSE(red.Has(CFE_AUTOCOLOR));
  EXPECT_EQ(red.color, RGB(255, 0, 0));
  EXPECT_EQ(RunFormat(doc, 1, 1).color, RGB(0, 0, 255));
  EXPECT_TRUE(RunFormat(doc, 1, 2).Has(CFE_AUTOCOLOR));
}

TEST(CRtfReader, ReadsTheOutlineExportForm) {
  // The export writes a colour table without the automatic first entry.
  const char* rtf =
      "{\\rtf1 \\ansi\n{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n{\\colortbl \\red255\\green0\\blue0; }"
      "\n\\viewkind4\\uc1\n{\\info {\\title Map}{\\author A}{\\creatim\\yr2024\\mo1\\dy2\\hr3\\min4\\sec5}}"
      "\n\\pard\\qc\\b\\fs40 Map\\b0\n\\par\\ql\n\\li367\\sb200{\\b\\f0\\fs24\\cf0 Topic\\par\\sb0 two\\b0}"
      "\\par\\sb0}";
  const CRtfDocument doc = ReadOk(rtf);
  EXPECT_EQ(doc.GetText(), u"Map\rTopic\rtwo");
  EXPECT_EQ(doc.Paragraph(1).format.startIndent, 367);
  // \sb0 follows the \par inside the group, so it belongs to the third paragraph and must not undo
  // the 200 set for this one.
  EXPECT_EQ(doc.Paragraph(1).format.spaceBefore, 200);
  // Without an empty first entry, index 0 is a real colour, and \cf0 must give red rather than
  // automatic.
  EXPECT_EQ(RunFormat(doc, 1, 0).color, RGB(255, 0, 0));
  EXPECT_TRUE(RunFormat(doc, 1, 0).Has(CFE_BOLD));
  EXPECT_EQ(RunFormat(doc, 0, 0).height, 400);
}

TEST(CRtfReader, BytesFollowTheFontCharsetAndUnicodeEscapesTheirSkipCount) {
  struct Case {
    const char* name;
    std::string rtf;
    std::u16string text;
  };
  // Shared opening of the cases: four fonts that differ in charset, the last naming none. Its
  // first 23 characters end with \ansicpg1252; one case cuts them off to put page 1251 in their
  // place.
  const std::string fonts =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial "
      "CYR;}{\\f2\\fnil\\fcharset128 MS Gothic;}{\\f3\\fnil Plain;}}";
  const Case cases[] = {
      {"1251", fonts + "\\f1 \\'cf\\'f0\\'e8}", u"\u041F\u0440\u0438"},
      {"932", fonts + "\\f2 \\'93\\'fa\\'96\\'7b}", u"\u65E5\u672C"},
      {"932 with a literal trail byte", fonts + "\\f2 \\'83e}", u"\u30C6"},
      {"1252", fonts + "\\f0 caf\\'e9 \\'80}", u"caf\u00E9 \u20AC"},
      {"document page for a font without charset", "{\\rtf1\\ansi\\ansicpg1251" + fonts.substr(23) + "\\f3 \\'cf}",
       u"\u041F"},
      {"one fallback byte", fonts + "\\u8364?x}", u"\u20ACx"},
      {"escaped fallback", fonts + "\\u8364\\'80x}", u"\u20ACx"},
      {"no fallback", fonts + "\\uc0\\u8364 x}", u"\u20ACx"},
      {"two fallback bytes", fonts + "\\uc2\\u26085\\'93\\'fax}", u"\u65E5x"},
      {"fallback ends at a group", fonts + "{\\uc3\\u26085 ?}x}", u"\u65E5x"},
      {"negative code unit", fonts + "\\u-3913?}", u"\uF0B7"},
      {"surrogate pair", fonts + "\\u-10179?\\u-8704?}", u"\U0001F600"},
      {"symbols", fonts + "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~}",
       u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0"},
      {"escapes and breaks", fonts + "a\\{b\\}\\\\c\\tab d\\line e\\\nf}", u"a{b}\\c\td\ve\rf"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadOk(c.rtf).GetText(), c.text) << c.name;
}

TEST(CRtfReader, SkipsDestinationsThatHoldNoText) {
  // \bin4 takes the four bytes after its space raw, so the {}}} there must not be counted as
  // braces; 0102 and the next brace then finish the picture. The field's instruction is dropped
  // while its result, link, is kept.
  const char* rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial{\\*\\panose 020b0604020202020204}{\\*\\falt Helv};}}"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}{\\info{\\title T}{\\author {\\b nested} A}}"
      "{\\*\\unknown {deeply {nested} text}}{\\*\\listtable{\\list{\\listlevel x}}}"
      "{\\pict\\wmetafile8\\picw10\\pich10\\bin4 {}}}0102}"
      "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}"
      "{\\pntext\\f0 1.\\tab}{\\header head}{\\footer foot}{\\footnote note}"
      "text\\par}";
  const CRtfDocument doc = ReadOk(rtf);
  EXPECT_EQ(doc.GetText(), u"linktext");
  // The \panose and \falt groups lie inside the font entry, and their contents must stay out of
  // the face name.
  EXPECT_EQ(RunFormat(doc, 0, 0).face, "Arial");
}

TEST(CRtfReader, FormatsKeepToTheirGroupAndPlainResets) {
  // The letters a to j stand at positions 0 to 9, so CharFormatAt(n) looks at one letter. \deff1
  // comes before the font table, so its face cannot be known until the table has been read.
  const char* rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Zero;}{\\f1 One;}}a{\\b\\f0\\fs48\\protect b{\\i c}}d"
      "\\b\\i\\ul\\fs30\\plain e\\super f\\sub g\\nosupersub\\up4 h\\dn2 i\\v j}";
  const CRtfDocument doc = ReadOk(rtf);
  EXPECT_EQ(doc.GetText(), u"abcdefghij");
  const RichCharFormat a = doc.CharFormatAt(0);
  EXPECT_EQ(a.face, "One");
  EXPECT_EQ(a.height, 240);
  const RichCharFormat b = doc.CharFormatAt(1);
  EXPECT_EQ(b.face, "Zero");
  EXPECT_TRUE(b.Has(CFE_BOLD) && b.Has(CFE_PROTECTED));
  EXPECT_EQ(b.height, 480);
  EXPECT_TRUE(doc.CharFormatAt(2).Has(CFE_ITALIC));
  // Closing the two groups brings back what held before them: font One, 240 twips, no effects.
  EXPECT_EQ(doc.CharFormatAt(3), a);
  EXPECT_EQ(doc.CharFormatAt(4), a);  // \plain after bold, italic, underline and a size
  EXPECT_TRUE(doc.CharFormatAt(5).Has(CFE_SUPERSCRIPT));
  EXPECT_TRUE(doc.CharFormatAt(6).Has(CFE_SUBSCRIPT));
  EXPECT_FALSE(doc.CharFormatAt(6).Has(CFE_SUPERSCRIPT));
  EXPECT_EQ(doc.CharFormatAt(7).offset, 40);
  EXPECT_EQ(doc.CharFormatAt(8).offset, -20);
  EXPECT_TRUE(doc.CharFormatAt(9).Has(CFE_HIDDEN));
}

TEST(CRtfReader, FinalParagraphMarkEndsTheDocumentOnly) {
  const char* rtf = "{\\rtf1 a\\par b\\par}";
  EXPECT_EQ(ReadOk(rtf).GetText(), u"a\rb");
  // In a selection the last \par is content and stays; in a whole document it merely closes the
  // last paragraph. One mark at most is dropped, which is why two in a row still leave a\r below.
  EXPECT_EQ(ReadOk(rtf, 1252, RtfScope::Selection).GetText(), u"a\rb\r");
  EXPECT_EQ(ReadOk("{\\rtf1 a\\par\\par}").GetText(), u"a\r");
  EXPECT_EQ(ReadOk("{\\rtf1 a}").GetText(), u"a");
}

TEST(CRtfReader, DamagedInputEndsCleanly) {
  struct Case {
    const char* name;
    std::string rtf;
    bool ok;
    std::u16string text;
  };
  const Case cases[] = {
      {"not rtf", "hello", false, u""},
      {"empty", "", false, u""},
      {"missing closing braces", "{\\rtf1 a{\\b b", true, u"ab"},
      {"extra closing brace ends the document", "{\\rtf1 a}} b}", true, u"a"},
      {"huge numbers are clamped", "{\\rtf1\\fs99999999999999999999 a\\u99999999999 b\\li-99999999999 c}", true,
       u"abc"},
      {"huge binary count", "{\\rtf1 a{\\pict\\bin999999999999 xyz", true, u"a"},
      {"truncated hex", "{\\rtf1 a\\'4", true, u"a4"},
      {"bad hex", "{\\rtf1 a\\'zzb}", true, u"azzb"},
      {"backslash at the end", "{\\rtf1 a\\", true, u"a"},
      {"overlong word", "{\\rtf1 a\\" + std::string(5000, 'p') + "ar b}", true, u"ab"},
      {"font references without a table", "{\\rtf1\\f7\\cf9\\highlight3 a}", true, u"a"},
      {"skip count past the end", "{\\rtf1\\uc255\\u65 abc}", true, u"A"},
      {"unterminated font table", "{\\rtf1{\\fonttbl{\\f0 Arial", true, u""},
      {"nesting at the limit", "{\\rtf1" + std::string(255, '{') + "a" + std::string(256, '}'), true, u"a"},
      {"nesting past the limit", "{\\rtf1" + std::string(100000, '{') + "a", false, u""},
  };
  for (const Case& c : cases) {
    CRtfDocument doc;
    // The document starts with text to show that a read replaces it, also when the read fails:
    // refused input must leave it empty.
    doc.AppendText(u"old", RichCharFormat{});
    EXPECT_EQ(CRtfReader(1252).Read(c.rtf, doc), c.ok) << c.name;
    EXPECT_EQ(doc.GetText(), c.text) << c.name;
  }
}

TEST(CRtfReader, ExtremeFormatValuesStayInRange) {
  const CRtfDocument doc =
      ReadOk("{\\rtf1\\fs99999999999 a\\fs-5 b\\up2147483647 c\\tx1\\tx2\\tx3 d" + std::string() + "}");
  EXPECT_EQ(doc.CharFormatAt(0).height, 32760);
  EXPECT_EQ(doc.CharFormatAt(1).height, 32760);  // a negative size is ignored
  // Scaling by ten must not overflow before the clamp: 2147483647 times 10 does not fit in 32
  // bits.
  EXPECT_EQ(doc.CharFormatAt(2).offset, 32760);
  std::string tabs = "{\\rtf1";
  // A hundred different stops from 0 to 990 are more than a paragraph holds; the surplus is
  // dropped and the read still succeeds.
  for (int i = 0; i < 100; ++i) tabs += "\\tx" + std::to_string(i * 10);
  tabs += " x}";
  EXPECT_EQ(ReadOk(tabs).Paragraph(0).format.tabs.size(), static_cast<std::size_t>(MAX_TAB_STOPS));
}

}  // namespace
