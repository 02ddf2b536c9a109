// Tests of the PDF writer: object numbering, cross-reference offsets,
// base-85 streams, names, strings, links and content operators.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "VectorTestSupport.h"
#include "export/vector/CPdfWriter.h"
#include "platform/base/CrtCompat.h"

namespace {

using vectortest::CheckCrossReference;
using vectortest::Lf;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// Decodes base-85 text up to "~>", skipping line ends.
std::vector<unsigned char> DecodeBase85(const std::string& text) {
  std::vector<unsigned char> out;
  std::uint32_t value = 0;
  int digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '~') break;
    if (c == '\r' || c == '\n') continue;
    // The short form z stands for four zero bytes, and only at the start of a group; within a
    // group it would be no valid digit.
    if (c == 'z' && digits == 0) {
      out.insert(out.end(), 4, 0);
      continue;
    }
    value = value * 85 + static_cast<std::uint32_t>(c - 33);
    if (++digits == 5) {
      // Five digits make one 32-bit number whose bytes come out highest first.
      for (int k = 3; k >= 0; --k) out.push_back(static_cast<unsigned char>(value >> (8 * k)));
      value = 0;
      digits = 0;
    }
  }
  // A last group of n digits carries n - 1 bytes. Filling up with 84, the highest digit, makes up
  // for the digits cut off, so the kept bytes come out right: "!!" becomes 0, 0, 84, 84, 84 =
  // 614124, whose top byte is 0, giving one zero byte.
  if (digits > 0) {
    const int bytes = digits - 1;
    for (int k = digits; k < 5; ++k) value = value * 85 + 84;
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<unsigned char>(value >> (8 * (3 - k))));
  }
  return out;
}

// Builds one PDF at a time in a scratch folder. A test calls Start, adds its resources and then
// calls FinishAndClose, which writes the page contents and returns the bytes of the file. The
// writer lives on after closing, so its layout can be compared with those bytes; another Start
// replaces it and writes to the same path.
class PdfFile : public ::testing::Test {
 protected:
  void Start(int pages) {
    m_writer = std::make_unique<CPdfWriter>();
    m_writer->SetFileName(m_folder.File("out.pdf").c_str());
    m_writer->SetPageCount(pages);
    ASSERT_EQ(m_writer->Open(), 1);
  }
  std::string FinishAndClose(const std::function<void(int)>& page = {}) {
    // Finish comes before the first page content, and each page then gets exactly one Begin and
    // End pair. Without a callback the contents stay empty.
    m_writer->Finish();
    for (int i = 0; i < m_writer->GetPageCount(); ++i) {
      m_writer->BeginPageContent();
      if (page) page(i);
      m_writer->EndPageContent();
    }
    EXPECT_EQ(m_writer->Close(), 0);
    return ReadFile(m_folder.File("out.pdf"));
  }
  // What one page's content stream holds, line ends as LF.
  std::string Content(const std::function<void()>& body) {
    Start(1);
    const std::string pdf = FinishAndClose([&](int) { body(); });
    // The page content is the last stream in the file. The backward search starts at "endstream",
    // so it cannot match the "stream" inside that word, and 8 is the length of "stream" with its
    // CR LF.
    const std::size_t start = pdf.rfind("stream\r\n", pdf.rfind("endstream")) + 8;
    return Lf(pdf.substr(start, pdf.rfind("endstream") - start));
  }

  // Members are destroyed in reverse order, so the writer goes before the folder that holds its
  // file.
  ScratchFolder m_folder;
  std::unique_ptr<CPdfWriter> m_writer;
};

TEST_F(PdfFile, ObjectNumbersFollowTheLayoutAndTheOffsetsTheBytes) {
  struct Case {
    int patterns, shadings, programs, encodings, fonts, images, annotations, pages;
  };
  const Case cases[] = {{0, 0, 0, 0, 0, 0, 0, 1}, {2, 1, 1, 2, 3, 2, 2, 3}, {1, 0, 0, 0, 1, 0, 0, 2},
                        {0, 3, 2, 1, 0, 1, 4, 1}};
  for (const Case& c : cases) {
    Start(c.pages);
    for (int i = 0; i < c.patterns; ++i) m_writer->AddPattern(i * 3);
    for (int i = 0; i < c.shadings; ++i) m_writer->AddShading(50 + i, 1, 2);
    for (int i = 0; i < c.programs; ++i)
      m_writer->AddFontFile(std::vector<unsigned char>(100, static_cast<unsigned char>(i)), "Face", i);
    for (int i = 0; i < c.encodings; ++i) m_writer->AddEncoding(1250 + i);
    for (int i = 0; i < c.fonts; ++i) {
      PdfFontRecord font;
      std::strcpy(font.faceName, "Face");
      font.key = i;
      font.flags = 0x40022;
      font.codePage = 1250;
      m_writer->AddFont(font);
    }
    for (int i = 0; i < c.images; ++i) m_writer->AddImage(std::vector<unsigned char>(12, 200), 2, 2, i, i);
    for (int i = 0; i < c.annotations; ++i) m_writer->AddAnnotation(0, 0, 10, 10, 0, nullptr);
    // The last two arguments are the first annotation and the count, so page 0 takes all of them.
    m_writer->SetPageInfo(0, "First", 0, c.annotations);
    const std::string pdf = FinishAndClose();
    EXPECT_EQ(CheckCrossReference(pdf), "") << c.patterns << " " << c.pages;

    // Numbers run in the order of these terms, and the catalog follows the last annotation. The
    // second case gives 2 + 6 + 2 + 2 + 2 + 9 + 3 + 4 + 2 = 32; with two annotations and two
    // images its images start at 32 - 2 - 4 = 26.
    const int C = 2 + 3 * c.patterns + 2 * c.shadings + 2 * c.programs + c.encodings + 3 * c.fonts + 3 +
                  2 * c.images + c.annotations;
    const CPdfWriter::Layout& l = m_writer->GetLayout();
    EXPECT_EQ(l.catalog, C);
    EXPECT_EQ(l.images, C - c.annotations - 2 * c.images);
    // Content streams lie two numbers apart. In the second case the third page has 32 + 6 + 3 + 4
    // = 45, and /Size is 32 + 12 + 3 = 47, as it must be one above the highest number in use.
    EXPECT_EQ(m_writer->GetPages().back().contents, C + 2 * c.pages + 3 + 2 * (c.pages - 1));
    EXPECT_NE(pdf.find(std::to_string(C) + " 0 obj\r\n<<\r\n/Type /Catalog\r\n"), std::string::npos);
    EXPECT_NE(pdf.find(std::to_string(l.helvetica) + " 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("/Size " + std::to_string(C + 4 * c.pages + 3) + "\r\n"), std::string::npos);
  }
}

TEST_F(PdfFile, Base85StreamsDecodeToTheirInput) {
  std::vector<std::vector<unsigned char>> inputs = {
      {0, 0, 0, 0},           // "z"
      {0, 0, 0, 0, 1},        // a zero group, then a last group of one byte
      {1, 2, 3, 4, 5, 6, 7},  // last group of three
      {0xFF, 0xFF},           // of two
      {0, 0},                 // a padded group of zeros is no "z"
  };
  // 70 bytes are 17 full groups and a rest of two, which makes 17 x 5 + 3 = 88 digits.
  std::vector<unsigned char> long_(70);
  for (std::size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<unsigned char>(i * 37);
  inputs.push_back(long_);
  for (const std::vector<unsigned char>& input : inputs) {
    ScratchFolder folder;
    CPdfWriter writer;
    writer.SetFileName(folder.File("s.pdf").c_str());
    // OpenFile is used without Open, so no PDF header comes first and the file begins with the
    // stream keyword.
    ASSERT_EQ(writer.OpenFile(), 1);
    // The returned size counts the digits, any line ends and the closing "~>" with its CR LF, but
    // not the stream and endstream lines. Those are the 8 and 11 characters cut off below.
    const int size = writer.WriteStreamData(input.data(), input.size());
    writer.CloseFile();
    const std::string text = ReadFile(folder.File("s.pdf"));
    ASSERT_EQ(text.rfind("stream\r\n", 0), 0u);
    const std::string body = text.substr(8, text.size() - 8 - 11);
    EXPECT_EQ(text.substr(text.size() - 11), "endstream\r\n");
    EXPECT_EQ(static_cast<int>(body.size()), size);
    EXPECT_EQ(body.substr(body.size() - 4), "~>\r\n");
    EXPECT_EQ(DecodeBase85(body), input);
  }
  ScratchFolder folder;
  CPdfWriter writer;
  writer.SetFileName(folder.File("z.pdf").c_str());
  ASSERT_EQ(writer.OpenFile(), 1);
  // The first four zeros shrink to z. The fifth is a group of one byte and needs two digits, so it
  // becomes "!!".
  const unsigned char fiveBytes[] = {0, 0, 0, 0, 0};
  writer.WriteStreamData(fiveBytes, 5);
  writer.CloseFile();
  EXPECT_EQ(ReadFile(folder.File("z.pdf")), "stream\r\nz!!~>\r\nendstream\r\n");
}

TEST(PdfFontName, EscapesEverythingButRegularCharacters) {
  struct Case {
    const char* face;
    int style;
    int position;
    const char* name;
  };
  // Style 1 adds Bold, 2 Italic and 3 both. The position matters only when the face is empty or
  // has a byte beyond ASCII; the name is then made from it, as in font0012. The # sign is escaped
  // too, because it starts an escape itself.
  const Case cases[] = {
      {"Times New Roman", 1, 0, "/Times#20New#20Roman,Bold"},
      {"Arial", 2, 1, "/Arial,Italic"},
      {"Caf\xE9", 3, 3, "/font0003,BoldItalic"},
      {"", 0, 12, "/font0012"},
      {"A/B(C)<D>[E]{F}%G#H", 0, 0, "/A#2FB#28C#29#3CD#3E#5BE#5D#7BF#7D#25G#23H"},
      {"Tab\tNew\nline", 0, 0, "/Tab#09New#0Aline"},
  };
  for (const Case& c : cases) EXPECT_EQ(CPdfWriter::FontName(c.face, c.style, c.position), c.name) << c.face;
}

TEST_F(PdfFile, FontsWriteWidthsTwentyOneToALineAndTheirEncoding) {
  Start(1);
  m_writer->AddEncoding(1251);
  PdfFontRecord font;
  std::strcpy(font.faceName, "Arial");
  font.codePage = 1251;
  font.flags = 0x40022;
  // Each width equals its character code, so the text shows where lines break: 12 lines of 21 end
  // at 251, and the last line holds 252 to 255.
  for (int i = 0; i < 256; ++i) font.widths[i] = i;
  m_writer->AddFont(font);
  m_writer->AddFontFile(std::vector<unsigned char>(3000, 7), "Arial", 0);
  // The second file is accepted, yet the encoding still gets number 4, directly after the stream 2
  // and length 3 of the first. So style 4 leads to no further font program between them.
  EXPECT_TRUE(m_writer->AddFontFile(std::vector<unsigned char>(10, 1), "Arial", 4));
  const std::string pdf = Lf(FinishAndClose());
  EXPECT_NE(pdf.find("[ 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n 21 22"), std::string::npos);
  EXPECT_NE(pdf.find(" 250 251\n 252 253 254 255]\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Differences [\n"), std::string::npos);
  EXPECT_NE(pdf.find("\n192   /Acyrillic\n"), std::string::npos) << "Cyrillic A";
  // /Length1 is the size before packing, the 3000 bytes passed in. The packed length stands in an
  // object of its own, number 3.
  EXPECT_NE(pdf.find("/Filter [/ASCII85Decode /FlateDecode]\n/Length 3 0 R\n/Length1 3000\n"), std::string::npos);
  EXPECT_NE(pdf.find("/FontFile2 2 0 R\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Encoding 4 0 R\n"), std::string::npos);
}

TEST_F(PdfFile, PageSizeIsClampedAndTheVersionFollowsTheFeatures) {
  Start(1);
  // Unclamped, these sides would be 14.17 and 17007.87 points; the box gets 19 and 14401 instead.
  m_writer->SetPageSize(50, 60000);  // 5 mm by 6 m
  std::string pdf = FinishAndClose();
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 19 14401 ]"), std::string::npos);
  EXPECT_EQ(pdf.rfind("%PDF-1.1\r\n", 0), 0u);

  // Each Start makes a new writer, so no feature carries over. A pattern needs 1.2; a shading
  // raises that to 1.3, and so does an image added with 1 as its last argument. The highest need
  // wins.
  Start(1);
  m_writer->AddPattern(3);
  EXPECT_EQ(FinishAndClose().rfind("%PDF-1.2\r\n", 0), 0u);
  Start(1);
  m_writer->AddPattern(3);
  m_writer->AddShading(50, 0, 1);
  EXPECT_EQ(FinishAndClose().rfind("%PDF-1.3\r\n", 0), 0u);
  Start(1);
  m_writer->AddImage(std::vector<unsigned char>(3, 1), 1, 1, 5, 1);
  EXPECT_EQ(FinishAndClose().rfind("%PDF-1.3\r\n", 0), 0u);
}

TEST_F(PdfFile, LinksGoToPagesAndAddressesAndNeverLaunch) {
  Start(2);
  // Targets from zero up are page indexes counted from 0, so 1 leads to the object pageObjects +
  // 1.
  m_writer->AddAnnotation(1, 2, 3, 4, 1, nullptr);                       // page 2 of the export
  m_writer->AddAnnotation(1, 2, 3, 4, -3, "http://example.org/a b");     // address
  m_writer->AddAnnotation(1, 2, 3, 4, -2, "C:\\Maps\\Plan \"x\".pxd");   // file
  m_writer->AddAnnotation(1, 2, 3, 4, 7, nullptr);                       // beyond the export
  m_writer->SetPageInfo(0, "Start", 0, 4);
  // A null title is replaced by a default that counts pages from 1, hence #2 for index 1. Index 9
  // lies outside the two pages and has no effect.
  m_writer->SetPageInfo(1, nullptr, 0, 0);
  m_writer->SetPageInfo(9, "ignored", 0, 0);
  const std::string raw = FinishAndClose();
  EXPECT_EQ(CheckCrossReference(raw), "");
  const std::string pdf = Lf(raw);
  const CPdfWriter::Layout& l = m_writer->GetLayout();
  EXPECT_NE(pdf.find("/Dest [" + std::to_string(l.pageObjects + 1) + " 0 R /XYZ null null null]\n"),
            std::string::npos);
  EXPECT_EQ(pdf.find("/Launch"), std::string::npos);
  // Writing each byte as three octal digits keeps brackets and backslashes from ending or changing
  // the string. The loop takes unsigned char so that bytes from 0x80 up do not turn negative.
  const auto octal = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += CrtFormat("\\%03o", c);
    return out;
  };
  EXPECT_NE(pdf.find("/S /URI\n/URI (" + octal("http://example.org/a b") + ")\n"), std::string::npos);
  // A file link becomes a file URL: backslashes turn into slashes, the space into %20, and the
  // quotation marks are dropped.
  EXPECT_NE(pdf.find("/URI (" + octal("file:///C:/Maps/Plan%20x.pxd") + ")\n"), std::string::npos);
  // Three annotations are written; the fourth number stays free.
  const std::string annots = "/Annots [ " + std::to_string(l.annotations) + " 0 R " +
                             std::to_string(l.annotations + 1) + " 0 R " + std::to_string(l.annotations + 2) +
                             " 0 R ]\n";
  EXPECT_NE(pdf.find(annots), std::string::npos);
  // The link beyond the export keeps its reserved number but gets no object, and the
  // cross-reference check above must still pass with that gap.
  EXPECT_EQ(pdf.find("\n" + std::to_string(l.annotations + 3) + " 0 obj"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (" + octal("Start") + ")\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (" + octal("plexar documet page #2") + ")\n"), std::string::npos);
}

TEST(PdfFileUrl, SlashesAndPercentEncodes) {
  // A drive path gets three slashes, while a share puts its server in the host place. A relative
  // path gets no scheme. The # becomes %23, as it would otherwise start a fragment.
  EXPECT_EQ(CPdfWriter::FileUrl("C:\\maps\\a.pxd"), "file:///C:/maps/a.pxd");
  EXPECT_EQ(CPdfWriter::FileUrl("\\\\server\\share\\b c.pxd"), "file://server/share/b%20c.pxd");
  EXPECT_EQ(CPdfWriter::FileUrl("/home/u/x#y.pxd"), "file:///home/u/x%23y.pxd");
  EXPECT_EQ(CPdfWriter::FileUrl("rel\\\xE9.pxd"), "rel/%E9.pxd");
}

TEST_F(PdfFile, OnePageOutlineHasNoNeighbours) {
  Start(1);
  const std::string pdf = Lf(FinishAndClose());
  const CPdfWriter::Layout& l = m_writer->GetLayout();
  const std::string entry = std::to_string(l.outlineEntries);
  // The single entry is both first and last, so both references carry the same number.
  EXPECT_NE(pdf.find("/Count 1\n/First " + entry + " 0 R\n/Last " + entry + " 0 R\n"), std::string::npos);
  EXPECT_EQ(pdf.find("/Next"), std::string::npos);
  EXPECT_EQ(pdf.find("/Prev"), std::string::npos);
  // No resources but the default font.
  EXPECT_NE(pdf.find("/Resources\n<<\n /ProcSet [/PDF /Text /ImageC]\n /ColorSpace\n<<\n"
                     " /PXPattern [/Pattern /DeviceRGB ]\n /PXColor [/DeviceRGB ]\n>>\n /Font\n<<\n /PXFDEF 2 0 R\n"
                     ">>\n>>\n"),
            std::string::npos);
  EXPECT_EQ(pdf.find("/Annots"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "\n%%EOF");
}

TEST_F(PdfFile, PagesNeverRenderedStillGetAContentStream) {
  Start(3);
  // The calls are made by hand because FinishAndClose would write all three pages. Only one is
  // written here, so Close has to supply the other two streams, or their numbers would lead
  // nowhere.
  m_writer->Finish();
  m_writer->BeginPageContent();
  m_writer->EndPageContent();
  EXPECT_EQ(m_writer->Close(), 0);
  EXPECT_EQ(CheckCrossReference(ReadFile(m_folder.File("out.pdf"))), "");
}

TEST_F(PdfFile, TextTurnsOnlyBeyondATenthOfARadian) {
  PdfFontRecord font;
  // The shift binds before the or: the key holds 2 in its low bits and 1 in its top byte. The
  // first ShowText passes 2 and 1 and finds this font; the other two match no key and fall back to
  // /PXFDEF.
  font.key = 2 | 1 << 24;
  const std::string text = Content([&] {
    m_writer->AddFont(font);
    // An angle of 0.05 is dropped and the text placed with Td, while 0.2 gives a matrix with
    // cosine 0.98 and sine 0.20. The space is written as \040 with all three digits, because a
    // shorter \40 would swallow the 1 after it.
    m_writer->ShowText(10, 20, "Ab 1(", 0.05, 12, 2, 1);
    m_writer->ShowText(10, 20, "x", 0.2, 12, 2, 0x20 | 0x40);
    m_writer->ShowText(10, 20, "y", 0, 12, 5, 0x90);
  });
  EXPECT_EQ(text,
            "BT\n0 Tc\n/PXF1 12 Tf\n10 20 Td\n0 Tr\n(Ab\\0401\\050) Tj\nET\n"
            "BT\n-0.3 Tc\n/PXFDEF 12 Tf\n0.98 0.20 -0.20 0.98 10.00 20.00 Tm\n1 Tr\n0.166667 w\n(x) Tj\nET\n"
            "BT\n0.25 Tc\n/PXFDEF 12 Tf\n10 20 Td\n1 Tr\n0.0833333 w\n(y) Tj\nET\n");
}

TEST_F(PdfFile, ContentOperators) {
  const std::string text = Content([&] {
    // Dash 2 is 80 and 30 tenths of a millimetre, 22.677165 and 8.503937 points. The unknown style
    // 17 falls back to a solid line, like style 1.
    m_writer->SetDash(1);
    m_writer->SetDash(2);
    m_writer->SetDash(17);
    m_writer->SetLineWidth(10);
    m_writer->Paint(3);
    m_writer->Paint(7);
    m_writer->SetColorSpace(false);
    ExportColor red;
    red.red = 255;
    // Neither pattern 9 nor shading 123 was added, so both calls fall back to the names with index
    // 0.
    m_writer->SetPatternColor(red, 9);
    // The corners may come in either order: y from 50 to 20 gives a height of 30 from 20 up. The
    // width 0.5 is raised to 1, which keeps the matrix from becoming too thin.
    m_writer->FillShading(123, 10, 50, 10.5, 20);
    m_writer->SetPageSize(100, 100);
    m_writer->FillPageBackground();
  });
  EXPECT_EQ(text,
            "[] 0 d\n[ 22.677165 8.503937] 0 d\n[] 0 d\n2.8346 w\nB*\nb*\n/PXPattern cs\n1 0 0 /PXP0 scn\n"
            "W*\nn\n1 0 0 30 10 20 cm\n/PXSH0 sh\n0 0 m\n0 28 l\n28 28 l\n28 0 l\n0 0 l\n");
}

TEST_F(PdfFile, PointsSnapAndPicturesKeepTheirMirror) {
  Start(1);
  m_writer->SetOrigin(0, 2970);
  // ToPdfPoint changes its arguments in place. It limits 1e9 to 32767 and turns NaN into 0; in the
  // second call 0.00001 snaps to 0, and y is 2970 - 2970 = 0.
  double x = 1e9, y = std::numeric_limits<double>::quiet_NaN();
  m_writer->ToPdfPoint(x, y);
  EXPECT_EQ(x, 32767);
  EXPECT_EQ(y, 0);
  x = 0.00001;
  y = 2970;
  m_writer->ToPdfPoint(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  m_writer->AddImage(std::vector<unsigned char>(12, 9), 2, 2, 77, 0);
  // 2 x 2 pixels of three bytes need 12. Drawing the refused key 78 below must write nothing.
  m_writer->AddImage(std::vector<unsigned char>(5, 9), 2, 2, 78, 0);  // too short: refused
  const std::string pdf = Lf(FinishAndClose([&](int) {
    // The negative width is kept as a mirror, -100 x 72 / 254 = -28.3465, while the height of 2,
    // only 0.57 points, is raised to 1.
    m_writer->DrawImage(77, 0, -100, 2, 0, 2970);
    m_writer->DrawImage(78, 0, 100, 100, 0, 0);
  }));
  EXPECT_NE(pdf.find("q\n1 0 0 1 0 0 cm\n-28.3465 0 0 1 0 0 cm\n/PXIM0 Do\nQ\n"), std::string::npos);
  EXPECT_EQ(pdf.find("/PXIM1"), std::string::npos);
}

TEST_F(PdfFile, InformationStringsAreOctal) {
  Start(1);
  // The title holds a closing bracket and a slash, which octal digits keep inside the string. A
  // null subject becomes an empty string, and /Producer is written although no argument gives it.
  m_writer->SetInfo("T) /Launch (", nullptr, "\xE9", "c");
  const std::string pdf = Lf(FinishAndClose());
  EXPECT_NE(pdf.find("/Author (\\351)\n/Creator (\\143)\n/Title (\\124\\051\\040\\057"), std::string::npos);
  EXPECT_NE(pdf.find("/Producer ("), std::string::npos);
  EXPECT_NE(pdf.find("/Subject ()\n"), std::string::npos);
}

}  // namespace
