// The questions a line end asks a candidate target (connection points, side
// middles, the centre, control points), adding and moving connection points
// and drawing their marks.
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/NumericHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleMarks.h"

namespace {
constexpr int UndoAddConnectionPoint = 29;
// Tolerance for the exact lookups, against the absolute difference in X and in Y separately. The
// lookups differ at the limit itself: Matches refuses a difference equal to the tolerance,
// MatchesInclusive accepts it.
constexpr double ExactMatch = 0.0001;
constexpr double DeepExactMatch = 0.000001;

// Half the side of the square that catches a point: ten page units at
// drawing scale 1 and zoom 1.
double HitHalfSide(const CPageContext* context) {
  // The factor widens or narrows the box with the view: 0.5 gives a half side of 5. Without a
  // context the factor is 1.
  return 10.0 * (context != nullptr ? context->GetScalePerZoom() : 1.0);
}

bool InHitBox(const CDoublePoint& centre, double half, const CDoublePoint& point) {
  return IsPointInBox(centre.x - half, centre.y - half, centre.x + half, centre.y + half, point.x, point.y) != 0;
}

bool Matches(const CDoublePoint& a, double x, double y, double tolerance) {
  return std::fabs(a.x - x) < tolerance && std::fabs(a.y - y) < tolerance;
}

bool MatchesInclusive(const CDoublePoint& a, double x, double y, double tolerance) {
  return std::fabs(a.x - x) <= tolerance && std::fabs(a.y - y) <= tolerance;
}

CDoublePoint RowPoint(const CConnectionPointRow& row) { return CDoublePoint(row.X.GetValue(), row.Y.GetValue()); }

// A cell with CellUserFormula set keeps what it holds, so callers can't assume afterwards that the
// cell contains the value they passed.
void MapObjectGlueSetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

CDrawing* DrawingOf(const CPageContext* context) { return context != nullptr ? context->GetDrawing() : nullptr; }

// The centre, then the side middles (shape points of odd index); the point
// moves onto what was found.
int FindGlueTargetSteps(CMapObject& object, CDoublePoint& page, int create) {
  const double half = HitHalfSide(object.GetPageContext());
  const CDoublePoint centre = object.GetCentre(false);
  // The centre is tested first and so wins wherever its box overlaps that of a side middle. It
  // answers -2, apart from -1 for no hit, and adds no row even when create is set.
  if (InHitBox(centre, half, page)) {
    page = centre;
    return -2;
  }
  CDoublePoint local;
  // Side middles are compared in the object's own frame, so the catching box is aligned with the
  // object's axes and not the page's.
  object.WorldToLocal(&local, page);
  for (int i = 1; i < object.m_ShapePoints.GetSize(); i += 2) {
    const CShapePoint point = object.m_ShapePoints.GetAt(i);
    if (!InHitBox(CDoublePoint(point.X, point.Y), half, local)) continue;
    CDoublePoint onPage;
    object.LocalToWorld(&onPage, CDoublePoint(point.X, point.Y));
    // The meaning of the answer depends on create: without it this is a shape point index, with it
    // the index of a connection point row.
    int answer = i;
    if (create != 0) {
      // A kind that adds no row (a guide) must not hand back a shape-point
      // index that the caller would read as a connection point.
      const int before = object.GetConnectionPointCount();
      object.AddConnectionPointAt(onPage);
      if (object.GetConnectionPointCount() <= before) return -1;
      // The new row is the last one: with three rows before and four after, the answer is 3.
      answer = object.GetConnectionPointCount() - 1;
    }
    page = onPage;
    return answer;
  }
  return -1;
}
}  // namespace

void CMapObject::ReleaseConnectionPoints() {
  // The array holds owning raw pointers, so each row is deleted before the array is emptied. Row
  // pointers obtained earlier are invalid afterwards.
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) delete m_ConnectionPoints[i];
  m_ConnectionPoints.RemoveAll();
}

void CMapObject::ReleaseControlRows() {
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) delete m_ControlRows[i];
  m_ControlRows.RemoveAll();
}

int CMapObject::HitConnectionPoint(const CDoublePoint& page) {
  if (IsHidden(1) != 0) return -1;
  CDoublePoint local;
  WorldToLocal(&local, page);
  const double half = HitHalfSide(m_pPageContext);
  // Runs from the last row down, so where boxes overlap the highest index wins.
  // HitConnectionPointDeep runs upwards and prefers the lowest.
  for (int i = m_ConnectionPoints.GetSize() - 1; i >= 0; --i)
    if (InHitBox(RowPoint(*m_ConnectionPoints[i]), half, local)) return i;
  return -1;
}

int CMapObject::FindGlueTarget(CDoublePoint& page, int create) {
  // An object refused here leaves page as it was, and no row is added even when create is set.
  if (IsBranchTopic() || IsSmartConnector() || GetElementType() == 21 || IsHidden(1) != 0) return -1;
  return FindGlueTargetSteps(*this, page, create);
}

int CMapObject::HitControlPoint(const CDoublePoint& groupPoint) {
  if ((m_TypeWord & ShowControlHandles) == 0) return -1;
  CDoublePoint page = groupPoint;
  // The point arrives in the frame of the owning group, so it goes up to the page first and then
  // down into this object's frame. Without a group it is taken as a page point already.
  if (m_pGroup != nullptr) m_pGroup->LocalToWorld(&page, groupPoint);
  CDoublePoint local;
  WorldToLocal(&local, page);
  const double half = HitHalfSide(m_pPageContext);
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    const CControlRow& row = *m_ControlRows[i];
    // One behaviour of 5 or more is enough to skip the row, so X at 2 with Y at 5 can't be hit.
    // Skipped rows still count in the returned index.
    if (row.XBehaviour.GetDouble() >= 5 || row.YBehaviour.GetDouble() >= 5) continue;
    if (InHitBox(CDoublePoint(row.X.GetValue(), row.Y.GetValue()), half, local)) return i;
  }
  return -1;
}

int CMapObject::FindConnectionPointAt(const CDoublePoint& page) {
  CDoublePoint local;
  WorldToLocal(&local, page);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    if (Matches(local, m_ConnectionPoints[i]->X.GetValue(), m_ConnectionPoints[i]->Y.GetValue(), ExactMatch))
      return i;
  return -1;
}

int CMapObject::FindGluePosition(CDoublePoint& page) {
  if (m_DragPart != -1 || IsSmartConnector()) return -1;
  // A topic whose group is damaged has no box; it answers as a plain object.
  if (IsIntactTopic()) {
    CDoubleRect box;
    GetBranchGeometry(box);
    const double midX = (box.left + box.right) * 0.5;
    const double midY = (box.top + box.bottom) * 0.5;
    // The indices are the odd ones the shape point loop below would return, so callers read both
    // answers alike. For a box with left 0, right 40, top 0 and bottom 20 the points are 1 at (0,
    // 10), 3 at (20, 20), 5 at (40, 10) and 7 at (20, 0). They are compared with page directly,
    // without a change of frame.
    const struct {
      int index;
      CDoublePoint point;
    } candidates[] = {{1, {box.left, midY}}, {3, {midX, box.bottom}}, {5, {box.right, midY}}, {7, {midX, box.top}}};
    for (const auto& c : candidates) {
      if (Matches(page, c.point.x, c.point.y, ExactMatch)) {
        page = c.point;
        return c.index;
      }
    }
    return -1;
  }
  CDoublePoint local;
  WorldToLocal(&local, page);
  for (int i = 1; i < m_ShapePoints.GetSize(); i += 2) {
    const CShapePoint point = m_ShapePoints.GetAt(i);
    if (Matches(local, point.X, point.Y, ExactMatch)) {
      // Moves the caller's point from within the tolerance onto the exact side middle.
      LocalToWorld(&page, CDoublePoint(point.X, point.Y));
      return i;
    }
  }
  return -1;
}

int CMapObject::FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension) {
  // On entry target names an object to pass over; on success it is replaced by this one. With -1
  // it stays unchanged.
  if (m_Is2D != dimension || target == this) return -1;
  CDoublePoint local;
  WorldToLocal(&local, page);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    // The limit here is tighter than in FindConnectionPointAt: a point 0.00001 off matches there
    // but not here.
    if (MatchesInclusive(local, m_ConnectionPoints[i]->X.GetValue(), m_ConnectionPoints[i]->Y.GetValue(),
                         DeepExactMatch)) {
      target = this;
      return i;
    }
  }
  return -1;
}

int CMapObject::FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) {
  if (m_DragPart != -1 || m_Is2D != dimension || target == this || IsSmartConnector()) return -1;
  CDoublePoint local;
  WorldToLocal(&local, page);
  for (int i = 1; i < m_ShapePoints.GetSize(); i += 2) {
    const CShapePoint point = m_ShapePoints.GetAt(i);
    // Unlike FindGluePosition, this leaves page where it is and has no separate case for a topic's
    // box.
    if (MatchesInclusive(local, point.X, point.Y, ExactMatch)) {
      target = this;
      return i;
    }
  }
  return -1;
}

int CMapObject::HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) {
  if (m_DragPart != -1 || m_Is2D != dimension || target == this || IsHidden(1) != 0) return -1;
  CDoublePoint local;
  WorldToLocal(&local, page);
  const double half = HitHalfSide(m_pPageContext);
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    const CDoublePoint point = RowPoint(*m_ConnectionPoints[i]);
    if (InHitBox(point, half, local)) {
      // The caller's point snaps to the connection point, so it may shift by up to the half side
      // of the box along each local axis.
      LocalToWorld(&page, point);
      target = this;
      return i;
    }
  }
  return -1;
}

int CMapObject::FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) {
  if (m_DragPart != -1 || m_Is2D != dimension || target == this || IsHidden(1) != 0 || IsSmartConnector())
    return -1;
  const int answer = FindGlueTargetSteps(*this, page, create);
  // Testing against -1 rather than for a negative answer matters, because -2 means the centre was
  // hit and must set target too.
  if (answer != -1) target = this;
  return answer;
}

int CMapObject::AddConnectionPointAt(const CDoublePoint& page) {
  auto row = std::make_unique<CConnectionPointRow>();
  CDoublePoint local;
  WorldToLocal(&local, page);
  MapObjectGlueSetUnlessGuarded(row->X, local.x);
  MapObjectGlueSetUnlessGuarded(row->Y, local.y);
  SetCellProportional(&row->X, &m_Cells.Width);
  SetCellProportional(&row->Y, &m_Cells.Height);
  // Ownership passes to the array here, and ReleaseConnectionPoints deletes the row later. The row
  // is added before the undo action is made because that action carries its index.
  const int index = m_ConnectionPoints.Add(row.release());
  CDrawing* drawing = DrawingOf(m_pPageContext);
  if (drawing != nullptr && drawing->GetUndoList()->IsRecording())
    drawing->GetUndoList()->RecordAction(std::make_unique<CUndoAction>(UndoAddConnectionPoint, this, index));
  return index;
}

void CMapObject::SetConnectionPointAt(const CDoublePoint& page, int index) {
  CConnectionPointRow* row = GetConnectionPoint(index);
  if (row == nullptr) return;
  // Called before the cells change, while the point is still at its old position.
  InvalidateArea();
  CDoublePoint local;
  WorldToLocal(&local, page);
  MapObjectGlueSetUnlessGuarded(row->X, local.x);
  MapObjectGlueSetUnlessGuarded(row->Y, local.y);
  SetCellProportional(&row->X, &m_Cells.Width);
  SetCellProportional(&row->Y, &m_Cells.Height);
  // Both cells are announced even if a guard kept the old value in one of them.
  for (CCell* cell : {static_cast<CCell*>(&row->X), static_cast<CCell*>(&row->Y)}) {
    MarkCellChanged(cell);
    if (m_pPageContext != nullptr) m_pPageContext->CellChanged(cell, this);
  }
  SetStateFlags(PendingUpdate::UpdateConnectors);
  SetDragPart(-1);
}

void CMapObject::DrawConnectionPoints(int state, const CPodArray* selectedPoints) {
  CDrawing* drawing = DrawingOf(m_pPageContext);
  if (m_ConnectionPoints.GetSize() == 0 || m_DragPart != -1 || drawing == nullptr ||
      drawing->m_ShowConnectionPoints == 0 || IsHidden(1) != 0)
    return;
  // The selection may change while marks are drawn; keep the points asked for.
  const CPodArray selected = selectedPoints != nullptr ? *selectedPoints : CPodArray();
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    POINT device;
    LocalToDevice(&device, RowPoint(*m_ConnectionPoints[i]));
    // A selected point is drawn with state 5 in place of the state passed in; a null selection
    // leaves every mark in that state.
    DrawHandleMark224(device.x, device.y, m_pPageContext, selected.HoldsIndex(i) ? 5 : state);
  }
}

void CMapObject::DrawConnectionPointsExcept(int state, const CMapObject* excluded) {
  // Unlike DrawConnectionPoints, this doesn't consult m_ShowConnectionPoints, so the marks are
  // drawn even when the drawing has them switched off.
  if (m_DragPart != -1 || IsHidden(1) != 0 || excluded == this) return;
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
    POINT device;
    LocalToDevice(&device, RowPoint(*m_ConnectionPoints[i]));
    DrawHandleMark224(device.x, device.y, m_pPageContext, state);
  }
}

CDoublePoint CMapObject::GetCentre(bool inGroupCoordinates) {
  CDoublePoint centre;
  if (IsIntactTopic()) {
    CDoubleRect box;
    GetBranchGeometry(box);
    centre = CDoublePoint((box.left + box.right) * 0.5, (box.top + box.bottom) * 0.5);
  } else {
    // The centre takes X from shape point 3 and Y from shape point 1: (20, 0) and (0, 10) give
    // (20, 10). They are combined in the local frame before the conversion, so the result also
    // holds for a rotated object. If the array is too short, a default shape point stands in.
    const CShapePoint bottom = m_ShapePoints.GetSize() > 3 ? m_ShapePoints.GetAt(3) : CShapePoint();
    const CShapePoint left = m_ShapePoints.GetSize() > 1 ? m_ShapePoints.GetAt(1) : CShapePoint();
    LocalToWorld(&centre, CDoublePoint(bottom.X, left.Y));
  }
  // Up to here centre is in page coordinates. An object without a group returns it that way even
  // when group coordinates were asked for.
  if (inGroupCoordinates && m_pGroup != nullptr) {
    CDoublePoint inGroup;
    m_pGroup->WorldToLocal(&inGroup, centre);
    return inGroup;
  }
  return centre;
}
