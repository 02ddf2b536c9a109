// RTF writing: the exact form of small documents, write-then-read round
// trips of text and of every format, and what an independent reader makes
// of our output.
#include "platform/base/CRtfWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "platform/base/CRtfReader.h"
#include "tests/support/ExternalTools.h"

namespace {

// Writer and reader must get the same page and scope. The page decides which characters the bytes
// stand for, and the scope decides whether a closing \par belongs to the text: a whole document is
// written with one that the reader drops again, and a mismatch would gain or lose a paragraph.
CRtfDocument RoundTrip(const CRtfDocument& doc, RtfScope scope = RtfScope::WholeDocument, UINT page = 1252) {
  const CString rtf = CRtfWriter(page).Write(doc, scope);
  CRtfDocument back;
  EXPECT_TRUE(CRtfReader(page).Read(rtf.View(), back, scope)) << rtf.c_str();
  return back;
}

TEST(CRtfWriter, WritesHeaderTablesAndEscapedText) {
  CRtfDocument doc;
  RichCharFormat red;
  // Assigning the effects, instead of adding to them, clears the default CFE_AUTOCOLOR; with that
  // bit set the red below would not count.
  red.effects = CFE_BOLD | CFE_AUTOBACKCOLOR;
  red.color = RGB(255, 0, 0);
  doc.AppendText(u"a{b}\\c\tcaf\u00E9 \u20AC\u4E2D", red);
  EXPECT_EQ(CRtfWriter(1252).Write(doc).Str(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
            "\\viewkind4\\uc1\\pard {\\f0\\fs24\\cf1\\b a\\{b\\}\\\\c\\tab caf\\'e9 \\'80\\u20013?}\\par\r\n}");
}

TEST(CRtfWriter, EscapedBytesFollowTheExportRule) {
  // A line feed becomes a paragraph mark, not an escaped byte, and bytes above ASCII are written
  // as two lower-case hex digits.
  EXPECT_EQ(RtfEscapeByte('\n'), "\\par");
  EXPECT_EQ(RtfEscapeByte('{'), "\\{");
  EXPECT_EQ(RtfEscapeByte(0xE9), "\\'e9");
  EXPECT_EQ(RtfEscapeByte('%'), "%");
}

TEST(CRtfWriter, EveryCharacterFormatRoundTrips) {
  struct Case {
    const char* name;
    void (*change)(RichCharFormat&);
  };
  const Case cases[] = {
      {"bold", [](RichCharFormat& f) { f.effects |= CFE_BOLD; }},
      {"italic", [](RichCharFormat& f) { f.effects |= CFE_ITALIC; }},
      {"underline", [](RichCharFormat& f) { f.effects |= CFE_UNDERLINE; }},
      {"strikeout", [](RichCharFormat& f) { f.effects |= CFE_STRIKEOUT; }},
      {"protected", [](RichCharFormat& f) { f.effects |= CFE_PROTECTED; }},
      {"hidden", [](RichCharFormat& f) { f.effects |= CFE_HIDDEN; }},
      {"superscript", [](RichCharFormat& f) { f.effects |= CFE_SUPERSCRIPT; }},
      {"subscript", [](RichCharFormat& f) { f.effects |= CFE_SUBSCRIPT; }},
      {"size", [](RichCharFormat& f) { f.height = 570; }},
      {"raised", [](RichCharFormat& f) { f.offset = 60; }},
      {"lowered", [](RichCharFormat& f) { f.offset = -120; }},
      {"colour", [](RichCharFormat& f) { f.effects &= ~CFE_AUTOCOLOR; f.color = RGB(1, 2, 3); }},
      {"black", [](RichCharFormat& f) { f.effects &= ~CFE_AUTOCOLOR; f.color = 0; }},
      {"back colour", [](RichCharFormat& f) { f.effects &= ~CFE_AUTOBACKCOLOR; f.backColor = RGB(9, 8, 7); }},
      {"face", [](RichCharFormat& f) { f.face = "Courier New"; f.pitchAndFamily = 0x31; }},
      {"charset", [](RichCharFormat& f) { f.face = "Arial CYR"; f.charset = RUSSIAN_CHARSET; }},
      {"symbol", [](RichCharFormat& f) { f.face = "Symbol"; f.charset = SYMBOL_CHARSET; f.pitchAndFamily = 0x02; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichCharFormat changed;
    c.change(changed);
    CRtfDocument doc;
    // Plain runs on both sides show whether the changed format leaks out of its run. Comparing
    // whole documents also catches a run that was split or merged.
    doc.AppendText(u"plain ", RichCharFormat{});
    doc.AppendText(u"formatted", changed);
    doc.AppendText(u" plain", RichCharFormat{});
    EXPECT_EQ(RoundTrip(doc), doc);
  }
}

TEST(CRtfWriter, EveryParagraphFormatRoundTrips) {
  struct Case {
    const char* name;
    void (*change)(RichParaFormat&);
  };
  // The reader takes the first line as \li + \fi and the offset as -\fi, so hanging (0, 720) has
  // to be written as \li720\fi-720, and first line in (1440, -720) as \li720\fi720.
  const Case cases[] = {
      {"centre", [](RichParaFormat& p) { p.alignment = PFA_CENTER; }},
      {"right", [](RichParaFormat& p) { p.alignment = PFA_RIGHT; }},
      {"justify", [](RichParaFormat& p) { p.alignment = PFA_JUSTIFY; }},
      {"start indent", [](RichParaFormat& p) { p.startIndent = 1101; }},
      {"hanging", [](RichParaFormat& p) { p.startIndent = 0; p.offset = 720; }},
      {"first line in", [](RichParaFormat& p) { p.startIndent = 1440; p.offset = -720; }},
      {"right indent", [](RichParaFormat& p) { p.rightIndent = 567; }},
      {"spacing", [](RichParaFormat& p) { p.spaceBefore = 200; p.spaceAfter = 100; }},
      {"tabs", [](RichParaFormat& p) { for (int i = 1; i <= 32; ++i) p.tabs.push_back(i * 720); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichParaFormat changed;
    c.change(changed);
    CRtfDocument doc;
    doc.AppendText(u"first", RichCharFormat{});
    doc.AppendParagraph(changed);
    doc.AppendText(u"second", RichCharFormat{});
    // A paragraph with the default format follows the changed one, so settings that are not reset
    // between paragraphs make the comparison fail.
    doc.AppendParagraph(RichParaFormat{});
    doc.AppendText(u"third", RichCharFormat{});
    EXPECT_EQ(RoundTrip(doc), doc);
  }
}

TEST(CRtfWriter, TextRoundTripsInEveryCharsetAndBeyond) {
  struct Case {
    BYTE charset;
    std::u16string text;
  };
  const Case cases[] = {
      {ANSI_CHARSET, u"Caf\u00E9 \u20AC {x} \\y\\ \ttab\vline"},
      {RUSSIAN_CHARSET, u"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {SHIFTJIS_CHARSET, u"\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8\uFF5B\u8868"},  // trail bytes 0x5C and 0x7B
      {GB2312_CHARSET, u"\u4E2D\u6587"},
      {ANSI_CHARSET, u"\u4E2D\u0416 outside the page, \U0001F600 beyond the plane"},
      {DEFAULT_CHARSET, u"\u00E0 in the document's page"},
      {ANSI_CHARSET, u"\u0001 control and \u00A0 space"},
  };
  for (const Case& c : cases) {
    RichCharFormat f;
    f.charset = c.charset;
    CRtfDocument doc;
    doc.AppendText(c.text, f);
    // Formats are left out here, since the subject is the characters. The cast makes a failure
    // print the charset as a number, because a BYTE would be streamed as a character.
    EXPECT_EQ(RoundTrip(doc).GetText(), c.text) << static_cast<int>(c.charset);
  }
}

TEST(CRtfWriter, EmptyParagraphsAndScopesRoundTrip) {
  CRtfDocument empty;
  EXPECT_EQ(RoundTrip(empty), empty);
  EXPECT_EQ(RoundTrip(empty, RtfScope::Selection), empty);

  CRtfDocument trailing;
  // These are three paragraphs, the last two empty. As a whole document they need three marks, one
  // of which the reader drops; as a selection they need two, which it keeps.
  trailing.AppendText(u"a\r\r", RichCharFormat{});
  EXPECT_EQ(RoundTrip(trailing).GetText(), u"a\r\r");
  EXPECT_EQ(RoundTrip(trailing, RtfScope::Selection).GetText(), u"a\r\r");

  // A selection ends without the document's end mark; read as a whole
  // document the same bytes lose nothing either.
  CRtfDocument partial;
  partial.AppendText(u"no mark", RichCharFormat{});
  const CString rtf = CRtfWriter(1252).Write(partial, RtfScope::Selection);
  // Find gives -1 when there is no match, so the single paragraph must end without a closing mark.
  EXPECT_EQ(rtf.Find("\\par\r\n"), -1);
}

// Runs unrtf, installed by the setup script, on our output; its text form
// starts with '#'-comment lines and a dashed rule before the text.
std::string UnrtfText(const ScratchFolder& folder, const std::string& rtf) {
  folder.WriteFile("out.rtf", rtf);
  const std::string output = externaltools::Run("unrtf --text " + externaltools::Quote(folder.Path("out.rtf")) + " 2>/dev/null");
  // The search includes the line end, so a longer rule matches at its last 17 dashes. The 18 added
  // below is those dashes plus the line end. With no rule at all the full output is returned,
  // which lets a failed comparison show what unrtf printed.
  const std::size_t rule = output.find("-----------------\n");
  return rule == std::string::npos ? output : output.substr(rule + 18);
}

TEST(CRtfWriter, UnrtfReadsTheSameText) {
  // A mistake shared by our writer and reader cancels out in a round trip, so a foreign reader is
  // worth asking; where it is not installed the test is skipped, not failed.
  if (!externaltools::Have("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  const ScratchFolder folder;
  CRtfDocument doc;
  RichCharFormat bold;
  bold.effects |= CFE_BOLD;
  bold.face = "Courier New";
  RichParaFormat centred;
  // Centring and indent add control words around the text, and none of them may show up in it.
  centred.alignment = PFA_CENTER;
  centred.startIndent = 720;
  doc.AppendText(u"First line with ", RichCharFormat{});
  doc.AppendText(u"bold {braces} and \\ backslash", bold);
  doc.AppendParagraph(centred);
  doc.AppendText(u"Second paragraph", RichCharFormat{});
  EXPECT_EQ(UnrtfText(folder, CRtfWriter(1252).Write(doc).Str()),
            "First line with bold {braces} and \\ backslash\nSecond paragraph\n");
}

}  // namespace
