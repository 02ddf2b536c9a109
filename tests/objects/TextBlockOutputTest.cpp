// The HTML and RTF fragments of a text block: exact texts, escaping, user
// text never taken as a format, and independent readers of both.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/CRtfReader.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TextBlockScene.h"

namespace {

using textblock_scene::Run;
using textblock_scene::Scene;

// Returns what WriteHtml produces. The stream stands at its end after the write, so ftell gives
// the length, and the temporary file vanishes when it is closed.
std::string Html(CTextBlock& block) {
  FILE* file = std::tmpfile();
  block.WriteHtml(file);
  std::string out(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const std::size_t read = std::fread(out.data(), 1, out.size(), file);
  std::fclose(file);
  out.resize(read);
  return out;
}

// Runs the same block through AppendRtf and WriteRtf and returns the written form. The "before"
// prefix shows that appending keeps what the string already held, and the comparison is repeated
// on every call of this helper.
std::string Rtf(CTextBlock& block, const CDWordArray& colours) {
  CString appended("before");
  block.AppendRtf(appended, 0, &colours);
  FILE* file = std::tmpfile();
  block.WriteRtf(file, 0, &colours);
  std::string written(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ("before" + written, appended.Str()) << "both forms write the same group";
  return written;
}

// Lets a test spell out its colour list in place. The position counted from 0 matters, since it is
// the number the RTF output uses for a colour.
struct Colours : CDWordArray {
  Colours(std::initializer_list<COLORREF> values) {
    for (COLORREF c : values) Add(c);
  }
};

struct OutputScene : Scene {
  OutputScene() {
    // These fonts follow the one the drawing already has, so they get the numbers 1 to 4 that the
    // runs below refer to.
    page.drawing.GetFontTable().Add(CFontEntry("Courier", 0, 0));
    page.drawing.GetFontTable().Add(CFontEntry("Helvetica", 0, 0));
    page.drawing.GetFontTable().Add(CFontEntry("Geneva", 0, 0));
    page.drawing.GetFontTable().Add(CFontEntry("A&B \"Sans\"", 0, 0));
    page.drawing.SetPaletteColor(0, RGB(0, 0, 0));
    page.drawing.SetPaletteColor(1, RGB(255, 0, 0));
    page.drawing.SetPaletteColor(2, RGB(0, 0, 255));
    // No colour list in these tests contains this colour, so a run that uses entry 7 exercises the
    // case of a missing colour.
    page.drawing.SetPaletteColor(7, RGB(1, 2, 3));
  }
};

TEST(TextOutputHtml, FontElementsStylesAndSizes) {
  OutputScene scene;
  scene.SetText("Hot");
  // A run gives its end, size, style bits, font and colour: this one ends at 3, has size 12, is
  // bold, and uses font 1, Courier, and palette entry 1, red.
  scene.SetRuns({{3, 12, 1, 1, 1}});
  EXPECT_EQ(Html(*scene.block),
            "<FONT SIZE=4 FACE=\"Courier,Arial,Helvetica,Geneva\" COLOR=\"#FF0000\"><B>Hot</B></FONT>\n");

  // Two runs: the named faces' lists, every style in order, and text past
  // the last run's end in that run's format.
  scene.block->TheText.SetText(CString("abcdefg"));
  // The first number is an end, not a length: the runs cover "ab", "c" and "d", and the last one
  // goes on over "efg". Style 15 sets all four style bits.
  scene.SetRuns({{2, 10, 0, 0, 2}, {3, 10, 15, 2, 0}, {4, 30, 0, 3, 0}});
  EXPECT_EQ(Html(*scene.block),
            "<FONT SIZE=3 FACE=\"Arial,Helvetica,Geneva\" COLOR=\"#0000FF\">ab</FONT>"
            "<FONT SIZE=3 FACE=\"Helvetica,Arial,Geneva\" COLOR=\"#000000\"><B><I><U><S>c</S></U></I></B></FONT>"
            "<FONT SIZE=7 FACE=\"Geneva,Arial,Helvetica\" COLOR=\"#000000\">defg</FONT>\n");

  // The sizes sit on both sides of each step: 8 still gives 2 and 9 gives 3, 12 gives 4 and 13
  // gives 5, 29 gives 6 and 30 gives 7.
  const int sizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 29, 30};
  const int html[] = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7};
  scene.SetText("x");
  for (int i = 0; i < 12; ++i) {
    scene.SetRuns({{1, sizes[i]}});
    EXPECT_NE(Html(*scene.block).find("SIZE=" + std::to_string(html[i]) + " "), std::string::npos) << sizes[i];
  }
}

TEST(TextOutputHtml, TextAndFaceAreEscapedAndNeverAFormat) {
  OutputScene scene;
  // The %s%n would be consumed if the text were ever passed as a printf format. It must come out
  // unchanged, while the line feed turns into <BR>.
  scene.SetText("a<b> & \"c\" %s%n\nd");
  scene.SetRuns({{18, 10, 0, 4}});
  EXPECT_EQ(Html(*scene.block),
            "<FONT SIZE=3 FACE=\"A&amp;B &quot;Sans&quot;,Arial,Helvetica,Geneva\" COLOR=\"#000000\">"
            "a&lt;b&gt; &amp; &quot;c&quot; %s%n<BR>d</FONT>\n");
  scene.SetText("");
  // An empty text yields no FONT element, only the closing line feed.
  EXPECT_EQ(Html(*scene.block), "\n");
}

TEST(TextOutputRtf, GroupsOfRunsWithColoursStylesAndParagraphs) {
  OutputScene scene;
  const Colours colours({RGB(9, 9, 9), RGB(0, 0, 255), RGB(255, 0, 0)});
  scene.SetText("a\nb");
  scene.SetRuns({{3, 10, 0, 0, 1}});
  // Red is third in the list, hence \cf2, and RTF counts font sizes in half points, so size 10
  // becomes \fs20.
  EXPECT_EQ(Rtf(*scene.block, colours), "{\\f0\\fs20\\cf2 a\\par\\sb0b}\\par\\sb0");

  // A colour missing from the list keeps the previous number; the styles
  // open and close in their orders; a background found in the list
  // highlights.
  scene.SetText("ab{c}\\d\xE9%s");
  scene.SetRuns({{2, 12, 15, 1, 2}, {11, 9, 0, 2, 7}});
  // The background is counted one higher than the palette: 3 means entry 2, blue, which is at
  // position 1 in the list and gives \highlight1.
  scene.block->TextBkgnd.SetValue(3);
  EXPECT_EQ(Rtf(*scene.block, colours),
            "{\\highlight1\\b\\i\\ul\\strike\\f1\\fs24\\cf1 ab\\strike0\\ul0\\i0\\b0"
            "\\f2\\fs18\\cf1 \\{c\\}\\\\d\\'e9%s}\\par\\sb0");
  // A background the list lacks gets no highlight.
  EXPECT_EQ(Rtf(*scene.block, Colours({RGB(255, 0, 0)})).rfind("{\\b\\i", 0), 0u);

  scene.SetText("");
  // With no text even the closing \par is left out.
  EXPECT_EQ(Rtf(*scene.block, colours), "");
}

// A paragraph mark followed by a letter, digit or space would otherwise be
// read as a longer control word or lose the space.
TEST(TextOutputRtf, ParagraphMarksStayApartFromTheText) {
  OutputScene scene;
  const Colours colours({RGB(0, 0, 0)});
  scene.SetText("a\n1\nc\n d");
  // Without the space, \sb0 and "1" would read as \sb01, and \par and "c" as \parc. Before " d"
  // there are two spaces, because a reader swallows the first as the end of the control word.
  EXPECT_EQ(Rtf(*scene.block, colours), "{\\f0\\fs20\\cf0 a\\par\\sb0 1\\par c\\par  d}\\par\\sb0");
}

TEST(TextOutputInterop, RtfReadersReadTheGroupInADocument) {
  OutputScene scene;
  const Colours colours({RGB(0, 0, 0), RGB(255, 0, 0)});
  scene.SetText("Plain {x}\n2nd line\nbold");
  scene.SetRuns({{20, 10, 0, 0, 1}, {25, 10, 1, 1, 0}});
  // The group refers to fonts and colours only by number, so the document has to supply the
  // tables. The empty first entry of the colour table takes number 0, which puts red at 1, as in
  // the list above.
  const std::string document = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}"
                               "{\\colortbl;\\red255\\green0\\blue0;}" +
                               Rtf(*scene.block, colours) + "}";
  CRtfDocument read;
  ASSERT_TRUE(CRtfReader().Read(document, read));
  EXPECT_EQ(read.GetText().substr(0, 24), u"Plain {x}\r2nd line\rbold");

  // The skip comes after the check with CRtfReader, so that part runs even where the external tool
  // is absent.
  if (!externaltools::Have("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  const std::string path = ::testing::TempDir() + "textblock.rtf";
  std::ofstream(path, std::ios::binary) << document;
  // Starting at -1 keeps a status that was never filled in from passing as success.
  int status = -1;
  const std::string text = externaltools::Run("unrtf --text " + externaltools::Quote(path) + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(text.find("Plain {x}"), std::string::npos) << text;
  EXPECT_NE(text.find("2nd line"), std::string::npos) << text;
  EXPECT_NE(text.find("bold"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(TextOutputInterop, HtmlFragmentsMakeAPageXmllintAccepts) {
  if (!externaltools::Have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  OutputScene scene;
  const std::string path = ::testing::TempDir() + "textblock.html";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML><HEAD><TITLE>t</TITLE></HEAD>"
             "<BODY>\n",
             file);
  const char* texts[] = {"a<b> & \"c\"", "two\nlines", "", "%s%d"};
  for (const char* text : texts) {
    scene.SetText(text);
    // One run spans the whole text with every style and the face whose name needs escaping, so
    // both attribute and content are put to the parser.
    scene.SetRuns({{static_cast<int>(std::string(text).size()), 12, 15, 4, 1}});
    scene.block->WriteHtml(file);
  }
  std::fputs("</BODY></HTML>\n", file);
  std::fclose(file);
  int status = -1;
  // Error output is folded into the result, so a mere warning also fails the test, even when the
  // exit status is 0.
  const std::string errors =
      externaltools::Run("xmllint --html --noout " + externaltools::Quote(path) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << errors;
  EXPECT_EQ(errors, "");
  std::remove(path.c_str());
}

}  // namespace
