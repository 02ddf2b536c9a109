// Mirroring an object about an axis, flipping it with undo, handing it to
// another group, and the point edits of the selection: deleting connection
// points and control rows, moving a control point.
#include <cmath>
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"

namespace {

using topic_formulas::RecordingUndoList;
constexpr double kPi = 3.1415926535;
constexpr double kTurn = 6.283185307;
constexpr UINT kEndsMoved = 1u << 8;

void MapObjectMirroringSetUnlessGuarded(CCell& cell, double value) {
  if (!topic_formulas::IsGuarded(cell)) cell.SetDouble(value);
}

// c raised by whole turns until it is above -pi: one turn for the angles
// rotations write; an angle of many turns, as a file may hold, is first
// reduced to less than one so that no loop runs on with it.
double RaiseAboveMinusPi(double c) {
  if (!std::isfinite(c) || c > -kPi) return c;
  if (c <= -kTurn) c = std::fmod(c, kTurn);
  if (c <= -kPi) c += kTurn;
  return c;
}

// A batch edit on the current page that is closed however the edit ends.
class ScopedBatchEdit {
 public:
  explicit ScopedBatchEdit(CPageContext* context) : m_context(context) {
    if (m_context != nullptr) m_context->BeginBatchEdit(nullptr);
  }
  ~ScopedBatchEdit() {
    if (m_context != nullptr) m_context->EndBatchEdit();
  }
  ScopedBatchEdit(const ScopedBatchEdit&) = delete;
  ScopedBatchEdit& operator=(const ScopedBatchEdit&) = delete;

 private:
  CPageContext* m_context;
};

// A mirrored line lets go of both glue targets.
void LetGoOfEnds(CMapObject& line) {
  CPageContext* context = line.GetPageContext();
  if (line.m_pGluedBegin != nullptr && context != nullptr) context->RemoveConnection(&line, line.m_pGluedBegin, 1);
  if (line.m_pGluedEnd != nullptr && context != nullptr) context->RemoveConnection(&line, line.m_pGluedEnd, 2);
  // Without a registry to call back, the links go here.
  line.RecordReferenceChange(line.m_pGluedBegin, 1);
  line.RecordReferenceChange(line.m_pGluedEnd, 2);
  line.m_ConnectTypeBegin = 0;
  line.m_ConnectTypeEnd = 0;
}

// The cells and their order of one row kind; the row is removed from its
// list and either kept by an undo action or deleted.
template <class Row>
void RemoveRow(CMapObject& object, CSlimArray<Row*, Row*>& rows, int index, int undoCode, const CCellVector& cells,
               bool isConnectionPoint) {
  object.NotifyCellsChanged(cells);
  CPageContext* context = object.GetPageContext();
  // Lines glued to the point let go before its cells leave the registry.
  if (isConnectionPoint && context != nullptr) context->DetachConnectionPoint(&object, index);
  if (context != nullptr) context->UnregisterCells(cells, &object, true);
  std::unique_ptr<Row> row(rows[index]);
  rows.RemoveAt(index);
  if (CUndoList* undo = RecordingUndoList(&object))
    undo->RecordAction(std::make_unique<CUndoAction>(undoCode, &object,
                                                     std::make_unique<CRowUndo<Row>>(std::move(row), index)));
}
}  // namespace

// ---- Mirroring ----

void CMapObject::MirrorX(double axis) {
  MirrorAcross(axis, m_Cells.FlipX, m_Cells.OriginX, LineEnds().BeginX, LineEnds().EndX);
}

void CMapObject::MirrorY(double axis) {
  MirrorAcross(axis, m_Cells.FlipY, m_Cells.OriginY, LineEnds().BeginY, LineEnds().EndY);
}

void CMapObject::MirrorAcross(double axis, const CCell& flip, CDoubleCell& origin, CDoubleCell& begin,
                              CDoubleCell& end) {
  if (topic_formulas::IsGuarded(flip)) return;
  if (m_Is2D != 0) {
    MapObjectMirroringSetUnlessGuarded(origin, 2 * axis - origin.GetValue());
    MakePositionRelativeToGroup();
    // An unturned shape's negated angle is -0, which the file keeps as it
    // stands while every later working-out of it (a redo that regroups the
    // shape, an open) gives +0.
    const double mirrored = RaiseAboveMinusPi(-m_Cells.Angle.GetValue());
    MapObjectMirroringSetUnlessGuarded(m_Cells.Angle, mirrored == 0.0 ? 0.0 : mirrored);
    CCell* cells[] = {&m_Cells.OriginX, &m_Cells.OriginY, &m_Cells.Angle};
    if (m_pPageContext != nullptr)
      for (CCell* cell : cells) m_pPageContext->CellChanged(cell, this);
    for (CCell* cell : cells) MarkCellChanged(cell);
    return;
  }
  MapObjectMirroringSetUnlessGuarded(begin, 2 * axis - begin.GetValue());
  MapObjectMirroringSetUnlessGuarded(end, 2 * axis - end.GetValue());
  m_StateFlags |= PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue | kEndsMoved;
  LetGoOfEnds(*this);
  MarkCellChanged(&begin);
  MarkCellChanged(&end);
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&begin, this);
    m_pPageContext->CellChanged(&end, this);
  }
  // The pending updates must not glue the mirrored ends again.
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
}

// ---- Flips ----

void CMapObject::FlipHorizontal(double x) {
  if ((m_Protection & LockFlipX) != 0) return;
  if (CUndoList* undo = RecordingUndoList(this))
    undo->RecordAction(std::make_unique<CUndoAction>(UndoFlipHorizontal, this, std::make_unique<CFlipUndoRecord>(x)));
  InvalidateArea();
  ClearCellFormula(&m_Cells.FlipX, 1);
  MirrorX(x);
  ToggleFlipX();
  if (m_pPageContext != nullptr) {
    m_pPageContext->InvalidateConnectors(this);
    m_pPageContext->CellChanged(&m_Cells.FlipX, this);
  }
}

void CMapObject::FlipVertical(double y) {
  if ((m_Protection & LockFlipY) != 0) return;
  if (CUndoList* undo = RecordingUndoList(this))
    undo->RecordAction(std::make_unique<CUndoAction>(UndoFlipVertical, this, std::make_unique<CFlipUndoRecord>(y)));
  InvalidateArea();
  ClearCellFormula(&m_Cells.FlipY, 1);
  MirrorY(y);
  ToggleFlipY();
  if (m_pPageContext != nullptr) {
    m_pPageContext->InvalidateConnectors(this);
    m_pPageContext->CellChanged(&m_Cells.FlipY, this);
  }
}

void CMapObject::MoveToGroup(CMapObject* group) {
  // From the current group's frame to the page.
  auto toPage = [this](CDoubleCell& x, CDoubleCell& y) {
    CDoublePoint p(x.GetValue(), y.GetValue());
    if (m_pGroup != nullptr) m_pGroup->LocalToWorld(&p, p);
    MapObjectMirroringSetUnlessGuarded(x, p.x);
    MapObjectMirroringSetUnlessGuarded(y, p.y);
  };
  if (m_Is2D == 0) {
    PrepareRegroup();
    toPage(LineEnds().BeginX, LineEnds().BeginY);
    toPage(LineEnds().EndX, LineEnds().EndY);
    toPage(m_Cells.OriginX, m_Cells.OriginY);
    for (CCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY, &m_Cells.OriginX,
                        &m_Cells.OriginY})
      MarkCellChanged(cell);
    if (m_pPageContext != nullptr)
      for (CCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY})
        m_pPageContext->CellChanged(cell, this);
    m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  } else {
    CDoublePoint origin(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
    if (m_pGroup != nullptr) m_pGroup->LocalToWorld(&origin, origin);
    double angle = m_Cells.Angle.GetValue();
    if (m_pGroup != nullptr) {
      const CShapeCellBlock& g = *m_pGroup->GetTransformCells();
      const bool oneFlip = g.FlipX.IsTrue() != g.FlipY.IsTrue();
      angle = oneFlip ? g.Angle.GetValue() - angle : angle + g.Angle.GetValue();
    }
    if (angle > kPi) angle -= kTurn;
    if (angle <= -kPi) angle += kTurn;
    MapObjectMirroringSetUnlessGuarded(m_Cells.Angle, angle);
    MapObjectMirroringSetUnlessGuarded(m_Cells.OriginX, origin.x);
    MapObjectMirroringSetUnlessGuarded(m_Cells.OriginY, origin.y);
  }
  const CPointTransform frame = FrameOfGroup(group);
  SetWorldTransform(&frame);
  SetGroup(group);
  InvalidateArea();
}

// ---- Point edits ----

int CMapObject::DeletePoints(const CPodArray& points, int kind) {
  if (kind != 8 && kind != 9) return 0;
  CPodArray left(points);
  if (left.GetSize() == 0) return 0;
  InvalidateArea();
  const int count = kind == 8 ? m_ConnectionPoints.GetSize() : m_ControlRows.GetSize();
  // Last row first, so that the indexes still to delete do not shift.
  for (int r = count - 1; r >= 0; --r) {
    int at = -1;
    for (int i = 0; i < left.GetSize() && at < 0; ++i)
      if (left[i].Index == r) at = i;
    if (at < 0) continue;
    left.RemoveAt(at);
    if (kind == 8) {
      CConnectionPointRow& row = *m_ConnectionPoints[r];
      RemoveRow(*this, m_ConnectionPoints, r, UndoInsertConnectionPoint, {&row.X, &row.Y}, true);
    } else {
      CControlRow& row = *m_ControlRows[r];
      RemoveRow(*this, m_ControlRows, r, UndoInsertControlRow,
                {&row.X, &row.Y, &row.XDyn, &row.YDyn, &row.XBehaviour, &row.YBehaviour}, false);
    }
  }
  m_HitIndex = -1;
  return 1;
}

void CMapObject::MoveControlPointTo(CDoublePoint pagePoint, int index, bool batch) {
  if (CUndoList* undo = RecordingUndoList(this)) {
    if (const CControlRow* row = GetControlRow(index)) {
      CDoublePoint before;
      LocalToWorld(&before, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      undo->RecordAction(std::make_unique<CUndoAction>(UndoMoveControlHandle, this, ControlPointUndoOf(before, index)));
    }
  }
  ScopedBatchEdit edit(batch ? m_pPageContext : nullptr);
  MoveControlHandle(pagePoint, index, 1);
}
