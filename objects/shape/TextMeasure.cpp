// Runs clamped to the text, code pages of charsets, the measuring
// resolution and the scope guards of text layout and drawing.
#include "objects/shape/TextMeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

namespace textmeasure {

namespace {

// Built once on first use and never changed, so spans may point at it for as long as they like.
const CCharRun& PlainCharRun() {
  static const CCharRun run = [] {
    CCharRun r;
    r.Size.SetValue(10);
    return r;
  }();
  return run;
}

const CParaRun& PlainParaRun() {
  static const CParaRun run;
  return run;
}

// Tiles [0, length) with the stored ends, in order; fallback stands in for
// a block without runs.
template <typename Span, typename Run, typename Array>
std::vector<Span> Tile(const Array& runs, int length, const Run& fallback) {
  // Null runs are skipped and each span begins where the one before ended. With length 7 and
  // stored ends 3, 2 and 9 the spans are [0,3), [3,3) and [3,7). The length must not be negative,
  // as the clamp needs start <= length.
  std::vector<Span> spans;
  int start = 0;
  for (int i = 0; i < runs.GetSize(); ++i) {
    const Run* run = runs[i];
    if (run == nullptr) continue;
    // Clamping to start as well as to length keeps a stored end that runs backwards from making a
    // span of negative length.
    const int end = std::clamp(run->m_EndPosition, start, length);
    spans.push_back({start, end, run});
    start = end;
  }
  // The span keeps the fallback's address, not a copy, so the fallback must outlive the spans.
  if (spans.empty()) spans.push_back({0, length, &fallback});
  // A last run that ends early is stretched: a single end of 3 in a text of 7 gives [0,7).
  spans.back().end = length;
  return spans;
}

double ResolutionOfDpi(int dpi) { return PixelsPerTenthMillimeter(dpi > 0 ? dpi : 96); }

int ScreenDpi(int index) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, index);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

// Rejects NaN and infinities as well as zero and negative values, since callers divide and scale
// by these numbers.
bool Usable(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// The spans point into the block's own runs or the drawing's default run, so they go stale once
// those are deleted.
std::vector<CharSpan> CharSpans(const CTextBlock& block, int length) {
  const CDrawing* drawing = block.GetPageContext() != nullptr ? block.GetPageContext()->GetDrawing() : nullptr;
  return Tile<CharSpan>(block.m_Character, length, drawing != nullptr ? drawing->m_DefaultCharRun : PlainCharRun());
}

std::vector<ParaSpan> ParaSpans(const CTextBlock& block, int length) {
  const CDrawing* drawing = block.GetPageContext() != nullptr ? block.GetPageContext()->GetDrawing() : nullptr;
  return Tile<ParaSpan>(block.m_Paragraf, length, drawing != nullptr ? drawing->m_DefaultParaRun : PlainParaRun());
}

TextSpans::TextSpans(const CTextBlock& block, int length) {
  const CPageContext* context = block.GetPageContext();
  const CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  runs = Tile<CharSpan>(block.m_Character, length, drawing != nullptr ? drawing->m_DefaultCharRun : PlainCharRun());
  paragraphs =
      Tile<ParaSpan>(block.m_Paragraf, length, drawing != nullptr ? drawing->m_DefaultParaRun : PlainParaRun());
}

// Ends are exclusive, so a position on a boundary belongs to the next span that isn't empty: in
// [0,3), [3,3), [3,7) position 3 gives index 2. A position at or past the end gives the last span,
// and an empty list gives -1.
int SpanAt(const std::vector<CharSpan>& spans, int position) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (position < spans[i].end) return static_cast<int>(i);
  }
  return static_cast<int>(spans.size()) - 1;
}

UINT CodePageOfCharset(BYTE charset) {
  CHARSETINFO info{};
  // With TCI_SRCCHARSET the first argument is the charset value itself, passed in place of a
  // pointer. A charset the system doesn't know falls back to the ANSI code page.
  if (TranslateCharsetInfo(charset, &info, TCI_SRCCHARSET)) return info.ciACP;
  return GetACP();
}

// Returns 0 for a position outside the text or the range, which loops over characters must take as
// their stop.
int CharBytes(UINT codePage, const CString& text, int position, int end) {
  end = std::min(end, text.GetLength());
  if (position < 0 || position >= end) return 0;
  const char* bytes = text.c_str();
  return CodePageCharLength(codePage, bytes + position, bytes + end);
}

int CountChars(UINT codePage, const CString& text, int start, int end) {
  int count = 0;
  for (int p = start; p < end;) {
    const int n = CharBytes(codePage, text, p, end);
    // Without this stop a zero length, as when end lies past the text, would loop forever.
    if (n <= 0) break;
    p += n;
    ++count;
  }
  return count;
}

// Resolution is in pixels per tenth of a millimetre: 254 of those and 72 points make an inch. At
// 96 dpi it is 96/254, so 10 points come to 13.33 pixels, rounded to 13 and returned as -13. The
// negative sign makes GDI match the character height rather than the cell height.
LONG FontHeightFor(double points, double resolution) {
  double pixels = std::floor(points * resolution * 254.0 / 72.0 + 0.5);
  // NaN would pass both range comparisons, so it is caught before the cast to LONG, where it would
  // be undefined.
  if (!std::isfinite(pixels) || pixels > kMaxFontPixels) pixels = kMaxFontPixels;
  if (pixels < 1.0) pixels = 1.0;
  return -static_cast<LONG>(pixels);
}

double ScreenResolutionX() { return ResolutionOfDpi(ScreenDpi(LOGPIXELSX)); }
double ScreenResolutionY() { return ResolutionOfDpi(ScreenDpi(LOGPIXELSY)); }

// Each value falls back by itself: an unusable x or y takes the screen's resolution on that axis,
// and an unusable scale becomes 1.
Resolution ResolutionOf(const CTextBlock& block) {
  Resolution r{0.0, 0.0, 1.0};
  const CPageContext* context = block.GetPageContext();
  if (context != nullptr) {
    r.x = context->GetResolutionX();
    r.y = context->GetResolutionY();
    if (const CDrawing* drawing = context->GetDrawing()) r.scale = drawing->GetScale();
  }
  if (!Usable(r.x)) r.x = ScreenResolutionX();
  if (!Usable(r.y)) r.y = ScreenResolutionY();
  if (!Usable(r.scale)) r.scale = 1.0;
  return r;
}

// Null means there is nothing to measure on: no GDI device, no DC handle, or a DC that reports no
// resolution.
CDC* MeasuringDC(COutputDevice* device) {
  auto* gdi = AsGdiOutputDevice(device);
  CDC* dc = gdi != nullptr ? gdi->GetDC() : nullptr;
  if (dc == nullptr || dc->GetSafeHdc() == nullptr) return nullptr;
  if (dc->GetDeviceCaps(LOGPIXELSX) <= 0 || dc->GetDeviceCaps(LOGPIXELSY) <= 0) return nullptr;
  return dc;
}

TEXTMETRIC MetricsOf(COutputDevice* device) {
  TEXTMETRIC metrics{};
  if (auto* gdi = AsGdiOutputDevice(device)) gdi->GetTextMetrics(&metrics);
  return metrics;
}

CSize ExtentOf(COutputDevice* device, const CString& text, int start, int count) {
  auto* gdi = AsGdiOutputDevice(device);
  if (gdi == nullptr || count <= 0) return CSize(0, 0);
  return gdi->GetTextExtent(text.Mid(start, count));
}

// The second initializer reads m_hDC, so that member must stay declared before m_pDC.
CScreenDC::CScreenDC() : m_hDC(::GetDC(nullptr)), m_pDC(CDC::FromHandle(m_hDC)) {}

CScreenDC::~CScreenDC() {
  if (m_hDC != nullptr) ::ReleaseDC(nullptr, m_hDC);
}

// The flag, not the pointer, tells whether a font was selected, so a scope that never selected
// leaves the device alone.
CRunFontScope::~CRunFontScope() {
  if (m_Selected) m_pDevice->SelectFont(m_pPrevious);
}

namespace {

// The run fonts of a page on the screen are few, and every text block
// selects its fonts to be laid out and again to be drawn: on a device that
// draws the screen's pixels the fonts made lately are kept by their whole
// LOGFONT, rather than made and deleted block by block. Null elsewhere:
// printers and metafiles get fonts of their own, as their records show.
CFont* KeptDisplayFont(COutputDevice* device, const LOGFONT& logFont) {
  const CGdiOutputDevice* gdi = AsGdiOutputDevice(device);
  if (gdi == nullptr || !gdi->DrawsOnDisplay()) return nullptr;
  struct Kept {
    LOGFONT logFont{};
    CFont* font = nullptr;
  };
  constexpr std::size_t kKept = 8;
  // Never destroyed: a font may be asked for while the program ends.
  thread_local auto& kept = *new std::array<Kept, kKept>;
  // The slot to be overwritten next; like the array it is per thread, so no lock is needed.
  thread_local std::size_t oldest = 0;
  // Searches from the newest entry back to the oldest: with oldest at 2 the slots tried are 1, 0,
  // 7 and so on down to 2.
  for (std::size_t age = 1; age <= kKept; ++age) {
    const Kept& entry = kept[(oldest + kKept - age) % kKept];
    // Every byte counts, including those behind the face name's terminator; a difference there
    // only costs another font.
    if (entry.font != nullptr && std::memcmp(&entry.logFont, &logFont, sizeof(LOGFONT)) == 0) return entry.font;
  }
  auto font = std::make_unique<CFont>();
  // A failed creation leaves the kept fonts untouched, and Select then goes through the block
  // instead.
  if (!font->CreateFontIndirect(&logFont)) return nullptr;
  Kept& entry = kept[oldest];
  oldest = (oldest + 1) % kKept;
  // The cache owns the fonts it returns: one lives until the eighth new font after it takes its
  // slot, so callers must neither delete it nor hold on to it.
  delete entry.font;
  entry = Kept{logFont, font.release()};
  return entry.font;
}

}  // namespace

void CRunFontScope::Select(LOGFONT* logFont) {
  if (m_pDevice == nullptr) return;
  if (logFont != nullptr) {
    if (CFont* kept = KeptDisplayFont(m_pDevice, *logFont)) {
      CFont* before = m_pDevice->SelectFont(kept);
      // Only the first selection records the device's font. Later ones would record a font of this
      // scope, and the destructor would put back the wrong one.
      if (!m_Selected) {
        m_pPrevious = before;
        m_Selected = true;
      }
      return;
    }
  }
  // Taken for a null logFont, a device that doesn't draw on the display, or a kept font that could
  // not be made.
  CFont* before = m_Block.SelectFontForCharset(m_pDevice, &m_Font, m_Selected ? m_pPrevious : nullptr, logFont);
  if (!m_Selected) {
    m_pPrevious = before;
    m_Selected = true;
  }
}

// A null context makes the whole scope do nothing, here and in the destructor.
CResolutionScope::CResolutionScope(CPageContext* context, double x, double y) : m_pContext(context) {
  if (m_pContext == nullptr) return;
  m_X = m_pContext->GetResolutionX();
  m_Y = m_pContext->GetResolutionY();
  m_pContext->SetResolution(x, y);
}

CResolutionScope::~CResolutionScope() {
  if (m_pContext != nullptr) m_pContext->SetResolution(m_X, m_Y);
}

CTextStateScope::CTextStateScope(COutputDevice* device, int bkMode) : m_pDevice(device) {
  m_BkMode = m_pDevice->SetBkMode(bkMode);
}

// The text colour goes back only if this scope changed it, while the background mode was set on
// construction and so is put back every time.
CTextStateScope::~CTextStateScope() {
  if (m_ColorSaved) m_pDevice->SetTextColor(m_TextColor);
  m_pDevice->SetBkMode(m_BkMode);
}

void CTextStateScope::SetTextColor(COLORREF colour) {
  const COLORREF before = m_pDevice->SetTextColor(colour);
  // Keeps the colour from before the scope: after black, then red, then blue, the saved one is
  // still black.
  if (!m_ColorSaved) {
    m_TextColor = before;
    m_ColorSaved = true;
  }
}

}  // namespace textmeasure
