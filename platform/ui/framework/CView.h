// A view: a child window of a frame that shows its document, draws it
// on screen and on the printer, and routes commands on to the document.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/framework/CPrintInfo.h"

class CDC;
class COleDataObject;
class CDocument;
class CFrameWnd;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  // Leaves the document's view list.
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  // Creation attaches the view to the document of the creation context.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;

  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate();
  // The default repaints the whole view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  // Sets the DC up for a page or the screen; while printing with no page
  // count set, printing stops after the first page.
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

  // Printing. OnPreparePrinting's default prepares through
  // DoPreparePrinting; OnPrint's draws with OnDraw.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, class CPreviewView* preview);
  // A drop target registered for the view's window hands the drag on to
  // these (points in client coordinates; the answers are drop effects,
  // DROPEFFECT). The defaults accept nothing.
  virtual DWORD OnDragEnter(COleDataObject*, DWORD, CPoint) { return 0; }
  virtual DWORD OnDragOver(COleDataObject*, DWORD, CPoint) { return 0; }
  virtual void OnDragLeave() {}
  virtual BOOL OnDrop(COleDataObject*, DWORD, CPoint) { return FALSE; }
  // Makes the printer DC of info from the application's printer (asking
  // through the print-dialog hook unless info is direct). FALSE when there
  // is no printer or the user cancels.
  BOOL DoPreparePrinting(CPrintInfo* info);

  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  void PostNcDestroy() override;
  // A mouse button pressed in the view first makes it the frame's active
  // view with the keyboard focus, unless the focus is already in it, so
  // that the window the focus leaves hears of it before the click.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnFilePrint();
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  // The print loop on info's printer; FALSE when the job failed.
  BOOL RunPrintLoop(CPrintInfo& info);

  CDocument* m_pDocument = nullptr;

 protected:
  void OnPaint();
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()
};

// The print dialog the framework shows before printing: TRUE to print
// (it may set info's range and output file). Installed by the dialog
// layer; without it a print run goes straight to the application's
// printer.
using PrintDialogHook = BOOL (*)(CView* view, CPrintInfo* info);
void AfxSetPrintDialogHook(PrintDialogHook hook);
