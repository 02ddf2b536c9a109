// The printed sheet in the document's terms: the printer's metrics scaled
// and turned to the document's print scale and orientation, the sheets a
// page is tiled on, and the orientation that needs fewer sheets.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "platform/base/CrtCompat.h"

namespace {

// Before any printer is known: portrait, 100 %, every length 0.
const CPrinterMetrics& PrinterMetrics() {
  static const CPrinterMetrics none;
  IDocumentApplication* application = GetDocumentApplication();
  return application != nullptr ? application->GetPrinterMetrics() : none;
}

BYTE PrinterOrientation() { return PrinterMetrics().orientation == 2 ? 2 : 1; }

// Sheets of one paper, turned as given, that a page of pageWidth by
// pageHeight needs; a page that overhangs the last sheet by at most 2 units
// does without it. The printable width and height must be above 0.
std::int64_t SheetCount(double pageWidth, double pageHeight, int paperWidth, int paperHeight, const RECT& margins) {
  int across = CrtDoubleToInt(std::ceil((pageWidth - paperWidth) / (paperWidth - margins.left - margins.right))) + 1;
  int down = CrtDoubleToInt(std::ceil((pageHeight - paperHeight) / (paperHeight - margins.top - margins.bottom))) + 1;
  if (std::fabs((down - 1.0) * paperHeight - pageHeight) <= 2) --down;
  if (std::fabs((across - 1.0) * paperWidth - pageWidth) <= 2) --across;
  return static_cast<std::int64_t>(across) * down;
}

}  // namespace

void CPlexarDoc::GetPageMetrics(CRect* margins, CSize* paperSize, CSize* printableSize, int* largestMargin,
                                BOOL documentTerms, double divisor) {
  const CPrinterMetrics& printer = PrinterMetrics();
  // A document scale of 0 (the printer reported none when it was set)
  // counts as 100, so that the factor stays defined.
  const int documentScale = m_PrintSettings.printScale != 0 ? m_PrintSettings.printScale : 100;
  const double factor =
      printer.scale != 0 && printer.scale != documentScale ? static_cast<double>(printer.scale) / documentScale : 1.0;
  const bool exchange = documentTerms && printer.orientation != m_PrintSettings.orientation;
  // A divisor of 0 would leave nothing to truncate; it divides by nothing.
  const bool divide = documentTerms && divisor != 1.0 && divisor != 0.0 && std::isfinite(divisor);
  auto convert = [&](int length) {
    int value = length;
    if (factor != 1.0) value = CrtDoubleToInt(value * factor);
    if (divide) value = CrtDoubleToInt(value / divisor);
    return value;
  };
  auto pair = [&](int x, int y, LONG& outX, LONG& outY) {
    outX = convert(exchange ? y : x);
    outY = convert(exchange ? x : y);
  };

  if (margins != nullptr) {
    pair(printer.marginLeft, printer.marginTop, margins->left, margins->top);
    pair(printer.marginRight, printer.marginBottom, margins->right, margins->bottom);
  }
  if (paperSize != nullptr) pair(printer.paperWidth, printer.paperHeight, paperSize->cx, paperSize->cy);
  if (printableSize != nullptr) pair(printer.printableWidth, printer.printableHeight, printableSize->cx, printableSize->cy);
  if (largestMargin != nullptr) *largestMargin = convert(printer.largestMargin);
}

CPageMetrics CPlexarDoc::GetPageMetrics() {
  CRect margins;
  CSize paper;
  int largest = 0;
  GetPageMetrics(&margins, &paper, nullptr, &largest, TRUE, 1.0);
  CPageMetrics metrics;
  metrics.paperWidth = paper.cx;
  metrics.paperHeight = paper.cy;
  metrics.marginLeft = margins.left;
  metrics.marginTop = margins.top;
  metrics.marginRight = margins.right;
  metrics.marginBottom = margins.bottom;
  metrics.gap = largest;
  return metrics;
}

void CPlexarDoc::GetTileCounts(int& across, int& down) {
  static constexpr int PageCounts[] = {1, 2, 4, 8, 16};
  const int index = m_Drawing.m_PrintSizeCount;
  const int pages = index < static_cast<int>(std::size(PageCounts)) ? PageCounts[index] : 1;
  const bool portrait = m_PrintSettings.orientation == 1;
  switch (pages) {
    case 2:
      across = portrait ? 2 : 1;
      down = portrait ? 1 : 2;
      break;
    case 4:
      across = down = 2;
      break;
    case 8:
      across = portrait ? 4 : 2;
      down = portrait ? 2 : 4;
      break;
    case 16:
      across = down = 4;
      break;
    default:
      across = down = 1;
      break;
  }
}

double CPlexarDoc::GetMinimumPrintMargin() { return m_PrintSettings.margin; }

int CPlexarDoc::GetPrintSize() { return m_Drawing.PrintSize; }

double CPlexarDoc::GetDrawingScale() { return m_Drawing.GetScale(); }

BYTE CPlexarDoc::ChooseOrientation() {
  if (m_Drawing.PrintSize == 1) return m_Drawing.PageOrientation == 2 ? 2 : 1;
  CRect margins;
  CSize paper;
  GetPageMetrics(&margins, &paper, nullptr, nullptr, FALSE, 1.0);
  if (paper.cx == 0 || paper.cy == 0) return 1;
  const BYTE printer = PrinterOrientation();
  // Margins that leave nothing printable tile nothing either way.
  if (paper.cx - margins.left - margins.right <= 0 || paper.cy - margins.top - margins.bottom <= 0) return printer;

  const double width = m_Drawing.GetPageWidth();
  const double height = m_Drawing.GetPageHeight();
  const std::int64_t asIs = SheetCount(width, height, paper.cx, paper.cy, margins);
  const RECT turnedMargins{margins.top, margins.left, margins.bottom, margins.right};
  const std::int64_t turned = SheetCount(width, height, paper.cy, paper.cx, turnedMargins);
  return turned < asIs ? static_cast<BYTE>(3 - printer) : printer;
}

void CPlexarDoc::RecomputeFitScales() {
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) m_Drawing.GetPage(i)->ComputeFitScale();
}
