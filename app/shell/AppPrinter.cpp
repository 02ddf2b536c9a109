// The default printer's settings and the metrics print layout reads from
// them: margins, printable area and paper in tenths of a millimetre, the
// orientation and the print scale.
#include <algorithm>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/PrinterMetrics.h"
#include "core/CFontMap.h"
#include "document/CPlexarDoc.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/framework/CFrameWnd.h"

namespace {

// Device pixels to tenths of a millimetre, truncated toward zero.
int ToTenthMm(double pixels, int pixelsPerInch) {
  return pixelsPerInch > 0 ? static_cast<int>(pixels / pixelsPerInch * 254.0) : 0;
}

// Invalidates every window below the main window, so each repaints with
// the new metrics.
void InvalidateMainWindowChildren(CWnd* main) {
  if (main == nullptr || main->GetSafeHwnd() == nullptr) return;
  for (CWnd* child = main->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    child->Invalidate();
    InvalidateMainWindowChildren(child);
  }
}

// The document of the main window's active frame, the one printing and
// Page Setup are about; null when there is none.
CPlexarDoc* AppPrinterActiveDocument() {
  CWnd* main = AfxGetMainWnd();
  CFrameWnd* frame = main != nullptr ? dynamic_cast<CFrameWnd*>(main) : nullptr;
  CFrameWnd* active = frame != nullptr ? frame->GetActiveFrame() : nullptr;
  return active != nullptr ? dynamic_cast<CPlexarDoc*>(active->GetActiveDocument()) : nullptr;
}

}  // namespace

CPrinterMetrics ComputePrinterMetrics(const CPrinterGeometry& g) {
  CPrinterMetrics m;
  m.marginLeft = ToTenthMm(g.offset.x, g.dpiX);
  m.marginTop = ToTenthMm(g.offset.y, g.dpiY);
  m.marginRight = ToTenthMm(g.physical.cx - g.printable.cx - g.offset.x, g.dpiX);
  m.marginBottom = ToTenthMm(g.physical.cy - g.printable.cy - g.offset.y, g.dpiY);
  m.paperWidth = ToTenthMm(g.physical.cx, g.dpiX);
  m.paperHeight = ToTenthMm(g.physical.cy, g.dpiY);
  // The printable size is taken from the untruncated distance, less the
  // already truncated right (bottom) margin.
  if (g.dpiX > 0) m.printableWidth = static_cast<int>((g.physical.cx - g.offset.x) / double(g.dpiX) * 254.0 - m.marginRight);
  if (g.dpiY > 0) m.printableHeight = static_cast<int>((g.physical.cy - g.offset.y) / double(g.dpiY) * 254.0 - m.marginBottom);
  m.largestMargin = std::max(std::max(m.marginLeft, m.marginTop), std::max(m.marginRight, m.marginBottom));
  return m;
}

void CPlexarApp::UpdatePrinterMetrics(BOOL reset) {
  CPrinterMetrics& metrics = m_PrinterMetrics;
  metrics.marginLeft = metrics.marginTop = metrics.marginRight = metrics.marginBottom = 0;
  metrics.printableWidth = metrics.printableHeight = 0;
  if (reset) {
    if (m_hDevMode != nullptr) GlobalFree(m_hDevMode);
    if (m_hDevNames != nullptr) GlobalFree(m_hDevNames);
    m_hDevMode = nullptr;
    m_hDevNames = nullptr;
  }
  if (m_hDevMode == nullptr || m_hDevNames == nullptr) FetchPrinterDefaults();
  CDC printer;
  const HDC printerDc = CreatePrinterDC();
  if (printerDc == nullptr || !printer.Attach(printerDc)) {
    metrics = CPrinterMetrics{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return;
  }
  CPrinterGeometry geometry;
  geometry.dpiX = printer.GetDeviceCaps(LOGPIXELSX);
  geometry.dpiY = printer.GetDeviceCaps(LOGPIXELSY);
  POINT offset{0, 0};
  POINT physical{0, 0};
  ::Escape(printer.GetSafeHdc(), GETPRINTINGOFFSET, 0, nullptr, &offset);
  ::Escape(printer.GetSafeHdc(), GETPHYSPAGESIZE, 0, nullptr, &physical);
  geometry.offset = offset;
  geometry.physical = {physical.x, physical.y};
  geometry.printable = {printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)};
  const int orientation = metrics.orientation;
  const int scale = metrics.scale;
  metrics = ComputePrinterMetrics(geometry);
  metrics.orientation = orientation;
  metrics.scale = scale;
  DEVMODE mode{};
  if (ReadDevMode(m_hDevMode, &mode)) {
    metrics.orientation = mode.dmOrientation;
    metrics.scale = mode.dmScale;
  }
  if (CPlexarDoc* document = AppPrinterActiveDocument()) {
    document->SetOrientation(static_cast<BYTE>(metrics.orientation));
    document->SetPrintScale(static_cast<WORD>(metrics.scale));
    document->PreparePages();
  }
}

BOOL CPlexarApp::FetchPrinterDefaults() {
  HGLOBAL mode = nullptr;
  HGLOBAL names = nullptr;
  if (!GetDefaultPrinterHandles(&mode, &names)) return FALSE;
  SelectPrinter(names, mode, TRUE);
  return TRUE;
}

void CPlexarApp::SetPrinterOrientation(int orientation, int scale) {
  if (orientation == m_PrinterMetrics.orientation && scale == m_PrinterMetrics.scale) return;
  if ((m_hDevMode == nullptr || m_hDevNames == nullptr) && !FetchPrinterDefaults()) return;
  if (m_hDevMode == nullptr) return;
  auto* mode = static_cast<DEVMODE*>(GlobalLock(m_hDevMode));
  if (mode == nullptr) return;
  if (GlobalSize(m_hDevMode) >= sizeof(DEVMODE)) {
    mode->dmOrientation = static_cast<SHORT>(orientation);
    mode->dmFields |= DM_ORIENTATION;
    if (mode->dmScale != 0) mode->dmScale = static_cast<SHORT>(scale > 0 ? scale : 100);
  }
  GlobalUnlock(m_hDevMode);
  UpdatePrinterMetrics(FALSE);
  InvalidateMainWindowChildren(AfxGetMainWnd());
}

void CPlexarApp::OnPageSetup() {
  // The dialog opens on the sheet the active map prints on, as Print and
  // Print Preview set it: it shows the map's own orientation, and a cancel
  // leaves the map as it was, not turned to the printer's default.
  if (CPlexarDoc* document = AppPrinterActiveDocument())
    SetPrinterOrientation(document->GetOrientation(), document->GetPrintScale());
  OnFilePrintSetup();
  UpdatePrinterMetrics(FALSE);
  InvalidateMainWindowChildren(AfxGetMainWnd());
}

void CPlexarApp::RefreshFontList() {
  CMainFrame* frame = GetMainFrame();
  if (frame == nullptr || GetFontNameCombo() == nullptr) return;
  frame->FillFontCombo();
  // The documents mark their fonts in the new list again, and add those it
  // lacks.
  for (CPlexarDoc* document : m_OpenDocuments) {
    CFontMap used;
    document->CollectUsedFonts(used);
    document->AddFontsToFontCombo(used);
  }
}
