// Realized fonts against the pinned Liberation and DejaVu faces at 96 dpi.
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"

namespace {

// Checks realized fonts by asking for a LOGFONT and comparing the answers with numbers worked out
// from the pinned faces' design units. Most tests build a request with MakeLogFont, construct a
// CRealizedFont from it, in some cases with a FontDevice, and query widths, metrics, outlines or
// raw tables. Outline queries a glyph's buffer and passes it to ParseOutline, while enumeration
// results reach the tests through CALLBACK_Collect and an Enumerated passed as LPARAM. The process
// ANSI code page is shared state: tests that change it must set it before constructing a font and
// put it back afterwards.
LOGFONT MakeLogFont(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = ANSI_CHARSET) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  // At most LF_FACESIZE - 1 bytes are copied into a zeroed structure, so the last byte stays zero
  // and a longer name is cut but still terminated.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Liberation Sans keeps Arial's advance widths (units of a 2048 em): H 1479,
// e 1139, l 455, o 1139. At a 16-pixel em each rounds on its own: 12, 9, 4, 9.
TEST(FontEngine, ArialAdvancesRoundPerGlyph) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  // The width is the sum of the rounded advances, 12 + 9 + 4 + 4 + 9 = 38. The height is the cell
  // height, ascent 15 plus descent 4.
  EXPECT_EQ(font.GetTextExtent("Hello"), CSize(38, 19));
  // The extra spacing is added after all five characters, the last one included: 38 + 5 * 2 = 48.
  EXPECT_EQ(font.GetTextExtent("Hello", 2).cx, 48);
  EXPECT_EQ(font.GetTextExtent("").cx, 0);

  // The range is inclusive at both ends, so 'l' to 'o' fills four entries and the buffer must have
  // room for them.
  int widths[4] = {};
  ASSERT_TRUE(font.GetCharWidth('l', 'o', widths));
  EXPECT_EQ(widths[0], 4);  // l
  EXPECT_EQ(widths[3], 9);  // o
  int h = 0;
  ASSERT_TRUE(font.GetCharWidth('H', 'H', &h));
  EXPECT_EQ(h, 12);
  // A range whose first character lies after its last is refused rather than swapped.
  EXPECT_FALSE(font.GetCharWidth('b', 'a', widths));
}

TEST(FontEngine, ArialTextMetricsAtSixteenPixels) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  TEXTMETRIC tm{};
  font.GetTextMetrics(&tm);
  // Windows ascent 1854 and descent 434 of 2048, each rounded up: 14.48 -> 15, 3.39 -> 4.
  EXPECT_EQ(tm.tmAscent, 15);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmHeight, 19);
  // Internal leading is the part of the cell beyond the em: 19 - 16 = 3.
  EXPECT_EQ(tm.tmInternalLeading, 3);
  EXPECT_EQ(tm.tmExternalLeading, 1);  // line gap 67 of 2048 at 16 px
  EXPECT_EQ(tm.tmAveCharWidth, 7);     // Arial's classic average, 904 of 2048
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // set means variable pitch
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  EXPECT_EQ(tm.tmDigitizedAspectY, 96);

  // The fixed-pitch bit has the opposite sense to its name, so the monospaced face must have it
  // clear, and its average and maximum widths must agree.
  const CRealizedFont mono(MakeLogFont("Courier New", -16));
  mono.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);

  const CRealizedFont bold(MakeLogFont("Arial", -16, FW_BOLD));
  bold.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(FontEngine, PositiveHeightIsCellNegativeIsEm) {
  // The same number is asked for with both signs. A positive height must equal the whole cell; a
  // negative one must equal the cell less its internal leading.
  for (LONG h : {8, 11, 13, 16, 19, 24, 37, 72}) {
    TEXTMETRIC cell{}, em{};
    CRealizedFont(MakeLogFont("Arial", h)).GetTextMetrics(&cell);
    CRealizedFont(MakeLogFont("Arial", -h)).GetTextMetrics(&em);
    EXPECT_EQ(cell.tmHeight, h) << h;
    EXPECT_EQ(em.tmHeight - em.tmInternalLeading, h) << h;
    // Ascent and descent together span 2288 of 2048 units, so an em of h needs a cell taller than
    // h. For 8 they are 7.24 and 1.70 pixels, rounded up to 8 + 2 = 10.
    EXPECT_GT(em.tmHeight, cell.tmHeight) << h;
  }
  // Zero is twelve points at the device resolution.
  TEXTMETRIC zero{}, twelvePoint{};
  // At 96 dpi, twelve points are 12 * 96 / 72 = 16 pixels, hence the comparison with a height of
  // -16.
  CRealizedFont(MakeLogFont("Arial", 0)).GetTextMetrics(&zero);
  CRealizedFont(MakeLogFont("Arial", -16)).GetTextMetrics(&twelvePoint);
  EXPECT_EQ(zero.tmHeight, twelvePoint.tmHeight);
  FontDevice printer;
  // At 600 dpi the same twelve points make an em of 12 * 600 / 72 = 100 pixels, so the default
  // height follows the device and not the screen.
  printer.dpiX = printer.dpiY = 600;
  CRealizedFont(MakeLogFont("Arial", 0), printer).GetTextMetrics(&zero);
  EXPECT_EQ(zero.tmHeight - zero.tmInternalLeading, 100);
}

TEST(FontEngine, LogicalScaleMapsBothWays) {
  // Two device pixels per logical unit: an 8-unit font is the 16-pixel one.
  FontDevice device;
  device.scaleX = device.scaleY = 2.0;
  const CRealizedFont font(MakeLogFont("Arial", -8), device);
  // Measuring happens at the 16-pixel size and the total is then divided by the scale. Rounding
  // each advance in logical units instead could give another sum.
  EXPECT_EQ(font.GetTextExtent("Hello").cx, 19);  // 38 device pixels
  TEXTMETRIC tm{};
  font.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmHeight, 10);  // 19 pixels, rounded half away from zero

  // Device advances are not divided by the scale: they still add up to 38, while the logical
  // extent above is 19.
  const std::vector<int> advances = font.GetDeviceAdvances("Hello");
  EXPECT_EQ(advances, (std::vector<int>{12, 9, 4, 4, 9}));
}

TEST(FontEngine, WidthStretchesHorizontally) {
  TEXTMETRIC natural{};
  CRealizedFont(MakeLogFont("Arial", -16)).GetTextMetrics(&natural);
  LOGFONT wide = MakeLogFont("Arial", -16);
  // The width asks for an average character width, so twice the natural 7 requests 14 and
  // stretches the glyphs horizontally by about two. The height must not change.
  wide.lfWidth = natural.tmAveCharWidth * 2;
  const CRealizedFont font(wide);
  TEXTMETRIC tm{};
  font.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmHeight, natural.tmHeight);
  // Rounding to whole pixels can move the average by one, so an exact match is not required.
  EXPECT_NEAR(tm.tmAveCharWidth, wide.lfWidth, 1);
  const int plain = CRealizedFont(MakeLogFont("Arial", -16)).GetTextExtent("Hello world").cx;
  // Advances are rounded again at the stretched size, so the line need not be exactly twice as
  // wide. A tenth of the plain width is allowed.
  EXPECT_NEAR(font.GetTextExtent("Hello world").cx, 2 * plain, plain / 10);
}

TEST(FontEngine, SubstitutionTable) {
  // The family is the installed face that is really loaded, while the text face is the name
  // reported to callers. A substituted Windows name is reported in its usual spelling, as "times
  // new roman" shows; an unknown name reports the fallback's own name; an empty name is chosen by
  // pitch and family and reports a Windows name.
  struct Case {
    const char* requested;
    BYTE pitchAndFamily;
    const char* family;
    const char* textFace;
  } cases[] = {
      {"Arial", 0, "Liberation Sans", "Arial"},
      {"times new roman", 0, "Liberation Serif", "Times New Roman"},
      {"Courier New", 0, "Liberation Mono", "Courier New"},
      {"MS Sans Serif", 0, "Liberation Sans", "MS Sans Serif"},
      {"Tahoma", 0, "Liberation Sans", "Tahoma"},
      {"MS Shell Dlg", 0, "Liberation Sans", "MS Shell Dlg"},
      {"Verdana", 0, "DejaVu Sans", "Verdana"},
      {"Symbol", 0, "DejaVu Sans", "Symbol"},
      {"DejaVu Serif", 0, "DejaVu Serif", "DejaVu Serif"},
      {"No Such Face", 0, "DejaVu Sans", "DejaVu Sans"},
      {"No Such Face", FF_ROMAN, "DejaVu Serif", "DejaVu Serif"},
      {"No Such Face", FIXED_PITCH, "DejaVu Sans Mono", "DejaVu Sans Mono"},
      {"", 0, "Liberation Sans", "Arial"},
      {"", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif", "Times New Roman"},
      {"", FF_MODERN, "Liberation Mono", "Courier New"},
  };
  for (const Case& c : cases) {
    // The height plays no part in the choice of face; it is only there to make a complete request.
    LOGFONT lf = MakeLogFont(c.requested, -12);
    lf.lfPitchAndFamily = c.pitchAndFamily;
    const CRealizedFont font(lf);
    EXPECT_EQ(font.GetRealFamily(), c.family) << c.requested;
    EXPECT_EQ(font.GetTextFace(), c.textFace) << c.requested;
  }
  EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(ResolveFontFamily("Times New Roman"), "Liberation Serif");
}

TEST(FontEngine, FaceNameWithoutTerminatorIsBounded) {
  LOGFONT lf = MakeLogFont("", -12);
  // Fills the whole array and so overwrites the terminator. The name must be read by the array's
  // size, since a plain string read would run on past the structure. The resulting name matches no
  // face and takes the default fallback.
  std::memset(lf.lfFaceName, 'A', LF_FACESIZE);
  const CRealizedFont font(lf);
  EXPECT_EQ(font.GetRealFamily(), "DejaVu Sans");
}

TEST(FontEngine, SymbolCharsetMapsBytesToTheFace) {
  // The request carries ANSI_CHARSET, MakeLogFont's default, yet the metrics must report the
  // symbol charset: here the face name decides, not the requested charset.
  const CRealizedFont symbol(MakeLogFont("Symbol", -16));
  TEXTMETRIC tm{};
  symbol.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
  // The stand-in face has no private-use symbol range, so bytes show as themselves.
  EXPECT_EQ(symbol.ToUnicode("ab\xB7"), u"ab\u00B7");
  // Symbol is realized from DejaVu Sans, so the same bytes must measure as they do when that face
  // is asked for by name.
  EXPECT_EQ(symbol.GetTextExtent("ab").cx, CRealizedFont(MakeLogFont("DejaVu Sans", -16)).GetTextExtent("ab").cx);
}

TEST(FontEngine, CodePageOfTheCharsetConvertsText) {
  const CRealizedFont western(MakeLogFont("Arial", -16));
  // Bytes 0x80 and 0xE9 are the euro sign and e-acute in code page 1252. The first tells it from
  // Latin-1, where 0x80 is a control character.
  EXPECT_EQ(western.ToUnicode("\x80\xE9"), u"\u20AC\u00E9");
  const CRealizedFont cyrillic(MakeLogFont("Arial", -16, FW_NORMAL, RUSSIAN_CHARSET));
  EXPECT_EQ(cyrillic.ToUnicode("\xC0"), u"\u0410");
  TEXTMETRIC tm{};
  cyrillic.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmCharSet, RUSSIAN_CHARSET);
}

// Realizations are shared between calls; one made under another ANSI code
// page must not answer for a font that follows the process page.
TEST(FontEngine, DefaultCharsetFollowsTheProcessCodePageAfterRealizing) {
  // The code page belongs to the whole process, so it is saved here and restored before the
  // expectations run. The three strings are collected first for that reason.
  const UINT previous = GetACP();
  const LOGFONT lf = MakeLogFont("Arial", -16, FW_NORMAL, DEFAULT_CHARSET);
  SetProcessAnsiCodePage(1252);
  const std::u16string western = CRealizedFont(lf).ToUnicode("\xC0");
  SetProcessAnsiCodePage(1251);
  const std::u16string cyrillic = CRealizedFont(lf).ToUnicode("\xC0");
  SetProcessAnsiCodePage(1252);
  // Going back to 1252 is the third step because a realization kept from either earlier call could
  // answer here. It must be the one made for 1252.
  const std::u16string westernAgain = CRealizedFont(lf).ToUnicode("\xC0");
  SetProcessAnsiCodePage(previous);
  EXPECT_EQ(western, u"\u00C0");
  EXPECT_EQ(cyrillic, u"\u0410");
  EXPECT_EQ(westernAgain, u"\u00C0");
}

TEST(FontEngine, ExtentExPointFitsWholeCharacters) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  int fit = -1;
  int dx[5] = {};
  SIZE size{};
  ASSERT_TRUE(font.GetTextExtentExPoint("Hello", 25, &fit, dx, &size));
  EXPECT_EQ(fit, 3);  // 12, 21, 25 fit; 29 does not
  // The running widths are filled for the whole string, including the two characters that do not
  // fit, and the size below is also that of the whole string. Only the fit count depends on the
  // limit.
  EXPECT_EQ((std::vector<int>(dx, dx + 5)), (std::vector<int>{12, 21, 25, 29, 38}));
  EXPECT_EQ(size.cx, 38);
  // A limit below the first advance of 12 is still a success with nothing fitting. The width array
  // and the size may both be null.
  ASSERT_TRUE(font.GetTextExtentExPoint("Hello", 11, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 0);
  ASSERT_TRUE(font.GetTextExtentExPoint("Hello", 1000, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 5);
}

TEST(FontEngine, DoubleByteCharacterMeasuresAsOne) {
  const CRealizedFont font(MakeLogFont("Arial", -16, FW_NORMAL, SHIFTJIS_CHARSET));
  // The literal is split before B because a hex escape takes as many hex digits as follow, and B
  // is one. The text is four bytes but three characters.
  const std::string text = "A\x82\xA0" "B";  // HIRAGANA A between two letters
  EXPECT_EQ(font.ToUnicode(text), u"A\u3042B");
  int fit = 0;
  // Widths are recorded per byte, not per character, so the array needs four entries for three
  // characters.
  int dx[4] = {};
  ASSERT_TRUE(font.GetTextExtentExPoint(text, 1000, &fit, dx, nullptr));
  // The fit count is in bytes too: all four fit, although only three characters are measured.
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(dx[1], dx[2]);  // both bytes of the character end at the same place
  EXPECT_GT(dx[1], dx[0]);
  // A limit inside the wide character leaves both of its bytes out.
  ASSERT_TRUE(font.GetTextExtentExPoint(text, dx[1] - 1, &fit, nullptr, nullptr));
  // The answer is 1 and not 2, because a count ending between lead and trail byte would cut the
  // character in half.
  EXPECT_EQ(fit, 1);
  const std::vector<int> advances = font.GetDeviceAdvances(text);
  // The lead byte carries the whole advance and the trail byte none, so the per-byte advances
  // still add up to the width of the text.
  EXPECT_EQ(advances[2], 0);
  EXPECT_EQ(advances[1], dx[1] - dx[0]);
}

TEST(FontEngine, AbcWidthsAddUpToTheAdvance) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  ABC abc[3] = {};
  ASSERT_TRUE(font.GetCharABCWidths('H', 'J', abc));
  int widths[3] = {};
  ASSERT_TRUE(font.GetCharWidth('H', 'J', widths));
  for (int i = 0; i < 3; ++i) {
    // The middle width is unsigned while the bearings are signed and may be negative, so it is
    // cast before adding to keep the sum signed.
    EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, widths[i]) << i;
    EXPECT_GT(abc[i].abcB, 0u);
  }
  EXPECT_EQ(abc[0].abcA, 1);  // H's left bearing 161/2048 em is 1.26 pixels
  ABC space{};
  ASSERT_TRUE(font.GetCharABCWidths(' ', ' ', &space));
  // A space has no ink, so its black width is zero and its advance of 569 * 16 / 2048 = 4.45,
  // rounded to 4, shows up in the trailing part.
  EXPECT_EQ(space.abcB, 0u);
  EXPECT_EQ(space.abcC, 4);  // 569/2048 em
}

TEST(FontEngine, EscapementTurnsTheTextBox) {
  LOGFONT lf = MakeLogFont("Arial", -16);
  // Escapement is counted in tenths of a degree, so 900 is a quarter turn.
  lf.lfEscapement = 900;
  const CRealizedFont up(lf);
  EXPECT_EQ(up.GetTextExtent("Hello"), CSize(38, 19));  // measured along the baseline
  POINT corners[4];
  // The corners follow the text box from the origin along the baseline direction and then around:
  // (0,0), (38,0), (38,19), (0,19) before turning. With y growing downwards, a counter-clockwise
  // quarter turn takes (x, y) to (y, -x), so (38,19) becomes (19,-38).
  up.GetTextBox("Hello", corners);
  // Turned counter-clockwise a quarter: the text runs up the screen.
  const POINT expected[4] = {{0, 0}, {0, -38}, {19, -38}, {19, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, expected[i].x) << i;
    EXPECT_EQ(corners[i].y, expected[i].y) << i;
  }
  lf.lfEscapement = 0;
  CRealizedFont(lf).GetTextBox("Hello", corners);
  // Corner 2 lies opposite the origin, so without a turn it holds the full width and height.
  EXPECT_EQ(corners[2].x, 38);
  EXPECT_EQ(corners[2].y, 19);
}

TEST(FontEngine, OutlineTextMetrics) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  // A null buffer asks only for the size needed.
  EXPECT_EQ(font.GetOutlineTextMetrics(0, nullptr), sizeof(OUTLINETEXTMETRIC));
  OUTLINETEXTMETRIC otm{};
  // A buffer one byte too small is answered with 0 and not with a partly filled structure.
  EXPECT_EQ(font.GetOutlineTextMetrics(sizeof(otm) - 1, &otm), 0u);
  ASSERT_EQ(font.GetOutlineTextMetrics(sizeof(otm), &otm), sizeof(otm));
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_EQ(otm.otmTextMetrics.tmHeight, 19);
  EXPECT_EQ(otm.otmsCapEmHeight, 11u);  // 1409/2048 em
  // These distances are measured upwards from the baseline, so the underscore and the descent are
  // negative and the strikeout and the ascent positive.
  EXPECT_LT(otm.otmsUnderscorePosition, 0);
  EXPECT_GT(otm.otmsStrikeoutPosition, 0);
  EXPECT_GT(otm.otmAscent, 0);
  EXPECT_LT(otm.otmDescent, 0);
  EXPECT_EQ(otm.otmItalicAngle, 0);
  // The names are those of the requested Windows face, although the outlines come from Liberation
  // Sans.
  EXPECT_EQ(otm.otmpFamilyName, "Arial");
  EXPECT_EQ(otm.otmpFaceName, "Arial");
  EXPECT_EQ(otm.otmpStyleName, "Regular");

  LOGFONT italic = MakeLogFont("Arial", -16);
  italic.lfItalic = 1;
  ASSERT_EQ(CRealizedFont(italic).GetOutlineTextMetrics(sizeof(otm), &otm), sizeof(otm));
  // A forward slant is a negative angle, since the angle is counted counter-clockwise from the
  // vertical.
  EXPECT_LT(otm.otmItalicAngle, 0);
  EXPECT_EQ(otm.otmpFaceName, "Arial Italic");
}

// Reads a GetGlyphOutline buffer back: contours of their records, checking
// each header and record against the buffer's bounds.
struct ParsedCurve {
  WORD type;
  std::vector<POINTFX> points;
};
// The start point comes from the polygon header and is not repeated among the curves, so a curve
// begins where the one before it ended, or at the start point.
struct ParsedContour {
  POINTFX start;
  std::vector<ParsedCurve> curves;
};

// Walks the buffer on two levels: polygons, stepped by their own byte count, and the curve records
// inside them. The expectations only record a failure, so separate checks with a break are needed
// to stop the walk on bad sizes. The contours read up to then are returned.
std::vector<ParsedContour> ParseOutline(const std::vector<unsigned char>& buffer) {
  std::vector<ParsedContour> contours;
  size_t at = 0;
  while (at < buffer.size()) {
    TTPOLYGONHEADER header;
    EXPECT_LE(at + sizeof(header), buffer.size());
    if (at + sizeof(header) > buffer.size()) break;
    // Records are copied out because the buffer is plain bytes and is not read through a structure
    // pointer.
    std::memcpy(&header, buffer.data() + at, sizeof(header));
    EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
    EXPECT_LE(at + header.cb, buffer.size());
    EXPECT_GT(header.cb, sizeof(header));
    // The count includes the header itself. A count of zero would leave the position where it is
    // and loop for ever, and one reaching past the buffer would have records read from outside it.
    if (header.cb <= sizeof(header) || at + header.cb > buffer.size()) break;
    ParsedContour contour{header.pfxStart, {}};
    size_t curve = at + sizeof(header);
    while (curve < at + header.cb) {
      WORD head[2];
      std::memcpy(head, buffer.data() + curve, sizeof(head));
      // The two words are the curve type and its number of points. They take the 4 bytes skipped
      // before the points below.
      ParsedCurve parsed{head[0], std::vector<POINTFX>(head[1])};
      const size_t bytes = sizeof(POINTFX) * head[1];
      EXPECT_LE(curve + 4 + bytes, at + header.cb);
      // Leaves only the inner loop: the contour keeps the curves read so far, and the outer loop
      // goes on with the next polygon.
      if (curve + 4 + bytes > at + header.cb) break;
      std::memcpy(parsed.points.data(), buffer.data() + curve + 4, bytes);
      contour.curves.push_back(parsed);
      curve += 4 + bytes;
    }
    contours.push_back(contour);
    at += header.cb;
  }
  return contours;
}

// Asks for the size, then fetches the data into a buffer of exactly that size and parses it. On
// the way it checks that a buffer one byte short is refused. A glyph with no outline reports 0 and
// gives an empty list.
std::vector<ParsedContour> Outline(const CRealizedFont& font, UINT ch, UINT format, GLYPHMETRICS* gm,
                                   const MAT2* matrix = nullptr) {
  const DWORD size = font.GetGlyphOutline(ch, format, gm, 0, nullptr, matrix);
  EXPECT_NE(size, static_cast<DWORD>(GDI_ERROR));
  std::vector<unsigned char> buffer(size);
  // With a size of 0, size - 1 would wrap to the largest DWORD, so neither fetch is made.
  if (size > 0) {
    EXPECT_EQ(static_cast<DWORD>(GDI_ERROR), font.GetGlyphOutline(ch, format, gm, size - 1, buffer.data(), matrix));
    EXPECT_EQ(size, font.GetGlyphOutline(ch, format, gm, size, buffer.data(), matrix));
  }
  return ParseOutline(buffer);
}

TEST(FontEngine, GlyphOutlineNativeRecords) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  GLYPHMETRICS gm{};
  // For metrics alone, 0 is the successful answer: there is no data to return, and failure would
  // be GDI_ERROR.
  ASSERT_EQ(font.GetGlyphOutline('H', GGO_METRICS, &gm, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(gm.gmCellIncX, 12);
  EXPECT_EQ(gm.gmCellIncY, 0);
  EXPECT_EQ(gm.gmptGlyphOrigin.x, 1);
  EXPECT_EQ(gm.gmptGlyphOrigin.y, 12);  // cap height 1409/2048 em = 11.01 pixels, rounded up

  // The contour count includes the holes: O is an outer and an inner ring, and B is an outline
  // with two holes.
  struct Case {
    char ch;
    size_t contours;
    bool curved;
  } cases[] = {{'H', 1, false}, {'l', 1, false}, {'O', 2, true}, {'B', 3, true}};
  for (const Case& c : cases) {
    // The cast to BYTE keeps a char with its high bit set from turning into a huge UINT by sign
    // extension.
    const std::vector<ParsedContour> native = Outline(font, static_cast<BYTE>(c.ch), GGO_NATIVE, &gm);
    const std::vector<ParsedContour> bezier = Outline(font, static_cast<BYTE>(c.ch), GGO_BEZIER, &gm);
    ASSERT_EQ(native.size(), c.contours) << c.ch;
    ASSERT_EQ(bezier.size(), c.contours) << c.ch;
    // The glyph origin is the top left corner of the black box with y growing upwards, so the
    // bottom is the top minus the height.
    const double left = gm.gmptGlyphOrigin.x, top = gm.gmptGlyphOrigin.y;
    const double right = left + gm.gmBlackBoxX, bottom = top - gm.gmBlackBoxY;
    bool sawCurve = false;
    for (size_t i = 0; i < native.size(); ++i) {
      // Both forms start each contour at the same point and pass through
      // the same on-curve points in the same order.
      EXPECT_EQ(std::memcmp(&native[i].start, &bezier[i].start, sizeof(POINTFX)), 0) << c.ch;
      // End points are kept as whole numbers in 16.16 form so that they can be compared exactly:
      // 1.5 becomes 1 * 65536 + 32768 = 98304.
      std::vector<std::pair<int, int>> nativeEnds, bezierEnds;
      for (const ParsedCurve& curve : native[i].curves) {
        EXPECT_TRUE(curve.type == TT_PRIM_LINE || curve.type == TT_PRIM_QSPLINE) << c.ch;
        sawCurve = sawCurve || curve.type == TT_PRIM_QSPLINE;
        if (curve.type == TT_PRIM_QSPLINE) {
          // A native spline record is expected to hold one control point and one end point, so
          // only its second point lies on the curve.
          EXPECT_EQ(curve.points.size(), 2u);
        }
        for (size_t p = 0; p < curve.points.size(); ++p) {
          const double x = FixedToDouble(curve.points[p].x), y = FixedToDouble(curve.points[p].y);
          // Only points on the outline are held to the black box. A spline's control point may lie
          // outside it without any ink doing so.
          if (curve.type == TT_PRIM_LINE || p + 1 == curve.points.size()) {
            EXPECT_GE(x, left - 1e-3);
            EXPECT_LE(x, right + 1e-3);
            EXPECT_GE(y, bottom - 1e-3);
            EXPECT_LE(y, top + 1e-3);
            nativeEnds.emplace_back(curve.points[p].x.value * 65536 + curve.points[p].x.fract,
                                    curve.points[p].y.value * 65536 + curve.points[p].y.fract);
          }
        }
      }
      for (const ParsedCurve& curve : bezier[i].curves) {
        EXPECT_TRUE(curve.type == TT_PRIM_LINE || curve.type == TT_PRIM_CSPLINE) << c.ch;
        if (curve.type == TT_PRIM_CSPLINE) {
          // A cubic takes two control points and an end point, and one record may hold several.
          // The points on the curve are therefore those at index 2, 5, 8 and so on.
          EXPECT_EQ(curve.points.size() % 3, 0u);
        }
        for (size_t p = 0; p < curve.points.size(); ++p) {
          if (curve.type == TT_PRIM_LINE || p % 3 == 2) {
            bezierEnds.emplace_back(curve.points[p].x.value * 65536 + curve.points[p].x.fract,
                                    curve.points[p].y.value * 65536 + curve.points[p].y.fract);
          }
        }
      }
      EXPECT_EQ(nativeEnds, bezierEnds) << c.ch;
    }
    EXPECT_EQ(sawCurve, c.curved) << c.ch;
  }
}

TEST(FontEngine, GlyphOutlineMatrixAndEmptyGlyph) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  GLYPHMETRICS plain{}, doubled{};
  ASSERT_EQ(font.GetGlyphOutline('H', GGO_METRICS, &plain, 0, nullptr, nullptr), 0u);
  // Starts from an all-zero matrix, so with only the diagonal set it scales both axes by two
  // without rotating or shearing.
  MAT2 twice{};
  twice.eM11 = DoubleToFixed(2.0);
  twice.eM22 = DoubleToFixed(2.0);
  ASSERT_EQ(font.GetGlyphOutline('H', GGO_METRICS, &doubled, 0, nullptr, &twice), 0u);
  // The matrix acts on the rounded advance: 2 * 12 = 24. An advance computed afresh at 32 pixels
  // would be 1479 * 32 / 2048 = 23.1, which rounds to 23.
  EXPECT_EQ(doubled.gmCellIncX, 2 * plain.gmCellIncX);
  // The box is widened to whole pixels after scaling, so its size need not double exactly.
  EXPECT_NEAR(doubled.gmBlackBoxX, 2.0 * plain.gmBlackBoxX, 2.0);
  EXPECT_NEAR(doubled.gmBlackBoxY, 2.0 * plain.gmBlackBoxY, 2.0);

  GLYPHMETRICS space{};
  // Here 0 means a valid glyph without contours. Its box is still reported as one pixel wide and
  // its advance is kept.
  EXPECT_EQ(font.GetGlyphOutline(' ', GGO_NATIVE, &space, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(space.gmBlackBoxX, 1u);
  EXPECT_EQ(space.gmCellIncX, 4);
  // An unsupported format is an error, distinct from the 0 of an empty glyph.
  EXPECT_EQ(font.GetGlyphOutline('H', GGO_GRAY8_BITMAP, &space, 0, nullptr, nullptr), static_cast<DWORD>(GDI_ERROR));
}

TEST(FontEngine, GlyphBitmapFillsTheBlackBox) {
  const CRealizedFont font(MakeLogFont("Arial", -16));
  GLYPHMETRICS gm{};
  const DWORD size = font.GetGlyphOutline('l', GGO_BITMAP, &gm, 0, nullptr, nullptr);
  // Rows are padded to 32-bit boundaries: a width of 1 to 32 pixels takes 4 bytes, and 33 takes 8.
  const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
  ASSERT_EQ(size, stride * gm.gmBlackBoxY);
  std::vector<unsigned char> bits(size);
  ASSERT_EQ(font.GetGlyphOutline('l', GGO_BITMAP, &gm, size, bits.data(), nullptr), size);
  // 'l' is a plain bar: every row has its leftmost pixel set.
  for (UINT row = 0; row < gm.gmBlackBoxY; ++row) EXPECT_NE(bits[row * stride] & 0x80, 0) << row;
}

// Searches the font directory and everything below it and returns the first path with this file
// name, or an empty path. Errors go into the error code rather than being thrown, so a missing
// directory also gives an empty path.
std::filesystem::path FindFontFile(const char* name) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().filename() == name) return it->path();
  }
  return {};
}

TEST(FontEngine, FontDataWholeFileAndTables) {
  const std::filesystem::path file = FindFontFile("LiberationSans-Regular.ttf");
  ASSERT_FALSE(file.empty());
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  const CRealizedFont font(MakeLogFont("Arial", -16));
  // A table tag of 0 stands for the whole font file, and a null buffer asks for its size.
  const DWORD size = font.GetFontData(0, 0, nullptr, 0);
  ASSERT_EQ(size, expected.size());
  std::vector<unsigned char> data(size);
  ASSERT_EQ(font.GetFontData(0, 0, data.data(), size), size);
  EXPECT_EQ(data, expected);

  const DWORD head = MakeFontTableTag('h', 'e', 'a', 'd');
  // The first letter of the tag sits in the lowest byte: 'h' is 0x68, so "head" reads backwards in
  // the number.
  EXPECT_EQ(head, 0x64616568u);
  unsigned char magic[4] = {};
  // The head table has its fixed magic number at offset 12. Font data is returned in file order,
  // big-endian, so the bytes are put together by hand.
  ASSERT_EQ(font.GetFontData(head, 12, magic, 4), 4u);
  EXPECT_EQ((magic[0] << 24) | (magic[1] << 16) | (magic[2] << 8) | magic[3], 0x5F0F3CF5);
  const DWORD headSize = font.GetFontData(head, 0, nullptr, 0);
  EXPECT_EQ(headSize, 54u);
  // From offset 50 of a 54-byte table, 4 bytes are left.
  EXPECT_EQ(font.GetFontData(head, 50, nullptr, 0), 4u);
  unsigned char tail[16] = {};
  EXPECT_EQ(font.GetFontData(head, 50, tail, sizeof(tail)), 4u);  // copies only what is left
  // An offset beyond the end of the table is an error, not a copy of zero bytes.
  EXPECT_EQ(font.GetFontData(head, 55, tail, 1), static_cast<DWORD>(GDI_ERROR));
  EXPECT_EQ(font.GetFontData(MakeFontTableTag('z', 'z', 'z', 'z'), 0, nullptr, 0), static_cast<DWORD>(GDI_ERROR));
}

// Three parallel lists: the same index in each describes the same font. A negative stop count lets
// the enumeration run to its end.
struct Enumerated {
  std::vector<std::string> faces;
  std::vector<ENUMLOGFONTEX> fonts;
  std::vector<NEWTEXTMETRIC> metrics;
  int stopAfter = -1;
};

// Called for a listed font with the Enumerated passed as data. It stores copies, so the lists stay
// valid after the enumeration, and returns 0 to stop: with a stop count of 2 the first call
// returns 1 and the second 0.
int CALLBACK_Collect(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM data) {
  auto* out = reinterpret_cast<Enumerated*>(data);
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  out->faces.emplace_back(lf->lfFaceName);
  // The LOGFONT is taken to be the leading member of an ENUMLOGFONTEX, which is how the style name
  // is reached. The cast holds only while the enumeration passes the larger structure.
  out->fonts.push_back(*reinterpret_cast<const ENUMLOGFONTEX*>(lf));
  out->metrics.push_back(*static_cast<const NEWTEXTMETRIC*>(tm));
  return out->stopAfter < 0 || static_cast<int>(out->faces.size()) < out->stopAfter ? 1 : 0;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(FontEngine, EnumerationListsInstalledAndWindowsFaces) {
  Enumerated all;
  LOGFONT filter{};
  filter.lfCharSet = ANSI_CHARSET;
  // The filter's face name is empty, so faces are listed by name. The result of 1 is what the
  // callback returns when it never asks to stop.
  EXPECT_EQ(EnumerateFontFamilies(filter, CALLBACK_Collect, reinterpret_cast<LPARAM>(&all)), 1);
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "DejaVu Sans"}) {
    EXPECT_TRUE(Contains(all.faces, face)) << face;
  }
  EXPECT_FALSE(Contains(all.faces, "Symbol"));  // listed in its own charset only
  // The order ignores case, so the check must do so too; a plain string comparison would place
  // lower-case names after the upper-case ones.
  EXPECT_TRUE(std::is_sorted(all.faces.begin(), all.faces.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }));

  Enumerated symbol;
  filter.lfCharSet = SYMBOL_CHARSET;
  EnumerateFontFamilies(filter, CALLBACK_Collect, reinterpret_cast<LPARAM>(&symbol));
  EXPECT_TRUE(Contains(symbol.faces, "Symbol"));
  EXPECT_FALSE(Contains(symbol.faces, "Arial"));

  Enumerated styles;
  // A named face lists its styles instead of the families, so the entries are all called Arial and
  // are told apart by their style name.
  filter = MakeLogFont("Arial", 0, 0, DEFAULT_CHARSET);
  EnumerateFontFamilies(filter, CALLBACK_Collect, reinterpret_cast<LPARAM>(&styles));
  bool sawBold = false;
  for (size_t i = 0; i < styles.fonts.size(); ++i) {
    EXPECT_EQ(styles.faces[i], "Arial");
    EXPECT_EQ(styles.metrics[i].ntmSizeEM, 2048u);
    if (std::string(reinterpret_cast<const char*>(styles.fonts[i].elfStyle)) == "Bold") {
      sawBold = true;
      EXPECT_EQ(styles.fonts[i].elfLogFont.lfWeight, FW_BOLD);
      EXPECT_NE(styles.metrics[i].ntmFlags & NTM_BOLD, 0u);
    }
  }
  EXPECT_TRUE(sawBold);

  Enumerated stopped;
  stopped.stopAfter = 2;
  // The filter still names Arial from the step above. Zeroing the first character makes the name
  // empty and lists families again.
  filter.lfFaceName[0] = 0;
  // The callback's 0 comes back as the result, and the count of 2 below shows that it was not
  // called again after returning it.
  EXPECT_EQ(EnumerateFontFamilies(filter, CALLBACK_Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
  EXPECT_EQ(stopped.faces.size(), 2u);
}

}  // namespace

namespace {

// A collection of two installed faces: each comes back as a file of its
// own whose tables are those of the face's own file.
TEST(FontCollectionFace, EachFaceComesBackAsAFileOfItsOwn) {
  const char* paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
  std::vector<std::vector<unsigned char>> fonts;
  for (const char* path : paths) {
    std::ifstream in(path, std::ios::binary);
    // The paths are fixed, so the test is skipped rather than failed where these files are
    // installed elsewhere.
    if (!in) GTEST_SKIP() << path << " is not installed";
    fonts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Font files store numbers big-endian, so these helpers read and write byte by byte whatever the
  // machine's own order.
  auto u16 = [](const std::vector<unsigned char>& b, size_t at) { return (b[at] << 8) | b[at + 1]; };
  auto u32 = [&](const std::vector<unsigned char>& b, size_t at) {
    return (static_cast<uint32_t>(u16(b, at)) << 16) | static_cast<uint32_t>(u16(b, at + 2));
  };
  auto put32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  };
  // The collection: its header, then each font with its table offsets moved.
  std::vector<unsigned char> collection(12 + 4 * fonts.size());
  // Builds the collection header: the tag 'ttcf', the version, the font count, then one offset per
  // font. For two fonts that is 12 + 4 * 2 = 20 bytes, so the first font starts at 20.
  put32(collection, 0, 0x74746366);
  put32(collection, 4, 0x00010000);
  put32(collection, 8, static_cast<uint32_t>(fonts.size()));
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    const uint32_t base = static_cast<uint32_t>(collection.size());
    put32(collection, 12 + 4 * f, base);
    std::vector<unsigned char> moved = fonts[f];
    // A table record is 16 bytes, starting at 12, with the table's offset at byte 8. Offsets in a
    // collection count from its beginning and not from the font, so the font's base is added to
    // them.
    for (int t = 0; t < u16(moved, 4); ++t) put32(moved, 12 + 16 * t + 8, u32(moved, 12 + 16 * t + 8) + base);
    collection.insert(collection.end(), moved.begin(), moved.end());
  }
  // Finds a table through the font's directory and returns a copy of its bytes, or an empty vector
  // if the tag is not there. Offset and length are used as they stand, so it is meant for complete
  // fonts.
  auto table = [&](const std::vector<unsigned char>& font, uint32_t tag) {
    for (int t = 0; t < u16(font, 4); ++t) {
      if (u32(font, 12 + 16 * t) != tag) continue;
      const uint32_t offset = u32(font, 12 + 16 * t + 8);
      return std::vector<unsigned char>(font.begin() + offset, font.begin() + offset + u32(font, 12 + 16 * t + 12));
    }
    return std::vector<unsigned char>();
  };
  for (const std::vector<unsigned char>& font : fonts) {
    const std::vector<unsigned char> head = table(font, 0x68656164);
    // The face is picked by the bytes of its head table, which differ between the two fonts, and
    // not by an index.
    const std::vector<unsigned char> face = StandaloneFontFace(collection.data(), collection.size(), head.data(), head.size());
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(u16(face, 4), u16(font, 4));
    for (uint32_t tag : {0x6E616D65u, 0x676C7966u, 0x68656164u})  // name, glyf, head
      EXPECT_EQ(table(face, tag), table(font, tag));
  }
  // No face has this head; a damaged count finds nothing either.
  const unsigned char other[4] = {1, 2, 3, 4};
  EXPECT_TRUE(StandaloneFontFace(collection.data(), collection.size(), other, 4).empty());
  // At 200 bytes, the header and the beginning of the first font's directory remain, while the
  // second font's offset points far beyond the end. The result must be empty, not a partial face.
  std::vector<unsigned char> cut(collection.begin(), collection.begin() + 200);
  const std::vector<unsigned char> head = table(fonts[0], 0x68656164);
  EXPECT_TRUE(StandaloneFontFace(cut.data(), cut.size(), head.data(), head.size()).empty());
  // A font that is not a collection is answered as it is.
  EXPECT_EQ(StandaloneFontFace(fonts[0].data(), fonts[0].size(), head.data(), head.size()), fonts[0]);
}

}  // namespace

// Realizations are kept aside by font, device and ANSI code page; after
// fonts asked in a mixed order (more than are kept aside, a key repeated
// soon and late), every answer is the realization of what was asked, as
// one made afresh would be.
TEST(FontEngine, KeptRealizationsAnswerForTheirWholeKey) {
  // One request together with what its answer depends on: the font, the device and the code page
  // in force.
  struct Asked {
    LOGFONT logFont;
    FontDevice device;
    UINT codePage;
  };
  // Two faces, three heights and two scales give 12 entries; the three added below bring the pool
  // to 15.
  std::vector<Asked> pool;
  const LONG heights[] = {-1, -16, 12};
  const double scales[] = {1.0, 0.01};
  for (const char* face : {"Arial", "Times New Roman"}) {
    for (LONG height : heights) {
      for (double scale : scales) {
        FontDevice device;
        device.scaleX = device.scaleY = scale;
        // DEFAULT_CHARSET is what makes the code page matter, since such a font follows the
        // process page.
        pool.push_back({MakeLogFont(face, height, FW_NORMAL, DEFAULT_CHARSET), device, 1252});
      }
    }
  }
  FontDevice printer;
  printer.printer = true;
  printer.dpiX = printer.dpiY = 600;
  // These three entries repeat Arial at -16 and differ from it in the device, the code page or the
  // weight alone. A lookup ignoring one of these would return the wrong realization.
  pool.push_back({MakeLogFont("Arial", -16, FW_NORMAL, DEFAULT_CHARSET), printer, 1252});
  pool.push_back({MakeLogFont("Arial", -16, FW_NORMAL, DEFAULT_CHARSET), FontDevice(), 1251});
  pool.push_back({MakeLogFont("Arial", -16, FW_BOLD, DEFAULT_CHARSET), FontDevice(), 1252});

  // A failing ASSERT returns from the test at once, so the code page is put back by a destructor
  // and not by a last statement.
  struct CodePageReset {
    ~CodePageReset() { SetProcessAnsiCodePage(1252); }
  } reset;
  // A fixed seed gives the same order on each run, so a failing step can be repeated. The index
  // uses the upper bits because the low bits of such a generator repeat after a short cycle.
  unsigned seed = 12345;
  for (int step = 0; step < 400; ++step) {
    seed = seed * 1103515245u + 12345u;
    const Asked& asked = pool[(seed >> 16) % pool.size()];
    // The page must be set before the font is constructed, because the realization is chosen by
    // the page in force.
    SetProcessAnsiCodePage(asked.codePage);
    const CRealizedFont font(asked.logFont, asked.device);
    SCOPED_TRACE(step);
    ASSERT_EQ(std::memcmp(&font.GetLogFont(), &asked.logFont, sizeof(LOGFONT)), 0);
    ASSERT_EQ(font.GetDevice().scaleX, asked.device.scaleX);
    ASSERT_EQ(font.GetDevice().dpiY, asked.device.dpiY);
    ASSERT_EQ(font.GetDevice().printer, asked.device.printer);
    // 0xC0 is A-grave in 1252 and Cyrillic A in 1251.
    ASSERT_EQ(font.ToUnicode("\xC0"), asked.codePage == 1251 ? u"\u0410" : u"\u00C0");
  }
}
