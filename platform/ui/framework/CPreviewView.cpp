// Print preview: pages recorded as the printer would get them and played
// back scaled onto the screen.
#include "platform/ui/framework/CPreviewView.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkLiveness.h"

// Runs the preview in the print view's place in its frame. AfxDoPrintPreview has the view prepare
// a CPrintInfo, hides the view, creates the preview under the view's child id and hands it the
// info through BeginPreview. Painting then records the shown pages with the print view's own
// OnPrepareDC and OnPrint and plays them into the rectangles GetPageRect gives. ClosePreview
// undoes the swap and ends by destroying the preview, so its callers must not touch members
// afterwards.
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

namespace {
constexpr int kMargin = 8;
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kPaperEdge = RGB(0, 0, 0);
}  // namespace

BOOL AfxDoPrintPreview(CView* view, const CRuntimeClass* previewClass, UINT toolBarId) {
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame || !previewClass) return FALSE;
  auto info = std::make_unique<CPrintInfo>();
  info->m_bPreview = TRUE;
  // m_bPreview is set before this call so that DoPreparePrinting skips the print dialog. Nothing
  // in the frame has changed yet, so returning needs no undoing.
  if (!view->OnPreparePrinting(info.get()) || !info->m_hPrinterDC) return FALSE;
  CObject* object = previewClass->CreateObject();
  auto* preview = dynamic_cast<CPreviewView*>(object);
  if (!preview) {
    delete object;
    return FALSE;
  }
  // CView::OnCreate reads the document from this context and adds the preview to that document's
  // views.
  CCreateContext context;
  context.m_pCurrentDoc = view->GetDocument();
  context.m_pLastView = view;
  context.m_pCurrentFrame = frame;
  const int viewId = view->GetDlgCtrlID();
  // The preview is about to take the view's id, so the view moves to another one first; otherwise
  // two children of the frame would share it.
  view->SetDlgCtrlID(static_cast<int>(AFX_IDW_PANE_SAVE));
  view->ShowWindow(SW_HIDE);
  CRect client;
  frame->GetClientRect(&client);
  if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, client, frame,
                       static_cast<UINT>(viewId), &context)) {
    // A failed Create may already have deleted the object through PostNcDestroy, so the record
    // kept by CView's constructor and destructor is asked before deleting it here.
    if (AfxIsWindowObjectAlive(preview)) delete preview;
    view->SetDlgCtrlID(viewId);
    view->ShowWindow(SW_SHOW);
    return FALSE;
  }
  if (toolBarId != 0) preview->CreateToolBar(frame, toolBarId);
  // Needs the window to exist, since it reads the control id and the client size, and comes before
  // the layout so that OnSize finds the print info.
  preview->BeginPreview(view, std::move(info));
  frame->SetActiveView(preview);
  frame->RecalcLayout();
  return TRUE;
}

CPreviewView::~CPreviewView() = default;

BOOL CPreviewView::CreateToolBar(CFrameWnd* frame, UINT templateId) {
  auto bar = std::make_unique<CDialogBar>();
  if (!bar->Create(frame, templateId, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR)) return FALSE;
  m_pToolBar = std::move(bar);
  return TRUE;
}

// Takes ownership of info, and with it the printer DC; printView is borrowed and has to outlive
// the preview.
BOOL CPreviewView::BeginPreview(CView* printView, std::unique_ptr<CPrintInfo> info) {
  if (!printView || !info || !info->m_hPrinterDC) return FALSE;
  m_pPrintView = printView;
  m_pPreviewInfo = std::move(info);
  // This is the id the print view had before the swap; ClosePreview gives it back.
  m_nSavedViewId = static_cast<UINT>(GetDlgCtrlID());
  CDC dc;
  dc.Attach(m_pPreviewInfo->m_hPrinterDC);
  dc.m_bPrinting = TRUE;
  m_pPrintView->OnBeginPrinting(&dc, m_pPreviewInfo.get());
  // The DC belongs to the print info, so the wrapper lets go of it before its destructor could
  // delete it.
  dc.Detach();
  // Read after OnBeginPrinting, which gets the info and may still change the range. With a range
  // of 3 to 5, a current page of 4 opens on 4, while 1 opens on 3.
  const UINT wanted = m_pPreviewInfo->m_nCurPage;
  const bool inRange = wanted >= m_pPreviewInfo->GetFromPage() && wanted <= m_pPreviewInfo->GetToPage();
  m_nCurrentPage = inRange ? wanted : m_pPreviewInfo->GetFromPage();
  const CWinApp* app = AfxGetApp();
  m_nPages = app && app->m_nNumPreviewPages == 2 ? 2 : 1;
  UpdateScrollSizes();
  Invalidate(TRUE);
  return TRUE;
}

void CPreviewView::SetCurrentPage(UINT page, BOOL) {
  if (!m_pPreviewInfo) return;
  const UINT first = m_pPreviewInfo->GetMinPage();
  // A maximum below the minimum is raised to it, because std::clamp requires ordered bounds.
  const UINT last = std::max(first, m_pPreviewInfo->GetMaxPage());
  m_nCurrentPage = std::clamp(page, first, last);
  Invalidate(TRUE);
}

void CPreviewView::SetPageCount(UINT pages) {
  m_nPages = pages >= 2 ? 2 : 1;
  UpdateScrollSizes();
  Invalidate(TRUE);
}

void CPreviewView::SetZoomState(UINT state) {
  m_nZoomState = std::min<UINT>(state, ZOOM_IN);
  UpdateScrollSizes();
  Invalidate(TRUE);
}

// Fits the paper's proportions into the room left by the margins, then multiplies by the zoom
// step. A client area of 1000 by 800 and 210 by 297 mm paper leave 984 by 784 for one page: height
// is the limit, giving 554 by 784, and ZOOM_MIDDLE doubles that to 1108 by 1568.
CSize CPreviewView::PaperSize() const {
  CRect client;
  GetClientRect(&client);
  int widthMm = 210;
  int heightMm = 297;
  if (m_pPreviewInfo && m_pPreviewInfo->m_hPrinterDC) {
    widthMm = std::max(1, GetDeviceCaps(m_pPreviewInfo->m_hPrinterDC, HORZSIZE));
    heightMm = std::max(1, GetDeviceCaps(m_pPreviewInfo->m_hPrinterDC, VERTSIZE));
  }
  const int pages = static_cast<int>(m_nPages);
  const int roomX = std::max(1, (client.Width() - (pages + 1) * kMargin) / pages);
  const int roomY = std::max(1, client.Height() - 2 * kMargin);
  CSize size;
  // Cross-multiplying compares the two aspect ratios without rounding, in 64 bits so that the
  // products cannot overflow.
  if (static_cast<long long>(roomX) * heightMm > static_cast<long long>(roomY) * widthMm) {
    size = CSize(roomY * widthMm / heightMm, roomY);
  } else {
    size = CSize(roomX, roomX * heightMm / widthMm);
  }
  const int factor = 1 + static_cast<int>(m_nZoomState);
  return CSize(std::max<LONG>(1, size.cx * factor), std::max<LONG>(1, size.cy * factor));
}

CRect CPreviewView::GetPageRect(int index) const {
  const CSize paper = PaperSize();
  // Pages that leave room over are centred in the window.
  CRect client;
  GetClientRect(&client);
  const int pages = static_cast<int>(m_nPages);
  // For a 554-pixel page in a 1000-pixel window, 570 are needed with margins, 430 are spare and
  // the page starts at 215 + 8 = 223. Pages too large for the window get a spare of 0 and start at
  // the margin.
  const int spareX = std::max(0, client.Width() - (pages * static_cast<int>(paper.cx + kMargin) + kMargin));
  const int spareY = std::max(0, client.Height() - static_cast<int>(paper.cy + 2 * kMargin));
  const int left = spareX / 2 + kMargin + index * static_cast<int>(paper.cx + kMargin);
  const int top = spareY / 2 + kMargin;
  return CRect(left, top, left + paper.cx, top + paper.cy);
}

void CPreviewView::UpdateScrollSizes() {
  const CSize paper = PaperSize();
  const int pages = static_cast<int>(m_nPages);
  // The same margins as in GetPageRect, so the scroll range ends one margin past the last page. In
  // MM_TEXT these logical units are pixels.
  SetScrollSizes(MM_TEXT, CSize(pages * (paper.cx + kMargin) + kMargin, paper.cy + 2 * kMargin));
}

void CPreviewView::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  // The paper size follows the window size, so the scroll range must be worked out again. Before
  // BeginPreview there is no run to measure.
  if (m_pPreviewInfo) UpdateScrollSizes();
}

BOOL CPreviewView::DrawPage(CDC* dc, UINT page, const CRect& rect) {
  if (!dc || !m_pPrintView || !m_pPreviewInfo || rect.IsRectEmpty()) return FALSE;
  CPrintInfo& info = *m_pPreviewInfo;
  const HDC printer = info.m_hPrinterDC;
  // The print view's overrides learn from the shared info which page to draw.
  info.m_nCurPage = page;
  // A black rectangle one pixel larger on each side, covered by the white one, leaves a thin edge
  // around the paper.
  CRect paper = rect;
  paper.InflateRect(1, 1);
  dc->FillSolidRect(&paper, kPaperEdge);
  dc->FillSolidRect(&rect, kPaper);

  // The page is drawn as for the printer, into a metafile that measures
  // like it, then played into the page's place on the screen.
  const RECT frame{0, 0, GetDeviceCaps(printer, HORZSIZE) * 100, GetDeviceCaps(printer, VERTSIZE) * 100};
  // The frame is in hundredths of a millimetre, hence the factor 100: a width of 210 mm becomes
  // 21000.
  const HDC recorder = CreateEnhMetaFile(printer, nullptr, &frame, nullptr);
  if (!recorder) return FALSE;
  CDC pageDC;
  pageDC.Attach(recorder);
  // Marks the DC as printing, so CScrollView::OnPrepareDC leaves out the scroll offset and
  // CView::OnPrepareDC decides whether the page exists.
  pageDC.m_bPrinting = TRUE;
  m_pPrintView->OnPrepareDC(&pageDC, &info);
  const bool printable = info.m_bContinuePrinting != FALSE;
  if (printable) {
    info.m_rectDraw.SetRect(0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES));
    // Must follow OnPrepareDC, whose mapping mode decides what the page's pixels are in logical
    // units.
    pageDC.DPtoLP(&info.m_rectDraw);
    m_pPrintView->OnPrint(&pageDC, &info);
  }
  pageDC.Detach();
  // Set back so that a refused page does not leave the shared info stopped for later drawing. The
  // refused page shows as blank paper and returns FALSE.
  info.m_bContinuePrinting = TRUE;
  const HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  if (!picture) return FALSE;
  PlayEnhMetaFile(dc->GetSafeHdc(), picture, &rect);
  DeleteEnhMetaFile(picture);
  return printable ? TRUE : FALSE;
}

void CPreviewView::OnDraw(CDC* dc) {
  if (!m_pPreviewInfo) return;
  for (UINT i = 0; i < m_nPages; ++i) {
    const UINT page = m_nCurrentPage + i;
    // With two pages shown and the last page current, the second place stays empty.
    if (page > m_pPreviewInfo->GetMaxPage()) break;
    DrawPage(dc, page, GetPageRect(static_cast<int>(i)));
  }
}

BOOL CPreviewView::OnEraseBkgnd(CDC* dc) {
  CRect area;
  dc->GetClipBox(&area);
  dc->FillSolidRect(&area, GetSysColor(COLOR_APPWORKSPACE));
  return TRUE;
}

void CPreviewView::ClosePreview() {
  // The flag stops a second pass if a call made below leads back here.
  if (m_bClosing) return;
  m_bClosing = TRUE;
  CView* printView = m_pPrintView;
  if (printView && m_pPreviewInfo && m_pPreviewInfo->m_hPrinterDC) {
    CDC dc;
    dc.Attach(m_pPreviewInfo->m_hPrinterDC);
    dc.m_bPrinting = TRUE;
    // Pairs with the OnBeginPrinting of BeginPreview, while the info still holds its DC.
    printView->OnEndPrinting(&dc, m_pPreviewInfo.get());
    dc.Detach();
  }
  CFrameWnd* frame = GetParentFrame();
  if (m_pToolBar) {
    m_pToolBar->DestroyWindow();
    m_pToolBar.reset();
  }
  // Gives up the id before the print view takes it back.
  SetDlgCtrlID(0);
  if (printView) {
    printView->SetDlgCtrlID(static_cast<int>(m_nSavedViewId));
    printView->ShowWindow(SW_SHOW);
  }
  if (frame) {
    // Activating the print view before the window goes keeps CView::OnDestroy from finding this
    // view active and leaving the frame with none.
    frame->SetActiveView(printView);
    frame->RecalcLayout();
  }
  DestroyWindow();  // the last thing: this object is deleted with its window
}

void CPreviewView::OnPreviewClose() {
  if (!m_pPrintView) {
    ClosePreview();
    return;
  }
  // The print view's handler closes the preview, and with it the print
  // info that owns the DC: the DC is passed as a wrapper that never frees.
  CDC* dc = CDC::FromHandle(m_pPreviewInfo->m_hPrinterDC);
  m_pPrintView->OnEndPrintPreview(dc, m_pPreviewInfo.get(), POINT{0, 0}, this);
}

void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1); }
void CPreviewView::OnPrevPage() {
  if (m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1);
}
void CPreviewView::OnNumPageChange() { SetPageCount(m_nPages == 1 ? 2 : 1); }
void CPreviewView::OnZoomIn() { SetZoomState(std::min<UINT>(m_nZoomState + 1, ZOOM_IN)); }
void CPreviewView::OnZoomOut() {
  // The test matters because the state is unsigned: 0 - 1 would wrap to a huge value, which
  // SetZoomState would cut to ZOOM_IN.
  if (m_nZoomState > ZOOM_OUT) SetZoomState(m_nZoomState - 1);
}

void CPreviewView::OnPreviewPrint() {
  // Copied to a local because ClosePreview deletes this object; the command then goes to the
  // restored view.
  CView* printView = m_pPrintView;
  ClosePreview();
  if (printView) printView->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

void CPreviewView::OnUpdateNextPage(CCmdUI* cmdUI) {
  // Compares the last page shown: with two pages from page 4 that is 5, so the command needs a
  // maximum of at least 6.
  cmdUI->Enable(m_pPreviewInfo && m_nCurrentPage + m_nPages - 1 < m_pPreviewInfo->GetMaxPage());
}
void CPreviewView::OnUpdatePrevPage(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}
void CPreviewView::OnUpdateZoomIn(CCmdUI* cmdUI) { cmdUI->Enable(m_nZoomState < ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* cmdUI) { cmdUI->Enable(m_nZoomState > ZOOM_OUT); }
