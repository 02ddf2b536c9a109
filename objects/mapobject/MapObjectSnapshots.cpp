// Connector snapshots that a cancelled drag restores, swapping the ends of
// a line, and whether a line moves with the other selected objects.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MirrorUndoRecords.h"

namespace {
// Together with the 0x70 that RestoreConnectorSnapshot keeps from the live cell, this mask covers
// the whole kind byte: the bits in 0x8F come back from the snapshot, the other three stay as the
// cell has them at restore time.
constexpr int kSnapshotFlags = 0x8F;

// An empty formula text is what later sends the restore down its plain value path, so the number
// is saved beside it.
CConnectorSnapshot::Cell Capture(const CCell& cell) {
  return CConnectorSnapshot::Cell{cell.GetFormula(), cell.GetKind() & kSnapshotFlags, cell.GetDouble()};
}

// Targets are saved as handles, with 0 for none, because a glued object may be deleted before the
// snapshot is used and a raw pointer would then dangle.
int HandleOf(CMapObject* object) { return object != nullptr ? object->GetHandle() : 0; }

// An end holds to its target when its X link names a cell while it is
// glued to a point, or when it is glued to the whole object.
bool IsGlued(const CLinkCell& link, int type) { return (link.GetLinkedCell() != nullptr && type == 0) || type == 1; }
}  // namespace

// A two-dimensional object saves just its pin and leaves the line fields unfilled. The restore
// chooses its branch by m_Is2D again, so the object must be of the same kind at both times.
std::unique_ptr<CConnectorSnapshot> CMapObject::TakeConnectorSnapshot() {
  auto snapshot = std::make_unique<CConnectorSnapshot>();
  snapshot->object = GetHandle();
  if (m_Is2D != 0) {
    snapshot->originX = Capture(m_Cells.OriginX);
    snapshot->originY = Capture(m_Cells.OriginY);
    return snapshot;
  }
  snapshot->gluedBegin = HandleOf(m_pGluedBegin);
  snapshot->gluedEnd = HandleOf(m_pGluedEnd);
  snapshot->connectTypeBegin = m_ConnectTypeBegin;
  snapshot->connectTypeEnd = m_ConnectTypeEnd;
  snapshot->beginX = Capture(LineEnds().BeginX);
  snapshot->beginY = Capture(LineEnds().BeginY);
  snapshot->endX = Capture(LineEnds().EndX);
  snapshot->endY = Capture(LineEnds().EndY);
  // The link cells are saved by value alone, without the formula text and kind that Capture takes
  // for the coordinates.
  snapshot->connectBegin = PeekLineEnds().ConnectBegin.GetValue();
  snapshot->connectBeginY = PeekLineEnds().ConnectBeginY.GetValue();
  snapshot->connectEnd = PeekLineEnds().ConnectEnd.GetValue();
  snapshot->connectEndY = PeekLineEnds().ConnectEndY.GetValue();
  return snapshot;
}

void CMapObject::RestoreConnectorSnapshot(const CConnectorSnapshot& snapshot) {
  // The handle must still lead to this very object; a snapshot of another one changes nothing.
  if (FromHandle(snapshot.object) != this) return;
  auto restore = [this](CCell& cell, const CConnectorSnapshot::Cell& saved) {
    if (!saved.formula.IsEmpty()) {
      NotifyCellChanged(&cell);
      cell.SetFormula(saved.formula);
      cell.CompileFormula(this);
      // The kind is settled after compiling, so the saved marks have the last word. A present kind
      // of 0x35 is cut to 0x30 before they are added; when the saved flags are exactly one of the
      // two auto marks, the present kind stays whole and the mark is added to it.
      if (saved.flags != CellAutoScaleMark && saved.flags != CellAutoEllipseMark)
        cell.SetKindByte(static_cast<BYTE>(cell.GetKind() & 0x70));
      cell.AddKindMarks(static_cast<BYTE>(saved.flags));
      return;
    }
    // A cell that was plain when the drag began may have been given a
    // formula since: it becomes its old plain value again.
    if ((saved.flags & CellPlainValue) == 0) return;
    // A cell that is still plain has no formula to drop and takes just the old number.
    if (!cell.HasKind(CellPlainValue)) {
      NotifyCellChanged(&cell);
      cell.ClearFormula();
    }
    cell.SetDouble(saved.value);
  };
  if (m_Is2D != 0) {
    restore(m_Cells.OriginX, snapshot.originX);
    restore(m_Cells.OriginY, snapshot.originY);
  } else {
    restore(LineEnds().BeginX, snapshot.beginX);
    restore(LineEnds().BeginY, snapshot.beginY);
    restore(LineEnds().EndX, snapshot.endX);
    restore(LineEnds().EndY, snapshot.endY);
    // A target deleted since reads as none.
    m_pGluedBegin = FromHandle(snapshot.gluedBegin);
    m_pGluedEnd = FromHandle(snapshot.gluedEnd);
    m_ConnectTypeBegin = snapshot.connectTypeBegin;
    m_ConnectTypeEnd = snapshot.connectTypeEnd;
    LineEnds().ConnectBegin.SetValue(snapshot.connectBegin);
    LineEnds().ConnectBeginY.SetValue(snapshot.connectBeginY);
    LineEnds().ConnectEnd.SetValue(snapshot.connectEnd);
    LineEnds().ConnectEndY.SetValue(snapshot.connectEndY);
    if (m_pPageContext != nullptr) {
      // Pointers, types and links must all be back before this test, since IsGlued reads them: an
      // end of type 0 whose X link names no cell keeps its target but registers no connection.
      if (m_pGluedBegin != nullptr && IsGlued(LineEnds().ConnectBegin, m_ConnectTypeBegin))
        m_pPageContext->AddConnection(this, m_pGluedBegin);
      if (m_pGluedEnd != nullptr && IsGlued(LineEnds().ConnectEnd, m_ConnectTypeEnd))
        m_pPageContext->AddConnection(this, m_pGluedEnd);
    }
    // The ends are evaluated before the pin cells below, so a pin formula that reads them finds
    // the restored coordinates.
    for (CCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY})
      cell->ForceEvaluate();
  }
  m_Cells.OriginX.ForceEvaluate();
  m_Cells.OriginY.ForceEvaluate();
}

void CMapObject::SwapEnds() {
  if (m_Is2D != 0) return;
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  // The action is recorded before any end changes, and just while the undo list is recording.
  if (drawing != nullptr && drawing->GetUndoList()->IsRecording())
    drawing->GetUndoList()->RecordAction(std::make_unique<CUndoAction>(UndoSwapEnds, this));
  struct End {
    double x;
    double y;
    CMapObject* target;
    int link;
    int linkY;
    int type;
    int index;
  };
  // Both ends are copied before either is written. With X values 1 and 5, BeginX becomes 5, and
  // EndX must take its 1 from the copy, as the cell no longer holds it.
  const End begin{PeekLineEnds().BeginX.GetValue(),
                  PeekLineEnds().BeginY.GetValue(),
                  m_pGluedBegin,
                  PeekLineEnds().ConnectBegin.GetValue(),
                  PeekLineEnds().ConnectBeginY.GetValue(),
                  m_ConnectTypeBegin,
                  m_GlueIndexBegin};
  const End end{PeekLineEnds().EndX.GetValue(),
                PeekLineEnds().EndY.GetValue(),
                m_pGluedEnd,
                PeekLineEnds().ConnectEnd.GetValue(),
                PeekLineEnds().ConnectEndY.GetValue(),
                m_ConnectTypeEnd,
                m_GlueIndexEnd};
  // All four coordinates are announced while they still hold their old values, including those
  // that a user formula will keep unchanged.
  for (CCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY}) {
    if (m_pPageContext != nullptr) m_pPageContext->CellChanged(cell, this);
    MarkCellChanged(cell);
  }
  // A coordinate with a user formula keeps its value, while the target, links, type and glue index
  // of that end are exchanged regardless.
  auto setUnlessGuarded = [](CDoubleCell& cell, double value) {
    if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
  };
  setUnlessGuarded(LineEnds().BeginX, end.x);
  setUnlessGuarded(LineEnds().BeginY, end.y);
  m_pGluedBegin = end.target;
  LineEnds().ConnectBegin.SetValue(end.link);
  LineEnds().ConnectBeginY.SetValue(end.linkY);
  m_ConnectTypeBegin = end.type;
  m_GlueIndexBegin = end.index;
  setUnlessGuarded(LineEnds().EndX, begin.x);
  setUnlessGuarded(LineEnds().EndY, begin.y);
  m_pGluedEnd = begin.target;
  LineEnds().ConnectEnd.SetValue(begin.link);
  LineEnds().ConnectEndY.SetValue(begin.linkY);
  m_ConnectTypeEnd = begin.type;
  m_GlueIndexEnd = begin.index;
  // The dependent size and pin are not worked out here; these bits join those already pending and
  // leave that to the later updates.
  m_StateFlags |= PendingUpdate::EndsFixed | PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
}

// The answer is 0 just for a line glued at both ends when a listed object is, or contains, either
// target. Glued to A and B, it gives 0 for a list with A alone and 1 for a list with neither; a
// free end gives 1 whatever the list holds.
int CMapObject::IsMovedIndependently(const CMapObjectArray& objects) const {
  if (m_Is2D != 0 || m_pGluedBegin == nullptr || m_pGluedEnd == nullptr) return 1;
  for (int i = 0; i < objects.GetSize(); ++i) {
    const CMapObject* object = objects[i];
    if (object != nullptr && (object->IsOrContains(m_pGluedBegin) || object->IsOrContains(m_pGluedEnd))) return 0;
  }
  return 1;
}
