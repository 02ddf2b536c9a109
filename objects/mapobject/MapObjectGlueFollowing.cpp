// Keeping glued line ends on their targets: placing them, following a
// target within a batch and when it moves, letting go of a target with
// undo and putting the glue back, and moving an object as one of a moved
// set.
#include <memory>
#include <tuple>
#include <utility>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "core/NumericHelpers.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/TopicIcons.h"

namespace {

using topic_formulas::RecordingUndoList;
constexpr UINT kBit8 = 1u << 8;

void MapObjectGlueFollowingSetUnlessGuarded(CCell& cell, double value) {
  if (!topic_formulas::IsGuarded(cell)) cell.SetDouble(value);
}

// Tells the page and the object that a cell changed, in that order.
void MapObjectGlueFollowingAnnounce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
  object->MarkCellChanged(&cell);
}

// One end of a line with the members that keep its glue.
struct GluedEnd {
  CDoubleCell& x;
  CDoubleCell& y;
  CLinkCell& linkX;
  CLinkCell& linkY;
  int& type;
  CMapObject*& target;
  int& glueIndex;
  int registryEnd;  // 1 begin, 2 end, as RemoveConnection takes them
};

GluedEnd BeginOf(CMapObject* o) {
  return {o->LineEnds().BeginX,  o->LineEnds().BeginY, o->LineEnds().ConnectBegin, o->LineEnds().ConnectBeginY,
          o->m_ConnectTypeBegin, o->m_pGluedBegin,     o->m_GlueIndexBegin,        1};
}

GluedEnd EndOf(CMapObject* o) {
  return {o->LineEnds().EndX,  o->LineEnds().EndY, o->LineEnds().ConnectEnd, o->LineEnds().ConnectEndY,
          o->m_ConnectTypeEnd, o->m_pGluedEnd,     o->m_GlueIndexEnd,        2};
}

// The connection point an end is glued to, in the line's owning group's
// frame; false when the end has no target or its cells are gone.
bool ConnectionPointOf(const CMapObject* line, const GluedEnd& end, CDoublePoint& out) {
  const CCell* x = end.linkX.GetLinkedCell();
  const CCell* y = end.linkY.GetLinkedCell();
  if (end.target == nullptr || x == nullptr || y == nullptr) return false;
  CDoublePoint page;
  end.target->LocalToWorld(&page, CDoublePoint(x->GetDouble(), y->GetDouble()));
  out = page;
  if (const CMapObject* group = line->GetOwningGroup()) group->WorldToLocal(&out, page);
  return true;
}

// Records undo 113/114 with what the end is glued to, then lets go.
void LetGo(CMapObject* line, GluedEnd end, int code) {
  if (CUndoList* list = RecordingUndoList(line)) {
    auto record = std::make_unique<CGlueUndoRecord>();
    record->m_LineHandle = line->GetHandle();
    record->m_TargetHandle = end.target->GetHandle();
    record->m_ConnectionXHandle = end.linkX.GetValue();
    record->m_ConnectionYHandle = end.linkY.GetValue();
    record->m_GlueType = end.type;
    list->RecordAction(std::make_unique<CUndoAction>(code, line, std::move(record)));
  }
  end.target = nullptr;
  end.glueIndex = -1;
  end.linkX.SetLinkedCell(nullptr);
  end.linkY.SetLinkedCell(nullptr);
  end.type = 0;
}

// A batch step for one end glued to a connection point whose cells were
// recalculated in this pass.
void FollowConnectionPoint(CMapObject* line, const GluedEnd& end, double tolerance) {
  CPageContext* context = line->GetPageContext();
  CCell* x = end.linkX.GetLinkedCell();
  CCell* y = end.linkY.GetLinkedCell();
  if (end.target == nullptr || end.type != 0 || x == nullptr || y == nullptr) return;
  if (context->IsCellUntouched(x, end.target) || context->IsCellUntouched(y, end.target)) return;
  CDoublePoint point;
  if (!ConnectionPointOf(line, end, point)) return;
  const std::pair<CDoubleCell*, double> writes[] = {{&end.x, point.x}, {&end.y, point.y}};
  for (const auto& [cell, value] : writes) {
    // A real move makes the cell count as changed again, so that what
    // reads it follows; a rounding difference only rewrites it.
    if (CompareWithTolerance(cell->GetValue(), value, tolerance) != 0) context->ForgetChangedCell(cell, line);
    MapObjectGlueFollowingSetUnlessGuarded(*cell, value);
    line->MarkCellChanged(cell);
    if (context->CellChanged(cell, line) == 0) context->MarkObjectChanged(line);
  }
}

// An end glued to target that holds plain values: no formula reads the
// target for it, so a move of the target leaves it behind unless it is
// placed again.
bool HeldByValue(const GluedEnd& end, const CMapObject* target) {
  return end.target == target && end.x.GetFormula().IsEmpty() && end.y.GetFormula().IsEmpty();
}

// Puts the ends of line that target holds by value where target now has
// their connection points or its sides; every end whose value changed is
// announced, however little it moved (a side point worked out again
// through other frames), or the pin and the rest that read it would keep
// the old value while the file kept the new. The glue is not decided again
// because of them.
void FollowMovedTarget(CMapObject* line, const CMapObject* target) {
  CDoubleCell* cells[] = {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX,
                          &line->LineEnds().EndY};
  double before[4];
  for (int i = 0; i < 4; ++i) before[i] = cells[i]->GetValue();
  const GluedEnd ends[] = {BeginOf(line), EndOf(line)};
  bool whole = false;
  for (const GluedEnd& end : ends) {
    if (!HeldByValue(end, target)) continue;
    CDoublePoint point;
    if (end.type == 1)
      whole = true;
    else if (end.type == 0 && ConnectionPointOf(line, end, point)) {
      MapObjectGlueFollowingSetUnlessGuarded(end.x, point.x);
      MapObjectGlueFollowingSetUnlessGuarded(end.y, point.y);
    }
  }
  if (whole) line->FitEndsToShapes();
  constexpr UINT kGlueBits = PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue;
  const UINT pendingGlue = line->GetStateFlags() & kGlueBits;
  bool moved = false;
  for (int i = 0; i < 4; ++i) {
    if (cells[i]->GetValue() == before[i]) continue;
    // An end already worked out in this pass counts as changed again, or
    // its width, pin and angle would keep the place it left.
    if (CPageContext* context = line->GetPageContext()) context->ForgetChangedCell(cells[i], line);
    MapObjectGlueFollowingAnnounce(line, *cells[i]);
    moved = true;
  }
  if (moved) line->ClearStateFlags(kGlueBits & ~pendingGlue);
}
}  // namespace

// ---- Undo records ----

CMapObject* CGlueUndoRecord::GetLine() const { return CMapObject::FromHandle(m_LineHandle); }
CMapObject* CGlueUndoRecord::GetTarget() const { return CMapObject::FromHandle(m_TargetHandle); }
CCell* CGlueUndoRecord::GetConnectionX() const { return CCell::FromHandle(m_ConnectionXHandle); }
CCell* CGlueUndoRecord::GetConnectionY() const { return CCell::FromHandle(m_ConnectionYHandle); }
CMapObject* CEndPointUndoRecord::GetObject() const { return CMapObject::FromHandle(m_ObjectHandle); }

CEndPointUndoRecord::CEndPointUndoRecord() = default;
CEndPointUndoRecord::~CEndPointUndoRecord() = default;

void CEndPointUndoRecord::CaptureEndState(CMapObject* line) {
  m_Glue = CGlueUndoRecord();
  m_Formulas.clear();
  if (line == nullptr) return;
  for (CDoubleCell* cell :
       {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX, &line->LineEnds().EndY})
    if (!cell->HasKind(CellPlainValue)) m_Formulas.push_back(CCellUndoRecord::Capture(line, *cell));
  const GluedEnd end = m_End == 0 ? BeginOf(line) : EndOf(line);
  if (end.target == nullptr) return;
  m_Glue.m_LineHandle = line->GetHandle();
  m_Glue.m_TargetHandle = end.target->GetHandle();
  m_Glue.m_ConnectionXHandle = end.linkX.GetValue();
  m_Glue.m_ConnectionYHandle = end.linkY.GetValue();
  m_Glue.m_GlueType = end.type;
}

bool ApplyGlueUndoAction(CUndoAction& action) {
  const int code = action.GetCode();
  auto* record = dynamic_cast<CGlueUndoRecord*>(action.GetRecord());
  if ((code != UndoGlueBegin && code != UndoGlueEnd) || record == nullptr) return false;
  CMapObject* line = record->GetLine();
  return line != nullptr && line->RestoreGlue(record, code == UndoGlueBegin ? 0 : 1) != nullptr;
}

bool ApplyEndPointUndoAction(CUndoAction& action) {
  auto* record = dynamic_cast<CEndPointUndoRecord*>(action.GetRecord());
  if (action.GetCode() != UndoEndPoint || record == nullptr) return false;
  CMapObject* line = record->GetObject();
  if (line == nullptr) return false;
  line->SetEndPointUnglued(CDoublePoint(record->m_X, record->m_Y), record->m_End);
  if (record->m_Glue.GetTarget() != nullptr) line->RestoreGlue(&record->m_Glue, record->m_End == 0 ? 0 : 1);
  for (const auto& formula : record->m_Formulas) {
    line->ApplyCellUndo(formula.get());
    if (CCell* cell = formula->GetCell()) MapObjectGlueFollowingAnnounce(line, *cell);
  }
  return true;
}

// ---- Placing and following ----

void CMapObject::PlaceGluedEnds() {
  if (m_Is2D != 0) return;
  for (GluedEnd end : {BeginOf(this), EndOf(this)}) {
    CDoublePoint point;
    if (end.type != 0 || !ConnectionPointOf(this, end, point)) continue;
    MapObjectGlueFollowingSetUnlessGuarded(end.x, point.x);
    MapObjectGlueFollowingSetUnlessGuarded(end.y, point.y);
    MapObjectGlueFollowingAnnounce(this, end.x);
    MapObjectGlueFollowingAnnounce(this, end.y);
  }
  FitEndsToShapes();
  for (GluedEnd end : {BeginOf(this), EndOf(this)}) {
    if (end.target == nullptr || end.type != 1) continue;
    MapObjectGlueFollowingAnnounce(this, end.x);
    MapObjectGlueFollowingAnnounce(this, end.y);
  }
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  m_StateFlags |= PendingUpdate::UpdateConnectors;
}

void CMapObject::UpdateGluedEndsInBatch() {
  if (m_Is2D != 0 || m_pPageContext == nullptr) return;
  InvalidateArea();
  const double tolerance = 0.0001 * DrawingScaleOf(*this);
  FollowConnectionPoint(this, BeginOf(this), tolerance);
  FollowConnectionPoint(this, EndOf(this), tolerance);

  const bool wholeBegin = m_pGluedBegin != nullptr && m_ConnectTypeBegin == 1;
  const bool wholeEnd = m_pGluedEnd != nullptr && m_ConnectTypeEnd == 1;
  if (wholeBegin || wholeEnd) {
    CDoubleCell* cells[] = {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY};
    double before[4];
    for (int i = 0; i < 4; ++i) before[i] = cells[i]->GetValue();
    FitEndsToShapes();
    for (int i = 0; i < 4; ++i) {
      if (!(i < 2 ? wholeBegin : wholeEnd) || cells[i]->GetValue() == before[i]) continue;
      if (m_pPageContext->CellChanged(cells[i], this) != 0) MarkCellChanged(cells[i]);
    }
  }
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  m_StateFlags |= PendingUpdate::UpdatePinInGroup;
}

void CMapObject::InvalidateConnectors() {
  if (m_pPageContext == nullptr) return;
  CMapObjectArray lines;
  m_pPageContext->InvalidateConnectors(this, lines);
  for (int i = 0; i < lines.GetSize(); ++i) {
    CMapObject* line = lines[i];
    if (line != nullptr && line != this && line->m_Is2D == 0) FollowMovedTarget(line, this);
  }
  // A topic's sides are where its parts stand: a part that moved within
  // its topic (a body the arrangement put elsewhere) moves the ends glued
  // to the whole topic, though the topic's own frame stayed.
  for (CMapObject* group = GetOwningGroup(); group != nullptr && group->GetObjectId() != 0;
       group = group->GetOwningGroup()) {
    const int type = group->GetElementType();
    if (!element_type::IsBranchTopic(type) && !element_type::IsCentralTheme(type)) continue;
    CMapObjectArray glued;
    m_pPageContext->GetConnectorsOf(group, glued);
    for (int i = 0; i < glued.GetSize(); ++i) {
      CMapObject* line = glued[i];
      if (line != nullptr && line != group && line->m_Is2D == 0) FollowMovedTarget(line, group);
    }
  }
}

// ---- Letting go and restoring ----

bool CMapObject::RecordReferenceChange(CMapObject* target, int ends) {
  if (target == nullptr) return true;
  bool result = true;
  if (target == m_pGluedBegin) {
    result = false;
    if ((ends & 1) != 0) {
      LetGo(this, BeginOf(this), UndoGlueBegin);
      result = true;
    }
  }
  if (target != m_pGluedEnd) return result;
  if ((ends & 2) == 0) return false;
  LetGo(this, EndOf(this), UndoGlueEnd);
  return result;
}

CMapObject* CMapObject::RestoreGlue(const CGlueUndoRecord* record, int end) {
  CMapObject* target = record != nullptr ? record->GetTarget() : nullptr;
  if (target == nullptr) return nullptr;
  GluedEnd glued = end == 0 ? BeginOf(this) : EndOf(this);
  glued.target = target;
  glued.type = record->m_GlueType;
  // A point that went with its row stays unnamed rather than naming
  // whatever reuses the handle.
  glued.linkX.SetLinkedCell(record->GetConnectionX());
  glued.linkY.SetLinkedCell(record->GetConnectionY());
  if (m_pPageContext != nullptr) m_pPageContext->AddConnection(this, target);
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  m_StateFlags |= kBit8;
  return this;
}

CMapObject* CMapObject::SetEndPointUnglued(CDoublePoint point, int end) {
  GluedEnd glued = end == 0 ? BeginOf(this) : EndOf(this);
  ClearCellFormula(&glued.x, 1);
  ClearCellFormula(&glued.y, 1);
  glued.linkX.SetLinkedCell(nullptr);
  glued.linkY.SetLinkedCell(nullptr);
  if (glued.target != nullptr) {
    if (m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, glued.target, glued.registryEnd);
    glued.target = nullptr;
  }
  MapObjectGlueFollowingSetUnlessGuarded(glued.x, point.x);
  MapObjectGlueFollowingSetUnlessGuarded(glued.y, point.y);
  FitEndsToShapes();
  // The written end as well as the other: Width, Angle and the pin read
  // both.
  for (CDoubleCell* cell : {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY})
    MapObjectGlueFollowingAnnounce(this, *cell);
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  return this;
}

// ---- Moving as one of a set ----

void CMapObject::MoveWithSet(const CDoublePoint& offset, const CMapObjectArray* moved) {
  InvalidateArea();
  if (m_Is2D != 0) {
    ClearCellFormula(&m_Cells.OriginX, 1);
    ClearCellFormula(&m_Cells.OriginY, 1);
    MoveByOffset(offset.x, offset.y);
    MarkCellChanged(&m_Cells.OriginX);
    MarkCellChanged(&m_Cells.OriginY);
    if (m_pPageContext != nullptr) {
      m_pPageContext->CellChanged(&m_Cells.OriginX, this);
      m_pPageContext->CellChanged(&m_Cells.OriginY, this);
    }
    m_StateFlags |= PendingUpdate::UpdatePinInGroup;
    return;
  }
  bool beginMoves = false;
  bool endMoves = false;
  if (moved != nullptr) {
    for (int i = 0; i < moved->GetSize() && !(beginMoves && endMoves); ++i) {
      const CMapObject* member = (*moved)[i];
      if (member == nullptr) continue;
      if (member == m_pGluedBegin) beginMoves = true;
      if (member == m_pGluedEnd) endMoves = true;
    }
  }
  CDoubleCell* cells[] = {&LineEnds().BeginX, &LineEnds().BeginY, &LineEnds().EndX, &LineEnds().EndY};
  for (CDoubleCell* cell : cells) ClearCellFormula(cell, 1);
  for (auto [glued, moves, data] : {std::tuple{BeginOf(this), beginMoves, 0}, std::tuple{EndOf(this), endMoves, 1}}) {
    // Only a target the set leaves behind is let go.
    if (glued.target == nullptr || moves) continue;
    if (glued.type == 1) {
      if (CUndoList* list = RecordingUndoList(this))
        list->RecordAction(std::make_unique<CUndoAction>(UndoToggleConnectType, this, data));
    }
    glued.type = 0;
    CMapObject* target = glued.target;
    if (m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, target, glued.registryEnd);
    glued.target = nullptr;
    glued.glueIndex = -1;
    glued.linkX.SetLinkedCell(nullptr);
    glued.linkY.SetLinkedCell(nullptr);
  }
  MoveByOffset(offset.x, offset.y);
  for (CDoubleCell* cell : cells) MarkCellChanged(cell);
  if (m_pPageContext != nullptr)
    for (CDoubleCell* cell : cells) m_pPageContext->CellChanged(cell, this);
  m_StateFlags &= ~(kBit8 | PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
}
