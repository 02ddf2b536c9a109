// Printing and previewing the outline: the rows laid out on a tall canvas
// by the grid and cut into the application's pages, printed through the
// print job the map view runs, or shown in the outline's preview.
#include <functional>

#include "app/controls/PlexarApplication.h"
#include "core/CGdiOutputDevice.h"
#include "core/IAppOptions.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "outline/COutlinePrintPreView.h"
#include "outline/COutlineView.h"
#include "outline/grid/CGridCross.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CPreviewView.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "view/mapview/PrintJob.h"

namespace {

// What the output device draws for while a page prints.
constexpr int kOutlinePrintScreenOutput = 1;
constexpr int kOutlinePrintPrinterOutput = 2;

// Tenths of a millimetre in pixels of a resolution, truncated.
int OutlinePrintPixels(int tenths, int dpi) { return static_cast<int>(static_cast<long long>(tenths) * dpi / 254); }

bool OutlinePrintSymbolsBarShown() {
  const IAppOptions* options = GetAppOptions();
  return options != nullptr && options->GetInt("ViewSymbolsBar", 1) != 0;
}

// The device a page is drawn on, over a DC it does not own: drawing for the
// printer while it lives, for the screen again and without the DC after.
class COutlinePrintDevice {
 public:
  explicit COutlinePrintDevice(CDC* dc) {
    m_Device.SetDC(dc);
    m_Device.m_PrintingMark = kOutlinePrintPrinterOutput;
  }
  ~COutlinePrintDevice() {
    m_Device.m_PrintingMark = kOutlinePrintScreenOutput;
    m_Device.SetDC(nullptr);
  }
  COutlinePrintDevice(const COutlinePrintDevice&) = delete;
  COutlinePrintDevice& operator=(const COutlinePrintDevice&) = delete;
  CGdiOutputDevice* Get() { return &m_Device; }

 private:
  CGdiOutputDevice m_Device;
};

// A flag set for a scope and cleared when it ends, also when drawing throws.
template <typename T>
class COutlinePrintFlag {
 public:
  COutlinePrintFlag(T& flag, T on, T off) : m_Flag(flag), m_Off(off) { m_Flag = on; }
  ~COutlinePrintFlag() { m_Flag = m_Off; }
  COutlinePrintFlag(const COutlinePrintFlag&) = delete;
  COutlinePrintFlag& operator=(const COutlinePrintFlag&) = delete;

 private:
  T& m_Flag;
  T m_Off;
};

}  // namespace

RECT COutlineView::GetPrintPageRect(CDC* dc, BOOL withOrigin) const {
  IDocumentApplication* application = GetDocumentApplication();
  if (dc == nullptr || application == nullptr) return RECT{};
  const CPrinterMetrics& metrics = application->GetPrinterMetrics();
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
  const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  RECT page{0, 0, OutlinePrintPixels(metrics.printableWidth, dpiX), OutlinePrintPixels(metrics.printableHeight, dpiY)};
  if (withOrigin) {
    page.left = OutlinePrintPixels(metrics.marginLeft, dpiX);
    page.top = OutlinePrintPixels(metrics.marginTop, dpiY);
  }
  return page;
}

BOOL COutlineView::OnPreparePrinting(CPrintInfo* info) {
  if (info == nullptr) return FALSE;
  CGridCross* grid = GetGrid();
  if (grid != nullptr) {
    // The print dialog offers the range the screen lays out.
    CMeasuringDC screen;
    if (CDC* dc = screen.GetDC()) {
      const RECT page = GetPrintPageRect(dc, FALSE);
      info->SetMaxPage(static_cast<UINT>(grid->PaginatePrint(dc->GetDeviceCaps(LOGPIXELSY), page, &m_nPrintPagesDown)));
    }
  }
  if (!DoPreparePrinting(info)) return FALSE;
  // The dialog may have chosen another printer or paper.
  if (IPlexarApplication* app = GetPlexarApplication()) app->UpdatePrinterMetrics(FALSE);
  if (grid != nullptr && info->m_hPrinterDC != nullptr) {
    CDC printer;
    printer.Attach(info->m_hPrinterDC);
    {
      CPublishedMeasuringDC published(&printer);
      const RECT page = GetPrintPageRect(&printer, FALSE);
      // The printer's layout is the one printed and previewed: its count
      // of pages, not the screen's, is the last page.
      info->SetMaxPage(
          static_cast<UINT>(grid->PaginatePrint(printer.GetDeviceCaps(LOGPIXELSY), page, &m_nPrintPagesDown)));
    }
    printer.Detach();
  }
  return TRUE;
}

void COutlineView::OnPrint(CDC* dc, CPrintInfo* info) {
  CGridCross* grid = GetGrid();
  if (grid == nullptr || dc == nullptr || info == nullptr || info->m_nCurPage == 0) return;
  const int page = static_cast<int>(info->m_nCurPage);
  COutlinePrintDevice device(dc);
  if (!info->m_bPreview) {
    grid->PrintPage(device.Get(), page, GetPrintPageRect(dc, TRUE), m_nPrintPagesDown);
    return;
  }
  CPlexarDoc* document = GetDocument();
  int unusedPainting = 0;
  COutlinePrintFlag<int> printing(document != nullptr ? document->m_Painting : unusedPainting, 1, 0);
  COutlinePrintFlag<bool> clip(grid->m_PrintingClip, true, false);
  grid->PrintPage(device.Get(), page, GetPrintPageRect(dc, FALSE), m_nPrintPagesDown);
}

void COutlineView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return;
  RunViewPrintJob(this, info, [this, &info](CDC& printer) {
    CGridCross* grid = GetGrid();
    if (grid == nullptr) return;
    CPublishedMeasuringDC published(&printer);
    const RECT page = GetPrintPageRect(&printer, FALSE);
    info.SetMaxPage(static_cast<UINT>(grid->PaginatePrint(printer.GetDeviceCaps(LOGPIXELSY), page, &m_nPrintPagesDown)));
  });
}

void COutlineView::OnFilePrintDirect() {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info)) return;
  RunViewPrintJob(this, info);
}

void COutlineView::OnFilePrintPreview() {
  IPlexarApplication* app = GetPlexarApplication();
  CPlexarDoc* document = GetDocument();
  if (app != nullptr) {
    app->GetApplicationFlags().printPreview = 1;
    if (document != nullptr) app->SetPrinterOrientation(document->GetOrientation(), document->GetPrintScale());
  }
  const bool symbolsShown = OutlinePrintSymbolsBarShown();
  if (symbolsShown && app != nullptr) app->ShowSymbolsBar(FALSE);
  if (DoPrintPreview(IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(COutlinePrintPreView))) return;
  // Nothing of the preview is left: the flag and the bar are as before.
  if (app != nullptr) {
    app->GetApplicationFlags().printPreview = 0;
    if (symbolsShown) app->ShowSymbolsBar(TRUE);
  }
  ShowPrompt(LoadText(AFX_IDP_COMMAND_FAILURE), CString(), MB_OK | MB_ICONEXCLAMATION);
}

BOOL COutlineView::DoPrintPreview(UINT barTemplate, CView* printView, const CRuntimeClass* previewClass) {
  return AfxDoPrintPreview(printView, previewClass, barTemplate);
}

void COutlineView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview) {
  IPlexarApplication* app = GetPlexarApplication();
  if (app != nullptr) app->GetApplicationFlags().printPreview = 0;
  CView::OnEndPrintPreview(dc, info, point, preview);
  if (app != nullptr && OutlinePrintSymbolsBarShown()) app->ShowSymbolsBar(TRUE);
}
