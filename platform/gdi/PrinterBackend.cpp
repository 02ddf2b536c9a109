// Printer and PDF output: paths, fills, blits and text painted through the
// toolkit's printer so that the output stays vector and text stays text.
#include "platform/gdi/PrinterBackend.h"

#include "platform/gdi/Printer.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "platform/gdi/FontEngineQt.h"
#include "platform/gdi/GdiQtPath.h"
#include "platform/gdi/GdiRaster.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/QtApp.h"

namespace {

// Implements a print device on top of QPrinter and QPainter. Create picks the device, applies the
// settings and then measures the page; after that a job runs StartDoc, StartPage, drawing, EndPage
// and EndDoc, with AbortDoc as the way out. Drawing calls obtain the shared painter through Page,
// which hands it out only while a page is open, so drawing at other times has no effect. A job
// that goes to a file is first written to a private scratch folder and copied to its target in
// EndDoc. The helpers up front turn GDI paints, pens, blits and paper codes into their Qt
// counterparts.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A COLORREF holds red in its low byte, so 0x0000FF is red. Surface pixels hold red in the high
// byte and go through PixelColor; swapping the two helpers would exchange red and blue.
QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QColor PixelColor(std::uint32_t p) { return QColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Paper has no pixels to combine with, so a mix mode prints as what it
// would leave on white paper; modes that only change what is there print
// nothing.
std::optional<QColor> MixColor(const GdiPaint& paint) {
  // These modes leave before any colour is worked out, and callers take the missing colour as
  // "draw nothing".
  switch (paint.rop2) {
    case R2_NOP:
    case R2_NOT: return std::nullopt;
    default: break;
  }
  const std::uint32_t onWhite = gdi::Rop2(paint.rop2, gdi::ToPixel(paint.color), kWhite);
  // A mode whose result on white paper is white would make the drawing vanish. Black under
  // R2_XORPEN gives white, so black itself is printed; a pen that is white to begin with, or
  // R2_WHITE, stays white.
  if (paint.rop2 != R2_WHITE && onWhite == kWhite && gdi::ToPixel(paint.color) != kWhite) {
    return ToQColor(paint.color);  // XOR and merge modes: keep the drawing visible
  }
  return PixelColor(onWhite);
}

Qt::BrushStyle HatchStyle(int hatch) {
  switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    // Any hatch number not listed above also ends up as the diagonal cross.
    default: return Qt::DiagCrossPattern;
  }
}

// Fills a path as the paint asks; hatches first lay their background.
void FillWith(QPainter& painter, const QPainterPath& path, const GdiPaint& paint) {
  // A pattern paint without a usable tile falls through and is filled as a plain colour below.
  if (paint.kind == GdiPaint::Kind::Pattern && paint.pattern && paint.pattern->width > 0 &&
      paint.pattern->height > 0) {
    const GdiSurface& tile = *paint.pattern;
    QImage image(tile.width, tile.height, QImage::Format_ARGB32);
    for (int y = 0; y < tile.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      for (int x = 0; x < tile.width; ++x) {
        std::uint32_t pixel = 0;
        // Tile pixels for which PaintPixel answers false get alpha 0, so the paper shows through
        // them; the others are made fully opaque.
        row[x] = gdi::PaintPixel(paint, x, y, &pixel) ? (0xFF000000u | pixel) : 0;
      }
    }
    painter.fillPath(path, QBrush(image));
    return;
  }
  const std::optional<QColor> color = MixColor(paint);
  // Returning here also skips the hatch background, so a mode that prints nothing lays nothing at
  // all.
  if (!color) return;
  if (paint.kind == GdiPaint::Kind::Hatch) {
    // The background goes down first because the hatch brush paints only its lines; with a
    // transparent background the gaps keep what is already on the page.
    if (paint.opaqueBackground) painter.fillPath(path, ToQColor(paint.bkColor));
    painter.fillPath(path, QBrush(*color, HatchStyle(paint.hatch)));
    return;
  }
  painter.fillPath(path, *color);
}

QPen ToQPen(const GdiStroke& stroke, const QColor& color) {
  QPen pen(color);
  // Cosmetic pens are one unit wide whatever width they carry, and other pens are never thinner
  // than that, which also keeps the dash division below away from zero.
  const double width = stroke.cosmetic ? 1.0 : std::max(stroke.width, 1.0);
  pen.setWidthF(width);
  switch (stroke.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    // Without an explicit cap style, wide pens get round ends and cosmetic pens flat ones; the
    // joins below follow the same split with round and miter.
    default: pen.setCapStyle(stroke.cosmetic ? Qt::FlatCap : Qt::RoundCap); break;
  }
  switch (stroke.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(stroke.cosmetic ? Qt::MiterJoin : Qt::RoundJoin); break;
  }
  if (!stroke.dashes.empty()) {
    QList<qreal> pattern;
    // Qt measures dashes in pen widths, so device lengths are divided by the width: a dash of 12
    // with a pen of 4 becomes 3. The floor of 0.01 keeps zero-length dashes positive.
    for (double d : stroke.dashes) pattern.append(std::max(d, 0.01) / width);
    // Qt expects dash and gap in pairs. Repeating an odd list keeps the alternation: 3, 1, 2
    // becomes 3, 1, 2, 3, 1, 2.
    if (pattern.size() % 2) pattern.append(pattern);
    pen.setDashPattern(pattern);
  }
  return pen;
}

// The source block as an image in the colours the blit asks for, with the
// pixels the operation leaves alone on paper made transparent.
QImage SourceImage(const GdiBlt& blt, const QRect& srcBox) {
  const GdiSurface& src = *blt.source;
  const DWORD rop = blt.rop;
  // Only a solid brush can take part in the raster operation here; any other pattern, or none,
  // counts as black.
  const std::uint32_t pattern =
      blt.pattern && blt.pattern->kind == GdiPaint::Kind::Solid ? gdi::ToPixel(blt.pattern->color) : 0;
  // A source colour leaves the paper alone if the operation turns black into black and white into
  // white. With SRCAND that holds for a white source, with SRCPAINT for a black one, and with
  // SRCCOPY for neither.
  auto keepsDestination = [&](std::uint32_t s) {
    return gdi::Rop3(rop, pattern, s, 0) == 0 && gdi::Rop3(rop, pattern, s, kWhite) == kWhite;
  };
  const bool whiteClear = keepsDestination(kWhite);
  const bool blackClear = !whiteClear && keepsDestination(0);
  // The other pixels are combined with the background that lets their own colour through. SRCPAINT
  // over white would give white everywhere, so it is computed over black, where red stays red;
  // SRCAND over white likewise keeps red.
  const std::uint32_t under = blackClear ? 0 : kWhite;
  QImage image(srcBox.width(), srcBox.height(), QImage::Format_ARGB32);
  for (int y = 0; y < srcBox.height(); ++y) {
    const std::uint32_t* in = src.Row(srcBox.top() + y) + srcBox.left();
    auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < srcBox.width(); ++x) {
      std::uint32_t s = in[x] & 0xFFFFFF;
      // Monochrome sources are coloured first, set bits with the background colour and clear bits
      // with the text colour, so the tests below, including the transparent key, compare final
      // colours.
      if (src.monochrome) s = s ? gdi::ToPixel(blt.bkColor) : gdi::ToPixel(blt.textColor);
      bool clear = (whiteClear && s == kWhite) || (blackClear && s == 0) ||
                   (blt.transparent && s == gdi::ToPixel(*blt.transparent));
      // The top byte of the code is the operation for masked-out pixels, and 0xAA means "leave the
      // destination as it is".
      if (blt.mask && (rop >> 24) == 0xAA) {
        // Where the mask is clear the background operation keeps the paper.
        const int mx = blt.maskOrigin.x + srcBox.left() + x - blt.src.left;
        const int my = blt.maskOrigin.y + srcBox.top() + y - blt.src.top;
        // Mask positions follow the offset within the requested source block: with a mask origin
        // of 5 and a block starting at 10, source column 13 reads mask column 8. Positions outside
        // the mask count as clear.
        const bool inside = mx >= 0 && my >= 0 && mx < blt.mask->width && my < blt.mask->height;
        if (!inside || !(blt.mask->Row(my)[mx] & 0xFFFFFF)) clear = true;
      }
      out[x] = clear ? 0 : (0xFF000000u | gdi::Rop3(rop, pattern, s, under));
    }
  }
  return image;
}

// An explicit size wins over the paper code, but only when both sides are marked and positive.
// Values are tenths of a millimetre, so 2100 by 2970 gives 210 by 297 mm.
QPageSize PageSizeFor(const DEVMODE& dm) {
  if ((dm.dmFields & DM_PAPERLENGTH) && (dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperLength > 0 &&
      dm.dmPaperWidth > 0) {
    return QPageSize(QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0), QPageSize::Millimeter);
  }
  switch (dm.dmPaperSize) {
    case DMPAPER_LETTER: return QPageSize(QPageSize::Letter);
    case DMPAPER_TABLOID: return QPageSize(QPageSize::Tabloid);
    case DMPAPER_LEDGER: return QPageSize(QPageSize::Ledger);
    case DMPAPER_LEGAL: return QPageSize(QPageSize::Legal);
    case DMPAPER_EXECUTIVE: return QPageSize(QPageSize::Executive);
    case DMPAPER_A3: return QPageSize(QPageSize::A3);
    case DMPAPER_A4: return QPageSize(QPageSize::A4);
    case DMPAPER_A5: return QPageSize(QPageSize::A5);
    case DMPAPER_B4: return QPageSize(QPageSize::B4);
    case DMPAPER_B5: return QPageSize(QPageSize::B5);
    case DMPAPER_ENV_10: return QPageSize(QPageSize::Comm10E);
    case DMPAPER_ENV_DL: return QPageSize(QPageSize::DLE);
    case DMPAPER_ENV_C5: return QPageSize(QPageSize::C5E);
    // An unknown code yields an invalid page size, which ApplySettings tests for so that the
    // printer keeps its current paper.
    default: return QPageSize();
  }
}

bool SameDevice(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Looks for the name among the virtual printers first, then compares it with the PDF-file printer,
// and last asks the system, so a virtual printer hides a system printer of the same name. The
// geometry is a snapshot taken at the end, so a later change to the printer's layout would need
// ComputeGeometry again.
std::unique_ptr<PrinterBackend> PrinterBackend::Create(const std::string& device, const DEVMODE* devMode,
                                                       bool infoOnly) {
  EnsureGuiApplication();
  std::unique_ptr<PrinterBackend> backend(new PrinterBackend);
  backend->m_infoOnly = infoOnly;
  CVirtualPrinter virtualPrinter;
  if (FindVirtualPrinter(CString(device.c_str()), &virtualPrinter)) {
    // The floor of 1 keeps the divisions by the resolution defined for a printer registered with
    // zero or a negative value.
    const double dpi = std::max(virtualPrinter.dpi, 1);
    backend->m_pdf = true;
    backend->m_fixedGeometry = true;
    backend->m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    backend->m_printer->setOutputFormat(QPrinter::PdfFormat);
    backend->m_printer->setResolution(virtualPrinter.dpi);
    // The paper is given in pixels and passed on in inches: 4961 by 7016 at 600 dpi is about 8.27
    // by 11.69 inches, which is A4.
    backend->m_printer->setPageSize(
        QPageSize(QSizeF(virtualPrinter.paper.cx / dpi, virtualPrinter.paper.cy / dpi), QPageSize::Inch));
    backend->m_printer->setPageOrientation(QPageLayout::Portrait);
    // SetFixedMargins reads both the margins and their resolution from the members, so they must
    // be stored before it is called.
    backend->m_margins = virtualPrinter.margins;
    backend->m_marginDpi = dpi;
    backend->SetFixedMargins(false);
  } else if (SameDevice(device, kPdfPrinterName)) {
    backend->m_pdf = true;
    backend->m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    backend->m_printer->setOutputFormat(QPrinter::PdfFormat);
    backend->m_printer->setResolution(kPdfPrinterDpi);
    backend->m_printer->setPageSize(QPageSize(QPageSize::A4));
    backend->m_printer->setPageOrientation(QPageLayout::Portrait);
    // A file has no unprintable edge.
    backend->m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(device));
    if (info.isNull()) return nullptr;
    backend->m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  // With full page off, the painter's origin is the corner of the printable area, not of the
  // sheet, which is what the offsets in ComputeGeometry describe.
  backend->m_printer->setFullPage(false);
  // Settings come before measuring because paper, orientation, resolution and colour mode all feed
  // the geometry.
  backend->ApplySettings(devMode);
  backend->ComputeGeometry();
  return backend;
}

// A job still open at destruction is aborted, not finished: nothing is copied to the target and
// the scratch folder is removed.
PrinterBackend::~PrinterBackend() {
  if (m_jobOpen) AbortDoc();
}

void PrinterBackend::ApplySettings(const DEVMODE* dm) {
  if (!dm) return;
  QPrinter& printer = *m_printer;
  // Paper, resolution and the other marked fields are ignored for a virtual printer. The margins
  // must be set again with every orientation, as they turn with the sheet.
  if (m_fixedGeometry) {
    if (dm->dmFields & DM_ORIENTATION) {
      const bool landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
      printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
      SetFixedMargins(landscape);
    }
    return;
  }
  // An unmarked field leaves the printer's present value, so each setting is tested by its own
  // flag.
  if (dm->dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) {
    const QPageSize size = PageSizeFor(*dm);
    if (size.isValid()) printer.setPageSize(size);
  }
  if (dm->dmFields & DM_ORIENTATION) {
    if (dm->dmOrientation == DMORIENT_LANDSCAPE) printer.setPageOrientation(QPageLayout::Landscape);
    if (dm->dmOrientation == DMORIENT_PORTRAIT) printer.setPageOrientation(QPageLayout::Portrait);
  }
  // Copies outside the range are pulled into it, so 0 prints one copy.
  if (dm->dmFields & DM_COPIES) printer.setCopyCount(std::clamp<int>(dm->dmCopies, 1, 999));
  if (dm->dmFields & DM_COLLATE) printer.setCollateCopies(dm->dmCollate != 0);
  if (dm->dmFields & DM_COLOR) {
    printer.setColorMode(dm->dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
  }
  // Negative qualities are the draft-to-high levels; the printer keeps its own.
  if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) {
    // This changes the device pixel itself: ComputeGeometry reads the resolution afterwards and
    // every page measure follows from it.
    printer.setResolution(std::clamp<int>(dm->dmPrintQuality, 72, 2400));
  }
}

void PrinterBackend::SetFixedMargins(bool landscape) {
  // The unprintable edges belong to the sheet: turned a quarter to the
  // left, its top edge comes to the left.
  const RECT& m = m_margins;
  // The fields run left, top, right, bottom. Portrait margins of 10, 20, 30, 40 become 20, 30, 40,
  // 10 in landscape.
  const RECT turned = landscape ? RECT{m.top, m.right, m.bottom, m.left} : m;
  // Pixels become points through the printer's own resolution: 25 pixels at 600 dpi are exactly 3
  // points, and at 300 dpi exactly 6.
  const double toPoints = 72.0 / m_marginDpi;
  m_printer->setPageMargins(
      QMarginsF(turned.left * toPoints, turned.top * toPoints, turned.right * toPoints, turned.bottom * toPoints),
      QPageLayout::Point);
}

// Stores the sheet size, the printable area and the offset between them in device pixels. Width
// and height are those of the printable area; the whole sheet is kept in the physical members.
void PrinterBackend::ComputeGeometry() {
  const int dpi = std::max(m_printer->resolution(), 1);
  dpiX = dpiY = dpi;
  const QPageLayout layout = m_printer->pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  m_physicalWidth = full.width();
  m_physicalHeight = full.height();
  m_offsetX = paint.left();
  m_offsetY = paint.top();
  width = paint.width();
  height = paint.height();
  // A grayscale printer reports one bit per pixel, as a monochrome device does, although the
  // toolkit still prints greys.
  bitsPixel = m_printer->colorMode() == QPrinter::GrayScale ? 1 : 24;
}

int PrinterBackend::DeviceCaps(int index) const {
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case PHYSICALWIDTH: return m_physicalWidth;
    case PHYSICALHEIGHT: return m_physicalHeight;
    case PHYSICALOFFSETX: return m_offsetX;
    case PHYSICALOFFSETY: return m_offsetY;
    case ASPECTX:
    // ComputeGeometry gives both axes the same resolution, so one value answers for both.
    case ASPECTY: return dpiX;
    // The diagonal of the two resolutions, rounded: 600 by 600 gives 849.
    case ASPECTXY: return static_cast<int>(std::lround(std::hypot(dpiX, dpiY)));
    case VREFRESH: return 0;
    default: return GdiBackend::DeviceCaps(index);
  }
}

// Gate for every drawing call. It returns null when no page is open or when the clip is empty and
// nothing could show; callers then skip the drawing without reporting an error.
QPainter* PrinterBackend::Page(const CRegionData* clip) {
  if (!m_pageOpen || !m_painter) return nullptr;
  if (clip) {
    if (clip->IsEmpty()) return nullptr;
    QRegion region;
    for (const RECT& r : clip->Rects()) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    m_painter->setClipRegion(region);
  } else {
    // The painter lives on from call to call, so a clip set by an earlier one has to be switched
    // off.
    m_painter->setClipping(false);
  }
  return m_painter.get();
}

void PrinterBackend::Shape(const GdiPathData& fill, int fillMode, const GdiPaint* brush, const GdiPathData& outline,
                           const GdiStroke* pen, const GdiPaint* penPaint, const CRegionData* clip) {
  QPainter* painter = Page(clip);
  if (!painter) return;
  // The interior is painted before the outline so that the pen lies on top of the fill.
  if (brush && !fill.Empty()) {
    QPainterPath path = gdi::ToQPath(fill);
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    FillWith(*painter, path, *brush);
  }
  if (pen && penPaint && !outline.Empty()) {
    const std::optional<QColor> color = MixColor(*penPaint);
    const QTransform shape(pen->shape.m11, pen->shape.m12, pen->shape.m21, pen->shape.m22, 0, 0);
    // A pen shape that cannot be inverted is ignored and the outline is stroked with the plain
    // pen.
    if (color && !pen->shape.IsIdentity() && shape.isInvertible()) {
      // The pen turns with the figure: stroke it before the transform.
      painter->save();
      painter->setTransform(shape, true);
      // The outline is mapped back through the inverse and the painter applies the shape again, so
      // the figure stays in place and only the pen is distorted. With a shape that doubles x, a
      // point at 10 is stored as 5 and drawn at 10, while vertical strokes come out twice as wide.
      painter->strokePath(shape.inverted().map(gdi::ToQPath(outline)), ToQPen(*pen, *color));
      painter->restore();
    } else if (color) {
      painter->strokePath(gdi::ToQPath(outline), ToQPen(*pen, *color));
    }
  }
}

bool PrinterBackend::Blt(const GdiBlt& blt, const CRegionData* clip) {
  QPainter* painter = Page(clip);
  // With no page to draw on, the blit counts as handled; false is kept for an operation that needs
  // a source and has none.
  if (!painter) return true;
  // The second corner of a QRect is inclusive, hence the minus one. Normalizing loses the
  // direction of a flipped rectangle, which is worked out again below for mirroring.
  const QRect box = QRect(QPoint(blt.dst.left, blt.dst.top), QPoint(blt.dst.right - 1, blt.dst.bottom - 1))
                        .normalized();
  if (blt.dst.right == blt.dst.left || blt.dst.bottom == blt.dst.top) return true;
  const DWORD rop = blt.rop;
  if (rop == BLACKNESS || rop == WHITENESS) {
    painter->fillRect(box, rop == BLACKNESS ? Qt::black : Qt::white);
    return true;
  }
  if (gdi::RopUsesSource(rop) || blt.transparent) {
    if (!blt.source) return false;
    const QRect wanted = QRect(QPoint(blt.src.left, blt.src.top), QPoint(blt.src.right - 1, blt.src.bottom - 1))
                             .normalized();
    // Clipping to the surface keeps the row reads in SourceImage within bounds.
    const QRect srcBox = wanted & QRect(0, 0, blt.source->width, blt.source->height);
    if (srcBox.isEmpty()) return true;
    // The part of the destination the readable source covers.
    const double sx = static_cast<double>(box.width()) / wanted.width();
    const double sy = static_cast<double>(box.height()) / wanted.height();
    // The target shrinks with the clipped source. If 100 columns are wanted from -10 and the box
    // is 200 wide, the scale is 2, the first readable column lands 20 pixels in, and the image is
    // 180 wide.
    const QRectF target(box.left() + (srcBox.left() - wanted.left()) * sx, box.top() + (srcBox.top() - wanted.top()) * sy,
                        srcBox.width() * sx, srcBox.height() * sy);
    QImage image = SourceImage(blt, srcBox);
    // The image flips only when one of the two rectangles runs backwards; if both do, the flips
    // cancel.
    const bool mirrorX = (blt.dst.right < blt.dst.left) != (blt.src.right < blt.src.left);
    const bool mirrorY = (blt.dst.bottom < blt.dst.top) != (blt.src.bottom < blt.src.top);
    if (mirrorX || mirrorY) image = image.mirrored(mirrorX, mirrorY);
    if (blt.constantAlpha) painter->setOpacity(*blt.constantAlpha / 255.0);
    painter->drawImage(target, image);
    // Opacity is painter state shared by the whole page, so it is put back for the next call.
    painter->setOpacity(1.0);
    return true;
  }
  if (gdi::RopUsesPattern(rop) && blt.pattern) {
    QPainterPath path;
    path.addRect(box);
    FillWith(*painter, path, *blt.pattern);
  }
  // An operation that uses neither source nor pattern, such as inverting the destination, has
  // nothing to work on here and prints nothing.
  return true;
}

COLORREF PrinterBackend::SetPixel(int x, int y, COLORREF color, const CRegionData* clip) {
  QPainter* painter = Page(clip);
  if (painter) painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
  // The colour is returned without its high byte, and also when nothing was drawn.
  return color & 0xFFFFFF;
}

void PrinterBackend::Coverage(const BYTE* alpha, std::ptrdiff_t stride, int w, int h, int x, int y, COLORREF color,
                              const CRegionData* clip) {
  QPainter* painter = Page(clip);
  // Each row reads w bytes, so a stride shorter than that, including a negative one, is refused.
  if (!painter || alpha == nullptr || w <= 0 || h <= 0 || stride < w) return;
  QImage image(w, h, QImage::Format_ARGB32);
  const std::uint32_t rgb = gdi::ToPixel(color);
  for (int row = 0; row < h; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
    const BYTE* in = alpha + row * stride;
    // The coverage byte becomes the alpha of an otherwise uniform colour, so 128 prints the text
    // colour at about half strength.
    for (int col = 0; col < w; ++col) out[col] = (static_cast<std::uint32_t>(in[col]) << 24) | rgb;
  }
  painter->drawImage(QPoint(x, y), image);
}

// Draws a text run through the font engine. It answers true without a page too, since the text
// then counts as dealt with.
bool PrinterBackend::Glyphs(const CRealizedFont& font, double x, double y, std::string_view text,
                            const int* deviceAdvances, int charExtra, COLORREF color, const CRegionData* clip,
                            const GdiAffine& turn) {
  QPainter* painter = Page(clip);
  if (!painter) return true;
  painter->setPen(ToQColor(color));
  if (turn.IsIdentity()) {
    DrawTextRun(*painter, font, QPointF(x, y), text, deviceAdvances, charExtra);
    return true;
  }
  painter->save();
  painter->translate(x, y);
  // The turn is combined after moving the origin to the start of the run, so the text turns about
  // its own starting point and is drawn at 0, 0.
  painter->setTransform(QTransform(turn.m11, turn.m12, turn.m21, turn.m22, 0, 0), true);
  DrawTextRun(*painter, font, QPointF(0, 0), text, deviceAdvances, charExtra);
  painter->restore();
  return true;
}

int PrinterBackend::StartDoc(const DOCINFO& info) {
  // One counter serves all backends, so job numbers go on rising across printers; a failed start
  // uses none up.
  static int jobs = 0;
  // An information-only backend measures but cannot print, and a second job cannot start inside an
  // open one.
  if (m_infoOnly || m_jobOpen) return SP_ERROR;
  // The name in the document record wins over the one given when the DC was made.
  std::string output = info.lpszOutput && *info.lpszOutput ? std::string(info.lpszOutput) : m_defaultOutput;
  // A PDF device has nowhere to print without a file name.
  if (m_pdf && output.empty()) return SP_ERROR;
  m_output.reset();
  m_partialPath.clear();
  if (!output.empty()) {
    // The output is saved as a document is, through a temporary file made
    // afresh beside it: a link or a file planted under its name in a shared
    // folder cannot turn the print into a write over another file. That
    // also fails at the start, as the device would, when the file cannot be
    // made. The printer itself writes into a folder of this user's own.
    auto target = std::make_unique<CSafeSaveFile>();
    if (!target->Open(output.c_str(), CFile::modeCreate | CFile::modeWrite)) return SP_ERROR;
    // mkdtemp overwrites the Xs in place, so the template must be a writable string; afterwards it
    // holds the real folder name.
    std::string scratch = (std::filesystem::temp_directory_path() / "tessivo-print-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) return SP_ERROR;
    // The target and the scratch path become members only once both exist, so an early return
    // leaves no half-started job behind.
    m_output = std::move(target);
    m_partialPath = scratch + "/job.pdf";
    // Naming a file turns a system printer to PDF output as well.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(QString::fromStdString(m_partialPath));
  } else {
    // Clears a file name that an earlier job may have left on the same printer.
    m_printer->setOutputFileName(QString());
  }
  m_printer->setDocName(QString::fromLocal8Bit(info.lpszDocName ? info.lpszDocName : ""));
  m_jobOpen = true;
  m_pageOpen = false;
  // Page failures stick until the next StartDoc, which is where the flag and the page count are
  // reset.
  m_failed = false;
  m_pages = 0;
  return ++jobs;
}

int PrinterBackend::StartPage() {
  if (!m_jobOpen || m_pageOpen || m_failed) return SP_ERROR;
  // Beginning the painter opens the first page by itself, so newPage is called only from the
  // second page on; calling it for the first would leave a blank sheet.
  if (m_pages == 0) {
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
      m_painter.reset();
      m_failed = true;
      return SP_ERROR;
    }
  } else if (!m_printer->newPage()) {
    // After this no further page can start, and EndDoc reports the error and publishes nothing.
    m_failed = true;
    return SP_ERROR;
  }
  m_painter->setRenderHint(QPainter::Antialiasing, true);
  // Bitmaps print their exact pixels, never recompressed.
  m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
  m_pageOpen = true;
  ++m_pages;
  return 1;
}

// Only stops the drawing. The sheet itself is finished by newPage in the next StartPage, or by the
// painter's end in EndDoc.
int PrinterBackend::EndPage() {
  if (!m_jobOpen || !m_pageOpen) return SP_ERROR;
  m_pageOpen = false;
  return m_failed ? SP_ERROR : 1;
}

int PrinterBackend::EndDoc() {
  if (!m_jobOpen) return SP_ERROR;
  m_pageOpen = false;
  bool ok = !m_failed;
  if (m_painter) {
    // The painter is ended even after a failure, hence its place before "&& ok". It must also end
    // before publishing, because the PDF is complete only then.
    ok = m_painter->end() && ok;
    m_painter.reset();
  }
  m_jobOpen = false;
  if (!m_partialPath.empty()) {
    // A job without pages leaves no file, as nothing was printed.
    if (ok && m_pages > 0) ok = PublishOutput();
    // The scratch folder goes whether or not the copy succeeded.
    RemoveScratch();
  }
  // The target is released after a failed or empty job too; only a commit in PublishOutput makes
  // it the finished file.
  m_output.reset();
  return ok ? 1 : SP_ERROR;
}

bool PrinterBackend::PublishOutput() {
  std::ifstream in(m_partialPath, std::ios::binary);
  if (!in || !m_output) return false;
  try {
    char buffer[64 * 1024];
    // The last read usually ends short and sets the fail state with bytes still in the buffer, so
    // the count decides whether to write. A file of 100 KB arrives as 65536 and then 36864 bytes.
    while (in) {
      in.read(buffer, sizeof buffer);
      if (in.gcount() > 0) m_output->Write(buffer, static_cast<UINT>(in.gcount()));
    }
    // Reaching the end of the file is the normal way out of the loop; only a real read error
    // prevents the commit.
    if (in.bad()) return false;
    return m_output->Commit(nullptr) != FALSE;
  } catch (const CException&) {
    return false;
  }
}

void PrinterBackend::RemoveScratch() {
  std::error_code error;
  // Removes the whole folder made in StartDoc, not just the file in it. The error code form is
  // used so that a failed removal does not throw, as this also runs from the destructor.
  if (!m_partialPath.empty()) std::filesystem::remove_all(std::filesystem::path(m_partialPath).parent_path(), error);
  // An empty path means there is nothing to remove, which makes a repeated call harmless.
  m_partialPath.clear();
}

int PrinterBackend::AbortDoc() {
  if (!m_jobOpen) return SP_ERROR;
  Discard();
  return 1;
}

// Abort is called while the painter is still active, so the printer drops the job before end
// closes it. The failure flag and page count are left for StartDoc to reset.
void PrinterBackend::Discard() {
  if (m_painter) {
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
  }
  RemoveScratch();
  m_output.reset();
  m_jobOpen = false;
  m_pageOpen = false;
}
