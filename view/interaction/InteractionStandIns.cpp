// The interaction layer's operations that the view's own areas call, doing
// the least those callers need until the mouse and text-editing code takes
// them over.
#include "view/mapview/CPlexarView.h"

void CPlexarView::BeginGuideDrag(int x, int y, BOOL horizontal) {}

BOOL CPlexarView::EndTextEdit(BOOL commit, BOOL flag) { return FALSE; }

BOOL CPlexarView::BeginTextEdit(CShapeObject* shape, const CPoint* position, int selectAll, int focus) { return FALSE; }

void CPlexarView::CommitTextEdit() {}

void CPlexarView::PlaceTextEditor() {}

void CPlexarView::OnTimer(UINT_PTR id) {}

void CPlexarView::StartAutoScrollTimer() {}

void CPlexarView::StopAutoScrollTimer() {}

void CPlexarView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CView::OnActivateView(activate, activateView, deactiveView);
}

void CPlexarView::OnContextMenu(CWnd* window, CPoint point) {}

void CPlexarView::StartAutoScroll(CPoint point) {}
