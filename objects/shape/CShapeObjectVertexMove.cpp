// Dragging a shape's vertices and control handles, placing the vertex of a
// segment a drawing tool adds, and closing a section whose two ends were
// brought together when the drag ends.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CSegmentRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeGeometryUndo.h"

using topic_formulas::Format1;
using topic_formulas::SetUnlessGuarded;
using topic_formulas::WriteFormula;

namespace {

// These numbers are compared with GetGeometryEditMode(), which steers the whole drag: PrepareDrag,
// DragTo and FinishDrag each read it again to choose their branch. A step that changes the mode
// for a while must therefore put it back.
constexpr int kDragVertex = 5;
constexpr int kPlaceSegmentVertex = 8;
constexpr int kDragHandle = 11;
constexpr int kEndsOnly = 6;
// Compared with the page context's m_Tool, not with the edit mode, so sharing the value 5 with
// kDragVertex means nothing.
constexpr int kSectorTool = 5;
// A chord shorter than this on both axes gives an arc no bow to measure.
constexpr double kDegenerateChord = 0.00001;

// Both modes count as one kind of drag because MoveSelectedHandles switches between them itself
// while it works and then restores the mode it found.
bool IsHandleDrag(int mode) { return mode == kDragVertex || mode == kDragHandle; }

// The tolerance grows with the page's scale per zoom: a factor of 0.5 gives 5.0, and a shape
// without a page context gets 10.0. Meet applies it to X and Y separately.
double CloseTolerance(const CShapeObject& shape) {
  const CPageContext* context = shape.GetPageContext();
  return 10.0 * (context != nullptr ? context->GetScalePerZoom() : 1.0);
}

// Whether b lies in the square of half-side t around a.
bool Meet(const CGeometryRow* a, const CGeometryRow* b, double t) {
  return std::fabs(a->X.GetValue() - b->X.GetValue()) <= t && std::fabs(a->Y.GetValue() - b->Y.GetValue()) <= t;
}

bool IsSegmentRow(const CGeometryRow* row) { return row->GetArchiveCode() == ArchiveSegmentRow; }

// The chord runs from the previous row's point to this row's. A first row asks for index -1 and
// counts on GetRow answering null, which makes the result false.
bool HasDegenerateChord(const CGeometryRow* row) {
  const CGeometrySection* section = row->GetSection();
  const CGeometryRow* previous = section != nullptr ? section->GetRow(row->GetRowIndex() - 1) : nullptr;
  if (previous == nullptr) return false;
  return std::fabs(row->X.GetValue() - previous->X.GetValue()) <= kDegenerateChord &&
         std::fabs(row->Y.GetValue() - previous->Y.GetValue()) <= kDegenerateChord;
}

// Selected points hold indexes, not pointers, so they can outlive the rows they name. Callers must
// expect null and skip such a point.
CGeometryRow* RowOf(const CShapeObject& shape, const CSelectedPoint& point) {
  const CGeometrySection* section = shape.GetSection(point.Section);
  return section != nullptr ? section->GetRow(point.Row) : nullptr;
}

// The cells a handle kind drags: 0 X and Y, 1 A and B, 2 and above C and D.
bool HandleCells(CGeometryRow* row, int kind, CCell** x, CCell** y) {
  // Cells lie in pairs, so kind 1 starts at cell 2 and kind 2 or more at cell 4. GetRowHandlePoint
  // uses the same layout for the cells it reads.
  const int first = kind <= 0 ? 0 : (kind == 1 ? 2 : 4);
  *x = row->GetCell(first);
  *y = row->GetCell(first + 1);
  // A row type may lack the pair. On false one of the two pointers can still be null, so neither
  // may be used.
  return *x != nullptr && *y != nullptr;
}

// X goes with Width and Y with Height, so that the point keeps its relative place when the shape
// is resized.
void BindToSize(CShapeObject& shape, CCell* x, CCell* y) {
  shape.SetCellProportional(x, &shape.m_Cells.Width);
  shape.SetCellProportional(y, &shape.m_Cells.Height);
}

void ReportChanged(CShapeObject& shape, CCell* x, CCell* y) {
  shape.MarkCellChanged(x);
  shape.MarkCellChanged(y);
}

// Unlike ReportChanged, which marks the cells on the shape, this tells the page context and so
// does nothing for a shape that has none. It is used once a move is complete, not at each step of
// a drag.
void HandOver(CShapeObject& shape, CCell* x, CCell* y) {
  CPageContext* context = shape.GetPageContext();
  if (context == nullptr) return;
  context->CellChanged(x, &shape);
  context->CellChanged(y, &shape);
}

// Looks the row up afresh from the point's indexes and quietly skips a point whose row or cell
// pair is absent.
void HandOverHandle(CShapeObject& shape, const CSelectedPoint& point) {
  CGeometryRow* row = RowOf(shape, point);
  CCell* x = nullptr;
  CCell* y = nullptr;
  if (row != nullptr && HandleCells(row, point.Index, &x, &y)) HandOver(shape, x, y);
}

// Ties the last row of section s to its first: the section is closed.
void TieLastRowToFirst(CShapeObject& shape, int s) {
  // The section must exist and hold at least one row, as nothing is checked here. Callers test the
  // row count first.
  CGeometrySection* section = shape.GetSection(s);
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  shape.ClearCellFormula(&last->X, 1);
  shape.ClearCellFormula(&last->Y, 1);
  // Sections count from 0 in the code but from 1 in formulas, so s = 0 writes Geometry1.X1. From
  // then on the last vertex follows the first through its formula.
  WriteFormula(&shape, last->X, Format1("Geometry%d.X1", s + 1));
  WriteFormula(&shape, last->Y, Format1("Geometry%d.Y1", s + 1));
}

void MarkClosed(CShapeObject& shape, int s) {
  CGeometrySection* section = shape.GetSection(s);
  // A guarded Filled cell keeps its value, yet the section is still marked closed and its ends are
  // still tied.
  SetUnlessGuarded(section->Filled, 1);
  section->m_Closed = 1;
  TieLastRowToFirst(shape, s);
}

// Copies values only and leaves a guarded coordinate where it is. The lasting link between the two
// ends comes from TieLastRowToFirst.
void TakePoint(CGeometryRow* to, const CGeometryRow* from) {
  SetUnlessGuarded(to->X, from->X.GetValue());
  SetUnlessGuarded(to->Y, from->Y.GetValue());
}

// Gives a default point when the row lacks either cell. RestoreCellPair ignores such a row, so
// that default is not written into half a pair.
CDoublePoint CellPair(CGeometryRow* row, int first) {
  CCell* x = row->GetCell(first);
  CCell* y = row->GetCell(first + 1);
  return x != nullptr && y != nullptr ? CDoublePoint(x->GetDouble(), y->GetDouble()) : CDoublePoint();
}

void RestoreCellPair(CGeometryRow* row, int first, const CDoublePoint& value) {
  CCell* x = row->GetCell(first);
  CCell* y = row->GetCell(first + 1);
  if (x == nullptr || y == nullptr) return;
  SetUnlessGuarded(*x, value.x);
  SetUnlessGuarded(*y, value.y);
}

// The row a drawing tool is placing: m_LastRow while it is a row of the
// current section. A cursor that a cleared shape, an undo or an ended chain
// left behind names none.
CGeometryRow* PlacedRow(const CShapeObject& shape) {
  const CGeometrySection* section = shape.GetSection(shape.m_CurrentSection);
  CGeometryRow* row = shape.m_LastRow;
  // The row's own index is looked up in the current section and must lead back to the same
  // pointer. A row of another section fails this even if its index exists here.
  if (section == nullptr || row == nullptr || section->GetRow(row->GetRowIndex()) != row) return nullptr;
  return row;
}

}  // namespace

void CShapeObject::PrepareDrag(void* arg) {
  const int mode = GetGeometryEditMode();
  const bool ownDrag = IsHandleDrag(mode) || mode == kPlaceSegmentVertex;
  // The selected-point list is not the base's kind of argument.
  CMapObject::PrepareDrag(ownDrag ? nullptr : arg);
  // The cast holds only while callers pass a CPodArray or null. Only the branches below that work
  // on points may use the result.
  const auto* selected = static_cast<const CPodArray*>(arg);
  if (IsHandleDrag(mode)) {
    // Points of an earlier drag are dropped before the null check, so a drag without a list moves
    // nothing instead of the old selection.
    m_DragPoints.reset();
    if (selected == nullptr) return;
    m_DragPoints = std::make_unique<CPodArray>();
    // DragTo receives only a displacement, so the selection is copied here and kept until
    // FinishDrag.
    m_DragPoints->Copy(*selected);
    for (int i = 0; i < m_DragPoints->GetSize(); ++i) {
      const CSelectedPoint point = (*m_DragPoints)[i];
      CGeometryRow* row = RowOf(*this, point);
      if (row == nullptr) continue;
      if (row->GetRowType() == RowLineTo && point.Index != 0) {
        // Pulling a straight segment by its middle bows it into an arc.
        topic_formulas::Record(
            this, std::make_unique<CUndoAction>(UndoRowType, this,
                                                std::make_unique<RowTypeRecord>(point.Section, point.Row, RowLineTo)));
        // The undo record above must come first, since it holds the row's type as RowLineTo. The
        // cells are fetched after the change, so they are those of the arc.
        row->SetRowType(RowArcTo);
        BindToSize(*this, row->GetCell(4), row->GetCell(5));
      }
      CCell* x = nullptr;
      CCell* y = nullptr;
      if (!HandleCells(row, point.Index, &x, &y)) continue;
      // Formulas are cleared before the cells are bound to the size, so that the dragged point no
      // longer follows whatever its old formula named.
      ClearCellFormula(x, 1);
      ClearCellFormula(y, 1);
      BindToSize(*this, x, y);
      ReportChanged(*this, x, y);
    }
    return;
  }
  // This mode stops here and does not inform the text block. Every other mode that reaches this
  // point does, including the placing of a segment vertex.
  if (mode == kEndsOnly) return;
  CGeometryRow* placed = mode == kPlaceSegmentVertex ? PlacedRow(*this) : nullptr;
  if (placed != nullptr) {
    BindToSize(*this, &placed->X, &placed->Y);
    ReportChanged(*this, &placed->X, &placed->Y);
  }
  m_TextBlock->OnOwnerMoveEnds(selected);
}

void CShapeObject::DragTo(const CDoublePoint& point, int toggle) {
  CMapObject::DragTo(point, toggle);
  const int mode = GetGeometryEditMode();
  if (IsHandleDrag(mode)) {
    // Without a stored selection an empty list is passed: no row moves, although m_HitIndex still
    // becomes 0.
    const CPodArray none;
    MoveSelectedHandles(point, m_DragPoints != nullptr ? m_DragPoints.get() : &none);
    return;
  }
  if (mode == kPlaceSegmentVertex) {
    CGeometryRow* placed = PlacedRow(*this);
    if (placed == nullptr) return;
    // A sector segment that already bows keeps its bow while its end moves.
    if (toggle != 0 && m_pPageContext != nullptr && m_pPageContext->m_Tool == kSectorTool &&
        placed->GetSweepAngle() != 0.0)
      SetGeometryEditMode(kDragVertex);
    // The call may run under kDragVertex, set just above for a bowed sector segment. The next line
    // returns to the placing mode, without which the next step and FinishDrag would take the
    // branch for dragged handles.
    placed->MoveVertexTo(point);
    SetGeometryEditMode(kPlaceSegmentVertex);
    return;
  }
  m_TextBlock->OnOwnerResize(&point, toggle);
}

// Works in passes over the whole selection: save handle values, move all vertices, update the rows
// that depend on them, then restore and move the handles, and last recompute the drawn points.
// Moving every vertex before any update lets a segment with both ends selected be derived from
// their final places.
void CShapeObject::MoveSelectedHandles(CDoublePoint delta, const CPodArray* selected) {
  if (selected == nullptr) return;
  // The page displacement in the shape's own frame.
  const CPointTransform& frame = m_WorldTransform;
  // The rotation is undone by turning the displacement through the negative angle. With both signs
  // 1, m_angle 0 and a shape angle of 90 degrees, (1, 0) becomes (0, -1), and FlipY then makes it
  // (0, 1). Being a displacement, it needs no offset.
  const double a = -(frame.m_signX * frame.m_signY * m_Cells.Angle.GetValue() + frame.m_angle);
  CDoublePoint d((delta.x * std::cos(a) - delta.y * std::sin(a)) * frame.m_signX,
                 (delta.x * std::sin(a) + delta.y * std::cos(a)) * frame.m_signY);
  if (m_Cells.FlipX.IsTrue()) d.x = -d.x;
  if (m_Cells.FlipY.IsTrue()) d.y = -d.y;

  const int mode = GetGeometryEditMode();
  const int count = selected->GetSize();
  // Moving a vertex re-derives the control cells of its rows; handles that
  // are dragged along keep the values they had.
  std::vector<CDoublePoint> saved;
  for (int i = 0; i < count; ++i) {
    const CSelectedPoint& point = (*selected)[i];
    CGeometryRow* row = RowOf(*this, point);
    if (row == nullptr || point.Index == 0) continue;
    // A handle of index 1 lives in cells 2 and 3, but a segment row's cells 4 and 5 are derived
    // along with them, so both pairs are saved. Any other handle of a segment row saves its
    // control point, which later serves as the drag anchor.
    if (point.Index == 1) {
      saved.push_back(CellPair(row, 2));
      if (IsSegmentRow(row)) saved.push_back(CellPair(row, 4));
    } else if (IsSegmentRow(row)) {
      if (!HasDegenerateChord(row)) saved.push_back(static_cast<CSegmentRow*>(row)->GetArcControlPoint(point.Index));
    } else {
      saved.push_back(CellPair(row, 4));
    }
  }

  for (int i = 0; i < count; ++i) {
    const CSelectedPoint& point = (*selected)[i];
    if (point.Index == 0 && RowOf(*this, point) != nullptr) MoveRowHandle(d.x, d.y, point.Section, point.Row, 0);
  }

  SetGeometryEditMode(kDragVertex);
  // Index 0 stands for the vertex itself, matching the mode just set, while the dependent cells
  // are updated.
  m_HitIndex = 0;
  // Looked up once per vertex: a drag may carry thousands of them.
  std::vector<std::pair<int, int>> vertices;
  for (int i = 0; i < count; ++i)
    if ((*selected)[i].Index == 0) vertices.emplace_back((*selected)[i].Section, (*selected)[i].Row);
  // binary_search needs the pairs in order. Duplicates do no harm, as only presence is asked.
  std::sort(vertices.begin(), vertices.end());
  auto isSelectedVertex = [&](int s, int r) {
    return std::binary_search(vertices.begin(), vertices.end(), std::make_pair(s, r));
  };
  for (int i = 0; i < count; ++i) {
    const CSelectedPoint& point = (*selected)[i];
    CGeometryRow* row = RowOf(*this, point);
    if (row == nullptr || point.Index != 0) continue;
    const CGeometrySection* section = GetSection(point.Section);
    const int last = section->GetRowCount() - 1;
    row->UpdateDependentCells();
    // The next row's segment starts at this vertex, so its controls change too. If that row is
    // selected it gets its own turn: with rows 2 and 3 selected, row 2 updates itself, and row 3
    // updates itself and row 4.
    if (point.Row != last && !isSelectedVertex(point.Section, point.Row + 1)) {
      CGeometryRow* next = section->GetRow(point.Row + 1);
      next->UpdateDependentCells();
      next->ComputePoints();
    }
    // In a closed section the last row is tied to row 0, so moving row 0 also reshapes the last
    // segment, which is not the next row and would otherwise be missed.
    if (section->m_Closed != 0 && point.Row == 0 && last > 0 && !isSelectedVertex(point.Section, last)) {
      CGeometryRow* closing = section->GetRow(last);
      closing->UpdateDependentCells();
      closing->ComputePoints();
    }
  }

  SetGeometryEditMode(kDragHandle);
  std::size_t next = 0;
  auto take = [&]() { return next < saved.size() ? saved[next++] : CDoublePoint(); };
  for (int i = 0; i < count; ++i) {
    const CSelectedPoint& point = (*selected)[i];
    CGeometryRow* row = RowOf(*this, point);
    if (row == nullptr || point.Index == 0) continue;
    if (point.Index == 1) {
      RestoreCellPair(row, 2, take());
      if (IsSegmentRow(row)) RestoreCellPair(row, 4, take());
      // PrepareDrag has already made this change in an interactive drag. ApplyHandleMove comes
      // here without it, so a straight row is turned into an arc here.
      if (row->GetRowType() == RowLineTo) row->SetRowType(RowArcTo);
    } else if (IsSegmentRow(row)) {
      if (HasDegenerateChord(row)) continue;
      // The row measures an axis drag from where the grabbed end was.
      static_cast<CSegmentRow*>(row)->Arc().m_DragAnchor = take();
    } else {
      RestoreCellPair(row, 4, take());
    }
    MoveRowHandle(d.x, d.y, point.Section, point.Row, point.Index);
    // Set for each point, so that the update of dependent cells on the next line runs under the
    // handle that was just moved.
    m_HitIndex = point.Index;
    row->UpdateDependentCells();
  }
  SetGeometryEditMode(mode);

  for (int i = 0; i < count; ++i) {
    const CSelectedPoint& point = (*selected)[i];
    CGeometryRow* row = RowOf(*this, point);
    if (row == nullptr) continue;
    // Points are computed only after all cells are final. A spline knot also bends the curve after
    // it, so the following row is computed again where there is one.
    row->ComputePoints();
    const CGeometrySection* section = GetSection(point.Section);
    if (row->GetRowType() == RowSplineKnot && point.Row < section->GetRowCount() - 1)
      section->GetRow(point.Row + 1)->ComputePoints();
  }
}

// Applies a whole move in one call, without PrepareDrag or DragTo. Closed states are set first, so
// that the vertices move with their ends already tied or released, and the frame is fitted after
// the cells have been handed over.
void CShapeObject::ApplyHandleMove(CDoublePoint delta, const CPodArray* selected, const std::vector<int>* closedFlags) {
  InvalidateArea();
  if (closedFlags != nullptr) {
    // Flags are matched to sections by index, and the shorter count wins: with three sections and
    // two flags the third section stays as it is.
    const int sections = std::min(m_Sections.GetSize(), static_cast<int>(closedFlags->size()));
    for (int s = 0; s < sections; ++s) {
      CGeometrySection* section = m_Sections[s];
      const bool close = (*closedFlags)[static_cast<std::size_t>(s)] != 0;
      // Sections already in the wanted state are left alone, and an empty one has no last row to
      // tie or release.
      if ((section->m_Closed != 0) == close || section->GetRowCount() == 0) continue;
      if (close) {
        section->m_Closed = 1;
        TieLastRowToFirst(*this, s);
      } else {
        section->m_Closed = 0;
        CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
        // An opened section's last row takes its place from the shape's size instead of from the
        // first row, so the two ends can part again.
        BindToSize(*this, &last->X, &last->Y);
      }
    }
  }
  if (selected == nullptr) return;
  for (int i = 0; i < selected->GetSize(); ++i) {
    CGeometryRow* row = RowOf(*this, (*selected)[i]);
    CCell* x = nullptr;
    CCell* y = nullptr;
    if (row == nullptr || !HandleCells(row, (*selected)[i].Index, &x, &y)) continue;
    BindToSize(*this, x, y);
    ReportChanged(*this, x, y);
  }
  MoveSelectedHandles(delta, selected);
  for (int i = 0; i < selected->GetSize(); ++i) HandOverHandle(*this, (*selected)[i]);
  FitFrameToContent();
  m_StateFlags |= PendingUpdate::UpdateRowSegments | PendingUpdate::UpdateGeometry;
}

int CShapeObject::FinishDrag(void* reserved) {
  const int mode = GetGeometryEditMode();
  auto* selected = static_cast<CPodArray*>(reserved);
  if (mode == kPlaceSegmentVertex) {
    FinishAddedSegment();
  } else if (IsHandleDrag(mode)) {
    const double t = CloseTolerance(*this);
    // The copy turns a null list into an empty one and keeps the rows as they were dragged while
    // the caller's own list is changed further down.
    const CPodArray points = selected != nullptr ? *selected : CPodArray();
    for (int i = 0; i < points.GetSize(); ++i) HandOverHandle(*this, points[i]);
    for (int s = 0; s < m_Sections.GetSize(); ++s) {
      CGeometrySection* section = m_Sections[s];
      const int count = section->GetRowCount();
      // Two rows make no figure to close.
      if (section->m_Closed != 0 || count <= 2) continue;
      CGeometryRow* first = section->GetRow(0);
      CGeometryRow* last = section->GetRow(count - 1);
      // The test uses the shape's own coordinates, after the drag has moved the points.
      if (!Meet(first, last, t)) continue;
      bool startSelected = false;
      for (int i = 0; i < points.GetSize() && !startSelected; ++i)
        startSelected = points[i].Section == s && points[i].Row == 0 && points[i].Index == 0;
      // The end that was dragged goes onto the one that stayed.
      if (!startSelected) {
        // This also covers a drag that touched neither end vertex. If both ends were selected, the
        // start counts as the dragged one and takes the last row's place.
        TakePoint(last, first);
        last->UpdateDependentCells();
      } else {
        TakePoint(first, last);
        // Moving row 0 changes the segment that starts there, which belongs to row 1. That row
        // exists because more than two rows are required above.
        section->GetRow(1)->UpdateDependentCells();
      }
      // Recorded before MarkClosed changes the cell, so that undo gets the earlier value.
      RecordCellUndo(&section->Filled);
      MarkClosed(*this, s);
      if (selected == nullptr) continue;
      for (int i = 0; i < selected->GetSize(); ++i) {
        CSelectedPoint& point = selected->ElementAt(i);
        // The last vertex now follows the first by formula, so the selection moves to the one that
        // can be dragged. In a section of 5 rows a selected row 4 becomes row 0, in the caller's
        // own list.
        if (point.Section == s && point.Row == count - 1 && point.Index == 0) point.Row = 0;
      }
    }
    FlattenDegenerateArcs();
    FitFrameToContent();
  } else {
    m_TextBlock->OnOwnerGlueUpdate(selected);
  }
  // The stored selection belongs to one drag and is dropped in every mode.
  m_DragPoints.reset();
  return CMapObject::FinishDrag(reserved);
}

void CShapeObject::FinishAddedSegment() {
  CGeometryRow* added = PlacedRow(*this);
  if (added == nullptr) return;
  CGeometrySection* section = GetSection(m_CurrentSection);
  const int count = section->GetRowCount();
  // Skips an index past the end or a row of another type, so the calls below need not know how
  // many rows the section has.
  auto recompute = [&](int r, int type) {
    if (r < count && section->GetRow(r)->GetRowType() == type) section->GetRow(r)->UpdateSplineTangents();
  };
  if (added->GetRowIndex() == 0) {
    recompute(1, RowSplineStart);
    if (count - 1 >= 4) recompute(3, RowSplineKnot);
    if (count - 1 >= 3) recompute(2, RowSplineKnot);
  } else {
    recompute(count - 1, RowSplineKnot);
  }
  HandOver(*this, &added->X, &added->Y);
  // Read before MarkClosed can change it: a section closed just now still gets the clean-up at the
  // end, while one that was closed beforehand leaves early and keeps the cursor.
  const bool wasOpen = section->m_Closed == 0;
  const bool atEnd = added->GetRowIndex() == 0 || added->GetRowIndex() == count - 1;
  if (wasOpen && atEnd && count > 2) {
    // The opposite end: the last row if the first was placed, otherwise row 0. The new vertex
    // jumps onto it, so existing geometry stays put.
    const CGeometryRow* other = section->GetRow(added->GetRowIndex() == 0 ? count - 1 : 0);
    if (Meet(other, added, CloseTolerance(*this))) {
      TakePoint(added, other);
      const int dragMode = m_pPageContext != nullptr ? m_pPageContext->GetDragMode() : 0;
      if (dragMode != 3 && dragMode != 6) added->UpdateDependentCells();
      MarkClosed(*this, m_CurrentSection);
    }
  }
  if (!wasOpen) return;
  FlattenDegenerateArcs();
  FitFrameToContent();
  // A vertex placed between the ends keeps m_LastRow and the current section. Only an end vertex
  // resets them, after which PlacedRow finds nothing.
  if (!atEnd) return;
  // The tool's chain of segments ends here.
  m_LastRow = nullptr;
  m_HitIndex = -1;
  m_CurrentSection = -1;
}
