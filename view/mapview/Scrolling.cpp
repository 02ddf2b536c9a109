// Scrolling by the frame's scroll bars, by code and by the mouse wheel.
#include "view/mapview/CPlexarView.h"

void CPlexarView::UpdateScrollBars() {}

void CPlexarView::ApplyScrollRanges() {}

void CPlexarView::ResetScrollExtent(int mappingMode, int extentX, int extentY) {}

int CPlexarView::ScrollByCode(UINT codes, int trackPos) { return 0; }

int CPlexarView::SetScrollPosition(int dx, int dy) { return 0; }

void CPlexarView::ScrollTo(int x, int y, const void* followEditor) {}

int CPlexarView::ResolveScrollTarget(CPoint& delta) { return 0; }

int CPlexarView::CalcScrollToShow(CPoint& point, const CRect* rect) { return 0; }

void CPlexarView::OnPrepareDC(CDC* dc, CPrintInfo* info) {}

bool CPlexarView::HasScrollBarCtrl() { return false; }

void CPlexarView::AutoScrollStep() {}

void CPlexarView::AutoScrollBy(int dx, int dy) {}
