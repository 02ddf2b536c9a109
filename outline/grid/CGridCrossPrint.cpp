// The outline on paper: every body row laid out once on a tall canvas in
// printer dots, then cut into pages down the first column of pages first.
#include <algorithm>

#include "core/CGdiOutputDevice.h"
#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCross.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiTypes.h"

namespace {
// Fractions of an inch.
constexpr double kGridPrintIndentPerLevel = 0.42;
// Taken only from the width offered to notes and links; the item text is not limited by it.
constexpr double kGridPrintRightMargin = 0.3;
constexpr double kGridPrintSymbolGap = 0.1;
// Notes and links start this far to the right of the item text's left edge.
constexpr double kGridPrintBlockOffset = 0.25;
// Blank space below each row's block: 150 dots at 600 dpi.
constexpr double kGridPrintRowSpace = 0.25;

int GridPrintWidth(const RECT& rect) { return rect.right - rect.left; }
int GridPrintHeight(const RECT& rect) { return rect.bottom - rect.top; }
bool GridPrintIsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The comparisons are strict, so a block ending at 6600 does not count as being on a page that
// starts at 6600.
bool GridPrintIntersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The page region again before each block, as the adapter's drawing may
// have narrowed the clip for its own purposes.
void GridPrintSelectClip(CDC* dc, CRgn* region) {
  // The region is null when PrintPage does not clip, and the device's own clip is then left alone.
  if (dc != nullptr && region != nullptr) dc->SelectClipRgn(region);
}
}  // namespace

// Stacks the rows on the canvas, stores each row's rectangles on the row and returns the number of
// pages. It must run before PrintPage, which reads those rectangles, and again after rows or
// resolution change. The early return leaves both the rows and pagesDown untouched.
int CGridCross::PaginatePrint(int dpi, const RECT& pageRect, int* pagesDown) {
  // Pages are placed by the rectangle's far corner: one that does not reach
  // past the origin has no size to divide the canvas by.
  if (GridPrintIsEmpty(pageRect) || pageRect.right <= 0 || pageRect.bottom <= 0) return 1;
  const double inch = dpi;
  int y = 0;
  int widest = 0;
  int lowest = 0;
  const int first = GetFirstBodyRow();
  // A negative first row means no body rows; the loop is then skipped and the result is one page.
  for (int r = first < 0 ? m_Rows.GetSize() : first; r < m_Rows.GetSize(); ++r) {
    CGridCrossRow* row = m_Rows[r];
    const int level = row->m_Level;
    const int indent = static_cast<int>(level * inch * kGridPrintIndentPerLevel);
    // On a page 4800 dots wide at 600 dpi, a level 2 row leaves 4800 - 180 - 504 = 4116 dots for
    // its note and link.
    const int available = GridPrintWidth(pageRect) - static_cast<int>(inch * kGridPrintRightMargin + 0.5) -
                          static_cast<int>(level * inch * kGridPrintIndentPerLevel + 0.5);
    RECT text{}, symbols{}, note{}, link{};
    // Without an adapter the sizes stay empty, and each row still takes up its blank space.
    if (m_pAdapter != nullptr) {
      m_pAdapter->GetItemTextExtent(row, dpi, &text);
      m_pAdapter->MeasureSymbols(row, dpi, &symbols);
      m_pAdapter->MeasureNoteText(row, dpi, &note, available);
      m_pAdapter->MeasureLinkText(row, dpi, &link, available);
    }
    const int textLine = static_cast<int>(GridPrintWidth(text) + GridPrintWidth(symbols) + inch * kGridPrintSymbolGap);
    const int noteLine = static_cast<int>(GridPrintWidth(note) + inch * kGridPrintBlockOffset);
    const int linkLine = static_cast<int>(GridPrintWidth(link) + inch * kGridPrintBlockOffset);
    const int right = indent + std::max({textLine, noteLine, linkLine});
    // Text and symbols share one line, so only the taller counts; note and link are added below.
    // With text 100, symbols 120, note 60, no link and 600 dpi, the block is 120 + 60 + 150 = 330
    // high.
    const int bottom = y + static_cast<int>(std::max(GridPrintHeight(text), GridPrintHeight(symbols)) +
                                            GridPrintHeight(note) + GridPrintHeight(link) + inch * kGridPrintRowSpace);
    row->m_PrintTextRect = RECT{indent, y, right, bottom};
    // Only the sizes of these two rectangles matter; PrintPage works out their positions.
    row->m_PrintNoteRect = note;
    row->m_PrintLinkRect = link;
    widest = std::max(widest, right);
    lowest = std::max(lowest, bottom);
    y = bottom;
  }
  // A canvas 14500 high on pages of 6600 gives 14500 / 6600 + 1 = 3 pages down.
  const int down = lowest / pageRect.bottom + 1;
  const int across = widest / pageRect.right + 1;
  if (pagesDown != nullptr) *pagesDown = down;
  return across * down;
}

void CGridCross::PrintPage(CGdiOutputDevice* device, int page, const RECT& pageRect, int pagesDown) {
  if (device == nullptr || page < 1) return;
  // A count that pagination never wrote still names a page.
  const int down = std::max(pagesDown, 1);
  // Pages count from 1 and run down before going across. With 3 pages down, page 5 is column 1,
  // row 1, both counted from 0.
  const int column = (page - 1) / down;
  const int pageRow = (page - 1) % down;
  const int pageWidth = pageRect.right;
  const int pageHeight = pageRect.bottom;
  const RECT window{pageWidth * column, pageHeight * pageRow, pageWidth * (column + 1), pageHeight * (pageRow + 1)};

  CDC* dc = device->GetDC();
  CRgn pageRegion;
  CRgn savedRegion;
  bool clipping = false;
  bool hadClip = false;
  if (m_PrintingClip && dc != nullptr) {
    const CPoint origin = dc->GetViewportOrg();
    POINT far{pageRect.right, pageRect.bottom};
    // Clip regions are in device units, so the page's far corner is converted from logical units
    // first.
    dc->LPtoDP(&far, 1);
    clipping = pageRegion.CreateRectRgn(origin.x, origin.y, far.x, far.y) != FALSE;
    if (clipping) {
      // GetClipRgn copies into an existing region, so an empty one is made first. Its result 1
      // means that a clip was set and has to be restored at the end.
      savedRegion.CreateRectRgn(0, 0, 0, 0);
      hadClip = dc->GetClipRgn(&savedRegion) == 1;
      dc->SelectClipRgn(&pageRegion);
    }
  }
  CRgn* clip = clipping ? &pageRegion : nullptr;

  const int dpiY = device->GetDeviceCaps(LOGPIXELSY);
  const int dpiX = device->GetDeviceCaps(LOGPIXELSX);
  const int first = GetFirstBodyRow();
  for (int r = first < 0 ? m_Rows.GetSize() : first; r < m_Rows.GetSize() && m_pAdapter != nullptr; ++r) {
    CGridCrossRow* row = m_Rows[r];
    const RECT& block = row->m_PrintTextRect;
    // A block crossing a page edge intersects both pages and is drawn on each, with the clip
    // cutting it to that page's part.
    if (!GridPrintIntersects(block, window)) continue;
    const int dx = block.left - window.left;
    // Negative when the block began on an earlier page: top 6500 in a window starting at 6600
    // gives -100.
    const int dy = block.top - window.top;
    RECT measured{}, symbols{};
    // Measured again because m_PrintTextRect covers the whole block, not the text alone.
    m_pAdapter->GetItemTextExtent(row, dpiY, &measured);
    m_pAdapter->MeasureSymbols(row, dpiY, &symbols);
    const int textWidth = GridPrintWidth(measured);
    const int textHeight = GridPrintHeight(measured);
    const int symbolWidth = GridPrintWidth(symbols);
    const int symbolHeight = GridPrintHeight(symbols);

    RECT text{dx, dy, dx + textWidth, dy + textHeight};
    if (textHeight < symbolHeight) {
      // Centres a shorter text on the symbols: heights 80 and 120 move it down by 20.
      const int shift = (symbolHeight - textHeight) / 2;
      text.top += shift;
      text.bottom += shift;
    }
    m_pAdapter->DrawAutoNumber(row, device, &text, dpiY);
    m_pAdapter->DrawItemText(row, device, text);

    if (!GridPrintIsEmpty(symbols)) {
      // The block stands on the text's line: level with its top, or centred
      // on a taller text.
      const int left = dx + textWidth + static_cast<int>(kGridPrintSymbolGap * dpiX);
      int top = dy;
      if (textHeight > symbolHeight) top += (textHeight - symbolHeight) / 2;
      GridPrintSelectClip(dc, clip);
      m_pAdapter->DrawSymbols(row, device, RECT{left, top, left + symbolWidth, top + symbolHeight});
    }

    const int x = dx + static_cast<int>(kGridPrintBlockOffset * dpiX);
    // Starts below the taller of text and symbols, as in PaginatePrint. The note then moves y on,
    // so the link follows it or takes its place.
    int y = dy + std::max(textHeight, symbolHeight);
    const RECT& note = row->m_PrintNoteRect;
    if (!GridPrintIsEmpty(note)) {
      GridPrintSelectClip(dc, clip);
      m_pAdapter->DrawNoteText(row, device, RECT{x, y, x + GridPrintWidth(note), y + GridPrintHeight(note)});
      y += GridPrintHeight(note);
    }
    const RECT& link = row->m_PrintLinkRect;
    if (!GridPrintIsEmpty(link)) {
      GridPrintSelectClip(dc, clip);
      m_pAdapter->DrawLinkText(row, device, RECT{x, y, x + GridPrintWidth(link), y + GridPrintHeight(link)});
    }
  }
  // A null region removes the page clip when there was none before.
  if (clipping) dc->SelectClipRgn(hadClip ? &savedRegion : nullptr);
}
