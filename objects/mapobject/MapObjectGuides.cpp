// Gluing a box to the guide lines of its page: the nearest guide per axis
// ties the pin with a formula that keeps the chosen corner on the guide.
#include <cmath>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"

namespace {
// By corner 0, 2, 4, 6: the OriginY formula for a horizontal guide and the
// OriginX formula for a vertical one.
const char* const kHorizontalFormulas[4] = {
    "ObjID%d.OriginY+_IF(FlipX;-1;1)*LocPinX*_SIN(Angle)+_IF(FlipY;-1;1)*LocPinY*_COS(Angle)",
    "ObjID%d.OriginY+_IF(FlipX;-1;1)*LocPinX*_SIN(Angle)+_IF(FlipY;-1;1)*(LocPinY-Height)*_COS(Angle)",
    "ObjID%d.OriginY+_IF(FlipX;-1;1)*(LocPinX-Width)*_SIN(Angle)+_IF(FlipY;-1;1)*(LocPinY-Height)*_COS(Angle)",
    "ObjID%d.OriginY+_IF(FlipX;-1;1)*(LocPinX-Width)*_SIN(Angle)+_IF(FlipY;-1;1)*LocPinY*_COS(Angle)",
};
const char* const kVerticalFormulas[4] = {
    "ObjID%d.OriginX+_IF(FlipX;-1;1)*LocPinX*_COS(Angle)-_IF(FlipY;-1;1)*LocPinY*_SIN(Angle)",
    "ObjID%d.OriginX+_IF(FlipX;-1;1)*LocPinX*_COS(Angle)-_IF(FlipY;-1;1)*(LocPinY-Height)*_SIN(Angle)",
    "ObjID%d.OriginX+_IF(FlipX;-1;1)*(LocPinX-Width)*_COS(Angle)-_IF(FlipY;-1;1)*(LocPinY-Height)*_SIN(Angle)",
    "ObjID%d.OriginX+_IF(FlipX;-1;1)*(LocPinX-Width)*_COS(Angle)-_IF(FlipY;-1;1)*LocPinY*_SIN(Angle)",
};

struct Candidate {
  bool found = false;
  double distance = 0.0;
  CDoublePoint corner;
  CString formula;
};

// The snap distance along one axis in page units; 0 where the context
// cannot map pixels to the page.
double SnapDistance(const CPageContext& context, const CDrawing& drawing, double resolution) {
  const double perUnit = resolution * context.GetZoom();
  if (!(perUnit > 0.0)) return 0.0;
  CDoubleCell* scale = const_cast<CDrawing&>(drawing).GetScaleCell();
  return drawing.SnapSettings / perUnit * (scale != nullptr ? scale->GetValue() : 1.0);
}

void UpdateMemberGeometry(CMapObject& group) {
  for (int i = 0; i < group.GetMemberCount(); ++i) {
    CMapObject* member = group.GetMember(i);
    if (member == nullptr) continue;
    if (member->GetType() == 1)
      UpdateMemberGeometry(*member);
    else
      member->UpdateGeometry();
  }
}
}  // namespace

void CMapObject::GlueToGuides() {
  const int type = GetElementType();
  if ((type >= 2 && type <= 17) || type == 24 || m_Is2D == 0) return;
  if (m_pGroup == nullptr || m_pGroup->GetObjectId() != 0 || m_pPageContext == nullptr) return;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr || drawing->m_GuideGlue == 0) return;

  const double tx = SnapDistance(*m_pPageContext, *drawing, m_pPageContext->GetResolutionX());
  const double ty = SnapDistance(*m_pPageContext, *drawing, m_pPageContext->GetResolutionY());
  // The corners are the resize handles 0, 2, 4 and 6; an object without
  // its eight handle points takes them from its size.
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  CDoublePoint locals[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
  if (m_ShapePoints.GetSize() >= 8)
    for (int k = 0; k < 4; ++k) locals[k] = CDoublePoint(m_ShapePoints.GetAt(2 * k).X, m_ShapePoints.GetAt(2 * k).Y);
  CDoublePoint corners[4];
  for (int k = 0; k < 4; ++k) LocalToWorld(&corners[k], locals[k]);

  Candidate horizontal;
  Candidate vertical;
  auto consider = [&](CMapObject* guide) {
    if (guide == nullptr || guide == this || guide->GetType() != 4 || guide->IsHidden(3) != 0) return;
    const bool isHorizontal = guide->IsHorizontalGuide() != 0;
    const CShapeCellBlock& cells = *guide->GetTransformCells();
    const double g = isHorizontal ? cells.OriginY.GetValue() : cells.OriginX.GetValue();
    Candidate& best = isHorizontal ? horizontal : vertical;
    const double limit = isHorizontal ? ty : tx;
    for (int k = 0; k < 4; ++k) {
      const double d = std::fabs((isHorizontal ? corners[k].y : corners[k].x) - g);
      if (!(d <= limit) || (best.found && !(d < best.distance))) continue;
      best.found = true;
      best.distance = d;
      best.corner = corners[k];
      best.formula.Format(isHorizontal ? kHorizontalFormulas[k] : kVerticalFormulas[k], guide->GetObjectId());
    }
  };
  if (m_pPageContext->m_GlueOn != 0 && m_pPageContext->m_GuidesOn != 0) {
    // Every object of a page asks this as the page is bound: the group's
    // own list of its guides spares a walk of all members each time.
    if (const std::vector<CMapObject*>* guides = m_pGroup->GetGuideMembers())
      for (CMapObject* guide : *guides) consider(guide);
    else
      for (int i = 0; i < m_pGroup->GetMemberCount(); ++i) consider(m_pGroup->GetMember(i));
  }
  if (!horizontal.found && !vertical.found) return;

  InvalidateArea();
  if (horizontal.found) MarkHandlesOnGuide(horizontal.corner.x, horizontal.corner.y, 2);
  if (vertical.found) MarkHandlesOnGuide(vertical.corner.x, vertical.corner.y, 1);
  auto glue = [this](CDoubleCell& cell, const CString& formula) {
    const double old = cell.GetValue();
    NotifyCellChanged(&cell);
    // Undo of the move that snapped the box takes the guide formula away.
    RecordCellUndo(&cell);
    cell.ClearFormula();
    cell.SetFormula(formula);
    cell.CompileFormula(this);
    cell.ForceEvaluate();
    if (cell.GetValue() != old) {
      m_pPageContext->CellChanged(&cell, this);
      MarkCellChanged(&cell);
      m_pPageContext->InvalidateConnectors(this);
    }
  };
  if (horizontal.found) glue(m_Cells.OriginY, horizontal.formula);
  if (vertical.found) glue(m_Cells.OriginX, vertical.formula);
  SetWorldTransform(&m_WorldTransform);
  if (GetType() == 1) UpdateMemberGeometry(*this);
  UpdateGeometry();
  ComputeShadowRect();
}

void CMapObject::MarkHandlesOnGuide(double x, double y, int mode) {
  if ((mode != 1 && mode != 2) || m_pPageContext == nullptr) return;
  double twoPixels = 2.0;
  const double reach =
      mode == 1 ? m_pPageContext->DeviceToPageX(&twoPixels) : m_pPageContext->DeviceToPageY(&twoPixels);
  for (int i = 0; i < m_ShapePoints.GetSize(); ++i) {
    const CShapePoint point = m_ShapePoints.GetAt(i);
    CDoublePoint page;
    LocalToWorld(&page, CDoublePoint(point.X, point.Y));
    const double e = std::fabs(std::trunc(mode == 1 ? page.x - x : page.y - y));
    if (reach > e && point.GuideMark != 1) m_ShapePoints.ElementAt(i).GuideMark = 1;
  }
}
