// Line ends glued to a whole target sitting on the side points that face
// the other end, and turning a line into a box and back.
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/GroupFrame.h"

namespace {

using topic_formulas::RecordingUndoList;
constexpr int MapObjectLineShapesRelationship = 21;

using topic_formulas::IsGuarded;

// Inside a group (id not 0) an end's cells follow the group's size. A
// group without width or height leaves the cell its plain value rather
// than dividing by zero.
void MakeEndRelativeToGroup(CMapObject* line, CCell& x, CCell& y) {
  CMapObject* group = line->GetOwningGroup();
  if (group == nullptr || group->GetObjectId() == 0) return;
  const CShapeCellBlock& size = *group->GetTransformCells();
  auto write = [line](CCell& cell, const char* format, double measure) {
    if (!(measure > 0.0) || IsGuarded(cell)) return;
    CString text;
    text.Format(format, cell.GetDouble() / measure);
    cell.SetFormula(text);
    cell.AddKindMarks(CellAutoScaleMark);
    cell.CompileFormula(line);
  };
  write(x, "Parent.Width*%f", size.Width.GetValue());
  write(y, "Parent.Height*%f", size.Height.GetValue());
}

// The end's cells take the target's side point in the owning group's
// frame; a chooser that found no side leaves the end where it is.
void PutEndOnSide(CMapObject* line, CCell& x, CCell& y, CMapObject* target, int side) {
  if (side < 0 || side > 7) return;
  line->ClearCellFormula(&x, 1);
  line->ClearCellFormula(&y, 1);
  const CDoublePoint point = target->GetHandlePoint(side, line->GetOwningGroup());
  if (!IsGuarded(x)) x.SetDouble(point.x);
  if (!IsGuarded(y)) y.SetDouble(point.y);
}
}  // namespace

void CMapObject::FitEndsToShapes() {
  // An end glued as a whole whose cell is guarded cannot sit on a side
  // point, so it is no longer glued; the page forgets the connection too,
  // or it would keep moving the line. An end on a connection point keeps
  // its glue: ConnectEnds still snaps its other coordinate.
  auto release = [this](CCell& x, CCell& y, int& kind, CMapObject*& target, int ends) {
    if (kind != 1 || (!IsGuarded(x) && !IsGuarded(y))) return;
    if (target != nullptr && m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, target, ends);
    kind = 0;
    target = nullptr;
  };
  release(LineEnds().BeginX, LineEnds().BeginY, m_ConnectTypeBegin, m_pGluedBegin, 1);
  release(LineEnds().EndX, LineEnds().EndY, m_ConnectTypeEnd, m_pGluedEnd, 2);

  const bool beginWhole = m_ConnectTypeBegin == 1 && m_pGluedBegin != nullptr;
  const bool endWhole = m_ConnectTypeEnd == 1 && m_pGluedEnd != nullptr;
  // A target moved within the running batch (a topic a grown theme pushed
  // aside) keeps the bounds of where it stood until its own updates run:
  // the sides are read from where it stands now.
  for (CMapObject* target : {beginWhole ? m_pGluedBegin : nullptr, endWhole ? m_pGluedEnd : nullptr})
    if (target != nullptr) {
      target->UpdateGeometry();
      target->ComputeShadowRect();
    }
  if (beginWhole && endWhole) {
    int beginSide = -1;
    int endSide = -1;
    if (GetElementType() == MapObjectLineShapesRelationship) {
      ChooseRelationshipSides(&beginSide, &endSide);
      m_StateFlags |= PendingUpdate::UpdateRelationshipPath;
    } else if (m_pGluedBegin == m_pGluedEnd) {
      beginSide = 1;
      endSide = 3;
    } else {
      ChooseConnectorSides(&beginSide, &endSide);
    }
    PutEndOnSide(this, LineEnds().BeginX, LineEnds().BeginY, m_pGluedBegin, beginSide);
    PutEndOnSide(this, LineEnds().EndX, LineEnds().EndY, m_pGluedEnd, endSide);
    if (beginSide >= 0 && beginSide <= 7) MakeEndRelativeToGroup(this, LineEnds().BeginX, LineEnds().BeginY);
    if (endSide >= 0 && endSide <= 7) MakeEndRelativeToGroup(this, LineEnds().EndX, LineEnds().EndY);
    return;
  }
  if (beginWhole) {
    const CDoublePoint toward =
        GroupToPage(m_pGroup, CDoublePoint(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue()));
    const int side = m_pGluedBegin->ChooseSideToward(toward, m_pGluedEnd);
    PutEndOnSide(this, LineEnds().BeginX, LineEnds().BeginY, m_pGluedBegin, side);
    if (side >= 0 && side <= 7) MakeEndRelativeToGroup(this, LineEnds().BeginX, LineEnds().BeginY);
    return;
  }
  if (endWhole) {
    const CDoublePoint toward =
        GroupToPage(m_pGroup, CDoublePoint(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()));
    const int side = m_pGluedEnd->ChooseSideToward(toward, m_pGluedBegin);
    PutEndOnSide(this, LineEnds().EndX, LineEnds().EndY, m_pGluedEnd, side);
    if (side >= 0 && side <= 7) MakeEndRelativeToGroup(this, LineEnds().EndX, LineEnds().EndY);
  }
}

int CMapObject::SetIs2D(int is2D) {
  const int wanted = is2D != 0 ? 1 : 0;
  if (wanted == (m_Is2D != 0 ? 1 : 0)) return 0;
  const int previous = m_Is2D;
  m_Is2D = wanted;
  CDoubleCell* ends[] = {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY};
  CLinkCell* links[] = {&LineEnds().ConnectBegin, &LineEnds().ConnectBeginY, &LineEnds().ConnectEnd,
                        &LineEnds().ConnectEndY};
  if (wanted != 0) {
    for (CDoubleCell* cell : ends) ClearCellFormula(cell, 1);
    for (CLinkCell* link : links) link->SetLinkedCell(nullptr);
    if (CUndoList* list = RecordingUndoList(this)) {
      if (m_ConnectTypeBegin == 1) list->RecordAction(std::make_unique<CUndoAction>(UndoToggleConnectType, this, 0));
      if (m_ConnectTypeEnd == 1) list->RecordAction(std::make_unique<CUndoAction>(UndoToggleConnectType, this, 1));
    }
    m_ConnectTypeBegin = 0;
    m_ConnectTypeEnd = 0;
    if (m_pGluedEnd != nullptr) {
      if (m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, m_pGluedEnd, 2);
      m_pGluedEnd = nullptr;
    }
    if (m_pGluedBegin != nullptr) {
      if (m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, m_pGluedBegin, 1);
      m_pGluedBegin = nullptr;
    }
    if (m_pPageContext != nullptr)
      for (CDoubleCell* cell : ends) m_pPageContext->UnregisterCell(cell, this, true);
  } else {
    for (CLinkCell* link : links) link->SetLinkedCell(nullptr);
    // A new line is glued nowhere: a whole-target kind left on either end
    // would claim a target the line does not have.
    m_ConnectTypeBegin = 0;
    m_ConnectTypeEnd = 0;
    m_pGluedEnd = nullptr;
    m_pGluedBegin = nullptr;
    if (!IsGuarded(m_Cells.Width) && m_Cells.Width.GetValue() < 1.0) m_Cells.Width.SetDouble(1.0);
    const double width = m_Cells.Width.GetValue();
    const double middle = m_Cells.Height.GetValue() / 2;
    CDoublePoint begin;
    CDoublePoint end;
    LocalToOuter(&begin, nullptr, 0.0, middle);
    LocalToOuter(&end, nullptr, width, middle);
    if (!IsGuarded(LineEnds().BeginX)) LineEnds().BeginX.SetDouble(begin.x);
    if (!IsGuarded(LineEnds().BeginY)) LineEnds().BeginY.SetDouble(begin.y);
    if (!IsGuarded(LineEnds().EndX)) LineEnds().EndX.SetDouble(end.x);
    if (!IsGuarded(LineEnds().EndY)) LineEnds().EndY.SetDouble(end.y);
    WriteLineTransformFormulas();
  }
  MakeSizeRelativeToGroup();
  MakePositionRelativeToGroup();
  if (CUndoList* list = RecordingUndoList(this))
    list->RecordAction(std::make_unique<CUndoAction>(UndoSetIs2D, this, previous != 0 ? 1 : 0));
  InvalidateArea();
  return 1;
}
