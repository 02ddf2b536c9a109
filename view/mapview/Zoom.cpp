// Zooming: the zoom factor, its limits and snapping, the zoom commands and
// the zoom combo box.
#include "view/mapview/CPlexarView.h"

int CPlexarView::SetZoom(double zoom) { return 0; }

BOOL CPlexarView::ClampZoom(double* zoom) { return FALSE; }

double CPlexarView::EffectiveZoom(double zoom) { return zoom; }

double CPlexarView::GetZoomStep(int zoomIn) { return m_dZoom; }

BOOL CPlexarView::ApplyZoomAndScale(double zoom, double drawingScale) { return FALSE; }

void CPlexarView::ZoomAboutPoint(const CDoublePoint* point, int mode) {}

void CPlexarView::RecentreAndSync(int force) {}

void CPlexarView::SyncZoomMode(int force) {}

void CPlexarView::UpdateZoomCombo() {}

int CPlexarView::RestoreViewPosition(const INT_PTR* position) { return position != nullptr ? 1 : 0; }

void CPlexarView::ZoomByClick() {}

void CPlexarView::ZoomToRect(const CDoubleRect& rect, int fit) {}

void CPlexarView::RefitAfterScaleChange() {}

void CPlexarView::OnViewWholeMap() {}

void CPlexarView::OnViewWholePage() {}

void CPlexarView::OnViewPageWidth() {}
