// The EPS output device.
#include "export/render/CEpsOutputDevice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/PatternBrushes.h"
#include "export/vector/ExportNumbers.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CrtCompat.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

namespace {

// Turns drawing calls into PostScript text and sends it through Put to a file that is put in place
// only when Finish commits it. Most state is kept here as well as in the base class: the selected
// pen, brush, font and text colour, the current position and the recorded path points. Pen changes
// write PostScript at once, while the brush, font and text colour are looked up when something is
// drawn. A path runs BeginPath, MoveTo and LineTo, EndPath, then one FillPath or StrokePath, which
// empties the points. WriteHeader has to come before the drawing, because the short operators used
// elsewhere are defined there.
constexpr double kEpsDevicePi = 3.1415926535;
constexpr int kEpsDeviceKind = 5;

}  // namespace

// When the file cannot be opened m_file stays null. The drawing methods still work then and keep
// their state, but Put drops the text and Finish returns false.
CEpsOutputDevice::CEpsOutputDevice(const char* path, CDC* dc) : CGdiOutputDevice(dc) {
  m_PrintingMark = kEpsDeviceKind;
  auto file = std::make_unique<CSafeSaveFile>();
  if (path != nullptr && file->Open(path, CFile::modeCreate | CFile::modeWrite)) m_file = std::move(file);
}

CEpsOutputDevice::~CEpsOutputDevice() = default;

// Newlines are widened to CR LF here, so callers pass plain "\n"; a lone "\r" in the text goes out
// as it is.
void CEpsOutputDevice::Put(const std::string& text) {
  if (m_file == nullptr) return;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  try {
    m_file->Write(out.data(), static_cast<UINT>(out.size()));
  } catch (...) {
    // Commit refuses a file whose write failed.
  }
}

void CEpsOutputDevice::Line(const std::string& text) { Put(text + " \n"); }

// Writes the three components as whole numbers from 0 to 255; the rgb procedure from the header
// divides them for setrgbcolor.
void CEpsOutputDevice::WriteRgb(COLORREF color) {
  Put(CrtFormat("%d %d %d rgb\n", GetRValue(color), GetGValue(color), GetBValue(color)));
}

void CEpsOutputDevice::WriteHeader(const RECT& page, const char* title) {
  m_Page = page;
  // This text does not go through CrtFormat, so its percent sign stands single; in the formatted
  // lines below, four percent signs give the two that a structuring comment needs.
  Line("%!PS-Adobe-3.0 EPSF-3.0");
  Line(CrtFormat("%%%%Creator: Plexar %d.%d", 1, 5));
  Line(CrtFormat("%%%%Title: %s", title != nullptr ? title : ""));
  // The box starts at 0 0 and only the right and bottom edges of the page are used, scaled by the
  // same 0.12 as the matrix in BeginPage. A right edge of 5100 gives 612.0000.
  Line(CrtFormat("%%%%BoundingBox: %d %d %.4f %.4f", 0, 0, page.right * 0.12, page.bottom * 0.12));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  Line(CrtFormat("%%%%CreationDate: (%02d/%02d/%04d) (%02d:%02d:%02d)", local.tm_mon + 1, local.tm_mday,
                 local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec));
  Line("%%EndComments");
  Line("/psl { lineto } bind def");
  Line("/psm { moveto } bind def");
  // Takes the end point first and the start point on top of the stack: moveto uses up the top
  // pair, and lineto the pair beneath it. LineTo writes its operands in this order.
  Line("/psmls { moveto lineto stroke } bind def");
  // Each "255 div 3 1 roll" scales the top component and moves it to the bottom, so after three
  // rounds red, green and blue are all scaled and back in their first order.
  Line("/rgb {255 div 3 1 roll 255 div 3 1 roll 255 div 3 1 roll setrgbcolor} bind def");
  Line("/slw {setlinewidth} bind def");
  Line("/np {newpath} bind def");
  Line("/eoc {eoclip} bind def");
  Line("/cpf {closepath fill} bind def");
  // Takes x y w h: the roll brings x y to the top for moveto, then w and h are used to walk three
  // sides of the rectangle, and closepath adds the fourth before clipping.
  Line("/rC {np 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath clip} bind def");
  // bits (an 8-byte string), foreground [r g b], background [r g b] or
  // null: an 8 x 8 coloured tiling pattern, set as the current colour.
  Line("/setpxpattern { /pxbg exch def /pxfg exch def /pxbits exch def");
  Line("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8");
  // PaintProc is called with the pattern dictionary on the stack, hence the first pop. A null
  // background leaves the clear bits of the cell unpainted.
  Line("/PaintProc { pop pxbg null ne { pxbg aload pop setrgbcolor 0 0 8 8 rectfill } if");
  // The image matrix has a negative height, so the first of the eight bytes is the row at y 8 of
  // the cell and the last the row at y 0.
  Line("pxfg aload pop setrgbcolor 8 8 scale 8 8 true [8 0 0 -8 0 8] pxbits imagemask } >>");
  Line("matrix makepattern setpattern } bind def");
}

// number counts from zero: an unnamed page with number 0 is written as "Page-1". An empty name is
// treated like a null one.
void CEpsOutputDevice::BeginPage(const char* name, int number, double scaleX, double scaleY, double offsetY) {
  if (name != nullptr && name[0] != 0)
    Line(CrtFormat("%%%%Page: %s", name));
  else
    Line(CrtFormat("%%%%Page: %s-%d", "Page", number + 1));
  // The matrix scales both axes but shifts only vertically. Coordinates written after this line
  // are in page units.
  Line(CrtFormat("[%.4f 0 0 %.4f 0 %.4f] concat", scaleX * 0.12, scaleY * 0.12, offsetY * 0.12));
}

// Ends the document and gives up the file whether or not the commit succeeds, so a second call
// returns false and later drawing is dropped.
bool CEpsOutputDevice::Finish() {
  if (m_file == nullptr) return false;
  Line("%%EOF");
  CFileException error;
  const bool done = m_file->Commit(&error) != FALSE;
  m_file.reset();
  return done;
}

// Nothing is written for a move outside a path, since LineTo writes both ends of its segment.
// Inside a path the point is recorded, so a path needs its own MoveTo after BeginPath to have a
// starting point.
void CEpsOutputDevice::MoveTo(int x, int y) {
  if (m_recording) m_Points.push_back({0, x, y});
  m_x = x;
  m_y = y;
}

// While a path is recorded the segment only joins m_Points; otherwise it is stroked at once with
// the current colour and width. The position moves on in both cases, so that chained calls
// connect.
void CEpsOutputDevice::LineTo(int x, int y) {
  if (m_recording) {
    m_Points.push_back({1, x, y});
  } else {
    Put(CrtFormat("%d %d %d %d psmls\n", x, y, m_x, m_y));
  }
  m_x = x;
  m_y = y;
}

// Fills with the even-odd rule and draws no outline. Without a usable brush the colour is whatever
// was set last in the file.
BOOL CEpsOutputDevice::Polygon(const POINT* points, int count) {
  if (points == nullptr || count < 1) return FALSE;
  LOGBRUSH brush{};
  if (auto* b = dynamic_cast<CBrush*>(m_pBrush); b != nullptr && b->GetLogBrush(&brush) != 0) WriteRgb(brush.lbColor);
  Line("np");
  Put(CrtFormat("%d %d psm\n", points[0].x, points[0].y));
  for (int i = 1; i < count; ++i) Put(CrtFormat("%d %d psl\n", points[i].x, points[i].y));
  // The first point is repeated to close the figure, so a triangle is written as one psm and three
  // psl.
  Put(CrtFormat("%d %d psl\n", points[0].x, points[0].y));
  Line("eofill");
  return TRUE;
}

// The colour is only remembered; TextOut writes it inside its own gsave, and FillPath may use it
// as a pattern's foreground.
COLORREF CEpsOutputDevice::SetTextColor(COLORREF color) {
  const COLORREF previous = m_TextColor;
  m_TextColor = color;
  CGdiOutputDevice::SetTextColor(color);
  return previous;
}

CFont* CEpsOutputDevice::SelectFont(CFont* font) {
  CFont* previous = m_pFont;
  m_pFont = font;
  CGdiOutputDevice::SelectFont(font);
  return previous;
}

CGdiObject* CEpsOutputDevice::SelectBrush(CGdiObject* brush) {
  CGdiObject* previous = m_pBrush;
  m_pBrush = brush;
  CGdiOutputDevice::SelectBrush(brush);
  return previous;
}

// The object is remembered as the pen whatever its type, but colour and width are written only for
// a real CPen. LineTo relies on these two values being current in the file.
CGdiObject* CEpsOutputDevice::SelectObject(CGdiObject* object) {
  CGdiObject* previous = m_pPen;
  m_pPen = object;
  LOGPEN pen{};
  if (auto* p = dynamic_cast<CPen*>(object); p != nullptr && p->GetLogPen(&pen) != 0) {
    WriteRgb(pen.lopnColor);
    Put(CrtFormat("%d slw\n", pen.lopnStyle == PS_NULL ? 0 : static_cast<int>(pen.lopnWidth.x)));
  }
  CGdiOutputDevice::SelectObject(object);
  return previous;
}

// Drops points left from a path that was ended but neither filled nor stroked.
BOOL CEpsOutputDevice::BeginPath() {
  m_recording = true;
  m_Points.clear();
  return TRUE;
}

// Stops the recording but keeps the points for the FillPath or StrokePath that follows.
BOOL CEpsOutputDevice::EndPath() {
  m_recording = false;
  return TRUE;
}

void CEpsOutputDevice::WritePathPoints() {
  for (const PathPoint& p : m_Points) Put(CrtFormat(p.line != 0 ? "%d %d psl\n" : "%d %d psm\n", p.x, p.y));
}

// Chooses the paint in order: a fill pattern with known rows, then the brush colour, else the
// colour already current. The points are emptied at the end, so filling and stroking one figure
// takes two recorded paths.
BOOL CEpsOutputDevice::FillPath() {
  LOGBRUSH brush{};
  auto* selectedBrush = dynamic_cast<CBrush*>(m_pBrush);
  const bool haveBrush = selectedBrush != nullptr && selectedBrush->GetLogBrush(&brush) != 0;
  const WORD* rows = m_FillPattern >= FirstPatternCode ? GetFillPatternRows(m_FillPattern) : nullptr;
  if (rows != nullptr) {
    // The pattern's set bits are the background: the mask paints the
    // clear ones, inverted, in the foreground colour.
    std::string hex = "<";
    // Only the low byte of each row counts. A row of 0xAA is written as 55, since imagemask here
    // paints the bits that are 1.
    for (int i = 0; i < 8; ++i) hex += CrtFormat("%02X", static_cast<unsigned char>(~rows[i] & 0xFF));
    hex += ">";
    const COLORREF fore = haveBrush ? brush.lbColor : m_TextColor;
    CDC* dc = GetDC();
    const COLORREF back = dc != nullptr ? dc->GetBkColor() : RGB(255, 255, 255);
    // The operands go out as bits, foreground, background, and setpxpattern takes them off the
    // stack in reverse, so this order must match its definition.
    Put(hex + "\n");
    Put(CrtFormat("[%.2f %.2f %.2f]\r", GetRValue(fore) / 255.0, GetGValue(fore) / 255.0, GetBValue(fore) / 255.0));
    Put(CrtFormat("[%.2f %.2f %.2f]\r", GetRValue(back) / 255.0, GetGValue(back) / 255.0, GetBValue(back) / 255.0));
    Line("setpxpattern");
  } else if (haveBrush) {
    WriteRgb(brush.lbColor);
  }
  Line("np");
  WritePathPoints();
  Line("eofill");
  m_Points.clear();
  return TRUE;
}

BOOL CEpsOutputDevice::StrokePath() {
  LOGPEN pen{};
  // A null pen draws nothing but still uses up the path, just as a visible pen does.
  if (auto* p = dynamic_cast<CPen*>(m_pPen); p != nullptr && p->GetLogPen(&pen) != 0 && pen.lopnStyle == PS_NULL) {
    m_Points.clear();
    return TRUE;
  }
  WriteRgb(RGB(0, 0, 0));
  Line("np");
  WritePathPoints();
  Line("stroke");
  m_Points.clear();
  return TRUE;
}

BOOL CEpsOutputDevice::TextOut(int x, int y, const CString& text) {
  LOGFONT font{};
  if (m_pFont != nullptr) m_pFont->GetLogFont(&font);
  // The font is written only when the LOGFONT differs from the last one written. It is set before
  // the gsave below, so it outlives the grestore and the next text can rely on it.
  if (!m_HaveLastFont || std::memcmp(&font, &m_LastFont, sizeof(font)) != 0) {
    std::string face;
    // PostScript names hold no blanks: "Times New Roman" in bold italic becomes
    // TimesNewRoman-BoldItalic.
    for (const char* c = font.lfFaceName; *c != 0; ++c)
      if (*c != ' ') face += *c;
    if (face.empty()) face = "Helvetica";
    if (font.lfWeight >= 700 || font.lfItalic != 0) {
      face += "-";
      if (font.lfWeight >= 700) face += "Bold";
      if (font.lfItalic != 0) face += "Italic";
    }
    const int size = std::abs(static_cast<int>(font.lfHeight));
    // The negative vertical size turns the glyphs over, because page units run downwards and
    // PostScript's upwards.
    Put(CrtFormat("/%s findfont [%d 0 0 %d 0 0] makefont setfont\n", face.c_str(), size, -size));
    m_LastFont = font;
    m_HaveLastFont = true;
  }
  Line("gsave");
  WriteRgb(m_TextColor);
  const double a = font.lfEscapement / 10.0 * kEpsDevicePi / 180.0;
  const int ascent = std::abs(static_cast<int>(font.lfHeight)) * 4 / 5;
  // (x, y) is taken as the top of the text while show starts at the baseline, so the start moves
  // by four fifths of the height, turned with the text. A height of 100 gives (x, y + 80)
  // unturned, and (x + 80, y) at an escapement of 900.
  Put(CrtFormat("%d %d psm\n", x + static_cast<int>(ascent * std::sin(a)), y + static_cast<int>(ascent * std::cos(a))));
  if (font.lfEscapement != 0) Put(CrtFormat("%d rotate\n", -font.lfEscapement / 10));
  const std::string s = text.c_str();
  // Parentheses and backslashes have a meaning inside a (...) string, so such text is written
  // whole as hexadecimal, as is text with the byte 0x80.
  if (s.find_first_of("()\\") != std::string::npos || s.find_first_of("\x80") != std::string::npos) {
    std::string hex;
    for (unsigned char c : s) hex += CrtFormat("%02X", c);
    Put(CrtFormat("<%s> show\n", hex.c_str()));
  } else {
    Put(CrtFormat("(%s) show\n", s.c_str()));
  }
  Line("grestore");
  return TRUE;
}

void CEpsOutputDevice::FillGradientRect(RECT* rect, COLORREF first, COLORREF second, int direction) {
  if (rect == nullptr || direction < 1 || direction > 4) return;
  // Directions 2 and 4 are directions 1 and 3 with the colours exchanged; 1 and 2 run across, 3
  // and 4 down.
  if (direction == 2 || direction == 4) std::swap(first, second);
  const bool across = direction <= 2;
  const RECT box = *rect;
  Line("gsave");
  for (int band = 0; band <= 64; ++band) {
    const double t = band / 64.0;
    // Moves from a to b by the fraction t, dropping decimals: 0 to 255 at band 32 gives 127.
    const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
    Put(CrtFormat("%d %d %d rgb\n", mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
                  mix(GetBValue(first), GetBValue(second))));
    RECT r = box;
    if (across) {
      const double w = (box.right - box.left) / 64.0;
      r.left = box.left + static_cast<LONG>(band * w);
      // This is the same expression that gives the next band its left edge, so rounding leaves no
      // gap between neighbours.
      r.right = box.left + static_cast<LONG>((band + 1) * w);
    } else {
      const double h = (box.bottom - box.top) / 64.0;
      r.top = box.top + static_cast<LONG>(band * h);
      r.bottom = box.top + static_cast<LONG>((band + 1) * h);
    }
    Line("np");
    Put(CrtFormat("%d %d psm\n%d %d psl\n%d %d psl\n%d %d psl\n%d %d psl\n", r.left, r.top, r.right, r.top, r.right,
                  r.bottom, r.left, r.bottom, r.left, r.top));
    Line("cpf");
  }
  Line("grestore");
}

BOOL CEpsOutputDevice::DrawImage(int x, int y, double angle, int flip, int width, int height, CDC* source) {
  if (source == nullptr) return FALSE;
  CBitmap* bitmap = source->GetCurrentBitmap();
  BITMAP info{};
  if (bitmap == nullptr || bitmap->GetBitmap(&info) == 0) return FALSE;
  const int w = info.bmWidth;
  const int h = info.bmHeight;
  Put("gsave\n");
  Put(CrtFormat("%d %d translate\n", x, y));
  if (flip == 1) Line("-1 1 scale\n");
  if (flip == 2) Line("1 -1 scale\n");
  if (angle != 0.0) {
    // A mirrored coordinate system turns the other way, so the angle changes its sign to keep the
    // turn as asked.
    const double a = flip != 0 ? -angle : angle;
    Put(CrtFormat("%d rotate\n", exportnumbers::TruncateToInt(a * 180.0 / kEpsDevicePi)));
  }
  Put(CrtFormat("%d %d scale\n", width, height));
  // The operands for colorimage start here: pixel width and height, 8 bits per component, and a
  // matrix that maps the picture onto the unit square, which the scale above has stretched to the
  // wanted size.
  Put(CrtFormat("%d %d 8[%d 0 0 %d 0 0]\n", w, h, w, h));
  // The pixel data follow in the file itself. The inner filter stops at the %ADOeod marker, which
  // must therefore be written after the rows, or the interpreter would read the following code as
  // pixels.
  Put("currentfile 0(%ADOeod)/SubFileDecode filter/ASCIIHexDecode filter\n");
  Put("false 3\n");
  Put("colorimage\n");
  std::string row;
  // Reads each pixel back from source, first row first, as six hexadecimal digits; the decoder
  // skips the line ends between rows.
  for (int r = 0; r < h; ++r) {
    row.clear();
    for (int c = 0; c < w; ++c) {
      const COLORREF pixel = source->GetPixel(c, r);
      row += CrtFormat("%02X%02X%02X", GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
    }
    Put(row + "\n");
  }
  Put("%ADOeod\n");
  Put("grestore\n");
  return TRUE;
}
