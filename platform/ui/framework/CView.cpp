// Views: painting through OnDraw, the document link, and the print loop.
#include "platform/ui/framework/CView.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CCreateContext.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CPreviewView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/framework/FrameworkLiveness.h"
#include "platform/ui/framework/FrameworkStrings.h"

// Gives views their document link, painting and print jobs. OnCreate joins the document named in
// the create context and the destructor leaves it. One OnDraw serves both outputs: OnPaint calls
// it for the window and OnPrint, by default, for the printer. A print command has
// OnPreparePrinting put a printer DC into a CPrintInfo and then runs RunPrintLoop over its pages.
// A view deletes itself after its window is destroyed.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// While this is null, DoPreparePrinting goes on without asking.
PrintDialogHook g_printDialog = nullptr;
}

void AfxSetPrintDialogHook(PrintDialogHook hook) { g_printDialog = hook; }

// Noted here and withdrawn in the destructor, so code such as AfxDoPrintPreview can ask whether a
// view still exists before deleting it.
CView::CView() { AfxNoteWindowObjectAlive(this); }

CView::~CView() {
  AfxNoteWindowObjectGone(this);
  if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const { return AfxGetParentFrame(this); }

BOOL CView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   CCreateContext* context) {
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // Clears the frame's active view so that it does not keep pointing to a view about to be
  // deleted.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
}

// The view must therefore be allocated with new, and its pointer is dead once the window has gone.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  if (activate && activateView == this) SetFocus();
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      const HWND focus = ::GetFocus();
      // A click while the view or one of its children has the focus changes nothing, so a focused
      // child control keeps it.
      if (focus == m_hWnd || (focus != nullptr && ::IsChild(m_hWnd, focus))) break;
      CFrameWnd* frame = GetParentFrame();
      // An inactive view is activated through the frame; one already active, or without a frame,
      // just takes the focus.
      if (frame != nullptr && frame->GetActiveView() != this) {
        frame->SetActiveView(this);
      } else {
        SetFocus();
      }
      // The window that lost the focus may have closed the view.
      if (!::IsWindow(m_hWnd)) return 0;
      break;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (info && dc && dc->IsPrinting()) {
    // A maximum still at 0xFFFF counts as an unknown length: page 1 is printed and page 2 stops
    // the run. An override that knows better can set the flag after calling this.
    info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
  }
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnEndPrintPreview(CDC*, CPrintInfo*, POINT, CPreviewView* preview) {
  if (preview) preview->ClosePreview();
}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  if (!info) return FALSE;
  // Direct printing and preview skip the dialog; a FALSE from the hook cancels the run.
  if (!info->m_bDirect && !info->m_bPreview && g_printDialog && !g_printDialog(this, info)) return FALSE;
  CWinApp* app = AfxGetApp();
  HDC dc = app ? app->CreatePrinterDC() : nullptr;
  if (!dc) {
    // Without a printer DC from the application, the default printer is tried. Its two handles are
    // freed here once the DC has been made.
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
    if (GetDefaultPrinterHandles(&devMode, &devNames)) dc = CreatePrinterDCFromHandles(devNames, devMode);
    if (devMode) GlobalFree(devMode);
    if (devNames) GlobalFree(devNames);
  }
  if (!dc) return FALSE;
  // The info owns its DC, so one left from an earlier preparation is deleted before being
  // replaced.
  if (info->m_hPrinterDC) DeleteDC(info->m_hPrinterDC);
  info->m_hPrinterDC = dc;
  return TRUE;
}

BOOL CView::RunPrintLoop(CPrintInfo& info) {
  CDC dc;
  if (!info.m_hPrinterDC) return FALSE;
  dc.Attach(info.m_hPrinterDC);
  dc.m_bPrinting = TRUE;
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  DOCINFO doc{static_cast<int>(sizeof(DOCINFO)), title, info.m_strOutputFile.IsEmpty() ? nullptr
                                                                                      : static_cast<LPCSTR>(info.m_strOutputFile),
              nullptr, 0};
  // Comes before StartDoc, and OnEndPrinting answers it on the failure path too, so a view can
  // free there what it set up here.
  OnBeginPrinting(&dc, &info);
  if (dc.StartDoc(&doc) == SP_ERROR) {
    OnEndPrinting(&dc, &info);
    // The info keeps ownership of the DC and deletes it in its destructor; the wrapper must let go
    // first.
    dc.Detach();
    AfxFrameworkMessageBox(AFX_IDP_FAILED_TO_START_PRINT, MB_ICONEXCLAMATION);
    return FALSE;
  }
  bool failed = false;
  // Read after OnBeginPrinting, so a page count the view sets there still bounds the loop.
  const UINT last = info.GetToPage();
  for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last; ++info.m_nCurPage) {
    // Asked before StartPage, so a run that stops here does not put out an empty page.
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    if (dc.StartPage() < 0) {
      failed = true;
      break;
    }
    // Starting a page resets the DC, so it is set up again for drawing.
    OnPrepareDC(&dc, &info);
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // The page's pixels become logical units under the mapping mode that OnPrepareDC has just set.
    dc.DPtoLP(&info.m_rectDraw);
    OnPrint(&dc, &info);
    if (dc.EndPage() < 0) {
      failed = true;
      break;
    }
    if (info.m_nCurPage == 0xFFFF) break;
  }
  // A failed page discards the job; a run stopped by m_bContinuePrinting still ends normally with
  // the pages printed so far.
  if (failed) {
    dc.AbortDoc();
  } else {
    dc.EndDoc();
  }
  OnEndPrinting(&dc, &info);
  dc.Detach();
  return failed ? FALSE : TRUE;
}

void CView::OnFilePrint() {
  // The info lives on the stack, so its printer DC is freed on return whether or not the job ran.
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return;
  RunPrintLoop(info);
}

void CView::OnFilePrintDirect() {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info)) return;
  RunPrintLoop(info);
}

void CView::OnFilePrintPreview() { AfxDoPrintPreview(this, RUNTIME_CLASS(CPreviewView)); }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The view's own handlers come first; the document gets the commands they leave.
  if (CWnd::OnCmdMsg(nID, nCode, extra, handlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, extra, handlerInfo);
}
