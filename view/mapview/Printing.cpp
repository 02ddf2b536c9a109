// Printing and print preview of the map: the print loop over the
// document's sheets, each sheet drawn through the view's page context
// switched to the printer, and the question about objects outside them.
#include <algorithm>
#include <cmath>

#include "app/controls/CChildFrame.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CPreviewView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/CPrView.h"
#include "view/mapview/PrintJob.h"

namespace {

// The drawing's print size.
constexpr int kActualSize = 0;
constexpr int kFitTo = 1;
constexpr int kZoomSize = 2;
constexpr int kJustifyCentre = 2;
constexpr int kJustifyRightBottom = 3;
// What the output device draws for while a sheet prints.
constexpr int kPrinterOutput = 2;
// Cutting marks: 10 mm long, in tenths of a millimetre.
constexpr int kMarkLength = 100;

void ShowMessage(UINT id) { ShowPrompt(LoadText(id), CString(), MB_OK | MB_ICONEXCLAMATION); }

IPlexarApplication* Application() { return GetPlexarApplication(); }

// Null when the context's output device is of another kind; SheetStateScope and OnPrint both test
// for that before touching the device.
CGdiOutputDevice* ContextDevice(CPageContext* context) {
  return dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
}

// Everything printing a sheet changes in the page context, its output
// device and the document, put back when the sheet is done, however it
// ends.
class SheetStateScope {
 public:
  // The state is read in the initialiser list, so the scope must be built before the first setter
  // is called on the context. With a device that is not a CGdiOutputDevice, m_device stays null
  // and the destructor leaves the mark and DC alone.
  SheetStateScope(CPageContext* context, CPlexarDoc* document)
      : m_context(context),
        m_document(document),
        m_pageOrigin(context->GetPageOrigin()),
        m_windowOrigin(context->GetWindowOrigin()),
        m_resolutionX(context->GetResolutionX()),
        m_resolutionY(context->GetResolutionY()),
        m_zoom(context->GetZoom()),
        m_outputMode(context->GetOutputMode()),
        m_drawn(context->GetDrawnArea()),
        m_painting(document->m_Painting) {
    if (CGdiOutputDevice* device = ContextDevice(context)) {
      m_device = device;
      m_mark = device->m_PrintingMark;
      m_dc = device->GetDC();
    }
  }
  // A copy would put the same state back a second time, possibly after later changes.
  SheetStateScope(const SheetStateScope&) = delete;
  SheetStateScope& operator=(const SheetStateScope&) = delete;
  ~SheetStateScope() {
    m_context->SetPageOrigin(m_pageOrigin.x, m_pageOrigin.y);
    m_context->SetWindowOrigin(m_windowOrigin.x, m_windowOrigin.y);
    m_context->SetResolution(m_resolutionX, m_resolutionY);
    m_context->SetZoom(m_zoom);
    // Called once resolution and zoom are both back, the same order OnPrint follows when it
    // switches the context to the printer.
    m_context->UpdateScale();
    m_context->SetOutputMode(m_outputMode);
    m_context->SetOutputTargets(m_drawn);
    if (m_device != nullptr) {
      m_device->m_PrintingMark = m_mark;
      // The device must not go on holding the printer's DC once the sheet is done.
      m_device->SetDC(m_dc);
    }
    m_document->m_Painting = m_painting;
  }

 private:
  CPageContext* m_context;
  CPlexarDoc* m_document;
  CDoublePoint m_pageOrigin;
  CDoublePoint m_windowOrigin;
  double m_resolutionX;
  double m_resolutionY;
  double m_zoom;
  int m_outputMode;
  CDoubleRect m_drawn;
  int m_painting;
  CGdiOutputDevice* m_device = nullptr;
  int m_mark = 1;
  CDC* m_dc = nullptr;
};

// The page's objects widened by twice the drawing scale on every side, or
// false when they span no more than a hundredth of the scale in either
// direction.
bool WidenedContent(CMapObject* root, double scale, CDoubleRect* content) {
  const CDoublePoint a = *root->GetBoundsCorner1();
  const CDoublePoint b = *root->GetBoundsCorner2();
  // The two corners may come in either order, so they are sorted here. CDoubleRect takes left,
  // right, top, bottom.
  CDoubleRect box(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
  // Phrased as "not greater", so a width or height that is NaN is rejected too. On this return
  // content is left untouched, and callers must not rely on it.
  if (!(box.right - box.left > 0.01 * scale) || !(box.bottom - box.top > 0.01 * scale)) return false;
  box.left -= 2 * scale;
  box.right += 2 * scale;
  box.top -= 2 * scale;
  box.bottom += 2 * scale;
  *content = box;
  return true;
}

// Draws the three marks of one paper edge along a margin line; positions
// in tenths of a millimetre on the paper.
void DrawEdgeMarks(CDC* dc, bool vertical, double line, double from, double to, double middle, double toX,
                   double toY, double originX, double originY) {
  // a and b run along the margin line, line lies across it. Pixel 0 of the DC is the corner of the
  // printable area, not of the paper, so the origin is taken off before scaling to pixels.
  const auto segment = [&](double a, double b) {
    if (vertical) {
      dc->MoveTo(static_cast<int>((line - originX) * toX), static_cast<int>((a - originY) * toY));
      dc->LineTo(static_cast<int>((line - originX) * toX), static_cast<int>((b - originY) * toY));
    } else {
      dc->MoveTo(static_cast<int>((a - originX) * toX), static_cast<int>((line - originY) * toY));
      dc->LineTo(static_cast<int>((b - originX) * toX), static_cast<int>((line - originY) * toY));
    }
  };
  // With from 50, to 2050 and middle 1050 the marks cover 50 to 150, 1950 to 2050 and 1000 to
  // 1100, so the outer two stay inside the given ends.
  segment(from, from + kMarkLength);
  segment(to - kMarkLength, to);
  segment(middle - kMarkLength / 2.0, middle + kMarkLength / 2.0);
}

}  // namespace

// ---- the commands ----

void CPlexarView::OnFilePrint() { PrintSheets(FALSE); }

void CPlexarView::OnFilePrintDirect() { PrintSheets(TRUE); }

// Prepares and then runs the job. The order matters: text editing is closed first so the edited
// text is in the shape, the orientation is set before the paper is measured, and the question
// about outside objects is answered before OnPreparePrinting lays out the sheets.
void CPlexarView::PrintSheets(BOOL direct) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, FALSE);
  if (IPlexarApplication* app = Application())
    app->SetPrinterOrientation(document->GetOrientation(), document->GetPrintScale());
  ComputePrintTiles();

  CPrintInfo info;
  // A direct job goes to the printer without the print dialog.
  info.m_bDirect = direct;
  if (!OnPreparePrinting(&info)) {
    Invalidate(TRUE);
    UpdateWindow();
    return;
  }

  RunViewPrintJob(this, info);
}

void CPlexarView::OnFilePrintPreview() {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return;
  IPlexarApplication* app = Application();
  // Stays set while the preview is open: OnEndPrintPreview clears it, or the failure branch below
  // when no preview came up.
  if (app != nullptr) app->GetApplicationFlags().printPreview = 1;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, FALSE);
  if (app != nullptr) app->SetPrinterOrientation(document->GetOrientation(), document->GetPrintScale());
  ComputePrintTiles();
  const IAppOptions* options = GetAppOptions();
  // Remembered so that the failure branch shows the bar again only if it was hidden here.
  const bool symbolsShown = options != nullptr && options->GetInt("ViewSymbolsBar", 1) != 0;
  if (symbolsShown && app != nullptr) app->ShowSymbolsBar(FALSE);

  if (!AfxDoPrintPreview(this, RUNTIME_CLASS(CPrView), IDD_PREVIEW_TOOLBAR)) {
    // Whatever the preparation left is undone: the sheets, the flag and
    // the bar.
    document->m_PrintTiles.clear();
    m_pPageContext->SetPrinterRatio(1);
    if (app != nullptr) {
      app->GetApplicationFlags().printPreview = 0;
      if (symbolsShown) app->ShowSymbolsBar(TRUE);
    }
    ShowMessage(AFX_IDP_COMMAND_FAILURE);
    return;
  }
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    frame->SetPreviewTitle();
  }
}

void CPlexarView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) {
  IPlexarApplication* app = Application();
  if (app != nullptr) app->GetApplicationFlags().printPreview = 0;
  CView::OnEndPrintPreview(dc, info, point, preview);
  const IAppOptions* options = GetAppOptions();
  // The option is read again rather than remembered from the opening of the preview, since that
  // call has long returned.
  if (app != nullptr && options != nullptr && options->GetInt("ViewSymbolsBar", 1) != 0) app->ShowSymbolsBar(TRUE);
}

// ---- the framework's printing operations ----

BOOL CPlexarView::OnPreparePrinting(CPrintInfo* info) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || info == nullptr) return FALSE;
  CDrawing& drawing = document->m_Drawing;
  // Only the zoomed print size lays sheets out at the view's current zoom; the other sizes use 1.
  const double zoom = drawing.PrintSize == kZoomSize ? m_pPageContext->GetZoom() : 1.0;
  // Starts from an empty list, so it can run a second time after the dialog without doubling
  // sheets. AddPrintTiles is given page numbers from 1, whereas GetPage is called with indexes
  // from 0 in ComputePrintTiles.
  const auto computeSheets = [&]() {
    document->m_PrintTiles.clear();
    for (int page = 1; page <= drawing.GetPageCount(); ++page) document->AddPrintTiles(page, zoom);
  };
  computeSheets();
  // Set before DoPreparePrinting so that the dialog offers the range of sheets just computed.
  info->SetMinPage(1);
  info->SetMaxPage(static_cast<UINT>(document->m_PrintTiles.size()));

  IDocumentApplication* documentApp = GetDocumentApplication();
  // Taken before the dialog, where the user may pick another printer or paper; compared with the
  // metrics afterwards.
  const CPrinterMetrics before = documentApp != nullptr ? documentApp->GetPrinterMetrics() : CPrinterMetrics();
  if (!DoPreparePrinting(info)) {
    document->m_PrintTiles.clear();
    document->m_PrintTiles.shrink_to_fit();
    return FALSE;
  }
  // Must come before the second reading of the metrics, or a change made in the dialog would go
  // unnoticed.
  if (IPlexarApplication* app = Application()) app->UpdatePrinterMetrics(FALSE);
  const CPrinterMetrics after = documentApp != nullptr ? documentApp->GetPrinterMetrics() : CPrinterMetrics();

  // On unchanged paper the sheet numbers entered in the dialog still hold. On other paper the
  // sheets are laid out anew, so those numbers would point at different sheets; -1 then selects
  // the full range.
  if (before.paperWidth == after.paperWidth && before.paperHeight == after.paperHeight) {
    m_nFirstSheet = static_cast<int>(info->GetFromPage());
    m_nLastSheet = static_cast<int>(info->GetToPage());
  } else {
    computeSheets();
    m_nFirstSheet = -1;
    m_nLastSheet = -1;
  }
  const int sheets = static_cast<int>(document->m_PrintTiles.size());
  if (m_nFirstSheet == -1) m_nFirstSheet = 1;
  if (m_nLastSheet == -1) m_nLastSheet = sheets;
  // From here on the range to print is held in the minimum and maximum page, with from and to
  // cleared. The lower limit of 0 keeps a negative number from turning into a huge unsigned one.
  info->SetMinPage(static_cast<UINT>(std::max(m_nFirstSheet, 0)));
  info->SetMaxPage(static_cast<UINT>(std::max(m_nLastSheet, 0)));
  info->SetFromPage(0);
  info->SetToPage(0);

  if (info->m_bPreview) {
    // The preview opens at the first sheet of the page on view. With sheets of pages 0, 0, 1, 1
    // and current page 1 the match is at index 2, so sheet 3 is shown. A page without sheets
    // leaves the number one past the last, which OnPrint ignores.
    int first = sheets + 1;
    for (int i = 0; i < sheets; ++i) {
      if (document->m_PrintTiles[static_cast<std::size_t>(i)].pageIndex == m_nCurPage) {
        first = i + 1;
        break;
      }
    }
    info->m_nCurPage = static_cast<UINT>(first);
  }
  return TRUE;
}

void CPlexarView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  // Done ahead of the early return, so a preview saves the mapping as well.
  m_pPageContext->SaveMapping();
  if (dc == nullptr || info == nullptr || info->m_bPreview) return;
  // The ratio is rounded to the nearest whole number and is at least 1: 600 dpi against 96 gives
  // 6.25, so 6. A preview keeps the ratio as it is, and OnEndPrinting sets it to 1.
  const int printerDpi = dc->GetDeviceCaps(LOGPIXELSX);
  const int screenDpi = m_pPageContext->GetScreenDpiX();
  if (printerDpi > 0 && screenDpi > 0)
    m_pPageContext->SetPrinterRatio(
        std::max(1, static_cast<int>(std::floor(static_cast<double>(printerDpi) / screenDpi + 0.5))));
}

void CPlexarView::OnEndPrinting(CDC*, CPrintInfo*) {
  CPlexarDoc* document = GetDocument();
  if (document != nullptr) {
    document->m_PrintTiles.clear();
    // Printing bound every printed page to this view's page context; each
    // map view takes its own page back.
    POSITION position = document->GetFirstViewPosition();
    while (position != nullptr) {
      auto* view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
      if (view != nullptr && view->m_pRootGroup != nullptr) view->m_pRootGroup->SetPageContext(view->m_pPageContext);
    }
  }
  m_pPageContext->SetPrinterRatio(1);
}

// Returns the page origin in device pixels, counted from the corner of the printable area. There
// are three cases: a page that fits on its only sheet is justified on the paper, fitted content is
// justified over the whole block of sheets, and otherwise the sheet's own corner is put on the
// paper's corner.
CDoublePoint CPlexarView::PlaceSheet(const CSheetPlacement& p) {
  const double rx = p.pixelsPerTenthX;
  const double ry = p.pixelsPerTenthY;
  // The 2 allows for two tenths of a millimetre of rounding: at zoom 1 a page 2100 wide still fits
  // paper of 2099. The zoom is tested first because it is a divisor.
  const bool fits = !p.fitTo && p.sheetsOfPage == 1 && p.zoom > 0.0 && (p.paper.cx + 2) / p.zoom >= p.pageWidth &&
                    (p.paper.cy + 2) / p.zoom >= p.pageHeight;
  if (fits) {
    const double pageW = p.pageWidth * p.zoom * rx;
    const double pageH = p.pageHeight * p.zoom * ry;
    switch (p.justification) {
      case kJustifyCentre:
        // Centres on the paper, not on the printable area. With printable width 2000, margins 60
        // left and 40 right, a page of 1000 and one pixel per tenth, the result is 490; adding the
        // left margin gives 550, half of 2100 less 1000.
        return CDoublePoint((p.printable.cx * rx + p.margins.right * rx - p.margins.left * rx - pageW) / 2,
                            (p.printable.cy * ry + p.margins.bottom * ry - p.margins.top * ry - pageH) / 2);
      case kJustifyRightBottom:
        // Same figures as for centring: 2000 + 40 - 1000 is 1040 from the printable edge, or 1100
        // from the paper's edge, so the page ends at the paper's right edge at 2100.
        return CDoublePoint(p.printable.cx * rx + p.margins.right * rx - pageW,
                            p.printable.cy * ry + p.margins.bottom * ry - pageH);
      default:
        // Negative margins move the page's corner out of the printable area and onto the corner of
        // the paper.
        return CDoublePoint(-p.margins.left * rx, -p.margins.top * ry);
    }
  }
  if (p.fitTo) {
    CDoublePoint offset(-p.sheet.left * p.pixelsPerUnitX, -p.sheet.top * p.pixelsPerUnitY);
    // Neighbouring sheets advance by the printable width and the last one counts as full paper:
    // two sheets of printable width 2000 on paper of 2100 cover 4100 tenths.
    const double coveredW = ((p.tilesAcross - 1) * static_cast<double>(p.printable.cx) + p.paper.cx) * rx;
    const double coveredH = ((p.tilesDown - 1) * static_cast<double>(p.printable.cy) + p.paper.cy) * ry;
    const double contentW = (p.content.right - p.content.left) * p.pixelsPerUnitX;
    const double contentH = (p.content.bottom - p.content.top) * p.pixelsPerUnitY;
    // What is left after the content and the largest margin on both sides. Centring shifts by half
    // of it, right and bottom justification by the whole; the shift is the same for all sheets, so
    // the pieces still join.
    const double spareW = coveredW - contentW - 2.0 * p.largestMargin * rx;
    const double spareH = coveredH - contentH - 2.0 * p.largestMargin * ry;
    if (p.justification == kJustifyCentre) {
      offset.x += spareW / 2;
      offset.y += spareH / 2;
    } else if (p.justification == kJustifyRightBottom) {
      offset.x += spareW;
      offset.y += spareH;
    }
    return offset;
  }
  // The sheet's left edge lands at minus the left margin in pixels, which is the edge of the
  // paper; the strip within the margin falls outside the printable area.
  return CDoublePoint(-(p.sheet.left * p.pixelsPerUnitX + p.margins.left * rx),
                      -(p.sheet.top * p.pixelsPerUnitY + p.margins.top * ry));
}

void CPlexarView::OnPrint(CDC* dc, CPrintInfo* info) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || dc == nullptr || info == nullptr) return;
  // Sheet numbers start at 1. A number of 0 would wrap round to a huge index, hence the separate
  // test below.
  const std::size_t index = static_cast<std::size_t>(info->m_nCurPage) - 1;
  if (info->m_nCurPage == 0 || index >= document->m_PrintTiles.size()) return;
  const CPlexarDoc::CPrintTile sheet = document->m_PrintTiles[index];
  CDrawing& drawing = document->m_Drawing;
  CMapPage* page = drawing.GetPage(sheet.pageIndex);
  auto* root = page != nullptr ? dynamic_cast<CGroupObject*>(page->GetRootGroup()) : nullptr;
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
  const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  if (root == nullptr || dpiX <= 0 || dpiY <= 0) return;

  // Shrunk bitmaps drop lines instead of merging their colours.
  dc->SetStretchBltMode(COLORONCOLOR);
  document->PreparePage(page, m_pPageContext);

  CRect margins;
  CSize paper;
  CSize printable;
  int largest = 0;
  document->GetPageMetrics(&margins, &paper, &printable, &largest, TRUE, 1.0);
  // Nothing to place a sheet on.
  if (paper.cx <= 0 || paper.cy <= 0 || printable.cx <= 0 || printable.cy <= 0) return;

  const CPrintSettings& settings = document->m_PrintSettings;
  const double scale = drawing.GetScale();
  // An inch is 254 tenths of a millimetre, so 600 dpi gives about 2.36 pixels per tenth.
  const double tenthX = dpiX / 254.0;
  const double tenthY = dpiY / 254.0;
  double penWidth = 1.0;
  bool neighbours[4] = {false, false, false, false};  // left, right, up, down
  int sheetsOfPage = 0;
  // The count is needed by PlaceSheet even without cutting marks, so it is raised before the marks
  // are considered. A neighbour is any sheet of the same page lying further in that direction, not
  // just the adjacent one.
  for (const CPlexarDoc::CPrintTile& other : document->m_PrintTiles) {
    if (other.pageIndex != sheet.pageIndex) continue;
    ++sheetsOfPage;
    if (settings.cuttingMarks == 0) continue;
    if (other.left < sheet.left) neighbours[0] = true;
    if (other.left > sheet.left) neighbours[1] = true;
    if (other.top < sheet.top) neighbours[2] = true;
    if (other.top > sheet.top) neighbours[3] = true;
  }

  {
    // Built before the first change to the context. The block closes ahead of the cutting marks,
    // which need only the DC and the values kept outside it.
    SheetStateScope scope(m_pPageContext, document);
    m_pPageContext->SetWindowOrigin(0.0, 0.0);
    m_pPageContext->SetResolution(tenthX, tenthY);

    CDoubleRect content;
    const bool spans = scale > 0.0 && WidenedContent(root, scale, &content);
    // The fit scale is a divisor: a value of 4 prints at zoom 0.25. Empty content or an unusable
    // fit scale falls back to 1. For the zoomed size neither branch runs and the view's zoom
    // stays.
    if (drawing.PrintSize == kFitTo) {
      m_pPageContext->SetZoom(spans && page->GetFitScale() > 0.0 ? 1.0 / page->GetFitScale() : 1.0);
    } else if (drawing.PrintSize == kActualSize) {
      m_pPageContext->SetZoom(1.0);
    }
    // Resolution and zoom must be set by now, because the pixels per unit read for the placement
    // below depend on both.
    m_pPageContext->UpdateScale();
    m_pPageContext->SetOutputTargets(CDoubleRect(sheet.left, sheet.right, sheet.top, sheet.bottom));
    m_pPageContext->SetOutputMode(1);

    CSheetPlacement placement;
    placement.sheetsOfPage = sheetsOfPage;
    // Without a span the content rectangle was not filled in, so the sheet is placed as an
    // ordinary one.
    placement.fitTo = drawing.PrintSize == kFitTo && spans ? TRUE : FALSE;
    placement.justification = settings.justification;
    placement.sheet = CDoubleRect(sheet.left, sheet.right, sheet.top, sheet.bottom);
    placement.pageWidth = drawing.GetPageWidth();
    placement.pageHeight = drawing.GetPageHeight();
    placement.zoom = m_pPageContext->GetZoom();
    placement.margins = margins;
    placement.paper = paper;
    placement.printable = printable;
    placement.largestMargin = largest;
    document->GetTileCounts(placement.tilesAcross, placement.tilesDown);
    placement.content = content;
    placement.pixelsPerUnitX = m_pPageContext->GetPixelsPerUnitX();
    placement.pixelsPerUnitY = m_pPageContext->GetPixelsPerUnitY();
    placement.pixelsPerTenthX = tenthX;
    placement.pixelsPerTenthY = tenthY;
    const CDoublePoint offset = PlaceSheet(placement);
    m_pPageContext->SetPageOrigin(offset.x, offset.y);
    // Read while the context still has the printer's resolution; after the block it would give the
    // screen's.
    penWidth = std::ceil(m_pPageContext->GetPixelsPerTenthMmX());

    document->m_Painting = 1;
    CGdiOutputDevice* device = ContextDevice(m_pPageContext);
    if (device != nullptr) {
      device->SetDC(dc);
      device->m_PrintingMark = kPrinterOutput;
    }
    // The full paper in pixels: 2100 tenths at 600 dpi come to 4961.
    const CRect whole(0, 0, static_cast<int>(std::lround(paper.cx * tenthX)),
                      static_cast<int>(std::lround(paper.cy * tenthY)));
    // Painted before the grid and the objects, which it would otherwise cover.
    if (!document->m_DefaultBackground) dc->FillSolidRect(&whole, document->m_BackgroundColor);
    // Over the whole sheet: the view's client area means nothing on paper.
    if (document->m_GridShown && m_gridSwitches[3] != 0 && drawing.PrintSize == kActualSize)
      DrawGrid(device, &whole);
    // Binds the page's objects to this view's context ahead of the loop over them. The scope does
    // not undo this; OnEndPrinting hands the pages back to their views.
    root->SetPageContext(m_pPageContext);
    for (int i = 0; i < root->m_Members.GetSize(); ++i) root->m_Members[i]->IsVisibleInView();
  }

  if (settings.cuttingMarks == 0 || sheetsOfPage < 2 ||
      !(neighbours[0] || neighbours[1] || neighbours[2] || neighbours[3]))
    return;
  // At least one pixel wide, about a tenth of a millimetre otherwise.
  CPen pen(PS_SOLID, static_cast<int>(std::max(1.0, penWidth)), RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  // The larger of the set margin and the printer's own is used, so the marks stay where the
  // printer can print: a set margin of 100 against the printer's 42 gives 100.
  const double left = std::max<double>(settings.margin, margins.left);
  const double right = paper.cx - std::max<double>(settings.margin, margins.right);
  const double top = std::max<double>(settings.margin, margins.top);
  const double bottom = paper.cy - std::max<double>(settings.margin, margins.bottom);
  const double originX = margins.left;
  const double originY = margins.top;
  if (neighbours[0]) DrawEdgeMarks(dc, true, left, top, bottom, paper.cy / 2.0, tenthX, tenthY, originX, originY);
  if (neighbours[1]) DrawEdgeMarks(dc, true, right, top, bottom, paper.cy / 2.0, tenthX, tenthY, originX, originY);
  if (neighbours[2]) DrawEdgeMarks(dc, false, top, left, right, paper.cx / 2.0, tenthX, tenthY, originX, originY);
  if (neighbours[3]) DrawEdgeMarks(dc, false, bottom, left, right, paper.cx / 2.0, tenthX, tenthY, originX, originY);
  // The pen must be out of the DC before it is destroyed at the end of the function.
  dc->SelectObject(oldPen);
}

// ---- objects outside the printed area ----

int CPlexarView::ComputePrintTiles() {
  // No sheets are stored here. The function works out the area that actual-size sheets cover, and
  // asks once if an object reaches beyond it; the answer goes to the application flags. The result
  // is 1 on every path, and the callers here ignore it.
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return 1;
  CDrawing& drawing = document->m_Drawing;
  if (drawing.PrintSize != kActualSize) return 1;
  CRect m;
  CSize paper;
  CSize printable;
  document->GetPageMetrics(&m, &paper, &printable, nullptr, TRUE, 1.0);
  const double p = paper.cx;
  const double q = paper.cy;
  const double stepX = p - m.left - m.right;
  const double stepY = q - m.top - m.bottom;
  // Without paper, or without a printable part of it, there are no sheets
  // to be outside of.
  if (p <= 0 || q <= 0 || stepX <= 0 || stepY <= 0 || printable.cx <= 0 || printable.cy <= 0) return 1;
  const double pageW = drawing.GetPageWidth();
  const double pageH = drawing.GetPageHeight();
  const double margin = document->m_PrintSettings.margin;
  const double usableW = p - std::max<double>(margin, m.left) - std::max<double>(margin, m.right);
  const double usableH = q - std::max<double>(margin, m.top) - std::max<double>(margin, m.bottom);
  // The first sheet takes a full paper width and further ones add a step. A page 4200 wide on
  // paper of 2100 with a step of 2000 gives 2100 / 2000, rounded up to 2, plus 1: three sheets. A
  // page no wider than the paper gives one.
  double across = std::max(1.0, std::ceil((pageW - p) / stepX) + 1);
  double down = std::max(1.0, std::ceil((pageH - q) / stepY) + 1);
  // Saves a sheet that would carry only a rounding remainder. A page 4101 wide counts three sheets
  // above, but with a usable width of 2000 one fewer reaches 4100, within 2, so two are enough.
  if (across > 1 && std::fabs((across - 2) * usableW + p - pageW) <= 2) across -= 1;
  if (down > 1 && std::fabs((down - 2) * usableH + q - pageH) <= 2) down -= 1;
  if (!std::isfinite(across) || !std::isfinite(down)) return 1;

  double x0 = m.left;
  double y0 = m.top;
  double x1 = 0;
  double y1 = 0;
  // A lone sheet can be justified, so its printable area is placed relative to the page. A page
  // 1000 wide centred under a printable width of 2000 is covered from -500 to 1500.
  if (across == 1 && down == 1) {
    switch (document->m_PrintSettings.justification) {
      case kJustifyCentre:
        x0 = (pageW - printable.cx) / 2;
        y0 = (pageH - printable.cy) / 2;
        break;
      case kJustifyRightBottom:
        x0 = pageW - printable.cx;
        y0 = pageH - printable.cy;
        break;
      default:
        break;
    }
    x1 = x0 + printable.cx;
    y1 = y0 + printable.cy;
  } else {
    // From the first sheet's left margin to the last one's right margin: two sheets with a step of
    // 2000, paper of 2100 and margins of 50 cover 50 to 4050.
    x1 = (across - 1) * stepX + p - m.right;
    y1 = (down - 1) * stepY + q - m.bottom;
  }
  const double s = drawing.GetScale();
  // Tenths of a millimetre times the drawing scale, to compare with the objects' own coordinates.
  const CDoubleRect covered(x0 * s, x1 * s, y0 * s, y1 * s);

  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    auto* root = page != nullptr ? dynamic_cast<CGroupObject*>(page->GetRootGroup()) : nullptr;
    if (root == nullptr) continue;
    for (int j = 0; j < root->m_Members.GetSize(); ++j) {
      CMapObject* object = root->m_Members[j];
      // Guides may lie outside the sheets without raising the question.
      if (object == nullptr || dynamic_cast<CGuideObject*>(object) != nullptr) continue;
      // Hidden and non-printing objects print nothing, so they never ask.
      if (!object->ExtendsBeyond(covered)) continue;
      const int answer = ShowPrompt(LoadText(IDS_PRINT_OUTSIDE_AREA), CString(), MB_YESNO | MB_ICONQUESTION);
      if (IPlexarApplication* app = Application()) app->GetApplicationFlags().addOutsideSheets = answer == IDYES;
      // The first object found outside settles it, so the user is asked once however many there
      // are.
      return 1;
    }
  }
  return 1;
}
