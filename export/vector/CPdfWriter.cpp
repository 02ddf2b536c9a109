// The PDF writer: objects, resources and content-stream operators.
#include "export/vector/CPdfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "export/vector/ExportNumbers.h"
#include "export/vector/FontEncoding.h"
#include "export/vector/HatchTable.h"
#include "platform/base/CrtCompat.h"

using exportnumbers::Finite;

namespace {

// Builds a PDF document from resources collected in lists and from page content drawn afterwards.
// Open creates the page entries, the Add methods fill the lists, and Finish writes the header,
// numbers the objects and writes them in exactly that numbering's order. Page contents follow, one
// BeginPageContent and EndPageContent pair per page, and Close adds the missing ones, the
// cross-reference table and the trailer. Object numbers are computed before the objects exist, so
// the lists must not change once Finish has run and the write order must match
// LayoutObjectNumbers.
constexpr char kPdfHexDigits[] = "0123456789ABCDEF";

// The number is in lowercase hex, so the tenth font is "/PXFa". Page resources and drawing
// operators both build their names here, which keeps them equal.
std::string HexName(const char* prefix, int number) { return CrtFormat("%s%x", prefix, number); }

// Regular characters of a PDF name: anything else must be written #xx.
bool IsRegularNameByte(unsigned char c) {
  // Space and control bytes fail the range test, so FontName writes "My Font" as "/My#20Font".
  return c > 0x20 && c < 0x7F && std::strchr("()<>[]{}/%#", c) == nullptr;
}

// Keeps the sign: 0.4 becomes 1, -0.4 becomes -1, and 0 becomes 1.
double RaiseMagnitudeToOne(double value) {
  if (std::fabs(value) >= 1) return value;
  return value < 0 ? -1.0 : 1.0;
}

}  // namespace

// The limit equals the bound in Snap, so "%g" numbers that were never snapped stay within the same
// range.
CPdfWriter::CPdfWriter() : CExportPathDevice("pdf_writer") { SetNumberLimit(32767.0); }

// Rounds to four decimals, so 1.23456 becomes 1.2346. The smallest non-zero magnitude left is
// 0.0001, which "%g" still writes without an exponent. NaN and infinities become 0.
double CPdfWriter::Snap(double value) {
  if (!std::isfinite(value)) return 0;
  if (std::fabs(value) < 1.0 / 65536) return 0;
  if (value > 32767) return 32767;
  if (value < -32767) return -32767;
  return std::floor(value * 10000 + 0.5) * 0.0001;
}

// Changes both arguments in place. PDF's y axis points up, so y is subtracted from the origin:
// with scale 1 and an origin of 800 points, a y of 100 points becomes 700.
void CPdfWriter::ToPdfPoint(double& x, double& y) const {
  x = Snap(x * kPageUnitsToPoints * m_scale - m_pdfOriginX);
  y = Snap(m_pdfOriginY - y * kPageUnitsToPoints * m_scale);
}

// Creates one entry per page with a default title, so SetPageInfo has an effect only after this
// call. SetInfo has to follow too, because the document texts are replaced here.
int CPdfWriter::Open() {
  if (OpenFile() < 0) return -1;
  m_pages.clear();
  for (int i = 0; i < m_pageCount; ++i) {
    PdfPageEntry page;
    page.title = CrtFormat("plexar documet page #%d", i + 1);
    m_pages.push_back(page);
  }
  m_title = "expot PDF file";
  m_subject = "Plexar";
  m_author = "Brightfold";
  m_creator = "Brightfold";
  return 1;
}

// Ten times the PDF version, tested from the newest feature down: a document with both patterns
// and shadings yields 13.
int CPdfWriter::Version() const {
  const bool masks = std::any_of(m_images.begin(), m_images.end(), [](const PdfImageRecord& i) { return i.mask; });
  if (!m_shadings.empty() || masks) return 13;
  if (!m_patterns.empty()) return 12;
  return 11;
}

void CPdfWriter::WriteHeaderOnce() {
  if (m_headerWritten) return;
  m_headerWritten = true;
  // The header waits until every resource is known: patterns need 1.2,
  // shadings and colour-key masks 1.3, and nothing precedes the first
  // object anyway.
  const int version = Version();
  // Print turns the doubled percent sign into one, so version 13 is written as "%PDF-1.3".
  Print("%%PDF-%d.%d\n", version / 10, version % 10);
}

void CPdfWriter::SetPageSize(double width, double height) {
  // Finite runs before the clamp because std::clamp cannot order a NaN. The bounds are in points:
  // a quarter inch to 200 inches.
  const auto clamp = [](double points) { return std::clamp(Finite(points), 18.0, 14400.0); };
  m_pageWidthPoints = clamp(width * kPageUnitsToPoints);
  m_pageHeightPoints = clamp(height * kPageUnitsToPoints);
  m_pageWidth = static_cast<int>(m_pageWidthPoints);
  m_pageHeight = static_cast<int>(m_pageHeightPoints);
}

// Converted to points without m_scale, since ToPdfPoint subtracts the origin after it has scaled
// the position.
void CPdfWriter::SetOrigin(double x, double y) {
  m_pdfOriginX = Finite(x * kPageUnitsToPoints);
  m_pdfOriginY = Finite(y * kPageUnitsToPoints);
}

void CPdfWriter::SetInfo(const char* title, const char* subject, const char* author, const char* creator) {
  m_title = title != nullptr ? title : "";
  m_subject = subject != nullptr ? subject : "";
  m_author = author != nullptr ? author : "";
  m_creator = creator != nullptr ? creator : "";
}

// The links are a half-open range of indexes into m_annotations: 2 and 5 mean annotations 2, 3 and
// 4. They are not checked here but clamped in WritePageObjects. A null or empty title keeps the
// one from Open, and an unknown page is ignored.
void CPdfWriter::SetPageInfo(int page, const char* title, int firstLink, int endLink) {
  if (page < 0 || page >= static_cast<int>(m_pages.size())) return;
  if (title != nullptr && *title != '\0') m_pages[page].title = title;
  m_pages[page].firstAnnotation = firstLink;
  m_pages[page].endAnnotation = endLink;
}

// WritePatterns repeats this lookup with the same offset of 2 and reads eight row bytes without a
// null test, so a number must pass this check before it enters the list.
void CPdfWriter::AddPattern(int number) {
  // Fill types without a bitmap get no pattern: their fills keep the base
  // colour only.
  if (HatchRow(number + 2) == nullptr || HasPattern(number)) return;
  m_patterns.push_back(number);
}

bool CPdfWriter::HasPattern(int number) const {
  return std::find(m_patterns.begin(), m_patterns.end(), number) != m_patterns.end();
}

void CPdfWriter::AddShading(int type, int color1, int color2) {
  PdfShadingRecord shading;
  shading.type = type;
  shading.color1 = color1;
  shading.color2 = color2;
  // The position in the list serves both as the resource name's number and as the base for the
  // object number.
  shading.index = static_cast<int>(m_shadings.size());
  // FillShading looks the shading up by this key, so callers must build it the same way. Type 50
  // with colours 1 and 2 gives 50 * 65536 + 256 + 2 = 3277058. Only the low byte of a colour index
  // takes part.
  shading.key = type * 65536 + (color1 & 255) * 256 + (color2 & 255);
  m_shadings.push_back(shading);
}

void CPdfWriter::AddImage(std::vector<unsigned char> rgb, int width, int height, int key, int maskFlag) {
  // Dividing the size avoids an overflow in width * height * 3. A 10 by 10 image needs 300 bytes:
  // with 299 the divisions give 99 and then 9, which is below 10, so nothing is added.
  if (width <= 0 || height <= 0 || rgb.size() / 3 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
    return;
  PdfImageRecord image;
  // Cuts off surplus bytes, so the stream holds exactly three bytes a pixel with no row padding.
  rgb.resize(static_cast<std::size_t>(width) * height * 3);
  image.rgb = std::move(rgb);
  image.width = width;
  image.height = height;
  image.key = key;
  image.mask = maskFlag != 0 ? 1 : 0;
  m_images.push_back(std::move(image));
}

// The corners are taken as PDF points, snapped but not converted. A target of 0 or more is a page
// index, -3 marks the text as a finished URL, and other negative values mark it as a file path.
void CPdfWriter::AddAnnotation(double x0, double y0, double x1, double y1, int target, const char* text) {
  PdfAnnotationRecord annotation;
  annotation.x0 = static_cast<float>(Snap(x0));
  annotation.y0 = static_cast<float>(Snap(y0));
  annotation.x1 = static_cast<float>(Snap(x1));
  annotation.y1 = static_cast<float>(Snap(y1));
  annotation.target = target;
  annotation.text = text != nullptr ? text : "";
  m_annotations.push_back(std::move(annotation));
}

void CPdfWriter::AddFont(const PdfFontRecord& font) {
  m_fonts.push_back(font);
  PdfFontRecord& added = m_fonts.back();
  // The stored copy is put in order here because WriteFonts reads the name as a C string and
  // indexes widths from firstChar to lastChar. Clamping lastChar against firstChar keeps that
  // range from being empty.
  added.faceName[sizeof added.faceName - 1] = '\0';
  added.firstChar = std::clamp(added.firstChar, 0, 255);
  added.lastChar = std::clamp(added.lastChar, added.firstChar, 255);
}

// Returns true when a file with the same face and the same low two style bits is already held; the
// new data is then dropped. WriteFonts matches fonts to files by the same pair.
bool CPdfWriter::AddFontFile(std::vector<unsigned char> data, const char* face, int style) {
  const std::string name = face != nullptr ? face : "";
  for (const PdfFontFileRecord& file : m_fontFiles)
    if (file.faceName == name && (file.style & 3) == (style & 3)) return true;
  PdfFontFileRecord file;
  file.faceName = name;
  file.style = style;
  file.data = std::move(data);
  m_fontFiles.push_back(std::move(file));
  return false;
}

// Holds one entry per code page, so fonts with the same code page share one encoding object.
void CPdfWriter::AddEncoding(int codePage) {
  for (const PdfEncodingRecord& encoding : m_encodings)
    if (encoding.codePage == codePage) return;
  PdfEncodingRecord encoding;
  encoding.codePage = codePage;
  encoding.codePageLowByte = static_cast<unsigned char>(codePage & 0xFF);
  m_encodings.push_back(encoding);
}

// Gives each group the number its first object will get, so that references can point forward.
// With one pattern, one shading, one font and one page and nothing else: patterns start at 2,
// shadings at 5, fonts at 7, Helvetica is 10, the catalog 13, the outline 14 and 15, the page tree
// 16, the page 17 and its contents 18. A change in how many objects a Write method emits needs the
// same change here.
void CPdfWriter::LayoutObjectNumbers() {
  const int P = static_cast<int>(m_patterns.size()), S = static_cast<int>(m_shadings.size());
  const int T = static_cast<int>(m_fontFiles.size()), E = static_cast<int>(m_encodings.size());
  const int F = static_cast<int>(m_fonts.size()), I = static_cast<int>(m_images.size());
  const int A = static_cast<int>(m_annotations.size()), n = static_cast<int>(m_pages.size());
  Layout& l = m_layout;
  l.info = 1;
  l.patterns = 2;
  l.shadings = 3 * P + 2;
  l.fontPrograms = l.shadings + 2 * S;
  l.encodings = l.fontPrograms + 2 * T;
  l.fonts = l.encodings + E;
  l.helvetica = l.fonts + 3 * F;
  // Three numbers belong to Helvetica: the font itself and the two that WriteFonts reserves after
  // it.
  l.images = l.helvetica + 3;
  l.annotations = l.images + 2 * I;
  l.catalog = l.annotations + A;
  l.outlineRoot = l.catalog + 1;
  l.outlineEntries = l.catalog + 2;
  l.pageTree = l.catalog + n + 2;
  l.pageObjects = l.catalog + n + 3;
  l.pageContents = l.catalog + 2 * n + 3;
  for (int j = 0; j < n; ++j) {
    m_pages[j].parent = l.pageTree;
    m_pages[j].page = l.pageObjects + j;
    // Two numbers per page, the content stream and the object holding its length.
    m_pages[j].contents = l.pageContents + 2 * j;
  }
}

// The offset is taken before the "obj" line, where the cross-reference table must point.
// m_objectNumber does not advance until EndObject, so inside an object m_objectNumber + 1 names
// the one that follows.
void CPdfWriter::BeginObject() {
  m_xref.push_back({Tell(), true});
  Print("%d %d obj\n", m_objectNumber, m_generation);
}

void CPdfWriter::EndObject() {
  Write("endobj\n");
  ++m_objectNumber;
}

// Uses up a number without writing an object, and Close lists it as free. The placeholder entry
// keeps m_xref in step with the numbering.
void CPdfWriter::ReserveObject() {
  m_xref.push_back({0, false});
  ++m_objectNumber;
}

// Writes each byte as a backslash and three octal digits, so 'A' (65) becomes "\101". Parentheses
// and backslashes then need no case of their own, and no raw line end reaches Write to be changed.
// A null text gives an empty string.
void CPdfWriter::WritePdfString(const char* key, const std::string* text) {
  std::string out = key;
  out += " (";
  if (text != nullptr) {
    for (unsigned char c : *text) {
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    }
  }
  out += ")\n";
  Write(out);
}

// Style bit 1 adds Bold and bit 2 Italic, so Arial with style 3 is "/Arial,BoldItalic". An empty
// face, or one with a byte of 0x80 or above, is named by its position instead, such as
// "/font0003". That drops the part already built.
std::string CPdfWriter::FontName(const char* face, int style, int position) {
  std::string name = "/";
  const std::string text = face != nullptr ? face : "";
  bool numbered = text.empty();
  for (unsigned char c : text) {
    if (c >= 0x80) {
      numbered = true;
      break;
    }
    if (IsRegularNameByte(c)) {
      name += static_cast<char>(c);
    } else {
      name += '#';
      name += kPdfHexDigits[c >> 4];
      name += kPdfHexDigits[c & 15];
    }
  }
  if (numbered) name = CrtFormat("/font%04d", position);
  static const char* const kStyles[] = {"", ",Bold", ",Italic", ",BoldItalic"};
  return name + kStyles[style & 3];
}

// Writes ASCII85 text and returns its stored length, end marker and CR LF included. Four bytes
// form a big-endian number that is split into five base-85 digits, each raised by 33: "Man " is
// 1298230816, with digits 24, 73, 80, 78, 61, and comes out as "9jqo^".
int CPdfWriter::WriteStreamData(const unsigned char* data, std::size_t length) {
  Write("stream\n");
  const std::uint64_t start = Tell();
  std::string out;
  out.reserve(length / 4 * 5 + length / 16 * 2 + 16);
  for (std::size_t i = 0; i < length; i += 4) {
    const std::size_t n = std::min<std::size_t>(4, length - i);
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = value << 8 | (k < n ? data[i + k] : 0);
    // The short form stands for four zero bytes, so it is kept to full groups; a single zero byte
    // at the end becomes "!!".
    if (value == 0 && n == 4) {
      out += 'z';
    } else {
      char digits[5];
      for (int k = 4; k >= 0; --k) {
        digits[k] = static_cast<char>(value % 85 + 33);
        value /= 85;
      }
      // A last group of n bytes is n + 1 digits, so decoders add no zeros.
      out.append(digits, n == 4 ? 5 : n + 1);
    }
    if (i % 16 == 0 && i != 0 && i + 3 < length) out += '\n';
  }
  out += "~>\n";
  Write(out);
  // Measured with Tell rather than from out.size(), because Write stores a line break as two
  // bytes. One zero byte gives "!!~>" and CR LF, so 6.
  const int size = static_cast<int>(Tell() - start);
  Write("endstream\n");
  return size;
}

std::string CPdfWriter::FileUrl(const std::string& path) {
  std::string slashed;
  for (char c : path) {
    if (c == '"') continue;
    slashed += c == '\\' ? '/' : c;
  }
  std::string url;
  const bool drive = slashed.size() >= 2 && std::isalpha(static_cast<unsigned char>(slashed[0])) && slashed[1] == ':';
  if (drive) {
    url = "file:///";
  } else if (slashed.rfind("//", 0) == 0) {
    // Tested before the single slash, which would match as well: the path already brings the two
    // slashes that introduce the host.
    url = "file:";
  } else if (!slashed.empty() && slashed[0] == '/') {
    url = "file://";
  }
  for (std::size_t i = 0; i < slashed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(slashed[i]);
    // The colon stays as it is only in a drive prefix; elsewhere it is written as %3A.
    const bool plain = std::isalnum(c) || std::strchr("-._~/", c) != nullptr || (drive && i == 1);
    if (plain && c < 0x80) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kPdfHexDigits[c >> 4];
      url += kPdfHexDigits[c & 15];
    }
  }
  return url;
}

// Writes everything but the page contents, which the caller draws next. The flag lets Close call
// this again without writing the objects twice. Numbering comes before the first object because
// later ones are referenced by number.
void CPdfWriter::Finish() {
  if (m_finished || !IsFileOpen()) return;
  m_finished = true;
  WriteHeaderOnce();
  LayoutObjectNumbers();
  WriteInfo();
  WritePatterns();
  WriteShadings();
  WriteFonts();
  WriteImages();
  WriteAnnotations();
  BeginObject();
  Write("<<\n/Type /Catalog\n");
  Print("/Pages %d 0 R\n", m_layout.pageTree);
  Print("/Outlines %d 0 R\n", m_layout.outlineRoot);
  Write(">>\n");
  EndObject();
  WriteOutline();
  WritePageObjects();
}

// Has to be the first object written, since the trailer refers to it by the fixed number 1.
void CPdfWriter::WriteInfo() {
  const std::string producer = "Plexar PDF export library";
  BeginObject();
  Write("<<\n");
  WritePdfString("/Author", &m_author);
  WritePdfString("/Creator", &m_creator);
  WritePdfString("/Title", &m_title);
  WritePdfString("/Producer", &producer);
  WritePdfString("/Subject", &m_subject);
  Write(">>\n");
  EndObject();
}

// Writes three objects per pattern: the tiling stream, its resource dictionary and the 8 by 8
// image mask. Each refers to the next as m_objectNumber + 1, so the three must stay adjacent.
void CPdfWriter::WritePatterns() {
  for (int p : m_patterns) {
    const std::string image = HexName("/PXPIMG", p);
    // Used only to measure the stream, with line ends as Write stores them. It must match the
    // drawing text written below: for pattern 1 that is 3 + 17 + 13 + 3 = 36 bytes.
    const std::string body = "q\r\n1 0 0 -1 0 1 cm\r\n" + image + " Do\r\nQ\r\n";
    BeginObject();
    // PaintType 2 means the pattern carries no colour of its own and takes it from the scn
    // operator that SetPatternColor writes. The matrix enlarges the unit cell to 8 by 8 points.
    Write("<<\n/Type /Pattern\n/PatternType 1\n/PaintType 2\n/Matrix [8 0 0 8 0 0]\n");
    Print("/Resources %d %d R\n", m_objectNumber + 1, 0);
    Write("/TilingType 1\n/BBox [0 0 1 1]\n/XStep 1\n/YStep 1\n");
    Print("/Length %d\n", static_cast<int>(body.size()));
    Write(">>\nstream\nq\n1 0 0 -1 0 1 cm\n");
    Print("%s Do\n", image.c_str());
    Write("Q\nendstream\n");
    EndObject();

    BeginObject();
    Write("<<\n/ProcSet [ /PDF /ImageB]\n");
    Print("/XObject << %s %d %d R >>\n", image.c_str(), m_objectNumber + 1, 0);
    Write(">>\n");
    EndObject();

    BeginObject();
    Write("<<\n/Type /XObject\n/Subtype /Image\n");
    Print("/Width %d\n/Height %d\n", 8, 8);
    Write("/BitsPerComponent 1\n/ImageMask true\n");
    // Eight rows of two hex digits, plus CR LF.
    Print("/Length %d\n", 18);
    Write("/Filter /ASCIIHexDecode\n>>\nstream\n");
    const std::uint8_t* row = HatchRow(p + 2);
    std::string hex;
    for (int i = 0; i < 8; ++i) hex += CrtFormat("%02X", row[i]);
    Write(hex + "\nendstream\n");
    EndObject();
  }
}

void CPdfWriter::WriteShadings() {
  for (const PdfShadingRecord& shading : m_shadings) {
    // The axis runs inside a unit square that FillShading stretches over the target box. Types 50
    // and 51 run left to right and back, 52 runs from top to bottom, 53 upwards, and other types
    // follow the diagonal.
    double coords[4] = {0, 0, 1, 1};
    switch (shading.type) {
      case 50: coords[0] = 0; coords[1] = 0.5; coords[2] = 1; coords[3] = 0.5; break;
      case 51: coords[0] = 1; coords[1] = 0.5; coords[2] = 0; coords[3] = 0.5; break;
      case 52: coords[0] = 0.5; coords[1] = 1; coords[2] = 0.5; coords[3] = 0; break;
      case 53: coords[0] = 0.5; coords[1] = 0; coords[2] = 0.5; coords[3] = 1; break;
      default: break;
    }
    BeginObject();
    Write("<<\n  /ShadingType 2\n  /ColorSpace /DeviceRGB\n");
    Print("  /Coords [ %.2g %.2g %.2g %.2g ]\n", coords[0], coords[1], coords[2], coords[3]);
    Print("  /Function %d 0 R\n", m_objectNumber + 1);
    Write("  /Extend [ true true]\n  /AntiAlias true\n>>\n");
    EndObject();

    BeginObject();
    Write("<<\n  /FunctionType 0\n  /Domain [ 0 1 ]\n  \t/Range [ 0 1 0 1 0 1]\n  \t/BitsPerSample 8\n");
    Write("  \t/Size [ 2 ]\n");
    // Two colours of six hex digits, plus CR LF. Masking the components to a byte below keeps each
    // at two digits, so this length holds.
    Print("  \t/Length %d\n", 14);
    Write("  \t/Filter /ASCIIHexDecode\n>>\nstream\n");
    // The palette is read now, not when AddShading was called, so it must still hold the intended
    // colours when Finish runs.
    const ExportColor& a = GetColor(static_cast<unsigned>(shading.color1));
    const ExportColor& b = GetColor(static_cast<unsigned>(shading.color2));
    Print("%02X%02X%02X%02X%02X%02X\n", a.red & 0xFF, a.green & 0xFF, a.blue & 0xFF, b.red & 0xFF, b.green & 0xFF,
          b.blue & 0xFF);
    Write("endstream\n");
    EndObject();
  }
}

void CPdfWriter::WriteFonts() {
  for (const PdfFontFileRecord& file : m_fontFiles) {
    // Compressed before the dictionary is written, so that a failure can
    // still name the filter the data really has.
    uLongf packedSize = compressBound(static_cast<uLong>(file.data.size()));
    std::vector<unsigned char> packed(packedSize);
    // On entry packedSize is the buffer's capacity; compress replaces it with the length really
    // used, which is what gets encoded below.
    const bool compressed = compress(packed.data(), &packedSize, file.data.data(),
                                     static_cast<uLong>(file.data.size())) == Z_OK;
    BeginObject();
    Write(compressed ? "<<\n/Filter [/ASCII85Decode /FlateDecode]\n" : "<<\n/Filter /ASCII85Decode\n");
    // The encoded length is not known until the stream is written, so it goes into the next object
    // and is referenced here. Length1 is the size of the font file before compression.
    Print("/Length %d %d R\n", m_objectNumber + 1, 0);
    Print("/Length1 %d\n", static_cast<int>(file.data.size()));
    Write(">>\n");
    const int size = compressed ? WriteStreamData(packed.data(), packedSize)
                                : WriteStreamData(file.data.data(), file.data.size());
    EndObject();
    BeginObject();
    Print("%d\n", size);
    EndObject();
  }

  for (const PdfEncodingRecord& encoding : m_encodings) {
    BeginObject();
    Write("<<\n/Type /Encoding\n");
    Print("/BaseEncoding /%s\n", "WinAnsiEncoding");
    // A code page without a table keeps plain WinAnsiEncoding. Codes for which GlyphName returns
    // null are left out and keep their base meaning.
    if (CodePageTable(encoding.codePage) != nullptr) {
      Write("/Differences [\n");
      for (int code = 0; code < 256; ++code) {
        const char* name = GlyphName(code, encoding.codePage);
        if (name != nullptr) Print("%-5d /%s\n", code, name);
      }
      Write("]\n");
    }
    Write(">>\n");
    EndObject();
  }

  for (std::size_t k = 0; k < m_fonts.size(); ++k) {
    const PdfFontRecord& font = m_fonts[k];
    const std::string name = FontName(font.faceName, font.style, static_cast<int>(k));
    BeginObject();
    Write("<<\n/Type /Font\n/Subtype /TrueType\n");
    Print("/BaseFont %s\n", name.c_str());
    Print("/FirstChar %d\n/LastChar %d\n", font.firstChar, font.lastChar);
    Print("/Widths %d %d R\n", m_objectNumber + 1, 0);
    Print("/FontDescriptor %d %d R\n", m_objectNumber + 2, 0);
    // Bit value 32 is the Nonsymbolic flag of a PDF font descriptor. Without it no encoding is
    // named, and the font's built-in one applies.
    if ((font.flags & 32) != 0) {
      for (std::size_t e = 0; e < m_encodings.size(); ++e) {
        if (m_encodings[e].codePage != font.codePage) continue;
        Print("/Encoding %d %d R\n", m_layout.encodings + static_cast<int>(e), 0);
        break;
      }
    }
    Write(">>\n");
    EndObject();

    BeginObject();
    std::string widths = "[";
    // One width for each code from firstChar to lastChar inclusive, as a PDF reader expects; 32 to
    // 34 gives three numbers.
    for (int code = font.firstChar; code <= font.lastChar; ++code) {
      widths += CrtFormat(" %d", font.widths[code]);
      if (code % 21 == 20) widths += '\n';
    }
    widths += "]\n";
    Write(widths);
    EndObject();

    BeginObject();
    Write("<<\n/Type /FontDescriptor\n");
    Print("/Ascent %d\n/CapHeight %d\n/Descent %d\n/Flags %d\n", font.ascent, font.capHeight, font.descent,
          font.flags);
    Print("/FontBBox [%d %d %d %d]\n", font.fontBBox[0], font.fontBBox[1], font.fontBBox[2], font.fontBBox[3]);
    Print("/FontName %s\n", name.c_str());
    Print("/ItalicAngle %d\n/StemV %d\n", font.italicAngle, font.stemV);
    // A font without a matching file gets no FontFile2 entry, so it is named but not embedded.
    for (std::size_t t = 0; t < m_fontFiles.size(); ++t) {
      if (m_fontFiles[t].faceName != font.faceName || (m_fontFiles[t].style & 3) != (font.style & 3)) continue;
      Print("/FontFile2 %d %d R\n", m_layout.fontPrograms + 2 * static_cast<int>(t), 0);
      break;
    }
    Write(">>\n");
    EndObject();
  }

  // The fallback font that the page resources call /PXFDEF. The two reserved numbers after it are
  // part of the layout, so the images would be misnumbered without them.
  BeginObject();
  Write("<<\n/Type /Font\n/Subtype /Type1\n/Name /F1\n/BaseFont /Helvetica\n/Encoding /MacRomanEncoding\n>>\n");
  EndObject();
  ReserveObject();
  ReserveObject();
}

void CPdfWriter::WriteImages() {
  for (const PdfImageRecord& image : m_images) {
    BeginObject();
    Write("<<\n/Type /XObject\n/Subtype /Image\n");
    Print("/Width %d\n/Height %d\n", image.width, image.height);
    Write("/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /ASCII85Decode\n");
    // A minimum and maximum pair per channel: pixels of exactly 250, 250, 250 are left unpainted.
    if (image.mask) Write("/Mask [250 250 250 250 250 250]\n");
    Print("/Length %d %d R\n", m_objectNumber + 1, 0);
    Write(">>\n");
    const int size = WriteStreamData(image.rgb.data(), image.rgb.size());
    EndObject();
    BeginObject();
    Print("%d\n", size);
    EndObject();
  }
}

// Negative targets, which name files and URLs, pass this test. WriteAnnotations and
// WritePageObjects both ask here, so a page does not list an annotation whose number was merely
// reserved.
bool CPdfWriter::AnnotationIsWritten(const PdfAnnotationRecord& annotation) const {
  // A page outside the export has no page object to name.
  return annotation.target < static_cast<int>(m_pages.size());
}

void CPdfWriter::WriteAnnotations() {
  for (const PdfAnnotationRecord& annotation : m_annotations) {
    if (!AnnotationIsWritten(annotation)) {
      // Skipping without using up a number would shift the catalog and the objects after it away
      // from their computed numbers.
      ReserveObject();
      continue;
    }
    BeginObject();
    Write("<<\n/Type /Annot\n/Subtype /Link\n");
    // Snapped again because storage as float brings back digits beyond the fourth decimal.
    Print("/Rect [%g %g %g %g]\n", Snap(annotation.x0), Snap(annotation.y0), Snap(annotation.x1),
          Snap(annotation.y1));
    Write("/Border [0 0 0]\n");
    if (annotation.target >= 0) {
      Print("/Dest [%d 0 R /XYZ null null null]\n", m_layout.pageObjects + annotation.target);
    } else {
      // A file is named by a URL too: a link must never start a program
      // on the reader's machine.
      const std::string uri = annotation.target == -3 ? annotation.text : FileUrl(annotation.text);
      Write("/A\n<<\n/Type /Action\n/S /URI\n");
      WritePdfString("/URI", &uri);
      Write(">>\n");
    }
    Write(">>\n");
    EndObject();
  }
}

void CPdfWriter::WriteOutline() {
  const int n = static_cast<int>(m_pages.size());
  BeginObject();
  Write("<<\n/Type /Outlines\n");
  Print("/Count %d\n", n);
  if (n > 0) {
    Print("/First %d %d R\n", m_layout.outlineEntries, 0);
    Print("/Last %d %d R\n", m_layout.outlineEntries + n - 1, 0);
  }
  Write(">>\n");
  EndObject();
  for (int i = 0; i < n; ++i) {
    // Entries are written back to back, so the neighbours are own - 1 and own + 1; the first has
    // no Prev and the last no Next.
    const int own = m_objectNumber;
    BeginObject();
    Write("<<\n");
    WritePdfString("/Title", &m_pages[i].title);
    Print("/Parent %d %d R\n", m_layout.outlineRoot, 0);
    Print("/Dest [ %d %d R /XYZ null null null]\n", m_pages[i].page, 0);
    if (i + 1 < n) Print("/Next %d %d R\n", own + 1, 0);
    if (i > 0) Print("/Prev %d %d R\n", own - 1, 0);
    Write(">>\n");
    EndObject();
  }
}

void CPdfWriter::WritePageObjects() {
  BeginObject();
  Write("<<\n/Type /Pages\n/Kids [");
  for (const PdfPageEntry& page : m_pages) Print("%d 0 R ", page.page);
  Write("]\n");
  Print("/Count %d\n", static_cast<int>(m_pages.size()));
  Write(">>\n");
  EndObject();

  const int annotationCount = static_cast<int>(m_annotations.size());
  // Each page lists the whole set of fonts, images, patterns and shadings, since the writer does
  // not track which page uses what.
  for (const PdfPageEntry& page : m_pages) {
    BeginObject();
    Write("<<\n/Type /Page\n");
    Print("/Parent %d 0 R\n", page.parent);
    // Adding 1 before truncation makes the box cover a fractional size: 595.28 points gives 596.
    Print("/MediaBox [ %d %d %d %d ]\n", 0, 0, static_cast<int>(m_pageWidthPoints + 1),
          static_cast<int>(m_pageHeightPoints + 1));
    Write("/Resources\n<<\n /ProcSet [/PDF /Text /ImageC]\n");
    if (!m_shadings.empty()) {
      Write("/Shading\n<<\n");
      for (const PdfShadingRecord& shading : m_shadings)
        Print(" %s %d 0 R\n", HexName("/PXSH", shading.index).c_str(), m_layout.shadings + 2 * shading.index);
      Write(">>\n");
    }
    // /PXPattern pairs patterns with an RGB base, so that three colour components can precede a
    // pattern name in SetPatternColor.
    Write(" /ColorSpace\n<<\n /PXPattern [/Pattern /DeviceRGB ]\n /PXColor [/DeviceRGB ]\n>>\n");
    if (!m_patterns.empty()) {
      Write(" /Pattern\n<<\n");
      // The name carries the pattern's number while the object number follows its position in the
      // list, three objects apart.
      for (std::size_t i = 0; i < m_patterns.size(); ++i)
        Print(" %s %d 0 R\n", HexName("/PXP", m_patterns[i]).c_str(), m_layout.patterns + 3 * static_cast<int>(i));
      Write(">>\n");
    }
    Write(" /Font\n<<\n");
    for (std::size_t k = 0; k < m_fonts.size(); ++k)
      Print(" %s %d 0 R\n", HexName("/PXF", static_cast<int>(k) + 1).c_str(),
            m_layout.fonts + 3 * static_cast<int>(k));
    Print(" %s %d 0 R\n", "/PXFDEF", m_layout.helvetica);
    Write(">>\n");
    if (!m_images.empty()) {
      Write(" /XObject\n<<\n");
      for (std::size_t i = 0; i < m_images.size(); ++i)
        Print(" %s %d 0 R\n", HexName("/PXIM", static_cast<int>(i)).c_str(),
              m_layout.images + 2 * static_cast<int>(i));
      Write(">>\n");
    }
    Write(">>\n");
    Print("/Contents %d 0 R\n", page.contents);
    // After both clamps first <= end <= annotationCount, so a reversed or too large range cannot
    // index outside m_annotations.
    const int first = std::clamp(page.firstAnnotation, 0, annotationCount);
    const int end = std::clamp(page.endAnnotation, first, annotationCount);
    std::string annots;
    for (int a = first; a < end; ++a)
      if (AnnotationIsWritten(m_annotations[a])) annots += CrtFormat("%d %d R ", m_layout.annotations + a, 0);
    if (!annots.empty()) Write("/Annots [ " + annots + "]\n");
    Write(">>\n");
    EndObject();
  }
}

// Call this after Finish and in page order: the page objects already name their content streams by
// number, so the nth pair written becomes the nth page. Counting starts after the "stream" line.
void CPdfWriter::BeginPageContent() {
  BeginObject();
  Print("<< /Length %d %d R >>\n", m_objectNumber + 1, 0);
  Write("stream\n");
  m_streamStart = Tell();
}

void CPdfWriter::EndPageContent() {
  // Taken before "endstream" so that the keyword is not counted in the length.
  const std::uint64_t end = Tell();
  Write("endstream\n");
  EndObject();
  BeginObject();
  Print("%ld\n", static_cast<long>(end - m_streamStart));
  EndObject();
  ++m_contentsWritten;
}

int CPdfWriter::Close() {
  if (!IsFileOpen()) return -1;
  Finish();
  // Every page object names a content stream: pages never rendered get an
  // empty one rather than a reference to nothing.
  while (m_contentsWritten < static_cast<int>(m_pages.size())) {
    BeginPageContent();
    EndPageContent();
  }
  const std::uint64_t xref = Tell();
  // This last entry is no object; the loop below stops one short to leave it out.
  m_xref.push_back({xref, true});
  Write("xref\n");
  // m_objectNumber is the next unused number, which equals the object count plus the free entry 0.
  Print("%d %d\n", 0, m_objectNumber);
  // A table entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter, and
  // the CR LF that Write makes of the line end.
  Print("%010d %05d f\n", 0, 65535);
  for (std::size_t i = 0; i + 1 < m_xref.size(); ++i)
    Print("%010lld %05d %c\n", static_cast<long long>(m_xref[i].offset), 0, m_xref[i].inUse ? 'n' : 'f');
  Write("trailer\n<<\n");
  Print("/Size %d\n", m_objectNumber);
  Print("/Root %d %d R\n", m_layout.catalog, 0);
  Print("/Info %d %d R\n", 1, 0);
  Write(">>\nstartxref\n");
  Print("%lld\n", static_cast<long long>(xref));
  // Write does no formatting, so both percent signs reach the file, as the end marker requires.
  Write("%%EOF");
  return CloseFile();
}

int CPdfWriter::FindFontPosition(int key) const {
  for (std::size_t k = 0; k < m_fonts.size(); ++k)
    if (m_fonts[k].key == key) return static_cast<int>(k);
  return -1;
}

// Unlike the base version, this takes page units and converts them to points; m_scale is not
// applied.
void CPdfWriter::SetLineWidth(double width) { Print("%g w\n", Snap(width * kPageUnitsToPoints)); }

void CPdfWriter::Paint(int mode) {
  if (mode == 1) {
    Write("f*\n");
  } else if (mode == 2) {
    Write("S\n");
  } else if (mode == 3) {
    Write("B*\n");
  } else {
    // For other modes the lowercase operator closes the path before filling and stroking it, which
    // mode 3 does not.
    Write("b*\n");
  }
}

void CPdfWriter::SetColorSpace(bool plainColor) { Write(plainColor ? "/PXColor cs\n" : "/PXPattern cs\n"); }

// The pattern name follows the three components because /PXPattern is built on RGB, so
// SetColorSpace(false) must come first.
void CPdfWriter::SetPatternColor(const ExportColor& color, int number) {
  Print("%g %g %g %s scn\n", color.red / 255.0, color.green / 255.0, color.blue / 255.0,
        HexName("/PXP", HasPattern(number) ? number : 0).c_str());
}

// Clips to the current path, which the caller must have built, then maps the shading's unit square
// onto the box: x from 100 to 300 and y from 50 to 150 give "200 0 0 100 100 50 cm". Sides below 1
// are raised to 1, so the matrix cannot collapse. No q and Q are written here, so clip and matrix
// stay in force afterwards.
void CPdfWriter::FillShading(int key, double x0, double yTop, double x1, double yBottom) {
  double w = Snap(x1 - x0), h = Snap(yTop - yBottom);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  int index = 0;
  for (const PdfShadingRecord& shading : m_shadings) {
    if (shading.key != key) continue;
    index = shading.index;
    break;
  }
  Write("W*\nn\n");
  Print("%g %g %g %g %g %g cm\n", w, 0.0, 0.0, h, Snap(x0), Snap(yBottom));
  Print("%s sh\n", HexName("/PXSH", index).c_str());
}

void CPdfWriter::SetDash(int style) {
  // No lengths means a solid line. Otherwise the lengths are converted from page units to points.
  const std::span<const double> lengths = DashLengths(style);
  if (lengths.empty()) {
    Write("[] 0 d\n");
    return;
  }
  std::string text = "[";
  for (double length : lengths) text += CrtFormat(" %f", length * kPageUnitsToPoints);
  text += "] 0 d\n";
  Write(text);
}

// Writes one complete text object. The position and size are used as points, snapped but not
// converted.
void CPdfWriter::ShowText(double x, double y, const std::string& text, double angle, double size, int fontNumber,
                          int flags) {
  x = Snap(x);
  y = Snap(y);
  angle = Finite(angle);
  size = Snap(size);
  Write("BT\n");
  // Bits 6 and 7 select the character spacing: 1 tightens, 2 widens, and 0 or 3 writes 0, which
  // clears the spacing of an earlier call.
  const int spacing = (flags >> 6) & 3;
  Print("%g Tc\n", spacing == 1 ? -0.3 : spacing == 2 ? 0.25 : 0.0);
  // The low two flag bits are part of the font key: number 5 with flags 3 looks for 5 + 50331648 =
  // 50331653. A font that is not found falls back to Helvetica.
  const int position = FindFontPosition(fontNumber + ((flags & 3) << 24));
  const std::string font = position < 0 ? std::string("/PXFDEF") : HexName("/PXF", position + 1);
  Print("%s %g Tf\n", font.c_str(), size);
  if (std::fabs(angle) > 0.1) {
    const double c = Snap(std::cos(angle)), s = Snap(std::sin(angle));
    // A quarter turn gives c = 0 and s = 1, hence "0.00 1.00 -1.00 0.00" and then the position.
    // Snap clears the tiny remainder that cos leaves.
    Print("%.2f %.2f %.2f %.2f %.2f %.2f Tm\n", c, s, -s, c, x, y);
  } else {
    Print("%g %g Td\n", x, y);
  }
  if ((flags & 0x30) != 0) {
    // Render mode 1 strokes the glyph outlines. At size 72 the line is 1 point wide when the two
    // bits equal 0x20, otherwise 0.5.
    Print("%d Tr\n", 1);
    const double width = (flags & 0x30) == 0x20 ? size / 72 : size / 144;
    // "%g" writes tiny values with an exponent, which PDF numbers lack.
    Print("%g w\n", width < 0.0001 ? 0.0 : width);
  } else {
    // The render mode outlives the text object, so it is set back to filling for text that follows
    // outlined text.
    Print("%d Tr\n", 0);
  }
  // ASCII letters and digits stay readable and other bytes become octal, so "A(" is written as
  // "A\050" and cannot end the string early.
  std::string literal = "(";
  for (unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      literal += static_cast<char>(c);
    } else {
      literal += '\\';
      literal += static_cast<char>('0' + (c >> 6));
      literal += static_cast<char>('0' + ((c >> 3) & 7));
      literal += static_cast<char>('0' + (c & 7));
    }
  }
  literal += ") Tj\n";
  Write(literal);
  Write("ET\n");
}

void CPdfWriter::DrawImage(int key, double angle, double width, double height, double x, double y) {
  int position = -1;
  for (std::size_t i = 0; i < m_images.size(); ++i) {
    if (m_images[i].key != key) continue;
    position = static_cast<int>(i);
    break;
  }
  // An unknown key draws nothing, and no operator has been written yet.
  if (position < 0) return;
  ToPdfPoint(x, y);
  // A negative side mirrors the picture; only its size is kept from
  // vanishing.
  width = RaiseMagnitudeToOne(Snap(width * m_scale * kPageUnitsToPoints));
  height = RaiseMagnitudeToOne(Snap(height * m_scale * kPageUnitsToPoints));
  angle = Finite(angle);
  Write("q\n");
  // Each cm applies before the ones already in force, so the unit-square image is scaled first,
  // then rotated, then moved to x, y. The q and Q around them keep the matrices from later
  // drawing.
  Print("%g %g %g %g %g %g cm\n", 1.0, 0.0, 0.0, 1.0, x, y);
  if (std::fabs(angle) > 0.01) {
    const double c = Snap(std::cos(angle)), s = Snap(std::sin(angle));
    Print("%g %g %g %g %g %g cm\n", c, s, -s, c, 0.0, 0.0);
  }
  Print("%g %g %g %g %g %g cm\n", width, 0.0, 0.0, height, 0.0, 0.0);
  Print("%s Do\n", HexName("/PXIM", position).c_str());
  Write("Q\n");
}

void CPdfWriter::Ellipse(double x0, double y0, double x1, double y1) {
  ToPdfPoint(x0, y0);
  ToPdfPoint(x1, y1);
  // Swapped after the conversion, because turning the y axis round reverses the order of the two y
  // values.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // Two curves, one for each side, run between the bottom and top middle, with control points k
  // outside the box. For x from 0 to 100, k is 17 and the left curve's halfway point lies at (2 *
  // 50 - 6 * 17) / 8 = -0.25, almost on the edge.
  const double w = x1 - x0, m = x0 + w / 2, k = 0.17 * w;
  Print("%g %g m\n", Snap(m), y0);
  Print("%g %g %g %g %g %g c\n", Snap(x0 - k), y0, Snap(x0 - k), y1, Snap(m), y1);
  Print("%g %g %g %g %g %g c\n", Snap(x1 + k), y1, Snap(x1 + k), y0, Snap(m), y0);
  Write("h\n");
}

// Lays the page rectangle as a path and writes no paint operator, so a Paint call has to follow
// for it to show.
void CPdfWriter::FillPageBackground() {
  const double w = m_pageWidth, h = m_pageHeight;
  MoveTo(0, 0);
  LineTo(0, h);
  LineTo(w, h);
  LineTo(w, 0);
  LineTo(0, 0);
}
