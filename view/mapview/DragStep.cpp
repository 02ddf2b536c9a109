// One step of a drag: the movement to apply, snapped and constrained.
#include <cmath>

#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/PathsAndLinks.h"
#include "geometry/CGeometryRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Key flag of a mouse message.
constexpr int kShiftFlag = 4;

// Page-context tools the drag rules name.
constexpr int kToolEditText = 2;
constexpr int kToolTextBox = 3;
constexpr int kToolLine = 6;
constexpr int kToolArc = 7;
constexpr int kToolRectangle = 8;
constexpr int kToolSpline = 9;
constexpr int kToolEllipse = 10;

// Zero counts as positive, so an axis without movement still grows in the positive direction.
double SignOf(double value) { return value < 0.0 ? -1.0 : 1.0; }

// The rules a drag step and a drag's end share; each reads and writes the
// view's drag points.
class DragRules {
 public:
  // Mode, tool and Shift are read once here, so an object serves one step. Without a page context
  // mode and tool are 0, which no switch case names, and the plain difference of the drag points
  // is returned.
  explicit DragRules(CPlexarView& view)
      : m_view(view),
        m_mode(view.m_pPageContext != nullptr ? view.m_pPageContext->GetDragMode() : 0),
        m_tool(view.m_pPageContext != nullptr ? view.m_pPageContext->m_Tool : 0),
        m_shift((view.m_nDragFlags & kShiftFlag) != 0) {}

  int Mode() const { return m_mode; }
  int Tool() const { return m_tool; }
  bool Shift() const { return m_shift; }
  // Alt reverses the snap option: snapping applies when exactly one of the two is on.
  bool SnappingInForce() const { return IsAltKeyDown() != (m_view.m_snapOptions[0] != 0); }

  // The smaller extent of the drag grows to the larger one, in the drag's
  // quadrant.
  void EqualSides() {
    CDoublePoint& current = m_view.m_ptDragCur;
    const double dx = current.x - m_view.m_ptDragStart.x;
    const double dy = current.y - m_view.m_ptDragStart.y;
    // With the start at (0, 0) and the current point at (3, -5), y has the larger extent, so x
    // grows by 5 - 3 and the point becomes (5, -5).
    if (std::fabs(dy) > std::fabs(dx))
      current.x += SignOf(dx) * (std::fabs(dy) - std::fabs(dx));
    else
      current.y += SignOf(dy) * (std::fabs(dx) - std::fabs(dy));
  }

  // The raw pointer is constrained, not m_ptDragCur, so whatever an earlier adjustment left in the
  // current point is overwritten.
  void FortyFiveFrom(const CDoublePoint& anchor) { m_view.m_ptDragCur = ConstrainTo45Degrees(anchor, m_view.m_ptPointer); }

  // The drag tracking moved the drag points for its feedback; the drag
  // itself measures from the copies kept when it began.
  void RestoreSavedPoints() {
    m_view.m_ptDragCur = m_view.m_ptPointer;
    m_view.m_ptDragPrev = m_view.m_ptSavedPrev;
    m_view.m_ptDragStart = m_view.m_ptSavedStart;
  }

  // A line figure always ends somewhere: a drag back onto its start takes
  // the pointer instead, unless a spline already has points placed.
  void LineFigure(int placedSplinePoints) {
    // The 45 degree rule goes first because the point it gives can itself fall on the start, which
    // the next check has to see.
    if ((m_tool == kToolLine || m_tool == kToolArc) && m_shift) FortyFiveFrom(m_view.m_ptDragStart);
    if (m_view.m_ptDragCur == m_view.m_ptDragStart && !(m_tool == kToolSpline && placedSplinePoints != 0))
      m_view.m_ptDragCur = m_view.m_ptPointer;
  }

  // Applies with exactly one selected vertex in the whole selection: entries without points are
  // passed over, and a second vertex, in the same entry or another, leaves the drag point alone.
  void PreviousVertex() {
    if (!m_shift) return;
    CSelectionList& selection = m_view.m_selection;
    CSelectionEntry* single = nullptr;
    for (int i = 0; i < selection.GetSize(); ++i) {
      CSelectionEntry* entry = selection[i];
      const int count = entry->m_points.GetSize();
      if (count == 0) continue;
      if (count > 1 || single != nullptr) return;
      single = entry;
    }
    if (single == nullptr) return;
    // Only shapes know which vertex a selected vertex is drawn from.
    auto* shape = dynamic_cast<CShapeObject*>(single->m_pObject);
    if (shape == nullptr) return;
    CDoublePoint anchor = m_view.m_ptDragStart;
    const CSelectedPoint point = single->m_points[0];
    if (shape->GetSegmentEnd(&anchor, &point, m_view.m_bLeftShiftDown) == 0) return;
    FortyFiveFrom(anchor);
  }

  void ControlPointAnchor() {
    CMapObject* target = m_view.m_pHitObject;
    if (!m_shift || target == nullptr) return;
    CControlRow* row = target->GetControlRow(target->GetHitIndex());
    if (row == nullptr) return;
    // A behaviour value of 1 on either axis switches the constraint off for both.
    if (row->XBehaviour.GetValue() == 1 || row->YBehaviour.GetValue() == 1) return;
    CDoublePoint anchor;
    target->LocalToWorld(&anchor, CDoublePoint(row->XDyn.GetValue(), row->YDyn.GetValue()));
    FortyFiveFrom(anchor);
  }

  void OtherEnd() {
    CMapObject* target = m_view.m_pHitObject;
    if (!m_shift || target == nullptr) return;
    // Hit index 1 anchors on the begin point, any other value on the end point.
    const CDoublePoint end =
        target->GetHitIndex() == 1
            ? CDoublePoint(target->PeekLineEnds().BeginX.GetValue(), target->PeekLineEnds().BeginY.GetValue())
            : CDoublePoint(target->PeekLineEnds().EndX.GetValue(), target->PeekLineEnds().EndY.GetValue());
    // The ends are in the owning group's frame; a line without one is taken
    // as lying in the page.
    CDoublePoint anchor = end;
    if (CMapObject* group = target->GetParent()) group->LocalToWorld(&anchor, end);
    FortyFiveFrom(anchor);
  }

  void PlaceLibraryItem() {
    CDoublePoint& current = m_view.m_ptDragCur;
    const CDoublePoint& start = m_view.m_ptDragStart;
    // Any kind but 2 is placed like a line. Kind 2 keeps the item's proportions instead, when it
    // is locked or Shift is held.
    if (m_view.GetSingleSelectionKind(1) != 2) {
      if (m_shift) FortyFiveFrom(start);
      if (current == start) current = m_view.m_ptPointer;
      return;
    }
    CMapObject* carried = m_view.m_pDragObject;
    const bool locked = IsSelectedLibraryItemFlagged() || (carried != nullptr && (carried->m_Protection & LockAspect) != 0);
    if (!locked && !m_shift) return;
    double width = 0.0;
    double height = 0.0;
    // A carried object's size comes before the template's. With neither, both sizes stay 0 and the
    // check below leaves the drag point unchanged.
    if (carried != nullptr) {
      width = std::fabs(carried->m_Cells.Width.GetValue());
      height = std::fabs(carried->m_Cells.Height.GetValue());
    } else if (const std::optional<LibraryTemplateInfo> shape = GetSelectedLibraryTemplate()) {
      width = std::fabs(shape->width);
      height = std::fabs(shape->height);
    }
    // The negated test also returns on a NaN size; past it, both divisions are by a positive
    // number.
    if (!(width > 0.0 && height > 0.0)) return;
    const double dx = current.x - start.x;
    const double dy = current.y - start.y;
    // The axis dragged further in proportion to the item's size decides. For an item 4 wide and 2
    // high dragged by (6, -1), 0.5 is less than 1.5, so y becomes start.y - 6 * 2 / 4 and the
    // extent is 6 by 3.
    if (std::fabs(dy) / height > std::fabs(dx) / width)
      current.x = start.x + SignOf(dx) * std::fabs(dy) * width / height;
    else
      current.y = start.y + SignOf(dy) * std::fabs(dx) * height / width;
  }

  void SnapStart() {
    if (SnappingInForce()) m_view.SnapPoint(m_view.m_ptDragStart);
  }

  // Reads the drag points as the rules left them, so it has to be called after the rule of the
  // mode.
  CDoublePoint Movement() const { return m_view.m_ptDragCur - m_view.m_ptDragPrev; }

 private:
  CPlexarView& m_view;
  const int m_mode;
  const int m_tool;
  const bool m_shift;
};

}  // namespace

// The drag mode picks a rule, the rule rewrites the view's drag points, and the movement is their
// difference. Modes 1, 5, 34 and 37 return a movement of their own and skip that last step.
CDoublePoint CPlexarView::TrackDragStep() {
  DragRules rules(*this);
  switch (rules.Mode()) {
    case 1: {
      const CDoublePoint movement = m_ptPointer - m_ptSavedStart;
      // The offset is the movement with its sign reversed: a saved start of (4, 4) and a pointer
      // at (7, 2) move by (3, -2) and store (-3, 2).
      m_ptNudgeOffset = m_ptSavedStart - m_ptPointer;
      return movement;
    }
    case 2: {
      // The start is taken again from the shape's last row on each step, and the previous point is
      // set to it, so the result spans from that row to the pointer.
      auto* shape = dynamic_cast<CShapeObject*>(m_pHitObject);
      if (shape != nullptr && shape->m_LastRow != nullptr)
        shape->LocalToWorld(&m_ptDragStart, CDoublePoint(shape->m_LastRow->X.GetValue(), shape->m_LastRow->Y.GetValue()));
      m_ptDragPrev = m_ptDragStart;
      m_ptDragCur = m_ptPointer;
      break;
    }
    case 3:
    case 4:
    case 6:
      if (rules.Shift()) rules.EqualSides();
      break;
    case 5:
      m_ptNudgeOffset = CDoublePoint();
      return SnapMovedTextBlock();
    case 10:
      // The start is snapped before the rules below, since both the equal sides and the comparison
      // with the current point measure from it.
      rules.SnapStart();
      if (rules.Tool() == kToolEditText || rules.Tool() == kToolRectangle || rules.Tool() == kToolEllipse) {
        if (rules.Shift()) rules.EqualSides();
      } else if (rules.Tool() != kToolTextBox && m_ptDragCur == m_ptDragStart) {
        m_ptDragCur = m_ptPointer;
      }
      break;
    case 11:
    case 13:
    case 20:
    case 22:
    case 31:
      rules.RestoreSavedPoints();
      break;
    case 15:
      if (rules.Shift()) rules.FortyFiveFrom(m_ptDragStart);
      break;
    case 23:
      rules.PreviousVertex();
      break;
    case 26:
    case 30:
      rules.LineFigure(m_nDragCount);
      break;
    case 32:
    case 33:
      rules.ControlPointAnchor();
      break;
    case 34:
      return SnapMovedObjects();
    case 36:
      rules.OtherEnd();
      break;
    case 37:
      return SnapMovedTextBlock();
    case 42:
      rules.SnapStart();
      rules.PlaceLibraryItem();
      break;
    case 43:
      rules.PlaceLibraryItem();
      break;
    default:
      break;
  }
  return rules.Movement();
}

// Uses the same rules with fewer cases: modes such as 1, 2, 11 and 13 have none here and give the
// plain difference of the drag points.
CDoublePoint CPlexarView::ConstrainDrag() {
  DragRules rules(*this);
  switch (rules.Mode()) {
    case 3:
    case 4:
    case 6:
      if (rules.Shift()) rules.EqualSides();
      break;
    case 10:
      if (rules.Shift() &&
          (rules.Tool() == kToolEditText || rules.Tool() == kToolRectangle || rules.Tool() == kToolEllipse))
        rules.EqualSides();
      break;
    case 15:
      if (rules.Shift()) rules.FortyFiveFrom(m_ptDragStart);
      break;
    case 20:
    case 22:
    case 31:
      rules.RestoreSavedPoints();
      break;
    case 23:
      rules.PreviousVertex();
      break;
    case 26:
    case 30:
      rules.LineFigure(m_nPolyPoints);
      break;
    case 32:
    case 33:
      rules.ControlPointAnchor();
      break;
    // Turns the sign of m_ptNudgeOffset back: a stored (-3, 2) gives a movement of (3, -2).
    case 34:
    case 37:
      // The whole displacement of the move, whatever the drag points hold.
      return CDoublePoint(-m_ptNudgeOffset.x, -m_ptNudgeOffset.y);
    case 36:
      rules.OtherEnd();
      break;
    case 42:
      rules.SnapStart();
      rules.PlaceLibraryItem();
      break;
    case 43:
      rules.PlaceLibraryItem();
      break;
    default:
      break;
  }
  return rules.Movement();
}
