// Control rows and control points: moving a control point with the branch
// rules of topics, where a dragged point lands, behaviours, and adding,
// inserting and removing the rows of the four sections with their undo.
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using namespace topic_formulas;

namespace {
int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool KeepsCoordinate(const CCell& behaviour, const CCell& coordinate) {
  const int value = static_cast<int>(behaviour.GetDouble());
  return value == 1 || value == 6 || IsGuarded(coordinate);
}

template <class Row>
bool InsertRow(CSlimArray<Row*, Row*>& rows, Row* row, int index) {
  if (row == nullptr || index < 0 || index > rows.GetSize()) return false;
  rows.InsertAt(index, row);
  return true;
}

template <class Row>
Row* TakeRow(CSlimArray<Row*, Row*>& rows, int index) {
  if (index < 0 || index >= rows.GetSize()) return nullptr;
  Row* row = rows[index];
  rows.RemoveAt(index);
  return row;
}

void Announce(CMapObject* object, CCell& cell) {
  if (CPageContext* context = object->GetPageContext()) context->CellChanged(&cell, object);
}

// The formulas that keep a branch topic's place at its offsets from its
// start: across, on the side the parent's branch runs when the parent is a
// branch topic itself, and down.
CString PlaceFormulaX(const CMapObject* parent, double placeX, double startX) {
  if (parent->IsBranchTopic() && parent->GetControlRowCount() >= 2) {
    const double parentRun = parent->GetControlRow(1)->X.GetValue() - parent->GetControlRow(0)->X.GetValue();
    const double d = parentRun >= 0 ? placeX - startX : startX - placeX;
    return SideFollowingFormula(parent->GetObjectId(), d);
  }
  return topic_formulas::FormatNumber("Controls.X1+", placeX - startX);
}

CString PlaceFormulaY(double placeY, double startY) { return topic_formulas::FormatNumber("Controls.Y1+", placeY - startY); }

// A cell holding nothing but a compiled, evaluated formula of the form a
// move writes: no glue, scale or ellipse mark, no guard, no "=".
bool HoldsWrittenFormula(const CCell& cell) {
  constexpr BYTE kIndependentMarks = CellReferenced | CellNoReferences;
  return (cell.GetKind() & ~kIndependentMarks) == CellFormula && !cell.HasNoCompiledFormula() &&
         cell.HasState(CellValid) && cell.HasState(CellEvaluated) && !cell.HasState(CellUserFormula) &&
         !IsGuarded(cell);
}

// Whether text is the pieces one after another.
bool TextIs(const CString& text, std::span<const std::string_view> pieces) {
  std::size_t length = 0;
  for (const std::string_view piece : pieces) length += piece.size();
  if (length != text.View().size()) return false;
  const char* at = text.View().data();
  for (const std::string_view piece : pieces) {
    if (!piece.empty() && std::memcmp(at, piece.data(), piece.size()) != 0) return false;
    at += piece.size();
  }
  return true;
}
bool TextIs(const CString& text, std::initializer_list<std::string_view> pieces) {
  return TextIs(text, std::span<const std::string_view>(pieces.begin(), pieces.size()));
}

// Whether the object's page collects its changes for a batch to recalculate.
bool InOpenBatch(CMapObject* object) {
  CPageContext* context = object->GetPageContext();
  CMapPage* page = context != nullptr ? context->PageOf(object) : nullptr;
  return page != nullptr && page->GetBatchDepth() > 0;
}
}  // namespace

// ---- Moving control points ----

void CMapObject::MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return;
  InvalidateArea();
  const CDoublePoint local = LocalOf(this, page);
  const bool branch = IsBranchTopic() && m_ControlRows.GetSize() >= 2;
  CControlRow* first = branch ? m_ControlRows[0] : nullptr;
  CControlRow* second = branch ? m_ControlRows[1] : nullptr;
  double dx = 0.0;
  double dy = 0.0;
  if (branch && index == 0) {
    dx = second->X.GetValue() - first->X.GetValue();
    dy = second->Y.GetValue() - first->Y.GetValue();
  }

  ClearCellFormula(&row->X, recordUndo);
  ClearCellFormula(&row->Y, recordUndo);
  SetUnlessGuarded(row->X, local.x);
  SetUnlessGuarded(row->Y, local.y);

  if (!(branch && index == 1)) GlueControlPoint(row);

  if (branch && m_pParent != nullptr) {
    bool recorded = false;
    if (index == 0 && recordUndo != 0) {
      if (CUndoList* list = RecordingUndoList(this)) {
        const CDoublePoint was = PageOf(this, second->X.GetValue(), second->Y.GetValue());
        list->RecordAction(std::make_unique<CUndoAction>(UndoMoveControlHandle, this, ControlPointUndoOf(was, 1)));
        recorded = true;
        SetUnlessGuarded(second->Y, first->Y.GetValue() + dy);
      }
    }
    NotifyCellsChanged({&second->Y, &second->X});
    WriteFormula(this, second->Y, PlaceFormulaY(second->Y.GetValue(), first->Y.GetValue()));
    CMapObject* parent = m_pParent;
    if (recorded) {
      const bool branchParent = parent->IsBranchTopic() && parent->GetControlRowCount() >= 2;
      const double parentRun =
          branchParent ? parent->GetControlRow(1)->X.GetValue() - parent->GetControlRow(0)->X.GetValue() : 0.0;
      SetUnlessGuarded(second->X, !branchParent || Sign(parentRun) == Sign(dx) ? first->X.GetValue() + dx
                                                                                : first->X.GetValue() - dx);
    }
    WriteFormula(this, second->X, PlaceFormulaX(parent, second->X.GetValue(), first->X.GetValue()));
    // The offsets are written to six decimals: the point takes the value
    // its formulas give, as a redo or a reopen works it out.
    second->X.ForceEvaluate();
    second->Y.ForceEvaluate();
    Announce(this, second->X);
    Announce(this, second->Y);
  }

  if (IsPlain(row->X)) MakeControlFormulas(index, 1);
  if (IsPlain(row->Y)) MakeControlFormulas(index, 0);
  Announce(this, row->X);
  Announce(this, row->Y);
  MarkCellChanged(&row->X);
  MarkCellChanged(&row->Y);
  m_StateFlags |= PendingUpdate::UpdateControls;
  SetDragPart(-1);
  // Within a batch nothing is recalculated before it ends, so the bounds
  // are still the old ones the first call took; the batch's pending
  // updates invalidate where the object ends up.
  if (!InOpenBatch(this)) InvalidateArea();
}

bool CMapObject::ControlPointMoveChanges(const CDoublePoint& page, int index) {
  if (index != 1 || !IsBranchTopic() || m_ControlRows.GetSize() < 2 || m_pParent == nullptr) return true;
  const CControlRow* first = m_ControlRows[0];
  const CControlRow* second = m_ControlRows[1];
  if (!HoldsWrittenFormula(second->X) || !HoldsWrittenFormula(second->Y)) return true;
  // The move sets the place and then gives it the value of its formulas:
  // the same texts leave the same values. A layout asks this of every
  // topic, so each offset is written once, on the stack, and the stored
  // texts are read against the pieces PlaceFormulaX and PlaceFormulaY put
  // together.
  const CDoublePoint local = LocalOf(this, page);
  const CrtFixedText dy(local.y - first->Y.GetValue());
  if (!TextIs(second->Y.GetFormula(), {"Controls.Y1+", dy.View()})) return true;
  const double startX = first->X.GetValue();
  const CMapObject* parent = m_pParent;
  if (!(parent->IsBranchTopic() && parent->GetControlRowCount() >= 2))
    return !TextIs(second->X.GetFormula(), {"Controls.X1+", CrtFixedText(local.x - startX).View()});
  const double parentRun = parent->GetControlRow(1)->X.GetValue() - parent->GetControlRow(0)->X.GetValue();
  const CrtFixedText d(parentRun >= 0 ? local.x - startX : startX - local.x);
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, parent->GetObjectId());
  const std::string_view id(digits, static_cast<size_t>(written.ptr - digits));
  return !TextIs(second->X.GetFormula(), SideFollowingPieces(id, d.View()));
}

void CMapObject::MoveControlPoint(double dx, double dy, int index) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return;
  const CDoublePoint page = PageOf(this, row->X.GetValue(), row->Y.GetValue());
  Record(this, std::make_unique<CUndoAction>(UndoMoveControlHandle, this, ControlPointUndoOf(page, index)));
  MoveControlHandle(CDoublePoint(page.x + dx, page.y + dy), index, 1);
}

std::unique_ptr<CControlPointUndo> CMapObject::ControlPointUndoOf(const CDoublePoint& page, int index) const {
  const CControlRow* row = GetControlRow(index);
  auto record = std::make_unique<CControlPointUndo>(page, index);
  if (row != nullptr && index == 1 && IsBranchTopic() && m_pParent != nullptr) {
    if (HoldsWrittenFormula(row->X)) record->formulaX = row->X.GetFormula();
    if (HoldsWrittenFormula(row->Y)) record->formulaY = row->Y.GetFormula();
  }
  return record;
}

void CMapObject::UndoControlPointMove(const CControlPointUndo& record) {
  MoveControlPointTo(record.point, record.index, false);
  CControlRow* row = GetControlRow(record.index);
  if (row == nullptr) return;
  // The move wrote the offsets again from the values it came back to.
  // Where the text it wrote differs from the one the record holds, the
  // recorded text is what was read, saved and worked out before.
  bool restored = false;
  for (const auto& [cell, text] : {std::pair<CCell*, const CString*>(&row->X, &record.formulaX),
                                   std::pair<CCell*, const CString*>(&row->Y, &record.formulaY)}) {
    if (text->IsEmpty() || !HoldsWrittenFormula(*cell) || cell->GetFormula() == *text) continue;
    if (CPageContext* context = GetPageContext()) context->UnregisterReferencesOf(cell, this);
    WriteFormula(this, *cell, *text);
    cell->ForceEvaluate();
    Announce(this, *cell);
    MarkCellChanged(cell);
    restored = true;
  }
  if (restored) m_StateFlags |= PendingUpdate::UpdateControls;
}

CDoublePoint CMapObject::ComputeControlTarget(const CDoublePoint& page, int index) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return page;
  if (IsBranchTopic() && index == 0 && m_pGroup != nullptr) {
    for (int i = m_pGroup->GetMemberCount() - 1; i >= 0; --i) {
      CMapObject* child = m_pGroup->GetMember(i);
      if (child == nullptr || child == this || IsAncestorOf(child)) continue;
      int point = -1;
      if (child->IsIntactTopic()) {
        CDoubleRect box;
        child->GetBranchGeometry(box);
        constexpr double kWiden = 1e-8;
        if (page.x >= box.left - kWiden && page.x <= box.right + kWiden && page.y >= box.top - kWiden &&
            page.y <= box.bottom + kWiden)
          point = child->GetBranchConnectionPoint();
      } else if (child->GetElementType() == 1 && child->HitTestBounds(&page, 3) != nullptr) {
        point = child->GetBranchConnectionPoint();
      }
      if (const CConnectionPointRow* target = child->GetConnectionPoint(point))
        return PageOf(child, target->X.GetValue(), target->Y.GetValue());
    }
  }
  CDoublePoint local = LocalOf(this, page);
  if (KeepsCoordinate(row->XBehaviour, row->X)) local.x = row->X.GetValue();
  if (KeepsCoordinate(row->YBehaviour, row->Y)) local.y = row->Y.GetValue();
  return PageOf(this, local.x, local.y);
}

void CMapObject::SetControlBehaviour(int index, int value, int isX) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return;
  CByteCell& behaviour = isX != 0 ? row->XBehaviour : row->YBehaviour;
  Record(this, std::make_unique<CUndoAction>(
                   isX != 0 ? UndoControlXBehaviour : UndoControlYBehaviour, this,
                   std::make_unique<CControlBehaviourUndo>(index, static_cast<int>(behaviour.GetDouble()))));
  SetUnlessGuarded(behaviour, value);
  ClearCellFormula(isX != 0 ? &row->X : &row->Y, 1);
  MakeControlFormulas(index, isX);
}

// ---- Rows ----

CControlRow* CMapObject::CreateControlRow() {
  try {
    return new CControlRow;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int CMapObject::InsertControlRow(int index) {
  if (index < 0 || index > m_ControlRows.GetSize()) return -1;
  CControlRow* row = CreateControlRow();
  if (row == nullptr) return -1;
  try {
    m_ControlRows.InsertAt(index, row);
  } catch (const std::bad_alloc&) {
    delete row;
    return -1;
  }
  return index;
}

int CMapObject::AddControlRow() {
  auto* row = new CControlRow;
  const int index = m_ControlRows.Add(row);
  SetUnlessGuarded(row->X, m_Cells.Width.GetValue() * 0.5);
  SetUnlessGuarded(row->Y, m_Cells.Height.GetValue() * 0.5);
  // A zero size leaves nothing to be proportional to.
  if (m_Cells.Width.GetValue() != 0.0)
    SetCellProportional(&row->X, &m_Cells.Width);
  else
    ClearCellFormula(&row->X, 1);
  if (m_Cells.Height.GetValue() != 0.0)
    SetCellProportional(&row->Y, &m_Cells.Height);
  else
    ClearCellFormula(&row->Y, 1);
  WriteFormula(this, row->XDyn, Format1("Controls.X%d", index + 1));
  WriteFormula(this, row->YDyn, Format1("Controls.Y%d", index + 1));
  row->XDyn.ForceEvaluate();
  row->YDyn.ForceEvaluate();
  Record(this, std::make_unique<CUndoAction>(UndoRemoveControlRow, this, index));
  return 1;
}

int CMapObject::AddConnectionPoint() {
  auto* row = new CConnectionPointRow;
  const int index = m_ConnectionPoints.Add(row);
  SetCellProportional(&row->X, &m_Cells.Width);
  SetCellProportional(&row->Y, &m_Cells.Height);
  Record(this, std::make_unique<CUndoAction>(UndoRemoveConnectionPoint, this, index));
  return 1;
}

int CMapObject::AddVariableRow() {
  const int index = Extras().m_Variables.Add(new CVariableRow);
  Record(this, std::make_unique<CUndoAction>(UndoRemoveVariableRow, this, index));
  return index;
}

int CMapObject::AddActionRow() {
  auto* row = new CActionRow;
  const int index = Extras().m_Actions.Add(row);
  SetUnlessGuarded(row->Disabled, 0);
  Record(this, std::make_unique<CUndoAction>(UndoRemoveActionRow, this, index));
  return 1;
}

namespace {
// A row's cell and the size it is a part of when it is proportional.
struct RowCell {
  CDoubleCell* cell;
  CDoubleCell* base;
};

// A row put back follows its formulas again.
void CompileRowCells(CMapObject* object, std::initializer_list<RowCell> cells) {
  for (const RowCell& entry : cells) {
    if (entry.cell->HasKind(CellScaledReference)) {
      object->SetCellProportional(entry.cell, entry.base);
    } else if (!entry.cell->GetFormula().IsEmpty() && !entry.cell->CompileFormula(object)) {
      entry.cell->ClearFormula();
    }
  }
}

// A row taken out leaves the page's registry, as reader and as read: the
// undo list that keeps it may free it, and no formula of the page may reach
// its cells after that. Put back, it compiles again.
void ForgetRowCells(CMapObject* object, std::initializer_list<RowCell> cells) {
  CPageContext* context = object->GetPageContext();
  if (!CPageContext::IsLive(context)) return;
  CCellVector list;
  for (const RowCell& entry : cells) list.push_back(entry.cell);
  context->UnregisterReferencesOfCells(list, object);
  context->UnregisterCells(list, object, false);
}
}  // namespace

bool CMapObject::InsertControlRowAt(CControlRow* row, int index) {
  if (!InsertRow(m_ControlRows, row, index)) return false;
  CompileRowCells(this, {{&row->X, &m_Cells.Width},
                         {&row->Y, &m_Cells.Height},
                         {&row->XDyn, &m_Cells.Width},
                         {&row->YDyn, &m_Cells.Height}});
  return true;
}

CControlRow* CMapObject::RemoveControlRowAt(int index) {
  CControlRow* row = GetControlRow(index);
  if (row == nullptr) return nullptr;
  NotifyCellsChanged({&row->X, &row->Y, &row->XDyn, &row->YDyn});
  ForgetRowCells(this, {{&row->X, &m_Cells.Width},
                        {&row->Y, &m_Cells.Height},
                        {&row->XDyn, &m_Cells.Width},
                        {&row->YDyn, &m_Cells.Height}});
  return TakeRow(m_ControlRows, index);
}

bool CMapObject::InsertConnectionPointRow(CConnectionPointRow* row, int index) {
  if (row == nullptr || index < 0 || index > m_ConnectionPoints.GetSize()) return false;
  InvalidateArea();
  m_HitIndex = -1;
  if (!InsertRow(m_ConnectionPoints, row, index)) return false;
  CompileRowCells(this, {{&row->X, &m_Cells.Width}, {&row->Y, &m_Cells.Height}});
  return true;
}

CConnectionPointRow* CMapObject::RemoveConnectionPointRow(int index, int deleteRow) {
  if (index < 0 || index >= m_ConnectionPoints.GetSize()) return nullptr;
  InvalidateArea();
  m_HitIndex = -1;
  CConnectionPointRow* row = m_ConnectionPoints[index];
  ForgetRowCells(this, {{&row->X, &m_Cells.Width}, {&row->Y, &m_Cells.Height}});
  TakeRow(m_ConnectionPoints, index);
  if (deleteRow != 0) {
    delete row;
    return nullptr;
  }
  return row;
}

bool CMapObject::InsertVariableRowAt(CVariableRow* row, int index) {
  return InsertRow(Extras().m_Variables, row, index);
}

CVariableRow* CMapObject::RemoveVariableRowAt(int index) { return TakeRow(Extras().m_Variables, index); }

bool CMapObject::InsertActionRowAt(CActionRow* row, int index) { return InsertRow(Extras().m_Actions, row, index); }

CActionRow* CMapObject::RemoveActionRowAt(int index) { return TakeRow(Extras().m_Actions, index); }
