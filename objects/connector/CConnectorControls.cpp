// The control points of a smart connector and the fixed segments they set.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::SetUnlessGuarded;

namespace {

// Keeps the three control points of a smart connector on the middles of its route segments and
// turns the drag of one into a fixed segment. BindToPage first pads the route to six rows, then
// creates and places the control rows, then counts the segments; each step reads what the one
// before it left. Control row i and record i of m_FixedSegments belong together: mode 0 holds
// nothing, 1 holds an x and 2 holds a y. The rows are in local coordinates but the held points are
// in the owning group's frame, so moving the connector has to shift them separately.
constexpr int kControlPoints = 3;
constexpr int kRouteRows = 6;

CDoublePoint ConnectorControlsRowPoint(const CGeometryRow* row) { return {row->X.GetValue(), row->Y.GetValue()}; }

// The comparison is exact. Two rows that differ only by rounding count as different points, and
// the segment between them as a real one.
bool SamePoint(const CGeometryRow* a, const CGeometryRow* b) {
  return a->X.GetValue() == b->X.GetValue() && a->Y.GetValue() == b->Y.GetValue();
}

// Null stands for every reason not to record: no page, no drawing, no list, or a list that is not
// recording. Callers need only the one test.
CUndoList* RecordingUndoList(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CUndoList* undo = drawing != nullptr ? drawing->GetUndoList() : nullptr;
  return undo != nullptr && undo->IsRecording() ? undo : nullptr;
}

}  // namespace

// The two rows that bound the segment of control point k (1..3): the rows
// last - k and last - k - 1 of the first section. False when the section
// is too short to have that segment, as a document may give it.
bool CConnectorObject::GetControlSegment(int k, CGeometryRow** first, CGeometryRow** second) const {
  // On a false return neither output is written, so callers must not read them.
  if (m_Sections.GetSize() == 0) return false;
  const CGeometrySection* section = m_Sections[0];
  const int last = section->GetRowCount() - 1;
  // Control points are counted from the end of the route. With six rows last is 5: k = 1 gives
  // rows 4 and 3, k = 2 rows 3 and 2, k = 3 rows 2 and 1. The first and last segments therefore
  // have no control point, and k = 3 needs at least five rows.
  if (last - k - 1 < 0) return false;
  *first = section->GetRow(last - k);
  *second = section->GetRow(last - k - 1);
  return true;
}

void CConnectorObject::PlaceControlPointOnSegment(int k) {
  CGeometryRow* a = nullptr;
  CGeometryRow* b = nullptr;
  // Control point k lives at index k - 1. Only the upper bound is tested here, so k must start at
  // 1.
  if (k > m_ControlRows.GetSize() || !GetControlSegment(k, &a, &b)) return;
  CControlRow& row = *m_ControlRows[k - 1];
  SetUnlessGuarded(row.X, (a->X.GetValue() + b->X.GetValue()) / 2);
  SetUnlessGuarded(row.Y, (a->Y.GetValue() + b->Y.GetValue()) / 2);
  // XDyn and YDyn copy what X and Y hold after the write, not the computed middle, so each pair
  // agrees even if the write did not take effect.
  SetUnlessGuarded(row.XDyn, row.X.GetValue());
  SetUnlessGuarded(row.YDyn, row.Y.GetValue());
  SetCellProportional(&row.X, &m_Cells.Width);
  SetCellProportional(&row.Y, &m_Cells.Height);
}

void CConnectorObject::MoveByOffset(double dx, double dy) {
  CShapeObject::MoveByOffset(dx, dy);
  if (m_Is2D != 0) return;
  // The displacement as the owning group's frame sees it.
  const CDoublePoint origin = m_WorldTransform.MapFromEnclosing({0.0, 0.0});
  // Subtracting the mapped origin leaves only the displacement. In an unrotated group at (4, 1) a
  // move by (3, 0) maps to (-1, -1) and the origin to (-4, -1); the difference is (3, 0) again.
  const CDoublePoint moved = m_WorldTransform.MapFromEnclosing({dx, dy});
  for (CFixedSegment& segment : m_FixedSegments) {
    if (segment.mode == 0) continue;
    segment.point.x += moved.x - origin.x;
    segment.point.y += moved.y - origin.y;
  }
}

int CConnectorObject::CountFlaggedControlRows() {
  if (m_Smart == 0) return 0;
  int count = 0;
  for (int i = 0; i < m_ControlRows.GetSize(); ++i)
    if (m_ControlRows[i]->m_RowFlag != 0) ++count;
  return count;
}

void CConnectorObject::BindToPage(CPageContext* context, CMapObjectArray* placed) {
  CShapeObject::BindToPage(context, placed);
  if (m_Smart == 0) return;
  EnsureRouteRows();
  // Any count other than three is thrown away and built anew; three rows from a document are kept
  // with their cells.
  if (m_ControlRows.GetSize() != kControlPoints) {
    ReleaseControlRows();
    for (int i = 0; i < kControlPoints; ++i) {
      std::unique_ptr<CControlRow> row(CreateControlRow());
      // Stopping early leaves fewer than three rows, which is why the loops over control points
      // also test the array's size.
      if (row == nullptr) break;
      row->X.SetScaledReference(&m_Cells.Width, 0.5);
      row->Y.SetScaledReference(&m_Cells.Height, 0.5);
      // Half the size is only a starting value, such as 2 for a width of 4. PlaceAllControlPoints
      // moves the row to its segment's middle when that segment exists.
      SetUnlessGuarded(row->X, m_Cells.Width.GetValue() / 2);
      SetUnlessGuarded(row->Y, m_Cells.Height.GetValue() / 2);
      AddControlRow(row.release());
    }
  }
  PlaceAllControlPoints();
  m_SegmentCount = static_cast<BYTE>(CountRouteSegments());
}

// The routing writes a Start row and five line rows; a document may give
// fewer. The missing rows go in after the Start row, on its point, where
// the routing lays the rows a short route does not need.
void CConnectorObject::EnsureRouteRows() {
  if (m_Sections.GetSize() == 0) m_Sections.Add(new CGeometrySection(this));
  CGeometrySection* section = m_Sections[0];
  if (section->GetRowCount() == 0) {
    CDoublePoint begin;
    // The line ends are stored in the outer frame and the rows in the local one, so Begin has to
    // be converted before it can become the Start row.
    OuterToLocal(&begin, nullptr, PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
    auto* start = new CStartRow(this, 0, section, 0);
    start->X.ClearFormula();
    start->Y.ClearFormula();
    start->X.SetDouble(begin.x);
    start->Y.SetDouble(begin.y);
    section->AddRow(start);
    SetCellProportional(&start->X, &m_Cells.Width);
    SetCellProportional(&start->Y, &m_Cells.Height);
  }
  const CDoublePoint begin = ConnectorControlsRowPoint(section->GetRow(0));
  // A route S, P1, P2 grows to S, S, S, S, P1, P2. Inserting at 1 keeps the last rows at the same
  // distance from the end, from which control points are counted, and the added segments have no
  // length, so their control points stay inactive.
  while (section->GetRowCount() < kRouteRows) {
    auto* row = new CSegmentRow(this, 1, section, 0, RowLineTo);
    row->X.ClearFormula();
    row->Y.ClearFormula();
    row->X.SetDouble(begin.x);
    row->Y.SetDouble(begin.y);
    section->m_Rows.InsertAt(1, row);
    SetCellProportional(&row->X, &m_Cells.Width);
    SetCellProportional(&row->Y, &m_Cells.Height);
  }
  // Every insertion at 1 shifts the rows behind it, so the stored indexes are rewritten once the
  // row count is final.
  for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->SetRowIndex(r);
}

CDoublePoint CConnectorObject::GetLocalCentre() const {
  const int c = m_SegmentCount;
  const int n = m_Sections.GetSize() > 0 ? m_Sections[0]->GetRowCount() : 0;
  if (m_Smart != 0 && c != 0 && c < n) {
    const CGeometrySection* section = m_Sections[0];
    // Unused rows lie at the front, so the middle is counted from the end. With n = 6 and c = 2, i
    // is 4, the bend between the two segments. With c = 3, i is also 4, and the centre is the
    // middle between rows 4 and 3. The test c < n keeps i - 1 from going below 0.
    const int i = n - c / 2 - 1;
    const CDoublePoint at = ConnectorControlsRowPoint(section->GetRow(i));
    if (c % 2 == 0) return at;
    const CDoublePoint before = ConnectorControlsRowPoint(section->GetRow(i - 1));
    return {(at.x + before.x) / 2, (at.y + before.y) / 2};
  }
  return {m_Cells.Width.GetValue() / 2, m_Cells.Height.GetValue() / 2};
}

void CConnectorObject::MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) {
  if (m_Smart == 0 || m_Is2D != 0) {
    CShapeObject::MoveControlHandle(page, index, recordUndo);
    return;
  }
  // The area is invalidated before the rows change and again afterwards, so both the old and the
  // new position of the route are repainted.
  InvalidateArea();
  const int k = index + 1;
  CGeometryRow* a = nullptr;
  CGeometryRow* b = nullptr;
  // Only the three route controls move a segment; each has its own
  // fixed-segment record and a segment of the route.
  if (index >= 0 && index < kControlPoints && index < m_ControlRows.GetSize() &&
      m_ControlRows[index]->m_RowFlag != 0 && GetControlSegment(k, &a, &b)) {
    CControlRow& row = *m_ControlRows[index];
    CDoublePoint local;
    WorldToLocal(&local, page);
    CFixedSegment& segment = m_FixedSegments[index];
    // The held point is kept in the group's frame, while the cells below take the local one.
    segment.point = m_WorldTransform.MapFromEnclosing(page);
    const bool vertical = row.XBehaviour.GetValue() == 0;
    if (vertical) {
      SetUnlessGuarded(row.X, local.x);
      SetUnlessGuarded(row.XDyn, local.x);
      SetCellProportional(&row.X, &m_Cells.Width);
      if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&row.X, this);
      MarkCellChanged(&row.X);
      segment.mode = 1;
    }
    if (row.YBehaviour.GetValue() == 0) {
      SetUnlessGuarded(row.Y, local.y);
      SetUnlessGuarded(row.YDyn, local.y);
      SetCellProportional(&row.Y, &m_Cells.Height);
      if (m_pPageContext != nullptr) m_pPageContext->CellChanged(&row.Y, this);
      MarkCellChanged(&row.Y);
      segment.mode = 2;
    }
    // Both bounding rows get the same coordinate, so the segment stays straight. A segment at x =
    // 2 from y = 1 to y = 3 dragged to x = 5 gives both rows X = 5, and its control point ends at
    // (5, 2).
    for (CGeometryRow* bend : {a, b}) {
      if (vertical) {
        SetUnlessGuarded(bend->X, local.x);
        SetCellProportional(&bend->X, &m_Cells.Width);
        MarkCellChanged(&bend->X);
      } else {
        SetUnlessGuarded(bend->Y, local.y);
        SetCellProportional(&bend->Y, &m_Cells.Height);
        MarkCellChanged(&bend->Y);
      }
    }
    // All active control points are placed again, since moving one segment also changes the
    // length, and so the middle, of its neighbours. This must follow the writes to the bends.
    PlaceControlPoints();
    // DrawSelectionHandles draws nothing unless the edit mode is -1.
    SetGeometryEditMode(-1);
    InvalidateArea();
  }
  MarkGeometryChanged();
}

void CConnectorObject::OffsetRoute(double dx, double dy) {
  if (m_Smart == 0) return;
  for (CFixedSegment& segment : m_FixedSegments) {
    // Only the held coordinate is shifted, unlike in MoveByOffset, which shifts both.
    if (segment.mode == 1) segment.point.x += dx;
    if (segment.mode == 2) segment.point.y += dy;
  }
}

void CConnectorObject::PrepareRegroup() {
  if (m_Smart == 0) return;
  for (int k = 1; k <= kControlPoints && k <= m_ControlRows.GetSize(); ++k) {
    CFixedSegment& segment = m_FixedSegments[k - 1];
    if (segment.mode == 0) continue;
    const CControlRow& row = *m_ControlRows[k - 1];
    CDoublePoint inParent;
    LocalToOuter(&inParent, nullptr, row.X.GetValue(), row.Y.GetValue());
    // The point is carried one frame further out, through the group itself, so that it stays valid
    // for a connector placed beside the group. Without a group it stays in the connector's outer
    // frame.
    if (m_pGroup != nullptr) m_pGroup->LocalToOuter(&inParent, nullptr, inParent.x, inParent.y);
    segment.point = inParent;
  }
}

void CConnectorObject::SetRouteStyleCode(int code) {
  // One decimal digit per record: 120 gives mode 1 to the first, 2 to the second and 0 to the
  // third, and GetRouteStyleCode builds 120 again. The hundreds are not reduced, so the code must
  // stay below 1000. Points are not set here; PlaceAllControlPoints fills them for every mode that
  // is not 0.
  m_FixedSegments[2].mode = code % 10;
  m_FixedSegments[1].mode = (code / 10) % 10;
  m_FixedSegments[0].mode = code / 100;
}

int CConnectorObject::GetRouteStyleCode() const {
  return m_FixedSegments[0].mode * 100 + m_FixedSegments[1].mode * 10 + m_FixedSegments[2].mode;
}

void CConnectorObject::SwapEnds() {
  CShapeObject::SwapEnds();
  if (m_Smart == 0 || m_Is2D != 0) return;
  auto active = [this](int k) { return k <= m_ControlRows.GetSize() && m_ControlRows[k - 1]->m_RowFlag != 0; };
  // Control points count from the End, so swapping the ends reverses their order. With three
  // active, records 1 and 3 change places and 2 stays; with two, 1 and 2 do; with one there is
  // nothing to exchange.
  const int k = active(3) ? 3 : (active(2) ? 2 : 0);
  if (k != 0) std::swap(m_FixedSegments[0], m_FixedSegments[k - 1]);
  RouteConnector();
  ApplyRouteToGeometry();
}

void CConnectorObject::RecordControlPointsUndo() {
  if (m_Smart == 0) return;
  CUndoList* undo = RecordingUndoList(m_pPageContext);
  if (undo == nullptr) return;
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    const CControlRow& row = *m_ControlRows[i];
    if (row.m_RowFlag == 0) continue;
    CDoublePoint page;
    // The position is stored in page coordinates, the frame MoveControlHandle takes. It is the
    // current position, so this must run before a drag writes the rows.
    LocalToWorld(&page, CDoublePoint(row.X.GetValue(), row.Y.GetValue()));
    undo->RecordAction(
        std::make_unique<CUndoAction>(UndoMoveControlHandle, this, std::make_unique<CControlPointUndo>(page, i)));
  }
}

// Works with the active flags as they are. PlaceAllControlPoints is the one that decides the flags
// anew from the route.
void CConnectorObject::PlaceControlPoints() {
  for (int k = 1; k <= kControlPoints && k <= m_ControlRows.GetSize(); ++k)
    if (m_ControlRows[k - 1]->m_RowFlag != 0) PlaceControlPointOnSegment(k);
}

void CConnectorObject::PlaceAllControlPoints() {
  for (int k = 1; k <= kControlPoints && k <= m_ControlRows.GetSize(); ++k) {
    CControlRow& row = *m_ControlRows[k - 1];
    CGeometryRow* a = nullptr;
    CGeometryRow* b = nullptr;
    if (!GetControlSegment(k, &a, &b)) {
      row.m_RowFlag = 0;
      continue;
    }
    PlaceControlPointOnSegment(k);
    // A segment without length cannot be dragged, so its control point is switched off.
    row.m_RowFlag = SamePoint(a, b) ? 0 : 1;
    CFixedSegment& segment = m_FixedSegments[k - 1];
    // Reads the row just placed, so it must come after PlaceControlPointOnSegment. Only records
    // already in use get a new point; no mode is changed here.
    if (segment.mode != 0) LocalToOuter(&segment.point, nullptr, row.X.GetValue(), row.Y.GetValue());
  }
}

int CConnectorObject::CountRouteSegments() {
  if (m_Sections.GetSize() == 0) return 0;
  const CGeometrySection* section = m_Sections[0];
  int count = 0;
  // Counts neighbouring rows that differ: S, S, S, S, P1, P2 gives 2. No rows or a single row
  // gives 0.
  for (int i = 1; i < section->GetRowCount(); ++i)
    if (!SamePoint(section->GetRow(i - 1), section->GetRow(i))) ++count;
  return count;
}
