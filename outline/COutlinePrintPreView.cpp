// The outline's print preview.
#include "outline/COutlinePrintPreView.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/controls/CScrollBar.h"
#include "view/mapview/CAutoScrollWnd.h"
#include "view/mapview/CPlexarView.h"

IMPLEMENT_DYNCREATE(COutlinePrintPreView, CPreviewView)

BEGIN_MESSAGE_MAP(COutlinePrintPreView, CPreviewView)
ON_WM_MBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void COutlinePrintPreView::OnMButtonDown(UINT flags, CPoint point) {
  if ((flags & MK_CONTROL) != 0 || (flags & ~static_cast<UINT>(MK_MBUTTON)) != 0) {
    Default();
    return;
  }
  const DWORD style = GetStyle();
  const auto usable = [this, style](int bar, DWORD barStyle) {
    const CScrollBar* control = GetScrollBarCtrl(bar);
    return (control != nullptr && control->IsWindowEnabled()) || (style & barStyle) != 0 ? TRUE : FALSE;
  };
  const BOOL vertical = usable(SB_VERT, WS_VSCROLL);
  const BOOL horizontal = usable(SB_HORZ, WS_HSCROLL);
  if (vertical || horizontal) StartAutoScroll(this, vertical, horizontal);
  (void)point;
}

BOOL COutlinePrintPreView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if ((flags & (MK_SHIFT | MK_CONTROL)) != 0) return FALSE;
  return CPreviewView::OnMouseWheel(flags, delta, point);
}

BOOL COutlinePrintPreView::OnEraseBkgnd(CDC* dc) {
  CRect area;
  dc->GetClipBox(&area);
  dc->FillSolidRect(&area, CPlexarView::GetAppColor());
  return TRUE;
}
