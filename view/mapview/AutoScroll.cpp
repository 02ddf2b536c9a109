// The map view's start of middle-button auto-scrolling.
#include "platform/ui/controls/CScrollBar.h"
#include "view/mapview/CAutoScrollWnd.h"
#include "view/mapview/CPlexarView.h"

// Tells the auto-scroll window which axes can move: an axis is usable when its frame scroll bar
// exists and is enabled.
void CPlexarView::StartAutoScroll(CPoint) {
  const auto usable = [this](int bar) {
    CScrollBar* control = GetFrameScrollBar(bar);
    return control != nullptr && control->IsWindowEnabled() ? TRUE : FALSE;
  };
  ::StartAutoScroll(this, usable(SB_VERT), usable(SB_HORZ));
}
