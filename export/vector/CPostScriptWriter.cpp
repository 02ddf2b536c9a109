// The PostScript writer's documents and fonts.
#include "export/vector/CPostScriptWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/vector/CEpsPreview.h"
#include "export/vector/ExportNumbers.h"
#include "export/vector/FontEncoding.h"
#include "platform/base/Clock.h"
#include "platform/base/CrtCompat.h"

using exportnumbers::Finite;

namespace {

// Writes the frame around a PostScript export: header, prolog, font definitions, page setup and
// trailer. BeginDocument opens the file and defines the fonts registered by then, each under a
// generated name that is kept in its record for later text calls. BeginPage and EndPage then
// bracket each page, and EndDocument writes the page total, empties the tables and closes the
// file. EPS mode leaves out the page brackets and the procedure set, so the mode must not change
// between BeginDocument and EndDocument.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string LettersOf(const std::string& text) {
  std::string letters;
  for (unsigned char c : text)
    if (IsAsciiLetter(c)) letters += static_cast<char>(c);
  return letters;
}

// A name the interpreter reads as one token: printable ASCII without
// blanks or delimiters, and no longer than names may be.
bool IsValidPostScriptName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::strchr("()<>[]{}/%", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

CPostScriptWriter::CPostScriptWriter(const char* name, bool eps, const CEpsPreview* preview)
    : CExportPathDevice(name), m_eps(eps), m_preview(preview) {}

void CPostScriptWriter::SetOptions(bool patternDictionaries, bool shadingPatterns, bool type3Fonts) {
  m_patternDictionaries = patternDictionaries;
  m_shadingPatterns = shadingPatterns;
  m_type3Fonts = type3Fonts;
}

// Code page 1252 gives the digits 5 and 2, so "Times New Roman" in bold with font number 3 becomes
// pxsfnt_TimesNewRoman_52_bold_3. The abs calls keep a minus sign out of the name: code page -1
// gives 01.
std::string CPostScriptWriter::PostScriptFontName(int key, const ExportFont& font) {
  static const char* const kStyles[] = {"_plain", "_bold", "_oblique", "_boldoblique"};
  const int codePage = font.codePage;
  const int tens = std::abs(codePage / 10 % 10);
  const int units = std::abs(codePage % 10);
  // The font number keeps faces that differ only in digits or blanks, and
  // code pages that share their last two digits, apart.
  return CrtFormat("pxsfnt_%s_%d%d_%s_%d", LettersOf(font.faceName).c_str(), tens, units,
                   kStyles[(key >> kExportFontStyleShift) & 3], key & kExportFontNumberMask);
}

std::string CPostScriptWriter::SafeBaseFontName(const ExportFont& font) {
  if (IsValidPostScriptName(font.baseFontName)) return font.baseFontName;
  std::string letters = LettersOf(font.faceName);
  return letters.empty() ? std::string("Helvetica") : letters;
}

// Level 1.0 with revision 1001 ends the name in _1_0_1001. WriteProcSet defines the dictionary
// under this name and BeginPage opens it by the same name, so the parts must not change in
// between.
std::string CPostScriptWriter::ProcSetName() const {
  const int level = static_cast<int>(m_languageLevel);
  const int minor = static_cast<int>(m_languageLevel * 10 + 0.5) % 10;
  return CrtFormat("PX_%s_%d_%d_%d", m_name.c_str(), level, minor, m_revision);
}

int CPostScriptWriter::BeginDocument() {
  const int opened = OpenFile();
  if (opened < 0) {
    ClearFonts();
    ClearColors();
    return opened;
  }
  WriteHeader();
  return 0;
}

void CPostScriptWriter::WriteHeader() {
  Write(m_eps ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n");
  if (!m_eps) Write("%%Pages: (atend)\n");
  // Rounded outward so that the whole box stays inside the integers: 10.2 to 99.1 becomes 10 to
  // 100.
  Print("%%%%BoundingBox: %d %d %d %d\n", exportnumbers::FloorToInt(GetBoxLeft()),
        exportnumbers::FloorToInt(GetBoxBottom()), exportnumbers::CeilToInt(GetBoxRight()),
        exportnumbers::CeilToInt(GetBoxTop()));
  Print("%%%%Creator: %s %ld (%s)\n", "Plexar", 1L, m_name.c_str());
  const SYSTEMTIME now = AfxGetClock().LocalTime();
  Print("%%%%CreationDate: %d/%02d/%02d %02d:%02d:%02d\n", now.wYear, now.wMonth, now.wDay, now.wHour,
        now.wMinute, now.wSecond);
  if (m_outputOptions.sevenBitText) Write("%%DocumentData: Clean7Bit\n");
  Write("%%EndComments\n");
  // A preview belongs to a single EPS picture; a document of pages has none.
  if (m_preview != nullptr && m_eps) m_preview->Write(*this);
  Write("%%BeginProlog\n");
  Write("% Prolog of the Plexar PostScript export: the path shorthands\n");
  Write("% of the glyph procedures and the fonts of this document.\n");
  if (!m_eps) WriteProcSet();
  Write("%%EndProlog\n");
  Write("/l { lineto } def\n/m { moveto } def\n/c { curveto } def\n");
  for (auto& [key, font] : m_fonts) {
    // The loop changes the record in the table itself: SelectFont reads the name from there, and
    // both font writers end by defining the font under it.
    font.postScriptName = PostScriptFontName(key, font);
    if (m_type3Fonts) {
      WriteType3Font(font);
    } else {
      WriteReencodedFont(font);
    }
  }
}

void CPostScriptWriter::WriteProcSet() {
  const std::string name = ProcSetName();
  Print("%%%%BeginResource: procset %s\n", name.c_str());
  Print("/%s 80 dict dup begin\n", name.c_str());
  Write(
      "/setpagesize { pop /setpagedevice where\n"
      "  { pop 2 array astore << /PageSize 3 -1 roll >> setpagedevice }\n"
      "  { pop pop } ifelse } bind def\n"
      "/w { setlinewidth } bind def\n"
      "/J { setlinecap } bind def\n"
      "/j { setlinejoin } bind def\n"
      "/M { setmiterlimit } bind def\n"
      "/d { setdash } bind def\n"
      "/i { setflat } bind def\n");
  // pagesave is created outside the page dictionaries because the store in BeginPage replaces a
  // value where its name already lives. Defined in the page's own dictionary, it would be gone
  // when EndPage has closed that dictionary and asks for it.
  Write("end readonly def\n%%EndResource\n/pagesave null def\n");
}

void CPostScriptWriter::WriteReencodedFont(const ExportFont& font) {
  Print("/%s findfont\n", SafeBaseFontName(font).c_str());
  // Copies each entry of the base font except FID, which definefont makes anew. The copied
  // Encoding is replaced by the definition that follows.
  Write("dup length dict begin\n{ 1 index /FID ne\n { def }\n { pop pop }\n   ifelse\n} forall\n");
  Write("  /Encoding [ \n");
  for (int code = 0; code < 256; ++code) {
    const char* glyph = GlyphName(code, font.codePage);
    Print(" /%s\n", glyph != nullptr ? glyph : ".notdef");
  }
  Write(" ] def\ncurrentdict\nend\n");
  Print("/%s exch definefont pop\n", font.postScriptName.c_str());
}

void CPostScriptWriter::WriteType3Font(const ExportFont& font) {
  // A code is encoded only when the font has a glyph for it: BuildGlyph
  // looks every encoded name up in the widths, and a name missing there
  // would stop the interpreter.
  const char* encoded[256] = {};
  for (const ExportGlyph& glyph : font.glyphs)
    if (glyph.code >= 0 && glyph.code < 256) encoded[glyph.code] = GlyphName(glyph.code, font.codePage);

  // Eight places hold the seven entries defined below and the FID that definefont adds. The matrix
  // maps 1000 glyph units to the text size, so an advance of 500 at 12 points moves 6 points.
  Write("8 dict begin\n /FontType 3 def\n /FontMatrix [0.001 0 0 0.001 0 0] def\n");
  Print(" /FontBBox [%d %d %d %d] def\n", font.bboxLeft, font.bboxBottom, font.bboxRight, font.bboxTop);
  Write(" /Encoding 256 array def\n");
  for (int code = 0; code < 256; ++code)
    Print("       Encoding %d /%s put\n", code, encoded[code] != nullptr ? encoded[code] : ".notdef");

  int named = 0;
  for (const ExportGlyph& glyph : font.glyphs)
    if (glyph.code >= 0 && glyph.code < 256 && encoded[glyph.code] != nullptr) ++named;
  Print(" /CharProcs %d dict def\n", named);
  Write("    CharProcs begin\n    /.notdef { } bind def\n");
  for (const ExportGlyph& glyph : font.glyphs) {
    // The same test guards the count, the procedures and the widths, so each encoded name has both
    // a drawing and an advance.
    if (glyph.code < 0 || glyph.code >= 256 || encoded[glyph.code] == nullptr) continue;
    Print(" /%s\n {\n", encoded[glyph.code]);
    WriteGlyphProcedure(glyph);
    Write(" } bind def\n");
  }
  Write("end\n/BuildGlyph\n{\n /my_widths 256 dict def\n  my_widths begin\n");
  Print("       /%s %g def\n", ".notdef", Finite(font.bboxWidth / 2));
  for (const ExportGlyph& glyph : font.glyphs) {
    if (glyph.code < 0 || glyph.code >= 256 || encoded[glyph.code] == nullptr) continue;
    Print("       /%s %g def\n", encoded[glyph.code], static_cast<double>(glyph.advance));
  }
  // Starting from the font and a glyph name, this looks up the advance, adds 0 as the vertical
  // advance and the font's box for setcachedevice, then runs the procedure found in CharProcs, or
  // .notdef for an unknown name.
  Write("  end\n  dup\n  my_widths\n  exch\n  get\n  0\n");
  Print(" %d %d %d %d\n", font.bboxLeft, font.bboxBottom, font.bboxRight, font.bboxTop);
  Write(
      " setcachedevice\n exch\n /CharProcs\n get\n exch\n 2 copy known not\n { pop /.notdef}\n if\n"
      " get exec\n} bind def\n");
  // Interpreters that call BuildChar pass a character code; it becomes a name through Encoding and
  // goes on to BuildGlyph.
  Write("/BuildChar\n{\n    1 index /Encoding get exch get\n    1 index /BuildGlyph get exec\n} bind def\n");
  Write("currentdict\nend\n");
  Print("/%s exch definefont pop\n", font.postScriptName.c_str());
}

void CPostScriptWriter::WriteGlyphProcedure(const ExportGlyph& glyph) {
  const std::vector<ExportGlyphPoint>& points = glyph.points;
  if (points.empty()) return;
  const int count = static_cast<int>(points.size());
  // Each contour ends where the next begins, so the list needs a closing entry: starts 0, 4 and 9
  // describe two contours.
  for (std::size_t c = 0; c + 1 < glyph.contourStarts.size(); ++c) {
    const int first = glyph.contourStarts[c];
    const int end = std::min(glyph.contourStarts[c + 1], count);
    if (first < 0 || first >= end) continue;
    Print("%.2f %.2f m\n", Finite(points[first].x), Finite(points[first].y));
    for (int i = first + 1; i < end; ++i) {
      const ExportGlyphPoint& q = points[i];
      if (q.kind == ExportGlyphPoint::kQuadraticControl) {
        // The cubic controls lie two thirds of the way to the quadratic one: from (0,0) over
        // (300,600) to (600,0) they are (200,400) and (400,400). Both neighbours are taken as
        // points on the curve, and a control at the end of a contour leads back to its first
        // point.
        const ExportGlyphPoint& p = points[i - 1];
        const ExportGlyphPoint& e = i + 1 < end ? points[i + 1] : points[first];
        Print("%.2f %.2f %.2f %.2f %.2f %.2f c\n", Finite((p.x + 2 * q.x) / 3), Finite((p.y + 2 * q.y) / 3),
              Finite((e.x + 2 * q.x) / 3), Finite((e.y + 2 * q.y) / 3), Finite(e.x), Finite(e.y));
      } else {
        Print("%.2f %.2f l\n", Finite(q.x), Finite(q.y));
      }
    }
    Write("closepath\n");
  }
  Write("eofill\n");
}

void CPostScriptWriter::BeginPage() {
  if (m_eps) return;
  const long number = m_pageCounter + 1;
  Print("%%%%Page: %ld %ld\n%%%%BeginPageSetup\n", number, number);
  Print("%s begin\n", ProcSetName().c_str());
  Print("%d %d %s setpagesize\n", exportnumbers::TruncateToInt(m_pageWidthPoints) + 1,
        exportnumbers::TruncateToInt(m_pageHeightPoints) + 1, "/plexarualpage");
  // Two dictionaries are open from here on, the procedure set and this one. EndPage must close
  // both before restore, which fails while a dictionary made after the save is still open. The
  // mark lets cleartomark drop operands the page left behind.
  Write("/pagesave save store 100 dict begin\n%%EndPageSetup\ngsave mark\n");
}

void CPostScriptWriter::EndPage() {
  if (!m_eps) Print("cleartomark end end pagesave restore %s\n%%%%PageTrailer\n", "showpage");
  ++m_pageCounter;
}

int CPostScriptWriter::EndDocument() {
  if (m_eps) {
    Write("%%EOF\n");
  } else {
    // Supplies the total that the header marked (atend), so it must follow the last EndPage.
    Print("%%%%Trailer\n%%%%Pages: %ld\n", static_cast<long>(m_pageCounter));
  }
  ClearFonts();
  ClearColors();
  return CloseFile();
}
