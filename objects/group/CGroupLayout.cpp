// The group's bounds, its fitting to its children, legend layout, branch
// decorations and topic numbering.
#include "objects/group/CGroupObject.h"

int CGroupObject::ComputeShadowRect() { return CMapObject::ComputeShadowRect(); }

void CGroupObject::UnionBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  CMapObject::UnionBounds(minimum, maximum, first);
}

int CGroupObject::GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) { return 0; }

int CGroupObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner,
                                 int boxes) {
  return 0;
}

void CGroupObject::ComputeChildrenBounds() {}

void CGroupObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {}

void CGroupObject::FitFrameToContent() {}

void CGroupObject::FitToChildren(CPageContext* pageContext, CDoublePoint* pinOut) {}

void CGroupObject::LayoutLegend() {}

void CGroupObject::PlaceBranchDecorations() {}

bool CGroupObject::SetAutoNumber(const CMapObject* numberTemplate, const CString& text) { return false; }

bool CGroupObject::RemoveAutoNumber(CMapOperations* operations) { return false; }
