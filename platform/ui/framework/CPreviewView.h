// The print preview: a view that stands in for the printing view in its
// frame and shows its pages as they will print, one or two at a time, at
// three zoom steps.
#pragma once

#include <memory>

#include "platform/ui/bars/CDialogBar.h"

#include "platform/ui/framework/CScrollView.h"

class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)

 public:
  CPreviewView() = default;
  ~CPreviewView() override;

  enum ZoomState : UINT { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

  CView* GetPrintView() const { return m_pPrintView; }
  CPrintInfo* GetPrintInfo() const { return m_pPreviewInfo.get(); }
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  // Clamped to the print run's pages.
  void SetCurrentPage(UINT page, BOOL clearRatios = TRUE);
  UINT GetPageCount() const { return m_nPages; }  // pages shown at once: 1 or 2
  void SetPageCount(UINT pages);
  UINT GetZoomState() const { return m_nZoomState; }
  void SetZoomState(UINT state);

  // Where the index-th shown page (0 or 1) lies in the view's logical space.
  CRect GetPageRect(int index) const;
  // Draws the page on paper-white into rect of dc, scaled from the printer.
  BOOL DrawPage(CDC* dc, UINT page, const CRect& rect);
  // Ends the preview: the printing view comes back and this view goes.
  void ClosePreview();

  void OnDraw(CDC* dc) override;

  // Used by AfxDoPrintPreview: takes over the info prepared by printView.
  // The preview opens on the info's current page when it lies in the
  // range to print, else on the range's first page.
  BOOL BeginPreview(CView* printView, std::unique_ptr<CPrintInfo> info);
  // The tool bar the preview shows, created and destroyed with it.
  CDialogBar* GetToolBar() const { return m_pToolBar.get(); }
  BOOL CreateToolBar(CFrameWnd* frame, UINT templateId);

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnPreviewClose();
  void OnNextPage();
  void OnPrevPage();
  void OnNumPageChange();
  void OnZoomIn();
  void OnZoomOut();
  void OnPreviewPrint();
  void OnUpdateNextPage(CCmdUI* cmdUI);
  void OnUpdatePrevPage(CCmdUI* cmdUI);
  void OnUpdateZoomIn(CCmdUI* cmdUI);
  void OnUpdateZoomOut(CCmdUI* cmdUI);
  void UpdateScrollSizes();
  CSize PaperSize() const;  // in screen pixels at ZOOM_OUT

  CView* m_pPrintView = nullptr;
  UINT m_nSavedViewId = 0;
  std::unique_ptr<CPrintInfo> m_pPreviewInfo;
  UINT m_nCurrentPage = 1;
  UINT m_nPages = 1;
  UINT m_nZoomState = ZOOM_OUT;
  BOOL m_bClosing = FALSE;
  std::unique_ptr<CDialogBar> m_pToolBar;

  DECLARE_MESSAGE_MAP()
};

// Puts a preview view of previewClass in place of view inside its frame;
// FALSE when the view does not prepare printing or there is no printer.
// With a tool bar template, the preview shows that dialog bar along the
// frame's top while it lasts.
BOOL AfxDoPrintPreview(CView* view, const CRuntimeClass* previewClass, UINT toolBarId = 0);
