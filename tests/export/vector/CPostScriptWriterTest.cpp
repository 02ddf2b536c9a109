// Tests of the PostScript writer's documents and fonts.
#include <gtest/gtest.h>

#include "VectorTestSupport.h"
#include "export/vector/CEpsPreview.h"
#include "export/vector/CPostScriptWriter.h"
#include "platform/base/TestClock.h"

namespace {

using vectortest::Lf;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// Writes whole documents to a scratch file and checks their framing, font definitions and the
// tables left behind. SetUp installs a test clock and names the output file; a test then fills the
// font table, calls BeginDocument and EndDocument with any pages in between, and reads the result
// through Written. Font naming and the EPS preview are tested without the fixture. The clock is
// shared by the whole process, so it is put back after each test.
class PostScriptDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // SYSTEMTIME has the day of the week as its third field, so the 0 is not the day of the month.
    // The creation date in kEpsHeader depends on this value.
    SYSTEMTIME time{2024, 3, 0, 7, 9, 5, 4, 0};
    m_clock.SetLocalTime(time);
    m_previous = AfxSetClock(&m_clock);
    m_writer.SetFileName(m_folder.File("out.eps").c_str());
  }
  // The installed clock is a member of this fixture. Left in place, the global pointer would
  // outlive the object it points to.
  void TearDown() override { AfxSetClock(m_previous); }

  // Used after EndDocument, when the file is complete.
  std::string Written() const { return Lf(ReadFile(m_folder.File("out.eps"))); }

  ScratchFolder m_folder;
  CTestClock m_clock;
  IClock* m_previous = nullptr;
  CPostScriptWriter m_writer{"pswrite", true, nullptr};
};

// The bounding box and the creation date are tied to the numbers in the first test and to the
// clock from SetUp, so they have to change together.
const char kEpsHeader[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: -3 10 101 51\n"
    "%%Creator: Plexar 1 (pswrite)\n"
    "%%CreationDate: 2024/03/07 09:05:04\n"
    "%%DocumentData: Clean7Bit\n"
    "%%EndComments\n"
    "%%BeginProlog\n"
    "% Prolog of the Plexar PostScript export: the path shorthands\n"
    "% of the glyph procedures and the fonts of this document.\n"
    "%%EndProlog\n"
    "/l { lineto } def\n"
    "/m { moveto } def\n"
    "/c { curveto } def\n";

TEST_F(PostScriptDocument, EpsWithoutFontsIsTheHeaderAndThePathShorthands) {
  // The box only ever grows to whole points: left and bottom round down, -2.5 to -3 and 10.9 to
  // 10, while right and top round up, 100.1 to 101 and 50.2 to 51. Nothing at the edge is cut off
  // that way.
  m_writer.SetBoundingBox(-2.5, 10.9, 100.1, 50.2);
  ASSERT_EQ(m_writer.BeginDocument(), 0);
  m_writer.BeginPage();
  m_writer.EndPage();
  EXPECT_EQ(m_writer.EndDocument(), 0);
  // In EPS mode the page calls add no text at all, yet the page counter still goes up.
  EXPECT_EQ(Written(), std::string(kEpsHeader) + "%%EOF\n");
  EXPECT_EQ(m_writer.GetPageCounter(), 1);
}

TEST_F(PostScriptDocument, DocumentModeFramesEveryPage) {
  m_writer.SetEpsMode(false);
  // The size is in tenths of a millimetre and is rounded up to points: 2100 * 72 / 254 is 595.28
  // and becomes 596, and 2970 gives 841.89 and becomes 842.
  m_writer.SetPageSize(2100, 2970);
  ASSERT_EQ(m_writer.BeginDocument(), 0);
  m_writer.BeginPage();
  m_writer.EndPage();
  m_writer.BeginPage();
  m_writer.EndPage();
  EXPECT_EQ(m_writer.EndDocument(), 0);
  const std::string text = Written();
  // The number of pages is not known when the header is written, so it is deferred to the trailer.
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n%%Pages: (atend)\n", 0), 0u);
  EXPECT_NE(text.find("%%BeginResource: procset PX_pswrite_1_0_1001\n/PX_pswrite_1_0_1001 80 dict dup begin\n"),
            std::string::npos);
  // The procedure dictionary is read-only, and "store" creates an unknown name in the current
  // dictionary. Defining pagesave beforehand gives store an existing entry to overwrite, so it
  // does not try to write into the read-only one.
  EXPECT_NE(text.find("end readonly def\n%%EndResource\n/pagesave null def\n%%EndProlog\n"), std::string::npos);
  // Each page opens two dictionaries, the procedure set and a working one of 100 entries, which
  // the two "end" operators close again. The restore brings back the graphics state too, so the
  // gsave has no grestore of its own.
  EXPECT_NE(text.find("%%Page: 2 2\n%%BeginPageSetup\nPX_pswrite_1_0_1001 begin\n596 842 /plexarualpage setpagesize\n"
                      "/pagesave save store 100 dict begin\n%%EndPageSetup\ngsave mark\n"
                      "cleartomark end end pagesave restore showpage\n%%PageTrailer\n"),
            std::string::npos);
  // The trailer is 21 characters long including its two newlines. The comparison also proves that
  // nothing follows it.
  EXPECT_EQ(text.substr(text.size() - 21), "%%Trailer\n%%Pages: 2\n");
  EXPECT_EQ(text.find("%%EOF"), std::string::npos);
}

// Only the letters of the face survive, followed by the last two digits of the code page. Bit 24
// of the key means bold, bit 25 oblique, and the low part is the number. Thus "Times New Roman",
// 1250 and 1 | 3 << 24 give TimesNewRoman, 50, boldoblique and 1.
TEST(PostScriptFontName, IsBuiltFromFaceCodePageStyleAndNumber) {
  struct Case {
    const char* face;
    int codePage;
    int key;
    const char* name;
  };
  const Case cases[] = {
      {"Arial", 1251, 3 | 1 << 24, "pxsfnt_Arial_51__bold_3"},
      {"Segoe UI", 1252, 0, "pxsfnt_SegoeUI_52__plain_0"},
      {"Times New Roman", 1250, 1 | 3 << 24, "pxsfnt_TimesNewRoman_50__boldoblique_1"},
      {"Arial", 2252, 4 | 2 << 24, "pxsfnt_Arial_52__oblique_4"},
      {"Arial 2", 1252, 5, "pxsfnt_Arial_52__plain_5"},
  };
  for (const Case& c : cases) {
    ExportFont font;
    font.faceName = c.face;
    font.codePage = c.codePage;
    EXPECT_EQ(CPostScriptWriter::PostScriptFontName(c.key, font), c.name);
  }
  // Faces and code pages that share their letters and last digits stay apart.
  ExportFont a, b;
  a.faceName = "Font 1";
  b.faceName = "Font 2";
  b.codePage = 2252;
  // Both faces shrink to "Font", so the number from the key is what separates them. Fonts of equal
  // style need different numbers.
  EXPECT_NE(CPostScriptWriter::PostScriptFontName(1, a), CPostScriptWriter::PostScriptFontName(2, b));
}

// The base name is written as a bare PostScript name after a slash. A space, bracket, brace or
// second slash would end that name early and leave the rest to be read as program text. Such
// names, like empty, non-ASCII and overlong ones, are replaced by the letters of the face.
TEST(PostScriptFontName, BaseFontNameMustBeOneToken) {
  ExportFont font;
  font.faceName = "Evil Face 2";
  const std::pair<const char*, const char*> cases[] = {
      {"ArialMT", "ArialMT"},
      {"Bad Name", "EvilFace"},
      {"x) pop (", "EvilFace"},
      {"a/b", "EvilFace"},
      {"a}b", "EvilFace"},
      {"", "EvilFace"},
      {"\xC3\xA9t\xC3\xA9", "EvilFace"},
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ1234", "EvilFace"},
  };
  for (const auto& [base, expected] : cases) {
    font.baseFontName = base;
    EXPECT_EQ(CPostScriptWriter::SafeBaseFontName(font), expected) << base;
  }
}

TEST_F(PostScriptDocument, ReencodedFontNamesEveryCodeOfItsPage) {
  ExportFont font;
  font.faceName = "Arial";
  font.baseFontName = "ArialMT";
  font.codePage = 1252;
  m_writer.SetFont(2, font);
  ExportFont noTable;
  noTable.faceName = "Odd";
  noTable.codePage = 874;
  // The key combines the bold bit with number 1, which yields the ending "bold_1". No base name is
  // set for this font, and it is built on Helvetica.
  m_writer.SetFont(1 << 24 | 1, noTable);
  ASSERT_EQ(m_writer.BeginDocument(), 0);
  EXPECT_EQ(m_writer.EndDocument(), 0);
  const std::string text = Written();
  // Copies all entries of the base font except FID, which definefont supplies for the new font,
  // and then replaces the encoding.
  const std::string arial =
      "/ArialMT findfont\ndup length dict begin\n{ 1 index /FID ne\n { def }\n { pop pop }\n   ifelse\n} forall\n"
      "  /Encoding [ \n";
  const std::size_t start = text.find(arial);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = text.find(" ] def\ncurrentdict\nend\n/pxsfnt_Arial_52__plain_2 exch definefont pop\n", start);
  ASSERT_NE(end, std::string::npos);
  const std::string entries = text.substr(start + arial.size(), end - start - arial.size());
  // One name per line, for all 256 codes. A missing or extra entry would shift every later
  // character.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 256);
  EXPECT_EQ(entries.rfind(" /.notdef\n", 0), 0u);
  EXPECT_NE(entries.find(" /space\n /exclam\n /quotedbl\n"), std::string::npos);
  EXPECT_NE(entries.find(" /A\n /B\n"), std::string::npos);
  // Ascending keys: font 2 before key 0x1000001; a page without a table
  // names nothing.
  const std::size_t odd = text.find("/Helvetica findfont");
  ASSERT_NE(odd, std::string::npos);
  EXPECT_GT(odd, start);
  const std::size_t oddEnd = text.find(" ] def\ncurrentdict\nend\n/pxsfnt_Odd_74__bold_1 exch", odd);
  ASSERT_NE(oddEnd, std::string::npos);
  // The slice stops at the second font's own definition, so names from the first font cannot slip
  // into the check.
  EXPECT_EQ(text.substr(odd, oddEnd - odd).find("/space"), std::string::npos);
}

TEST_F(PostScriptDocument, Type3FontDrawsItsGlyphsFromTheOutlines) {
  ExportFont font;
  font.faceName = "Hand";
  font.codePage = 1252;
  font.bboxLeft = -10;
  font.bboxBottom = -200;
  font.bboxRight = 990;
  font.bboxTop = 800;
  font.bboxWidth = 1000;
  m_writer.SetFont(0, font);
  // The last point is a control point, so the curve closes back to the contour's first point. The
  // quadratic from (300, 0) over (150, 300) to (0, 0) becomes a cubic whose control points lie two
  // thirds of the way to the old one: (200, 200) and (100, 200).
  ExportGlyph a;  // a triangle whose contour ends on a control point
  a.code = 'A';
  a.advance = 600;
  a.points = {{128, 0, 0}, {129, 300, 0}, {131, 150, 300}};
  // The list ends with the number of points, so contour i runs from entry i up to entry i + 1. A
  // glyph without an outline has the single entry 0.
  a.contourStarts = {0, 3};
  ExportGlyph space;  // no outline
  space.code = ' ';
  space.advance = 250;
  space.contourStarts = {0};
  ExportGlyph unnamed;  // 0x81 has no name in code page 1252
  unnamed.code = 0x81;
  unnamed.points = {{128, 0, 0}};
  unnamed.contourStarts = {0, 1};
  m_writer.AddGlyph(0, a);
  m_writer.AddGlyph(0, space);
  m_writer.AddGlyph(0, unnamed);
  // The third option makes the writer draw fonts from their outlines instead of re-encoding a base
  // font.
  m_writer.SetOptions(false, false, true);
  ASSERT_EQ(m_writer.BeginDocument(), 0);
  EXPECT_EQ(m_writer.EndDocument(), 0);
  const std::string text = Written();
  EXPECT_NE(text.find("8 dict begin\n /FontType 3 def\n /FontMatrix [0.001 0 0 0.001 0 0] def\n"
                      " /FontBBox [-10 -200 990 800] def\n /Encoding 256 array def\n"
                      "       Encoding 0 /.notdef put\n"),
            std::string::npos);
  EXPECT_NE(text.find("       Encoding 32 /space put\n"), std::string::npos);
  EXPECT_NE(text.find("       Encoding 65 /A put\n       Encoding 66 /.notdef put\n"), std::string::npos);
  EXPECT_NE(text.find("       Encoding 129 /.notdef put\n"), std::string::npos);
  // Three glyphs were added but two are counted: the one without a name has nothing to be filed
  // under and is left out. The space keeps an empty procedure, since it still needs its advance.
  EXPECT_NE(text.find(" /CharProcs 2 dict def\n    CharProcs begin\n    /.notdef { } bind def\n"
                      " /A\n {\n0.00 0.00 m\n300.00 0.00 l\n200.00 200.00 100.00 200.00 0.00 0.00 c\n"
                      "closepath\neofill\n } bind def\n /space\n {\n } bind def\nend\n"),
            std::string::npos);
  // Each procedure looks up its advance by glyph name and passes it to setcachedevice, together
  // with a height of 0 and the font's box. The entry for .notdef keeps codes without a glyph from
  // failing in that lookup.
  EXPECT_NE(text.find("  my_widths begin\n       /.notdef 500 def\n       /A 600 def\n       /space 250 def\n"
                      "  end\n  dup\n  my_widths\n  exch\n  get\n  0\n -10 -200 990 800\n setcachedevice\n"),
            std::string::npos);
  EXPECT_NE(text.find("currentdict\nend\n/pxsfnt_Hand_52__plain_0 exch definefont pop\n"), std::string::npos);
}

TEST_F(PostScriptDocument, EndDocumentEmptiesTheTablesForTheNextExport) {
  m_writer.AddColor(255, 0, 0);
  m_writer.SetFont(1, ExportFont());
  ASSERT_EQ(m_writer.BeginDocument(), 0);
  EXPECT_EQ(m_writer.EndDocument(), 0);
  EXPECT_TRUE(m_writer.GetFonts().empty());
  m_writer.AddColor(0, 0, 255);
  // Index 0 is blue only if the earlier red entry is gone. Otherwise the new colour would have
  // landed at index 1.
  EXPECT_EQ(m_writer.GetColor(0).blue, 255);
  EXPECT_EQ(m_writer.GetColor(0).red, 0);
}

TEST_F(PostScriptDocument, FailedBeginLeavesNoFontsOrColoursBehind) {
  m_writer.AddColor(255, 0, 0);
  m_writer.SetFont(1, ExportFont());
  // Replaces the name from SetUp by one in a folder that does not exist, so the file cannot be
  // created.
  m_writer.SetFileName(m_folder.File("no/such/folder.eps").c_str());
  EXPECT_EQ(m_writer.BeginDocument(), -1);
  // The cleanup has to happen in the failed BeginDocument itself, as this is checked before
  // EndDocument runs. Otherwise the next export would inherit these fonts and colours.
  EXPECT_TRUE(m_writer.GetFonts().empty());
  EXPECT_TRUE(m_writer.GetColorTable().entries.empty());
  EXPECT_EQ(m_writer.EndDocument(), -1);
}

TEST(EpsPreview, WritesEveryLineAsHexComments) {
  ScratchFolder folder;
  CExportPathDevice device("test");
  const unsigned char bits[] = {0x01, 0xAB, 0xFF, 0x00};
  // Two lines of two bytes each. Every stored byte is written, even though four pixels of one bit
  // fill only half of the first.
  CEpsPreview preview{4, 2, 1, 2, bits, 2};
  const std::string text = vectortest::Capture(device, folder, [&] { preview.Write(device); });
  // Each data line starts with a percent sign, so a PostScript interpreter skips the preview as a
  // comment.
  EXPECT_EQ(text, "%%BeginPreview: 4 2 1 2\n% 01 AB\n% FF 00\n%%EndPreview\n");
}

}  // namespace
