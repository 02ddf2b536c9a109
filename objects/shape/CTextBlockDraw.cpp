// Putting a text block's laid-out text on an output device: as part of a
// page, and unrotated at a pixel origin; and handing it to a vector export
// as runs of font text.
#include "objects/shape/CTextBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "objects/shape/CExportTextSink.h"
#include "objects/shape/KeptTextLayout.h"
#include "objects/shape/TextMeasure.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

using namespace textmeasure;

namespace {

// Walks the same list of laid-out pieces in three ways: a page draw with rotation, mirroring and
// zoom, a plain draw at a pixel origin, and an export that sends text and filled quads to a sink.
// A layout yields pieces in reading order, each with the text offset where it ends, so every walk
// carries the previous end, a pen x and a baseline y from piece to piece. The page draw can reuse
// a kept layout while its gathered inputs stay bit for bit the same; the other two lay out afresh
// and free the lines when they return.
constexpr double kTenthMmPerPoint = 3.5277777777777777;

// A run font's height in pixels, bounded to what the font layer draws.
int PixelHeight(double pixels) {
  // The negated test also catches NaN, which fails every comparison, so a height that cannot be
  // computed becomes 1 and never reaches the integer conversion.
  if (!(pixels >= 1.0)) return 1;
  if (pixels > kMaxFontPixels) return static_cast<int>(kMaxFontPixels);
  return RoundToInt(pixels);
}

// The widest per-line difference between laid-out and drawn widths.
void FoldShift(int& shift, double& difference) {
  // The cap at 1e9 comes before the cast because converting a double outside the range of int is
  // undefined. A positive difference is cut down, so from a shift of 0 a difference of 3.7 gives
  // 3.
  if (difference > 0.0 && static_cast<int>(std::min(difference, 1e9)) > shift) {
    shift = static_cast<int>(std::min(difference, 1e9));
  } else if (difference < 0.0 && static_cast<int>(std::max(difference - 0.5, -1e9)) < shift) {
    // Subtracting 0.5 before the cut rounds a negative difference to the nearest pixel: -2.6
    // becomes -3.1 and then -3, while -2.4 becomes -2.9 and then -2.
    shift = static_cast<int>(std::max(difference - 0.5, -1e9));
  }
  // Cleared here so that the next line starts its own sum; the callers pass the running total by
  // reference.
  difference = 0.0;
}

// The extent of s up to and with each of its characters, measured at
// once, where that gives each character's own extent exactly: one byte per
// character and one pixel per logical unit across, so that no rounding of
// a sum differs from the sum of rounded widths. Empty elsewhere.
std::vector<int> RunningExtents(COutputDevice* device, const CString& s) {
  // The exact type is compared, so a class derived from CGdiOutputDevice is refused as well and
  // its text is measured piece by piece through ExtentOf.
  if (typeid(*device) != typeid(CGdiOutputDevice)) return {};
  CDC* dc = static_cast<CGdiOutputDevice*>(device)->GetDC();
  if (dc == nullptr || s.IsEmpty()) return {};
  const CSize window = dc->GetWindowExt();
  const CSize viewport = dc->GetViewportExt();
  if (window.cx != 0 && std::abs(window.cx) != std::abs(viewport.cx)) return {};
  for (int i = 0; i < s.GetLength(); ++i) {
    // A byte of 0x80 or more may belong to a multi-byte character, and then an index into the
    // result would no longer name one character.
    if (static_cast<unsigned char>(s[i]) >= 0x80) return {};
  }
  std::vector<int> running(static_cast<std::size_t>(s.GetLength()));
  int fit = 0;
  SIZE size{};
  if (!dc->GetTextExtentExPoint(s.c_str(), s.GetLength(), 0, &fit, running.data(), &size)) return {};
  return running;
}

// A device that is not a GDI device counts as kind 1. Draw lets only kind 1 measure on the device,
// stretches kind 2 at any zoom, and takes its metafile branches for kind 3.
int DeviceKind(COutputDevice* device) {
  auto* gdi = AsGdiOutputDevice(device);
  return gdi != nullptr ? gdi->m_PrintingMark : 1;
}

// A solid polygon in palette entry colour with no outline; the device's pen
// and brush are put back.
void FillPolygon(COutputDevice* device, const POINT* points, int count, COLORREF colour) {
  CBrush brush(colour);
  CPen pen;
  pen.CreateStockObject(NULL_PEN);
  CGdiObject* oldBrush = device->SelectBrush(&brush);
  CGdiObject* oldPen = device->SelectObject(&pen);
  device->Polygon(points, count);
  // The old objects go back before brush and pen leave scope, as the device must not keep a
  // selected object that is about to be destroyed.
  device->SelectObject(oldPen);
  device->SelectBrush(oldBrush);
}

// Comparing bits instead of values lets a NaN equal itself, so a NaN input does not force a new
// layout on every draw. It also tells 0.0 from -0.0, which costs at most one needless layout.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

// Takes the snapshot that decides whether a kept layout may be reused. A value that affects the
// layout has to be gathered here and compared in operator==, or a change to it would go on showing
// the old pieces.
void CTextLayoutInputs::Gather(const CTextBlock& block, const TextSpans& spans, const CString& blockText,
                               const CDC::TextMeasureKey& dc) {
  text = blockText;
  box[0] = block.TextWidth.GetValue();
  box[1] = block.TextHeight.GetValue();
  box[2] = block.LeftMargin.GetValue();
  box[3] = block.RightMargin.GetValue();
  box[4] = block.TopMargin.GetValue();
  box[5] = block.BottomMargin.GetValue();
  verticalAlign = block.VerticalAlign.GetValue();
  resolution = ResolutionOf(block);
  measuring = dc;
  runs.resize(spans.runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const CharSpan& span = spans.runs[i];
    Run& run = runs[i];
    run.start = span.start;
    run.end = span.end;
    run.size = span.run->Size.GetValue();
    // The whole structure is cleared first because operator== compares fonts with memcmp. The
    // entries are reused from one gathering to the next, so leftover bytes, such as those behind a
    // shorter face name, would make equal fonts differ.
    ZeroLogFont(&run.font);
    block.MakeLogFont(&run.font, *span.run);
  }
  paragraphs.resize(spans.paragraphs.size());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const ParaSpan& span = spans.paragraphs[i];
    paragraphs[i] = Paragraph{span.start,
                              span.end,
                              span.run->LeftInd.GetValue(),
                              span.run->FirstInd.GetValue(),
                              span.run->RightInd.GetValue(),
                              span.run->HAlign.GetValue()};
  }
}

bool CTextLayoutInputs::operator==(const CTextLayoutInputs& other) const {
  for (std::size_t i = 0; i < std::size(box); ++i)
    if (!SameBits(box[i], other.box[i])) return false;
  // The sizes of both lists are compared here, before the loops below, which index the other
  // object's lists without a check of their own.
  if (verticalAlign != other.verticalAlign || !SameBits(resolution.x, other.resolution.x) ||
      !SameBits(resolution.y, other.resolution.y) || !SameBits(resolution.scale, other.resolution.scale) ||
      !(measuring == other.measuring) || runs.size() != other.runs.size() ||
      paragraphs.size() != other.paragraphs.size() || !(text == other.text)) {
    return false;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& a = runs[i];
    const Run& b = other.runs[i];
    if (a.start != b.start || a.end != b.end || a.size != b.size || std::memcmp(&a.font, &b.font, sizeof(LOGFONT)) != 0)
      return false;
  }
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const Paragraph& a = paragraphs[i];
    const Paragraph& b = other.paragraphs[i];
    if (a.start != b.start || a.end != b.end || !SameBits(a.leftIndent, b.leftIndent) ||
        !SameBits(a.firstIndent, b.firstIndent) || !SameBits(a.rightIndent, b.rightIndent) || a.align != b.align)
      return false;
  }
  return true;
}

// The result refers either to the kept layout's pieces or to local, so the caller must keep local
// alive and must not cause another layout of this block while it still reads the pieces.
const std::vector<CTextPiece>& CTextBlock::PiecesForDrawing(const TextSpans& spans, const CString& text,
                                                            COutputDevice* device, std::vector<CTextPiece>& local) {
  CDC* dc = MeasuringDC(device);
  CDC::TextMeasureKey measuring;
  const bool keyed = dc != nullptr && dc->GetTextMeasureKey(&measuring);
  // One gathering at a time: Draw never runs inside another Draw.
  thread_local CTextLayoutInputs& inputs = *new CTextLayoutInputs;
  if (keyed) {
    inputs.Gather(*this, spans, text, measuring);
    if (m_KeptLayout != nullptr && m_KeptLayout->inputs == inputs) {
      // A hit skips LayoutOver, so what Draw reads besides the pieces is restored by hand:
      // m_TextMin and m_TextMax place the background and the first line.
      DeleteLines();
      m_ScreenLayout = 0;
      m_TextMin = m_KeptLayout->textMin;
      m_TextMax = m_KeptLayout->textMax;
      return m_KeptLayout->pieces;
    }
  } else {
    // Without a measuring key nothing can prove that a kept layout still fits, so it is dropped
    // and the new pieces go into the caller's list.
    m_KeptLayout.reset();
  }
  LayoutOver(spans, text, TextWidth.GetValue(), device, &m_TextMin, &m_TextMax, 1);
  std::vector<CTextPiece>* pieces = &local;
  if (keyed) {
    if (m_KeptLayout == nullptr) m_KeptLayout = std::make_unique<CKeptTextLayout>();
    m_KeptLayout->inputs = inputs;
    m_KeptLayout->textMin = m_TextMin;
    m_KeptLayout->textMax = m_TextMax;
    pieces = &m_KeptLayout->pieces;
  }
  // On a miss the kept list may still hold the pieces of the previous layout, so it is emptied
  // before the new ones are added.
  pieces->clear();
  pieces->reserve(static_cast<std::size_t>(m_Lines.GetSize()));
  // The pieces are copied by value because DeleteLines discards the ones in m_Lines right
  // afterwards.
  for (int i = 0; i < m_Lines.GetSize(); ++i) pieces->push_back(*m_Lines[i]);
  DeleteLines();
  return *pieces;
}

// Returns 0 when there is no context, device or text, and 1 after drawing. Fonts are selected only
// at pieces that start a run, so the loop must visit the pieces in order. With useRunColours at 0
// the whole text keeps the given colour.
int CTextBlock::Draw(int useRunColours, COLORREF colour) {
  CPageContext* context = GetPageContext();
  const CString text = GetText();
  if (context == nullptr || text.IsEmpty() || context->GetOutputDevice() == nullptr) return 0;
  COutputDevice* device = context->GetOutputDevice();
  const CDrawing* drawing = context->GetDrawing();
  auto palette = [&](int index) { return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : 0; };
  const int kind = DeviceKind(device);
  const int length = text.GetLength();

  CTextStateScope state(device, TRANSPARENT);
  state.SetTextColor(colour);
  LOGFONT logFont;
  ZeroLogFont(&logFont);

  // Only the screen at its own resolution measures on the device: printers,
  // metafiles and re-resolved views break lines where the screen does.
  const double resolutionY = context->GetResolutionY();
  const bool onScreen = kind == 1 && resolutionY == context->GetBaseResolutionY();
  const TextSpans spans(*this, length);
  std::vector<CTextPiece> localPieces;
  const std::vector<CTextPiece>& lines = PiecesForDrawing(spans, text, onScreen ? device : nullptr, localPieces);
  const int lineCount = static_cast<int>(lines.size());

  const CTextToPage toPage(*this);
  // Mirroring happens in the block's own coordinates, before the mapping to the page; only then is
  // the page point turned into device pixels.
  auto toDevice = [&](double x, double y) {
    CDoublePoint mirrored;
    MirrorPoint(&mirrored, CDoublePoint(x, y));
    return context->PageToDevicePoint(toPage.Map(mirrored));
  };

  CPointTransform transform;
  GetTransform(&transform);
  if (TextBkgnd.GetValue() != 0) {
    const POINT corners[4] = {toDevice(m_TextMin.x, m_TextMin.y), toDevice(m_TextMax.x, m_TextMin.y),
                              toDevice(m_TextMax.x, m_TextMax.y), toDevice(m_TextMin.x, m_TextMax.y)};
    // The stored background is one higher than the palette index, since 0 means no background: a
    // value of 1 fills with entry 0.
    FillPolygon(device, corners, 4, palette(TextBkgnd.GetValue() - 1));
  }

  m_RectShift = 0;
  const double angle = NormalizeAngle(transform.m_angle + m_Placement.m_angle);
  // GDI wants tenths of a degree, counted counter-clockwise, hence the factor 10 and the sign: an
  // angle of 0.5236 radians, about 30 degrees, gives -300.
  logFont.lfEscapement = static_cast<LONG>(-angle * 57.29578 * 10.0);
  logFont.lfOrientation = logFont.lfEscapement;

  const std::vector<CharSpan>& runs = spans.runs;
  const double zoom = context->GetZoom();
  // At another zoom the device font's widths do not scale exactly with the layout, so each piece
  // is fitted to its laid-out width. Within one percent of zoom 1 this is skipped, except for kind
  // 2.
  const bool stretch = zoom < 0.99 || zoom > 1.01 || kind == 2;
  auto* gdi = AsGdiOutputDevice(device);
  CDC* deviceDC = gdi != nullptr ? gdi->GetDC() : nullptr;
  const bool anisotropicMetafile = kind == 3 && deviceDC != nullptr && deviceDC->GetMapMode() == MM_ANISOTROPIC;

  CRunFontScope fonts(*this, device);
  UINT codePage = CodePageOfCharset(logFont.lfCharSet);
  double overhang = 0.0;
  double y = m_TextMin.y;
  double x = 0.0;
  double previousDescent = 0.0;
  double difference = 0.0;
  int last = 0;
  for (int i = 0; i < lineCount; ++i) {
    const CTextPiece* piece = &lines[static_cast<std::size_t>(i)];
    if (piece->IsLineHead()) {
      // At a line head the width field holds the x where the line begins, not an advance.
      x = piece->width;
      // y is the baseline. With a first line of ascent 30 and height 40 and a second of ascent 20,
      // the baselines lie 30 and 30 + 10 + 20 = 60 below the top.
      y += previousDescent + piece->ascent;
      previousDescent = piece->height - piece->ascent;
      FoldShift(m_RectShift, difference);
    }
    if ((piece->flags & TextPieceFlag::RunStart) != 0) {
      // A piece's position is the offset just after its last character, so one less falls inside
      // the run the piece belongs to; the position itself could already lie in the next run.
      const CCharRun& run = *runs[static_cast<std::size_t>(SpanAt(runs, piece->position - 1))].run;
      MakeLogFont(&logFont, run);
      // Points become tenths of a millimetre, then pixels: 12 points at 96 dpi and zoom 1 is 42.33
      // tenths times 96/254, which is 16 pixels.
      const int height = PixelHeight(run.Size.GetValue() * kTenthMmPerPoint * resolutionY * zoom);
      logFont.lfWidth = 0;
      if (kind == 3) {
        // A metafile keeps the character widths of the screen font.
        const bool screenResolution = resolutionY == context->GetBaseResolutionY();
        const int screenDpi = context->GetScreenDpiY() > 0 ? context->GetScreenDpiY() : 96;
        // Dividing by the resolution leads back to tenths of a millimetre, then on to screen
        // pixels: 50 pixels at 300 dpi are 42.33 tenths, or 16 pixels at 96 dpi. An average width
        // of 7 measured there scales back to 21.875, stored as 21.
        const int screenHeight =
            screenResolution ? height : PixelHeight(height / resolutionY * screenDpi / 254.0);
        LOGFONT screenFont = logFont;
        screenFont.lfHeight = -screenHeight;
        CScreenDC screen;
        CGdiOutputDevice screenDevice(screen.Get());
        TEXTMETRIC metrics{};
        {
          CRunFontScope measuring(*this, &screenDevice);
          measuring.Select(&screenFont);
          metrics = MetricsOf(&screenDevice);
        }
        const double width = screenResolution
                                 ? metrics.tmAveCharWidth
                                 : metrics.tmAveCharWidth * resolutionY * 254.0 / screenDpi;
        logFont.lfWidth = static_cast<LONG>(std::clamp(width, 0.0, kMaxFontPixels));
      }
      logFont.lfHeight = -height;
      if (useRunColours != 0) state.SetTextColor(palette(run.Color.GetValue()));
      fonts.Select(&logFont);
      codePage = CodePageOfCharset(logFont.lfCharSet);
      // The overhang is the extra width GDI adds to the extent of a synthesized bold or italic
      // string. It belongs to the selected font, so it is read again after each selection and
      // subtracted from the extents below.
      overhang = MetricsOf(device).tmOverhang;
    }
    if ((piece->flags & (TextPieceFlag::Text | TextPieceFlag::Spaces)) != 0) {
      int end = i;
      double advance = std::trunc(piece->width);
      double wanted = piece->width;
      if (kind == 3) {
        // Pieces that follow on the same line in the same run are joined into one output call. The
        // advance is cut to a whole number after each: widths 10.6 and 5.7 give 10, then 15, while
        // wanted keeps 16.3.
        while (end + 1 < lineCount) {
          const CTextPiece* next = &lines[static_cast<std::size_t>(end + 1)];
          if (next->IsLineHead() || (next->flags & (TextPieceFlag::RunStart | TextPieceFlag::Tab)) != 0) break;
          ++end;
          advance = std::trunc(advance + next->width);
          wanted += next->width;
        }
      }
      // The clamp keeps the range inside the text and never lets it run backwards, so the length
      // passed to Mid cannot be negative.
      const int stop = std::clamp(lines[static_cast<std::size_t>(end)].position, last, length);
      const CString s = text.Mid(last, stop - last);
      double extra = 0.0;
      std::vector<int> running;
      if (stretch) {
        running = RunningExtents(device, s);
        double wantedPixels = wanted;
        wantedPixels = context->PageToPixelsX(&wantedPixels);
        const int whole = running.empty() ? ExtentOf(device, s, 0, s.GetLength()).cx : running.back();
        extra = wantedPixels - (whole - overhang);
      } else if (anisotropicMetafile) {
        // A nonzero value sends the piece down the path that places characters one by one, here
        // drawn together by one device pixel in all.
        extra = -1.0;
      }
      if (extra == 0.0) {
        const POINT at = toDevice(x, y - piece->ascent);
        device->TextOut(at.x, at.y, s);
        x += kind == 3 ? advance : piece->width;
      } else {
        difference += extra;
        double step = context->DeviceToPageX(&extra);
        const int characters = CountChars(codePage, s, 0, s.GetLength());
        // The surplus is shared among the gaps between characters: 3 pixels over 4 characters
        // widen each step by 1. A single character has no gap and keeps the whole amount, which
        // also avoids dividing by zero.
        if (characters > 1) step /= characters - 1;
        for (int p = 0; p < s.GetLength();) {
          // At least one byte is taken, so the loop moves on even if CharBytes returns 0.
          const int bytes = std::max(1, CharBytes(codePage, s, p, s.GetLength()));
          const CString character = s.Mid(p, bytes);
          // The running extents are sums, so a character's width is the difference of two
          // neighbours: 7, 13, 20 stand for widths 7, 6, 7. Indexing by byte works because
          // RunningExtents returns nothing for text with bytes of 0x80 or more.
          double pixels = (running.empty() ? ExtentOf(device, character, 0, character.GetLength()).cx
                                           : running[static_cast<std::size_t>(p)] -
                                                 (p > 0 ? running[static_cast<std::size_t>(p - 1)] : 0)) -
                          overhang;
          const double w = context->DeviceToPageX(&pixels);
          const POINT at = toDevice(x, y - piece->ascent);
          device->TextOut(at.x, at.y, character);
          x += w + step;
          p += bytes;
        }
      }
      // Steps over the pieces joined above, so that last is then taken from the final one and none
      // is drawn twice.
      i = end;
      piece = &lines[static_cast<std::size_t>(i)];
    } else if ((piece->flags & TextPieceFlag::Tab) != 0) {
      x += piece->width;
    }
    last = std::clamp(piece->position, last, length);
  }
  // The last line has no line head after it, so its difference is folded in here.
  FoldShift(m_RectShift, difference);
  return 1;
}

// Lays out on the target device itself and keeps no layout. Zoom and rotation play no part, each
// piece goes out in one call, and the runs' own colours are used. A null origin means 0, 0 and a
// null drawing means the block's own.
int CTextBlock::DrawInRect(COutputDevice* device, const POINT* origin, const CDrawing* drawing) {
  const CString text = GetText();
  if (text.IsEmpty() || device == nullptr) return 0;
  const int length = text.GetLength();
  if (drawing == nullptr) drawing = GetDrawing();
  auto palette = [&](int index) { return drawing != nullptr ? drawing->GetPaletteColor(static_cast<BYTE>(index)) : 0; };
  const POINT at = origin != nullptr ? *origin : POINT{0, 0};

  CTextStateScope state(device, TRANSPARENT);
  // A device that reports no resolution is drawn on as the screen.
  auto* gdi = AsGdiOutputDevice(device);
  const int dpiX = gdi != nullptr ? gdi->GetDeviceCaps(LOGPIXELSX) : 0;
  const int dpiY = gdi != nullptr ? gdi->GetDeviceCaps(LOGPIXELSY) : 0;
  const double kx = dpiX > 0 ? PixelsPerTenthMillimeter(dpiX) : ScreenResolutionX();
  const double ky = dpiY > 0 ? PixelsPerTenthMillimeter(dpiY) : ScreenResolutionY();
  LOGFONT logFont;
  ZeroLogFont(&logFont);
  const TextSpans spans(*this, length);
  LayoutOver(spans, text, TextWidth.GetValue(), device, &m_TextMin, &m_TextMax, 1);
  struct LinesGuard {
    CTextBlock& block;
    // The destructor frees the lines on every way out, so the loop below must not hand out pieces
    // that outlive this call.
    ~LinesGuard() { block.DeleteLines(); }
  } linesGuard{*this};

  auto pixel = [](double v) {
    // Infinity and NaN become 0 and large values stop at 1e9 before the cast, which also leaves
    // room in an int for adding an ordinary origin.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
  };
  const double top = TopMargin.GetValue();
  const double width = m_TextMax.x - m_TextMin.x;
  const double height = m_TextMax.y - m_TextMin.y;
  if (TextBkgnd.GetValue() != 0) {
    const CDoublePoint box[4] = {{0.0, top}, {width, top}, {width, top + height}, {0.0, top + height}};
    POINT corners[4];
    for (int i = 0; i < 4; ++i) {
      CDoublePoint mirrored;
      MirrorPoint(&mirrored, box[i]);
      corners[i] = POINT{at.x + pixel(mirrored.x * kx), at.y + pixel(mirrored.y * ky)};
    }
    FillPolygon(device, corners, 4, palette(TextBkgnd.GetValue() - 1));
  }

  m_RectShift = 0;
  const std::vector<CharSpan>& runs = spans.runs;
  CRunFontScope fonts(*this, device);
  double y = top;
  double x = 0.0;
  double previousDescent = 0.0;
  int last = 0;
  for (int i = 0; i < m_Lines.GetSize(); ++i) {
    const CTextPiece* piece = m_Lines[i];
    if (piece->IsLineHead()) {
      x = piece->width;
      y += previousDescent + piece->ascent;
      previousDescent = piece->height - piece->ascent;
    }
    if ((piece->flags & TextPieceFlag::RunStart) != 0) {
      const CCharRun& run = *runs[static_cast<std::size_t>(SpanAt(runs, piece->position - 1))].run;
      MakeLogFont(&logFont, run);
      logFont.lfHeight = -PixelHeight(run.Size.GetValue() * kTenthMmPerPoint * ky);
      state.SetTextColor(palette(run.Color.GetValue()));
      fonts.Select(&logFont);
    }
    const int stop = std::clamp(piece->position, last, length);
    if ((piece->flags & (TextPieceFlag::Text | TextPieceFlag::Spaces)) != 0) {
      // TextOut is given the top of the text, so the ascent is taken off the baseline. Subtracting
      // m_TextMin.x puts the left edge of the text at the origin.
      device->TextOut(at.x + pixel((x - m_TextMin.x) * kx), at.y + pixel((y - piece->ascent) * ky),
                      text.Mid(last, stop - last));
      x += piece->width;
    } else if ((piece->flags & TextPieceFlag::Tab) != 0) {
      x += piece->width;
    }
    last = stop;
  }
  return 1;
}

// The caller selects the pen of the frame style (the red topic frame is
// style 5); the frame itself is the text box's outline.
void CTextBlock::DrawFrame(int style) {
  (void)style;
  CPageContext* context = GetPageContext();
  COutputDevice* device = context != nullptr ? context->GetOutputDevice() : nullptr;
  if (device != nullptr) DrawBoxOutline(*context, *device);
}


namespace {

constexpr double kExportTenthMmPerPoint = 254.0 / 72.0;
constexpr double kExportTwoPi = 2 * 3.1415926535;

bool SameRunLook(const CCharRun& a, const CCharRun& b) {
  return a.Font.GetValue() == b.Font.GetValue() && a.Size.GetValue() == b.Size.GetValue() &&
         a.Style.GetValue() == b.Style.GetValue() && a.Color.GetValue() == b.Color.GetValue();
}

// Where the font puts its strike-out line, in ems above the baseline, and
// how thick: the font of the view's strike-out, measured at a 1000-unit em.
struct StrikeOutPlace {
  // These values stand when no screen device or font can be had, or when the font reports no
  // outline metrics or a strike-out size of 0.
  double position = 0.25;
  double thickness = 0.05;
};

StrikeOutPlace StrikeOutOf(const CTextBlock& block, const CCharRun& run) {
  StrikeOutPlace place;
  LOGFONT logFont;
  ZeroLogFont(&logFont);
  block.MakeLogFont(&logFont, run);
  // A negative height sets the em itself, without internal leading, to 1000 units, so dividing the
  // metrics by 1000 gives ems.
  logFont.lfHeight = -1000;
  CScreenDC screen;
  CDC* dc = screen.Get();
  CFont font;
  if (dc == nullptr || !font.CreateFontIndirect(&logFont)) return place;
  CFont* previous = dc->SelectObject(&font);
  OUTLINETEXTMETRIC metrics{};
  if (dc->GetOutlineTextMetrics(sizeof(metrics), &metrics) != 0 && metrics.otmsStrikeoutSize > 0) {
    place.position = metrics.otmsStrikeoutPosition / 1000.0;
    place.thickness = metrics.otmsStrikeoutSize / 1000.0;
  }
  dc->SelectObject(previous);
  return place;
}

}  // namespace

// Sends positions in page coordinates, with text placed by its baseline. The order of calls
// matters to the sink: the background comes first, and colour and font are selected at a run's
// first piece, before its text.
int CTextBlock::ExportText(CExportTextSink& sink) {
  CPageContext* context = GetPageContext();
  const CString text = GetText();
  if (context == nullptr || text.IsEmpty()) return 0;
  sink.SetTextScale(1.0);
  const int length = text.GetLength();

  // Neighbouring runs that look alike become one stretch; the merge is
  // made on the spans, so the document's runs stay as they are.
  TextSpans spans(*this, length);
  std::vector<CharSpan> merged;
  for (const CharSpan& span : spans.runs) {
    if (!merged.empty() && merged.back().run != nullptr && span.run != nullptr &&
        SameRunLook(*merged.back().run, *span.run)) {
      // Only the end moves: spans 0 to 4 and 4 to 9 with the same look become 0 to 9. A span
      // without a run is never merged.
      merged.back().end = span.end;
      continue;
    }
    merged.push_back(span);
  }
  // The merged list has to be in place before LayoutOver, so that the run starts it marks and the
  // lookup by position below refer to the same spans.
  spans.runs = merged;

  CGdiOutputDevice layoutDevice(nullptr);
  LayoutOver(spans, text, TextWidth.GetValue(), &layoutDevice, &m_TextMin, &m_TextMax, 1);
  struct LinesGuard {
    CTextBlock& block;
    ~LinesGuard() { block.DeleteLines(); }
  } linesGuard{*this};

  const CTextToPage toPage(*this);
  auto toPagePoint = [&](double x, double y) {
    CDoublePoint mirrored;
    MirrorPoint(&mirrored, CDoublePoint(x, y));
    return toPage.Map(mirrored);
  };
  auto fillBox = [&](int color, double x0, double y0, double x1, double y1) {
    const CDoublePoint a = toPagePoint(x0, y0);
    const CDoublePoint b = toPagePoint(x1, y0);
    const CDoublePoint c = toPagePoint(x1, y1);
    const CDoublePoint d = toPagePoint(x0, y1);
    sink.FillQuad(color, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
  };

  if (TextBkgnd.GetValue() != 0) fillBox(TextBkgnd.GetValue() - 1, m_TextMin.x, m_TextMin.y, m_TextMax.x, m_TextMax.y);

  CPointTransform transform;
  if (m_Owner != nullptr) m_Owner->GetTransform(&transform);
  // Mirroring in one axis reverses the sense of rotation, and mirroring in both cancels out, so
  // the product of the signs decides the direction.
  double angle = transform.m_angle * transform.m_signX * transform.m_signY + TextAngle.GetValue();
  if (!std::isfinite(angle)) angle = 0.0;
  angle = std::fmod(angle, kExportTwoPi);
  // fmod keeps the sign of its argument, so a negative rest is lifted by a full turn: -1.5708
  // becomes about 4.7124.
  if (angle < 0.0) angle += kExportTwoPi;

  const std::vector<CharSpan>& runs = spans.runs;
  double y = m_TextMin.y;
  double x = 0.0;
  double previousDescent = 0.0;
  int last = 0;
  const CCharRun* current = nullptr;
  double size = 0.0;
  int style = 0;
  StrikeOutPlace strikeOut;
  for (int i = 0; i < m_Lines.GetSize(); ++i) {
    const CTextPiece* piece = m_Lines[i];
    if (piece->IsLineHead()) {
      x = piece->width;
      y += previousDescent + piece->ascent;
      previousDescent = piece->height - piece->ascent;
    }
    if ((piece->flags & TextPieceFlag::RunStart) != 0) {
      current = runs[static_cast<std::size_t>(SpanAt(runs, piece->position - 1))].run;
      if (current != nullptr) {
        size = current->Size.GetValue();
        style = current->Style.GetValue();
        sink.SelectColor(current->Color.GetValue());
        // The font goes out half a point smaller, 12 as 11.5. Sizes up to 1 are left alone, so the
        // subtraction cannot yield zero or less.
        sink.SelectFont(current->Font.GetValue(), size > 1.0 ? size - 0.5 : size, style);
        if ((style & TextStyleStrikeOut) != 0) strikeOut = StrikeOutOf(*this, *current);
      }
    }
    const int stop = std::clamp(piece->position, last, length);
    if ((piece->flags & (TextPieceFlag::Text | TextPieceFlag::Spaces)) != 0) {
      const CString stretch = text.Mid(last, stop - last);
      // A lone space is not sent as text, yet its underline and strike-out are still filled and x
      // still advances, so lines under several words stay unbroken.
      if (stretch != " ") {
        const CDoublePoint at = toPagePoint(x, y);
        sink.DrawText(at.x, at.y, stretch.c_str(), angle);
      }
      const int color = current != nullptr ? current->Color.GetValue() : 0;
      // The underline lies below the baseline, in tenths of a millimetre: for 12 points it reaches
      // from 3.33 to 5.
      if ((style & TextStyleUnderline) != 0)
        fillBox(color, x, y + 2 * size / 7.2, x + piece->width, y + 3 * size / 7.2);
      if ((style & TextStyleStrikeOut) != 0) {
        const double top = y - strikeOut.position * size * kExportTenthMmPerPoint;
        // The thickness has a floor of size / 7.2. At 12 points with the default place the line
        // starts 10.58 above the baseline and is 2.12 thick, more than the floor of 1.67.
        const double thickness = std::max(strikeOut.thickness * size * kExportTenthMmPerPoint, size / 7.2);
        fillBox(color, x, top, x + piece->width, top + thickness);
      }
      x += piece->width;
    } else if ((piece->flags & TextPieceFlag::Tab) != 0) {
      x += piece->width;
    }
    // Updated for every piece, drawn or not, so that characters belonging to a tab do not slip
    // into the next text piece.
    last = stop;
  }
  return 1;
}
