// Binding the view to its document's pages: the page shown, its first
// layout, centring, the scroll extent and the state remembered per page.
#include "view/mapview/CPlexarView.h"

void CPlexarView::SetUpPage(int index) {}

void CPlexarView::GoToPage(int index) {}
