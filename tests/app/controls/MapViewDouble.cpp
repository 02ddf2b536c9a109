// The map view double of the frame and bar tests.
#include "tests/app/controls/MapViewDouble.h"

#include "platform/ui/framework/CFrameWnd.h"

// Routes page-switch commands and horizontal scroll messages into lists that tests can read back,
// and gives the view a current page from construction on.
IMPLEMENT_DYNCREATE(CMapViewDouble, CView)

BEGIN_MESSAGE_MAP(CMapViewDouble, CView)
ON_COMMAND(ID_SET_ACTIVE_PAGE, OnSetActivePage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMapViewDouble::CMapViewDouble() {
  m_context.SetDrawing(&drawing);
  ShowPage(0);
}

CMapViewDouble::~CMapViewDouble() = default;

CScrollBar* CMapViewDouble::GetScrollBarCtrl(int bar) const {
  CFrameWnd* frame = GetParentFrame();
  return frame != nullptr ? frame->GetScrollBarCtrl(bar) : nullptr;
}

// Pages are appended until index exists, so index 2 on a one-page drawing adds two. An existing
// page is kept but renamed.
void CMapViewDouble::ShowPage(int index, const char* name) {
  while (drawing.GetPageCount() <= index) drawing.AddPage(new CMapPage);
  CMapPage* page = drawing.GetPage(index);
  page->SetName(name);
  m_context.SetCurrentPage(page);
}

void CMapViewDouble::OnSetActivePage() { pagesShown.push_back(ActivePageOfCommand(GetCurrentMessage()->wParam)); }

void CMapViewDouble::OnHScroll(UINT code, UINT, CWnd*) { scrollCodes.push_back(code); }
