// Binding the view to its document's pages: the page shown, its first
// layout, centring, the scroll extent and the state remembered per page.
#include "view/mapview/CPlexarView.h"

void CPlexarView::SetUpPage(int index) {}

void CPlexarView::GoToPage(int index) {}

void CPlexarView::SavePageViewState(CMapPage* page) {}

void CPlexarView::RestorePageViewState() {}

CPageViewState* CPlexarView::FindPageState(CMapPage* page) { return nullptr; }

void CPlexarView::UpdateScrollExtent() {}

void CPlexarView::RefreshExtentAndRulers() {}

void CPlexarView::RelayoutAllPages() {}

void CPlexarView::OnViewPreviousPage() {}

void CPlexarView::OnViewNextPage() {}

void CPlexarView::OnUpdateViewPageSwitch(CCmdUI* cmdUI) {}

CSize CPlexarView::ComputeScrollExtent(BOOL centre) { return m_sizeTotal; }
