// Fuzz target: face names, titles, page names, link texts, colours and
// coordinates (NaN and infinities included) from the input, driven through
// both vector writers; the files must keep their structure whatever the text.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/vector/ExportFrontEnd.h"

namespace {

// Drives both vector writers with calls built from one stream of fuzz bytes, then reads the
// written file back and traps if its structure is broken. The first byte picks the PDF or the EPS
// route, and the rest supply counts, texts, colours and numbers in the order they are asked for.
// The writers keep their state between calls, so each route follows a fixed order of setup, pages,
// close and check. Once the bytes run out the stream gives zeros, so the loop counts drawn from it
// become 0 and a run ends.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Gives 0 to limit - 1 from two bytes. A limit of 0 or less gives 0 and takes no bytes, which
  // also avoids a modulo by zero.
  int Int(int limit) { return limit > 0 ? (Byte() | Byte() << 8) % limit : 0; }
  // The first byte picks the sort of number: NaN, either infinity, any bit pattern at all, or, for
  // half of the selector values, a whole number from -8000 to 57535. Exhausted input selects case
  // 0, so every later number is NaN.
  double Number() {
    switch (Byte() % 8) {
      case 0: return std::nan("");
      case 1: return HUGE_VAL;
      case 2: return -HUGE_VAL;
      case 3: {
        std::uint64_t bits = 0;
        // The first byte read ends up in the top bits, where the sign and the exponent lie, so a
        // single changed input byte can move the value across the whole range.
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      default: return (Byte() | Byte() << 8) - 8000.0;
    }
  }
  // Gives 0 to 39 bytes of any value. A zero byte may be among them, so a writer handed c_str()
  // sees the text only up to there.
  std::string Text() {
    const std::size_t length = Byte() % 40;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// A scratch folder for the run, removed at exit.
struct ScratchFolder {
  // mkdtemp replaces the X's in the array itself, so the pattern must be writable. On failure the
  // path stays empty, and the destructor then removes nothing.
  ScratchFolder() {
    char pattern[] = "/tmp/tessivo_vecfuzzXXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// The folder is made on the first call and kept for the whole process, so every input rewrites the
// same two files.
const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Texts a runtime writes for non-finite values.
void RequireFiniteNumbers(const std::string& file) {
  for (const char* tag : {"#INF", "#IND", "#QNAN"}) Require(file.find(tag) == std::string::npos);
}

// The range test has to come first: strchr would find a zero byte at the terminator of the list.
// "#" is left out because it starts an escape in a PDF name; CheckPdf accepts it separately.
bool IsRegularNameByte(unsigned char c) {
  return c > 0x20 && c < 0x7F && std::strchr("()<>[]{}/%#", c) == nullptr;
}

// Follows the file as a PDF reader does: from the last startxref to the cross-reference table, and
// from there to each object.
void CheckPdf(const std::string& pdf) {
  const std::size_t start = pdf.rfind("startxref\r\n");
  Require(start != std::string::npos);
  // 11 is the length of "startxref" with its CR and LF, so the number is read from the line below
  // the keyword.
  const std::size_t xref = std::strtoul(pdf.c_str() + start + 11, nullptr, 10);
  Require(pdf.compare(xref, 4, "xref") == 0);
  std::istringstream in(pdf.substr(xref + 4));
  int first = -1, count = 0;
  in >> first >> count;
  Require(first == 0 && count > 0);
  for (int i = 0; i < count; ++i) {
    std::string offset, generation, kind;
    in >> offset >> generation >> kind;
    // A table with fewer entries than its header announces also fails here, because a failed read
    // leaves the string empty.
    Require(offset.size() == 10);
    if (kind != "n") continue;
    const std::string expected = std::to_string(i) + " 0 obj\r\n";
    // An entry in use must point at its own object: entry 3 with offset 0000000120 needs "3 0 obj"
    // and a line end at byte 120.
    Require(pdf.compare(std::strtoul(offset.c_str(), nullptr, 10), expected.size(), expected) == 0);
  }
  // Font names hold regular characters only, after "/" and before a style.
  for (const char* key : {"/BaseFont /", "/FontName /"}) {
    for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
      std::size_t i = at + std::strlen(key);
      // A name must end at a CR. If there is none, the index reaches the end of the string, which
      // reads as a zero byte, and the check below traps instead of running on.
      for (; pdf[i] != '\r'; ++i) {
        const unsigned char c = static_cast<unsigned char>(pdf[i]);
        Require(IsRegularNameByte(c) || c == '#' || c == ',');
        if (c == '#') Require(std::isxdigit(static_cast<unsigned char>(pdf[i + 1])) &&
                              std::isxdigit(static_cast<unsigned char>(pdf[i + 2])));
      }
    }
  }
  RequireFiniteNumbers(pdf);
}

CExportPath PathFrom(Input& in) {
  CExportPath path;
  path.fill = in.Byte() & 1;
  path.closed = in.Byte() & 1;
  path.frameStart.x = in.Number();
  path.frameStart.y = in.Number();
  path.frameEnd.x = in.Number();
  path.frameEnd.y = in.Number();
  // One to six points, so a path is never empty.
  const int points = 1 + in.Int(6);
  for (int i = 0; i < points; ++i) {
    CExportPathPoint p;
    p.kind = in.Byte() % 10;
    p.x = in.Number();
    p.y = in.Number();
    p.x1 = in.Number();
    p.y1 = in.Number();
    p.x2 = in.Number();
    p.y2 = in.Number();
    path.points.push_back(p);
  }
  // Subpath starts reach past both ends of the point list: with 3 points the first is -1 to 3 and
  // the second 0 to 4, while the valid indexes are 0 to 2.
  path.subpathStarts = {in.Int(points + 2) - 1, in.Int(points + 2)};
  path.dx = in.Number();
  path.dy = in.Number();
  return path;
}

CExportPaintRecord PaintFrom(Input& in) {
  CExportPaintRecord paint;
  paint.linePattern = in.Int(20);
  // Colour indexes run to 299 although both routes add 256 colours, so a writer must cope with an
  // index that has no entry.
  paint.lineColor = in.Int(300);
  paint.patternColor = in.Int(300);
  paint.color = in.Int(300);
  paint.lineWeight = in.Int(100);
  paint.pattern = in.Int(60);
  return paint;
}

// Everything the document shares, such as colours, fonts, links and images, is handed over before
// PdfExportFinish; the pages are drawn after it.
void WritePdf(Input& in) {
  const std::string path = Folder() + "/fuzz.pdf";
  const int pages = 1 + in.Int(3);
  if (PdfExportOpen(path.c_str(), static_cast<short>(pages)) != 1) return;
  PdfExportSetOrigin(in.Number(), in.Number());
  PdfExportSetPageSize(in.Number(), in.Number());
  PdfExportSetScale(in.Byte() % 4 + 0.5);
  for (int i = 0; i < 256; ++i) PdfExportAddColor(in.Byte(), in.Byte(), in.Byte());
  const int fonts = in.Int(3);
  for (int f = 0; f < fonts; ++f) {
    PdfFontRecord font;
    const std::string face = in.Text();
    std::strncpy(font.faceName, face.c_str(), sizeof font.faceName - 1);
    font.key = f;
    font.style = in.Byte();
    font.codePage = 1250 + in.Int(4);
    font.flags = in.Byte() & 1 ? 0x40022 : 0x40006;
    // Both codes lie between -20 and 279 and are drawn independently, so the range may be reversed
    // or leave the byte range.
    font.firstChar = in.Int(300) - 20;
    font.lastChar = in.Int(300) - 20;
    PdfExportAddEncoding(font.codePage);
    // The font file is up to 63 bytes of the value 7, so it holds no usable font tables.
    if (in.Byte() & 1) PdfExportAddFontFile(std::vector<unsigned char>(in.Int(64), 7), font.faceName, font.style);
    PdfExportAddFont(font);
  }
  const std::string title = in.Text(), subject = in.Text(), author = in.Text();
  PdfExportSetInfo(title.c_str(), subject.c_str(), author.c_str(), "creator");
  PdfExportAddPattern(in.Int(60));
  PdfExportAddShading(50 + in.Int(6), in.Int(300), in.Int(300));
  const int links = in.Int(4);
  for (int i = 0; i < links; ++i) {
    const std::string text = in.Text();
    PdfExportAddAnnotation(in.Number(), in.Number(), in.Number(), in.Number(), in.Int(10) - 5, text.c_str());
  }
  for (int p = 0; p < pages; ++p) {
    const std::string name = in.Text();
    // With 2 pages the index runs from -1 to 2, so page details also arrive for pages that do not
    // exist.
    PdfExportSetPageInfo(in.Int(pages + 2) - 1, name.c_str(), in.Int(8) - 2, in.Int(8) - 2);
  }
  // The byte count and the two sizes of 0 to 4 are drawn separately and need not agree.
  PdfExportAddImage(std::vector<unsigned char>(in.Int(50), 9), in.Int(5), in.Int(5), 1, in.Byte() & 1);
  PdfExportFinish();
  for (int p = 0; p < pages; ++p) {
    PdfExportBeginPage();
    for (int shape = in.Int(4); shape > 0; --shape) {
      CExportPath outline = PathFrom(in);
      CExportPaintRecord paint = PaintFrom(in);
      PdfExportFillPath(outline, paint);
      PdfExportStrokePath(outline, paint);
      PdfExportLineEnd(outline.points, in.Byte(), paint.color, paint.lineWeight);
    }
    const std::string text = in.Text();
    PdfExportText(in.Number(), in.Number(), text.c_str(), in.Number(), in.Int(4), in.Number(), in.Int(300),
                  in.Byte());
    PdfExportDrawImage(1, in.Number(), in.Number(), in.Number(), in.Number(), in.Number());
    PdfExportEndPage();
  }
  // Closing must succeed whatever was drawn; only then is the file complete enough to check.
  Require(PdfExportClose() == 0);
  CheckPdf(ReadAll(path));
}

// Mirrors the PDF route for the PostScript writer, which is reset first so that fonts and colours
// of an earlier input do not carry over.
void WriteEps(Input& in) {
  const std::string path = Folder() + "/fuzz.eps";
  PsExportResetWriter();
  const int fonts = in.Int(3);
  for (int f = 0; f < fonts; ++f) {
    ExportFont font;
    font.faceName = in.Text();
    font.baseFontName = in.Text();
    font.codePage = 1250 + in.Int(1010);
    font.bboxWidth = in.Number();
    // The shift binds before the OR, so the key has the font number in its low bits and 0 to 3 in
    // the top byte. The glyph below is added under the bare number.
    PsExportSetFont(f | in.Int(4) << 24, font);
    ExportGlyph glyph;
    glyph.code = in.Int(300) - 20;
    for (int i = in.Int(5); i > 0; --i) glyph.points.push_back({128 + in.Int(4), in.Number(), in.Number()});
    // Starts of -1 to 5 are set against 0 to 4 points, so they may lie outside the glyph.
    glyph.contourStarts = {in.Int(7) - 1, in.Int(7) - 1};
    PsExportAddGlyph(f, glyph);
  }
  for (int i = 0; i < 256; ++i) PsExportAddColor(in.Byte(), in.Byte(), in.Byte());
  PsExportSetOptions(in.Byte() & 1, in.Byte() & 1, in.Byte() & 1);
  PsExportSetFileName(path.c_str());
  PsExportSetPageGeometry(in.Number(), in.Number(), 2000 + in.Int(1000), 2000 + in.Int(1000));
  if (PsExportBeginDocument() != 0) return;
  PsExportBeginPage();
  for (int shape = in.Int(4); shape > 0; --shape) {
    CExportPath outline = PathFrom(in);
    CExportPaintRecord paint = PaintFrom(in);
    PsExportFillPath(outline, paint);
    PsExportStrokePath(outline, paint);
    PsExportLineEnd(outline.points, in.Byte(), paint.color, paint.lineWeight);
  }
  // At most two fonts are set, numbered 0 and 1, so a choice of 0 to 3 may name one that was never
  // defined.
  PsExportSelectFont(in.Int(4), in.Number(), in.Byte());
  const std::string text = in.Text();
  PsExportText(in.Number(), in.Number(), text.c_str(), in.Number(), in.Byte());
  PsExportEndPage();
  Require(PsExportEndDocument() == 0);
  const std::string eps = ReadAll(path);
  RequireFiniteNumbers(eps);
  // Every font is defined under a name made of letters, digits and "_".
  for (std::size_t at = eps.find("/pxsfnt_"); at != std::string::npos; at = eps.find("/pxsfnt_", at + 1)) {
    // Starts after the slash and stops at the first byte outside the allowed set, which must be
    // the space before the definition. A face name leaking a bracket or slash would stop the scan
    // early.
    std::size_t i = at + 1;
    while (std::isalnum(static_cast<unsigned char>(eps[i])) || eps[i] == '_') ++i;
    Require(eps[i] == ' ');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  if (in.Byte() & 1) {
    WritePdf(in);
  } else {
    WriteEps(in);
  }
  return 0;
}
