// What the text block's layout, drawing and writers share: its runs clamped
// to the text, the code page of a run's charset, the resolution text is
// measured at, and guards that put device and page-context state back.
#pragma once

#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/FontTypes.h"

class CCharRun;
class CDC;
class COutputDevice;
class CPageContext;
class CParaRun;
class CTextBlock;

namespace textmeasure {

// A run and the characters [start, end) it formats. Ends stored out of
// order, negative or past the text are clamped so that the spans tile the
// text; the last one reaches its end, so text past the last stored run
// takes that run's format. A block without runs gets the drawing's default
// run (or a plain one), so the list is never empty.
struct CharSpan {
  int start;
  int end;
  const CCharRun* run;
};
struct ParaSpan {
  int start;
  int end;
  const CParaRun* run;
};
std::vector<CharSpan> CharSpans(const CTextBlock& block, int length);
std::vector<ParaSpan> ParaSpans(const CTextBlock& block, int length);
// The span holding the character at position (clamped into the list).
int SpanAt(const std::vector<CharSpan>& spans, int position);

// Both tilings of one text, made once for every pass of a layout and the
// drawing that follows it: none of them changes the runs.
struct TextSpans {
  TextSpans(const CTextBlock& block, int length);
  std::vector<CharSpan> runs;
  std::vector<ParaSpan> paragraphs;
};

// The code page whose lead bytes the text of a charset is read with; the
// process page for a charset no page is known for.
UINT CodePageOfCharset(BYTE charset);
// Bytes of the character at position: 2 for a lead byte followed by
// another byte before end, else 1; 0 at or past end.
int CharBytes(UINT codePage, const CString& text, int position, int end);
// Characters (a double-byte pair counting once) in [start, end).
int CountChars(UINT codePage, const CString& text, int start, int end);

// Font heights in pixels are bounded to what the font layer draws.
constexpr double kMaxFontPixels = 16384.0;
// -(pixels), at least one pixel high, from a size in points and a
// resolution in pixels per tenth of a millimetre; sizes of any 32-bit value.
LONG FontHeightFor(double points, double resolution);

// Pixels per tenth of a millimetre of the screen.
double ScreenResolutionX();
double ScreenResolutionY();

// What layout measures with: the page context's resolutions and the
// drawing's scale; the screen's where there is no page context or it
// reports none, and scale 1 where the scale is not positive.
struct Resolution {
  double x;
  double y;
  double scale;
  double PixelsPerUnitX() const { return x / scale; }
  double PixelsPerUnitY() const { return y / scale; }
};
Resolution ResolutionOf(const CTextBlock& block);

// The device context a device measures with, or null when it has none or
// reports no resolution (then the screen is used instead).
CDC* MeasuringDC(COutputDevice* device);

// Metrics of the font selected in the device; zeros without a DC.
TEXTMETRIC MetricsOf(COutputDevice* device);
// Extent of bytes [start, start + count) of text; zero without a DC.
CSize ExtentOf(COutputDevice* device, const CString& text, int start, int count);

// A screen device context for measuring, released on every exit.
class CScreenDC {
 public:
  CScreenDC();
  ~CScreenDC();
  CScreenDC(const CScreenDC&) = delete;
  CScreenDC& operator=(const CScreenDC&) = delete;
  CDC* Get() const { return m_pDC; }

 private:
  HDC m_hDC = nullptr;
  CDC* m_pDC = nullptr;
};

// The run fonts of one walk over a text: the font selected before the walk
// goes back into the device, and the walk's font is deleted, on every exit.
class CRunFontScope {
 public:
  CRunFontScope(CTextBlock& block, COutputDevice* device) : m_Block(block), m_pDevice(device) {}
  ~CRunFontScope();
  CRunFontScope(const CRunFontScope&) = delete;
  CRunFontScope& operator=(const CRunFontScope&) = delete;
  // Builds the font of the LOGFONT and selects it.
  void Select(LOGFONT* logFont);
  bool HasFont() const { return m_Selected; }

 private:
  CTextBlock& m_Block;
  COutputDevice* m_pDevice;
  CFont m_Font;
  CFont* m_pPrevious = nullptr;
  bool m_Selected = false;
};

// The page context's resolutions replaced for a screen layout, put back on
// every exit.
class CResolutionScope {
 public:
  CResolutionScope(CPageContext* context, double x, double y);
  ~CResolutionScope();
  CResolutionScope(const CResolutionScope&) = delete;
  CResolutionScope& operator=(const CResolutionScope&) = delete;

 private:
  CPageContext* m_pContext;
  double m_X = 0.0;
  double m_Y = 0.0;
};

// The device's text colour and background mode put back on every exit.
class CTextStateScope {
 public:
  explicit CTextStateScope(COutputDevice* device, int bkMode);
  ~CTextStateScope();
  CTextStateScope(const CTextStateScope&) = delete;
  CTextStateScope& operator=(const CTextStateScope&) = delete;
  void SetTextColor(COLORREF colour);

 private:
  COutputDevice* m_pDevice;
  int m_BkMode = 0;
  COLORREF m_TextColor = 0;
  bool m_ColorSaved = false;
};

}  // namespace textmeasure
